// PackageDownload: the desktop's answer to the host call that downloads the app package
// (cn.tarv.bridgeutils.Util.downApkInstall). It downloads the file on a worker thread into
// "<options.folder>/<file name of the URL>" (the app passes "<cache folder>/downloads"), through
// "<name>.part" renamed when complete, and reports progress as host messages (object, method, whole
// percent as text: "0" … "100"), as the Android host does. The desktop never installs or runs what
// it downloaded; the log says where the file is.
//
// Only https addresses are fetched, redirects included (TLS peers are verified): a plain http
// address could be answered by anyone on the way. Others are refused with a log line. A failed
// download is logged and reports no further progress.
//
// One download at a time: starting another cancels the running one. The destructor cancels and
// waits, so the owner (AndroidManager) must outlive nothing that the worker posts to: it is
// destroyed with the scene, before the engine's message queues.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace engine {
class HostMessageQueue;
}

namespace orvella {

class PackageDownload {
public:
    struct Options {
        std::filesystem::path folder;  // where the file goes
        std::string protocols = "https";
    };

    PackageDownload() = default;
    ~PackageDownload();
    PackageDownload(const PackageDownload&) = delete;
    PackageDownload& operator=(const PackageDownload&) = delete;

    // Starts the download; answers false (logged) when the address is refused.
    bool Start(const std::string& url, engine::HostMessageQueue& queue, std::string objectName,
               std::string method, Options options);
    void Cancel();
    bool IsRunning() const { return _bRunning.load(); }

    // The file name a URL's package is saved under: its last path segment with every
    // character outside [A-Za-z0-9._-] replaced, or "app-package.apk".
    static std::string FileNameFor(const std::string& url);

private:
    std::thread _worker;
    std::atomic<bool> _bStop{false};
    std::atomic<bool> _bRunning{false};
};

}  // namespace orvella
