// ResUpdate: keeps the resource packages on the device up to date. A package's "version.txt" is
// compared with the server's; when they differ the zip is downloaded (WebRequest::Download),
// unpacked (UnZip) and the server's version file written over the local one. On small devices
// the space check makes room by deleting the least recently entered course, after asking.
//
// Checked packages: when the server has a "<zip>.sha256" sidecar (PackageChecksum.h) the whole
// downloaded zip must match it before anything is unpacked; a mismatch deletes the zip, leaves
// the package already on the device as it was and offers the unpack failure's retry. Without a
// sidecar (an older server) nothing is checked.
//
// Interrupted updates repair themselves: the local version file is deleted before a package is
// unpacked and written again (atomically, the server's text that was compared) only after the
// unpack succeeded, so a package cut off half-way (killed app, full disk, refused archive) reads
// as absent offline and compares as outdated on the next check and is downloaded again. A
// package is present (IsExist*File) exactly when its version file is (PackagePresence.h).
//
// Completions: true = the package is usable (up to date, updated, or the user declined an
// offered update), false = it failed; the caller decides what to show. Network failures go
// through WebRequest's retry dialogs, so a completion may come much later or, after StopDownload,
// never. The owner calls Update(deltaSeconds) once per frame (for the short "deleteCourse" delay).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "src/net/ContentCatalog.h"
#include "src/net/SignalType.h"

namespace orvella {

class UnZip;
class UpdateHost;
class UserInfoManager;
class UserPrompts;
class WebRequest;

class ResUpdate {
public:
    using Completion = std::function<void(bool)>;
    using Progress = std::function<void(int)>;

    struct Services {
        WebRequest* web = nullptr;
        UnZip* unzip = nullptr;
        UserPrompts* prompts = nullptr;
        UpdateHost* host = nullptr;
        const ContentCatalog* catalog = nullptr;
        const UserInfoManager* user = nullptr;
    };

    static constexpr const char* VERSION_FILE = "version.txt";

    explicit ResUpdate(Services services);

    void GoUpdate(const std::string& dirPath, Completion callback, Progress progress = {},
                  bool checkMemory = true);
    // Asks the server for these packages' version files at once, so that the GoUpdate or
    // CheckUpdate of each that follows (one after another, as their unpacks must be) finds its
    // answer there or waits for it instead of asking again: one round trip for all of them.
    // serverAddress is the resource server's address the files are asked at (empty: the current
    // Constant::RES_SERVER_ADDRESS); an answer is used only by a check against that same address,
    // so a start-up may ask early at the address the last start was given and still be right
    // when the server now names another.
    void PrefetchVersions(const std::vector<std::string>& dirPaths,
                          const std::string& serverAddress = {});
    void CheckUpdate(const std::string& dirPath, Completion callback);
    void UpdateStreamingAssets(std::function<void()> callback);

    bool IsExistCourseFile(const std::string& courseId) const;
    bool IsExistTestFile(const std::string& courseId) const;
    bool IsExistARFile(const std::string& arId) const;

    // Stops the running download and every update in progress: their later steps (the version
    // reply, the space check, the offer, the unpack's end) do nothing and their completions
    // never run, so a window closed during an update downloads nothing more.
    void StopDownload();
    void Update(float deltaSeconds);

    // The space check alone (exposed for tests): N = required kilobytes.
    void CheckMemorySize(int64_t required, bool checkMemory, Completion callback);

private:
    void versionCompare(const std::string& dirPath, bool checkMode, bool checkMemory,
                        Completion callback, Progress progress);
    // versionText: the server's version file, written as the local one once the unpack is done.
    void downloadRes(const std::string& dirPath, const std::string& versionText, bool checkMemory,
                     Completion callback, Progress progress);
    // The zip's SHA-256 from its sidecar: ok with a digest, ok with none (the server has no
    // sidecar), or not ok (no usable answer).
    void fetchChecksum(const std::string& zipPath,
                       std::function<void(bool ok, const std::string& sha256)> done);
    // Checks the downloaded zip against sha256 (empty: unchecked) before it is unpacked.
    void verify(const std::string& dirPath, const std::string& versionText,
                const std::string& sha256, bool checkMemory, Completion callback,
                Progress progress);
    // The dialog after a refused or failed unpack: OK downloads again, cancel quits the app.
    void offerRetry(const std::string& dirPath, const std::string& versionText, bool checkMemory,
                    Completion callback, Progress progress);
    void unpack(const std::string& dirPath, const std::string& versionText, bool checkMemory,
                Completion callback, Progress progress);
    void deleteCourse(Completion callback);
    // The server's version text of a package: the prefetched one, or asked for now.
    void versionText(const std::string& dirPath, std::function<void(const std::string&)> then);
    SignalType channel() const;
    // Whether StopDownload ran since `epoch` was taken (logged once per step).
    bool stopped(unsigned epoch, const std::string& dirPath) const;

    Services _services;
    unsigned _stopEpoch = 0;
    struct Prefetch {
        std::string url;
        bool bArrived = false;
        std::string text;
        std::function<void(const std::string&)> waiting;
    };
    std::map<std::string, Prefetch> _prefetched;  // by package folder, until used
    float _deleteCourseTimer = -1.0f;
    Completion _afterDelete;
};

}  // namespace orvella
