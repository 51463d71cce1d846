// One package update the way the app runs it (NetServices: the pinned HTTPS client, WebRequest,
// UnZip, ResUpdate), as a process of its own so that a test can kill it half-way:
//
//   package_download_driver --config orvella.json --data DIR --res-base URL --package DIR_PATH
//                           [--kill-at PERCENT] [--retry-dialogs N]
//
// --kill-at: the process sends itself SIGKILL once the progress reaches PERCENT (no clean-up
// runs, as when the system kills an app). Dialogs are printed ("DIALOG: text") and confirmed up
// to --retry-dialogs times (default 0), then cancelled; a quit request ends the process with 3.
// Prints "PROGRESS first=N" (the first non-zero report) and "RESULT true|false"; exit 0 after a
// usable package, 1 after a failure, 2 for a usage error, 4 on a 120-second time-out.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "src/config/AppConfig.h"
#include "src/net/Constant.h"
#include "src/net/UserPrompts.h"
#include "src/net/WebRequest.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"

namespace {

class PrintingPrompts final : public orvella::UserPrompts {
public:
    explicit PrintingPrompts(int retries) : _retries(retries) {}
    void Toast(const std::string& text) override { std::printf("TOAST: %s\n", text.c_str()); }
    void Confirm(const std::string& text, std::function<void(bool)> callback,
                 const std::string&) override {
        std::printf("DIALOG: %s\n", text.c_str());
        std::fflush(stdout);
        if (callback) callback(_retries-- > 0);
    }
    void PlaySound(const std::string&) override {}
    void QuitApp() override {
        std::printf("QUIT\n");
        std::fflush(stdout);
        std::_Exit(3);
    }

private:
    int _retries;
};

}  // namespace

int main(int argc, char** argv) {
    std::string configPath, data, resBase, package;
    int killAt = -1, retries = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--config")
            configPath = value;
        else if (flag == "--data")
            data = value;
        else if (flag == "--res-base")
            resBase = value;
        else if (flag == "--package")
            package = value;
        else if (flag == "--kill-at")
            killAt = std::atoi(value.c_str());
        else if (flag == "--retry-dialogs")
            retries = std::atoi(value.c_str());
        else
            return 2;
    }
    if (configPath.empty() || data.empty() || resBase.empty() || package.empty()) {
        std::fprintf(stderr, "usage: see the head of PackageDownloadDriver.cpp\n");
        return 2;
    }
    const orvella::AppConfig config = orvella::AppConfig::FromFile(configPath, true);
    PrintingPrompts prompts(retries);
    orvella::NetServices::Options options;
    options.config = &config;
    options.dataFolder = data;
    options.prompts = &prompts;
    orvella::NetServices services(options);
    // The resource base normally arrives with the menu configuration after the sign-in.
    orvella::Constant::RES_SERVER_ADDRESS = resBase;

    int result = -1;
    int firstProgress = -1;
    services.Res().GoUpdate(
        package, [&](bool ok) { result = ok ? 1 : 0; },
        [&](int percent) {
            if (percent > 0 && firstProgress < 0) {
                firstProgress = percent;
                std::printf("PROGRESS first=%d\n", percent);
                std::fflush(stdout);
            }
            if (killAt >= 0 && percent >= killAt) {
                std::printf("KILLED at %d%%\n", percent);
                std::fflush(stdout);
                std::raise(SIGKILL);
            }
        },
        false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Until the answer and the unpack's end (the zip is deleted 0.5 s after success).
    while (result < 0 || services.Unzipper().IsBusy()) {
        if (std::chrono::steady_clock::now() > deadline) return 4;
        services.Web().Update();
        services.Unzipper().Update(1.0f / 60.0f);
        services.Res().Update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("RESULT %s\n", result == 1 ? "true" : "false");
    return result == 1 ? 0 : 1;
}
