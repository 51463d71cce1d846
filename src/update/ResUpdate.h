// ResUpdate: keeps the resource packages on the device up to date. A package's "version.txt" is
// compared with the server's; when they differ the zip is downloaded (WebRequest::Download),
// unpacked (UnZip) and the server's version file written over the local one. On small devices
// the space check makes room by deleting the least recently entered course, after asking.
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
#include <string>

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
    void unpack(const std::string& dirPath, const std::string& versionText, bool checkMemory,
                Completion callback, Progress progress);
    void deleteCourse(Completion callback);
    SignalType channel() const;
    // Whether StopDownload ran since `epoch` was taken (logged once per step).
    bool stopped(unsigned epoch, const std::string& dirPath) const;

    Services _services;
    unsigned _stopEpoch = 0;
    float _deleteCourseTimer = -1.0f;
    Completion _afterDelete;
};

}  // namespace orvella
