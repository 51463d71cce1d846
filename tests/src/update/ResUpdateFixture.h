// ResUpdate wired to a loopback resource server that serves an in-memory file tree under
// "/res/", a fake host and a content table in memory.
#pragma once

#include <fstream>
#include <iterator>
#include <map>

#include "engine/storage/SettingsStore.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"
#include "src/update/UpdateHost.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/FakeCatalog.h"
#include "tests/src/net/NetFixture.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {

class FakeHost : public UpdateHost {
public:
    bool IsAndroid() const override { return bAndroid; }
    int64_t GetAvailableSpace() override { return freeKB; }
    double GetLocalResSize() override { return localKB; }
    bool bAndroid = false;
    int64_t freeKB = 10'000'000;
    double localKB = 0;
};

class ResUpdateFixture : public NetFixture {
protected:
    // Sets up the route before the server starts, then points the static Constant values at this
    // test's folder and server. They are shared by the whole process, so each new fixture sets
    // them again.
    ResUpdateFixture() {
        server.Http().Get(R"(/res/(.*))",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              // The handler runs on a server thread while the test changes files,
                              // so both maps are used under filesMutex.
                              std::lock_guard<std::mutex> lock(filesMutex);
                              std::string path = req.matches[1];
                              // Counted before the lookup, so a request that ends in 404 counts as
                              // a fetch too.
                              ++fetches[path];
                              auto it = files.find(path);
                              if (it == files.end()) {
                                  res.status = 404;
                                  return;
                              }
                              res.set_content(it->second, "application/octet-stream");
                          });
        server.Start();
        // Ends in a slash because paths are appended to root directly.
        root = dir.path().string() + "/";
        Constant::Init({}, false, root);
        Constant::RES_SERVER_ADDRESS = server.Url("/res/");
        catalog.courses = {{"1", "Dino", "恐龙"}, {"2", "Sea", "海洋"}, {"3", "Bird", "鸟"}};
        catalog.ars = {{"9", "Card", "卡片", true, true}};
    }

    void Serve(const std::string& path, std::string content) {
        std::lock_guard<std::mutex> lock(filesMutex);
        files[path] = std::move(content);
    }
    int Fetches(const std::string& path) {
        std::lock_guard<std::mutex> lock(filesMutex);
        // A path not requested so far gives 0, as operator[] inserts a zero count.
        return fetches[path];
    }
    void WriteLocal(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
        // The temporary stream closes at the end of this statement, so the content is in the file
        // when the call returns.
        std::ofstream(root + path, std::ios::binary) << content;
    }
    std::string ReadLocal(const std::string& path) {
        std::ifstream in(root + path, std::ios::binary);
        // A missing file reads as an empty string, the same as an empty one.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Frame() {
        web.Update();
        unzip.Update(0.1f);
        res.Update(0.1f);
    }
    void FramesUntil(const std::function<bool()>& done) {
        // A timeout fails the test but returns from this helper only; the caller's next lines
        // still run.
        ASSERT_TRUE(RunFramesUntil([this] { Frame(); }, done));
    }
    // Runs frames until every transfer and unpack is over.
    void Idle() {
        FramesUntil([this] {
            return client.ActiveCount() == 0 && !unzip.IsBusy() && web.PendingDownloads() == 0;
        });
    }
    // GoUpdate / CheckUpdate and wait for the answer.
    std::optional<bool> Run(const std::function<void(ResUpdate::Completion)>& start) {
        // Stays empty when a dialog opens before the completion runs. The completion writes to
        // this local, so tests that go on to answer a dialog call res directly with a variable of
        // their own.
        std::optional<bool> answer;
        start([&answer](bool ok) { answer = ok; });
        FramesUntil([&] { return answer.has_value() || !prompts.dialogs.empty(); });
        return answer;
    }

    // Members are built in this order: settings needs the path of dir, user needs settings and
    // catalog, and res needs unzip, host, catalog and user. Keep a member below those it is built
    // from.
    engine::testing::TempDir dir;
    std::string root;
    std::mutex filesMutex;
    std::map<std::string, std::string> files;
    std::map<std::string, int> fetches;
    FakeHost host;
    FakeCatalog catalog;
    engine::SettingsStore settings{dir.path()};
    UserInfoManager user{{&settings, nullptr, &web, &catalog, &prompts}};
    UnZip unzip;
    ResUpdate res{{&web, &unzip, &prompts, &host, &catalog, &user}};
};

}  // namespace orvella::testing
