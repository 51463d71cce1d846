/*
 * Carries a package update through a chain of callbacks: version texts are compared, room is
 * checked, the checksum sidecar is fetched, then the zip is downloaded, checked and unpacked, and
 * the version text is written last. That text travels through the whole chain, and the steps parse
 * it again for the zip's path and size. Steps that wait remember the stop counter's value and give
 * up when it has changed, so stopping needs no list of running work. Prefetched replies feed the
 * first step. After a course is deleted the chain resumes from a timer, so it stands still unless
 * Update is called every frame.
 */
#include "src/update/ResUpdate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/Log.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/net/UserPrompts.h"
#include "src/net/WebRequest.h"
#include "src/update/AtomicFile.h"
#include "src/update/PackageChecksum.h"
#include "src/update/PackagePresence.h"
#include "src/update/UnZip.h"
#include "src/update/UpdateHost.h"
#include "src/update/VersionFile.h"

namespace orvella {

using engine::Log;
namespace fs = std::filesystem;

namespace {

// Kilobytes kept free, and counted twice: downloadRes adds it to the package size and
// CheckMemorySize adds it again to what it is given. A 50000 KB package is passed on as 60240 and
// needs 70480 KB free.
constexpr int64_t RESERVE_KB = 10240;

// Changes only A to Z, so 'A' (65) becomes 'a' (97) while the bytes of multi-byte UTF-8 characters
// pass through, and the result does not depend on the locale.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

// No value means the file could not be opened, while an empty file gives an empty string.
// versionCompare needs the difference: the first counts as not installed, the second still goes to
// the parser.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The error_code overload turns a missing or unreadable path into false where the plain one could
// throw.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The package's size as the unpack's output budget sees it; unknown when not declared.
uint64_t declaredBytes(int64_t sizeKB) {
    // The sign is tested before the cast, since a negative size would become a huge unsigned
    // budget. 300 KB gives 307200 bytes; zero or less gives 0.
    return sizeKB > 0 ? static_cast<uint64_t>(sizeKB) * 1024 : 0;
}

}  // namespace

ResUpdate::ResUpdate(Services services) : _services(services) {}

// Without user data the channel is test, which has no case of its own in CheckMemorySize, so only
// the free space is tested then.
SignalType ResUpdate::channel() const {
    return _services.user != nullptr ? _services.user->GetSigType() : SignalType::test;
}

void ResUpdate::GoUpdate(const std::string& dirPath, Completion callback, Progress progress,
                         bool checkMemory) {
    versionCompare(dirPath, false, checkMemory, std::move(callback), std::move(progress));
}

// In this mode the completion answers whether an update is needed, not whether the package is
// usable. A missing or unparsable local version file and a differing version give true; equal
// versions and an empty server reply give false. Nothing is downloaded or asked.
void ResUpdate::CheckUpdate(const std::string& dirPath, Completion callback) {
    versionCompare(dirPath, true, true, std::move(callback), {});
}

void ResUpdate::PrefetchVersions(const std::vector<std::string>& dirPaths,
                                 const std::string& serverAddress) {
    const std::string& address =
        serverAddress.empty() ? Constant::RES_SERVER_ADDRESS : serverAddress;
    for (const std::string& dirPath : dirPaths) {
        const std::string url = address + dirPath + "/" + VERSION_FILE;
        auto existing = _prefetched.find(dirPath);
        if (existing != _prefetched.end() && existing->second.url == url) {
            continue;  // already asked for (or there), perhaps with an update waiting for it
        }
        if (existing != _prefetched.end() && existing->second.waiting) {
            continue;  // a check waits on it; the next check asks at the new address
        }
        Prefetch& prefetch = _prefetched[dirPath];
        // Clears an answer or arrival mark left from another address, so the old text cannot be
        // taken for the new reply.
        prefetch = Prefetch{};
        prefetch.url = url;
        const unsigned epoch = _stopEpoch;
        _services.web->DownloadText(url, [this, dirPath, url, epoch](const std::string& text) {
            // The entry is looked up again because it may have been used, erased or replaced while
            // the request ran. Comparing the url as well rejects a late reply from an earlier
            // address.
            auto it = _prefetched.find(dirPath);
            if (epoch != _stopEpoch || it == _prefetched.end() || it->second.bArrived ||
                it->second.url != url) {
                return;  // stopped, or asked for afresh meanwhile
            }
            if (it->second.waiting) {
                // The waiter is moved out and the entry erased before the call, because the check
                // it continues may reach this map again and must not find a used entry.
                auto then = std::move(it->second.waiting);
                _prefetched.erase(it);
                then(text);
                return;
            }
            // Nobody has asked yet, so the text stays here until versionText collects it.
            it->second.bArrived = true;
            it->second.text = text;
        });
    }
}

// Answers from the prefetch in one of three ways: at once when the reply has arrived, later
// through the entry's waiter when it is still under way, or by a request of its own when no entry
// fits.
void ResUpdate::versionText(const std::string& dirPath,
                            std::function<void(const std::string&)> then) {
    const std::string url = Constant::RES_SERVER_ADDRESS + dirPath + "/" + VERSION_FILE;
    auto it = _prefetched.find(dirPath);
    if (it != _prefetched.end() && it->second.url != url && !it->second.waiting) {
        _prefetched.erase(it);  // asked at an address the server no longer names
        it = _prefetched.end();
    }
    // An entry has room for one waiter. A second check of the same folder asks for itself, since
    // storing its callback would drop the first one's and leave that check unfinished.
    if (it == _prefetched.end() || it->second.waiting) {
        _services.web->DownloadText(url, std::move(then));
        return;
    }
    if (!it->second.bArrived) {
        it->second.waiting = std::move(then);
        return;
    }
    // An answer serves one check only: it is taken out and erased before use, so the next check of
    // this folder asks the server afresh.
    std::string text = std::move(it->second.text);
    _prefetched.erase(it);
    then(text);
}

// Decides between downloading, asking and answering. In update mode a package with no local
// version file, or an unparsable one, is downloaded without a question; the user is asked only
// when an installed package has a different version.
void ResUpdate::versionCompare(const std::string& dirPath, bool checkMode, bool checkMemory,
                               Completion callback, Progress progress) {
    const unsigned epoch = _stopEpoch;
    versionText(dirPath, [this, dirPath, checkMode, checkMemory, callback, progress,
                          epoch](const std::string& text) {
        // The reply can arrive after StopDownload. Leaving here without calling the completion is
        // what keeps a stopped update silent.
        if (stopped(epoch, dirPath)) return;
        if (text.empty()) {
            Log::Error("下载version的内容为空！");
            callback(false);
            return;
        }
        VersionFile server = ParseVersionFile(text);
        auto localText = readText(Constant::RES_LOCAL_ADDRESS + dirPath + "/" + VERSION_FILE);
        // Captures by reference, which holds only because it is called before this reply handler
        // returns. The dialog's callback below runs later and therefore copies what it needs.
        auto download = [&] { downloadRes(dirPath, text, checkMemory, callback, progress); };
        if (!localText) {
            if (checkMode) {
                callback(true);
                return;
            }
            Log::Debug("本地没有version文件,重新下载");
            download();
            return;
        }
        VersionFile local = ParseVersionFile(*localText);
        if (!local.bValid) {
            Log::Debug("本地version文件出错，重新下载");
            if (checkMode) {
                callback(true);
            } else if (!server.bValid) {
                callback(false);
            } else {
                download();
            }
            return;
        }
        if (!server.bValid) {
            Log::Error("下载version的内容错误！");
            callback(checkMode);
            return;
        }
        // Versions are tested for equality, not order, so a server that goes back to an earlier
        // version also triggers an update.
        if (server.version == local.version) {
            Log::Debug("相同资源，无需更新");
            // Being current is success for an update (true) but "nothing to do" for a check
            // (false).
            callback(!checkMode);
            return;
        }
        Log::Debug("需要更新！");
        if (checkMode) {
            callback(true);
            return;
        }
        // checkMemory false skips the question as well as the space check, so such an update runs
        // without either.
        if (!checkMemory) {
            download();
            return;
        }
        _services.prompts->Confirm(
            "课程有更新哦，是否需要更新？",
            [this, dirPath, text, checkMemory, callback, progress, epoch](bool yes) {
                // The dialog may be answered long after it opened, so the epoch is tested again
                // before anything is downloaded.
                if (stopped(epoch, dirPath)) return;
                if (!yes) {
                    callback(true);
                    return;
                }
                downloadRes(dirPath, text, checkMemory, callback, progress);
            },
            "更新");
    });
}

// Also the entry point of every retry, so the path test, the space check and the sidecar request
// are repeated each time with the same version text.
void ResUpdate::downloadRes(const std::string& dirPath, const std::string& versionText,
                            bool checkMemory, Completion callback, Progress progress) {
    const VersionFile version = ParseVersionFile(versionText);
    // A reference into the local version object. Capturing it with [=] copies the string itself,
    // so the callbacks below keep a valid path after this function has returned.
    const std::string& zipPath = version.zipPath;
    const int64_t sizeKB = version.sizeKB;
    // The path comes from the server and names a local file: it must stay inside the root.
    if (!IsSafeRelativePath(zipPath) || !IsSafeRelativePath(dirPath)) {
        Log::Error("RESUPDATE: refused the package path '{}' of {}", zipPath, dirPath);
        callback(false);
        return;
    }
    const unsigned epoch = _stopEpoch;
    CheckMemorySize(sizeKB + RESERVE_KB, checkMemory, [=, this](bool ok) {
        if (stopped(epoch, dirPath)) return;
        if (!ok) {
            callback(false);
            return;
        }
        // GoUpdate's progress defaults to an empty function, and calling an empty std::function
        // throws.
        if (progress) {
            progress(0);
        }
        // The sidecar comes before the zip, so a package whose checksum cannot be obtained is
        // refused without downloading it.
        fetchChecksum(zipPath, [=, this](bool ok, const std::string& sha256) {
            if (stopped(epoch, dirPath)) return;
            if (!ok) {
                callback(false);
                return;
            }
            // The bytes collect apart from the package folder, so a stopped or failed download
            // never touches the package already there, and resume at the next attempt.
            _services.web->Download(
                Constant::RES_SERVER_ADDRESS + zipPath, Constant::RES_LOCAL_ADDRESS + zipPath,
                [=, this] {
                    verify(dirPath, versionText, sha256, checkMemory, callback, progress);
                },
                progress, PartialDownloadPath(Constant::RES_LOCAL_ADDRESS, zipPath));
        });
    });
}

void ResUpdate::fetchChecksum(const std::string& zipPath,
                              std::function<void(bool, const std::string&)> done) {
    _services.web->DownloadOptionalText(
        Constant::RES_SERVER_ADDRESS + zipPath + CHECKSUM_SUFFIX,
        [zipPath, done](WebRequest::OptionalText reply) {
            if (reply.bMissing) {
                done(true, {});  // an older server: packages go unchecked, as they always did
                return;
            }
            std::optional<std::string> sha256;
            // A reply that is neither missing nor found leaves sha256 without a value and fails
            // below, just like a sidecar that does not parse. Only a definite "missing" lets a
            // package go unchecked.
            if (reply.bFound) sha256 = ParseChecksumSidecar(reply.text);
            if (!sha256) {
                // A package that cannot be checked is not taken.
                Log::Error("RESUPDATE: no usable checksum for {}", zipPath);
                done(false, {});
                return;
            }
            done(true, *sha256);
        });
}

// Hands the zip to unpack once its digest matches. An empty digest means fetchChecksum found no
// sidecar, and the zip goes straight on.
void ResUpdate::verify(const std::string& dirPath, const std::string& versionText,
                       const std::string& sha256, bool checkMemory, Completion callback,
                       Progress progress) {
    if (sha256.empty()) {
        unpack(dirPath, versionText, checkMemory, callback, progress);
        return;
    }
    const std::string zipFile = Constant::RES_LOCAL_ADDRESS + ParseVersionFile(versionText).zipPath;
    const unsigned epoch = _stopEpoch;
    // Shared by both ways of hashing: called directly when the download already produced the
    // digest, or from UnZip::Update once the worker has read the file. The second can come after a
    // stop, hence the epoch test.
    auto checked = [=, this](bool match) {
        if (stopped(epoch, dirPath)) return;
        if (match) {
            unpack(dirPath, versionText, checkMemory, callback, progress);
            return;
        }
        // Refused before a single entry was unpacked: the package already there stays usable.
        std::error_code ec;
        fs::remove(zipFile, ec);
        Log::Error("RESUPDATE: {} does not match its checksum; refused", zipFile);
        offerRetry(dirPath, versionText, checkMemory, callback, progress);
    };
    // Hashed while it arrived: no second read of the file. Otherwise the unpack worker reads it.
    if (auto digest = _services.web->TakeFileSha256(zipFile)) {
        // UnZip::Verify logs the same line for a mismatch it finds itself, so both digests reach
        // the log whichever way the file was hashed.
        if (*digest != sha256) {
            Log::Warn("RESUPDATE: {} has SHA-256 {}, the server says {}", zipFile, *digest, sha256);
        }
        checked(*digest == sha256);
        return;
    }
    _services.unzip->Verify(zipFile, sha256, std::move(checked));
}

// Follows a checksum mismatch, a failed unpack and a version file that could not be written.
// Refusing the retry quits the app and drops the completion without calling it.
void ResUpdate::offerRetry(const std::string& dirPath, const std::string& versionText,
                           bool checkMemory, Completion callback, Progress progress) {
    _services.prompts->Confirm(
        "解压文件失败！请检查您的剩余储存空间！",
        [=, this](bool retry) {
            if (retry) {
                downloadRes(dirPath, versionText, checkMemory, callback, progress);
            } else {
                _services.prompts->QuitApp();
            }
        },
        "确定");
}

void ResUpdate::unpack(const std::string& dirPath, const std::string& versionText, bool checkMemory,
                       Completion callback, Progress progress) {
    const VersionFile version = ParseVersionFile(versionText);
    std::string folder = Constant::RES_LOCAL_ADDRESS + dirPath;
    std::string zipFile = Constant::RES_LOCAL_ADDRESS + version.zipPath;
    std::string versionPath = folder + "/" + VERSION_FILE;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Tested before the local version file is removed, so a missing zip fails the update but
    // leaves an installed package present.
    if (!fs::exists(zipFile, ec)) {
        Log::Error("下载文件错误!");
        callback(false);
        return;
    }
    // Until the unpack succeeded the package must not look current.
    fs::remove(versionPath, ec);
    const unsigned epoch = _stopEpoch;
    auto unpacked = [=, this](bool ok) {
        // Stopped while unpacking: the package stays without its version file, so it reads as
        // absent and outdated and is downloaded again when next chosen.
        if (stopped(epoch, dirPath)) return;
        // The version file that was compared is the one written: it describes the zip just
        // unpacked (a second fetch could already name a newer one), and it is there before the
        // completion says the package is usable.
        if (ok && WriteFileAtomically(versionPath, versionText)) {
            Log::Info("解压文件完成");
            // An info line naming the package: the end-to-end scripts wait for a package's
            // version file by it in any build.
            Log::Info("版本比对配置更新完成! {}", dirPath);
            callback(true);
            return;
        }
        std::error_code removeError;
        // Removes the whole folder, old files included, since a mix of old and newly extracted
        // files is of no use. The retry then starts from nothing.
        fs::remove_all(folder, removeError);
        offerRetry(dirPath, versionText, checkMemory, callback, progress);
    };
    // No progress callback is passed, so the caller's progress covers the download only.
    _services.unzip->Unzip(zipFile, folder, std::move(unpacked), {}, declaredBytes(version.sizeKB));
}

// Applies two limits on Android: enough free space for the package, and for some channels a cap on
// the size of local resources with the package added. Failing either leads to deleteCourse, which
// then owns the completion.
void ResUpdate::CheckMemorySize(int64_t required, bool checkMemory, Completion callback) {
    if (!checkMemory || _services.host == nullptr || !_services.host->IsAndroid()) {
        callback(true);
        return;
    }
    int64_t free = _services.host->GetAvailableSpace();
    // Free space is tested first and for every channel, before the resource folder is measured.
    if (free < required + RESERVE_KB) {
        deleteCourse(std::move(callback));
        return;
    }
    double total = _services.host->GetLocalResSize() + static_cast<double>(required);
    bool pass = true;
    // For vovozazez the cap depends on free space. With 400000 KB free it is 204800, so 150000 KB
    // of resources plus 60240 required gives 210240 and fails; with 819200 KB free or more the cap
    // is 307200 and the same total passes.
    switch (channel()) {
        case SignalType::vovozazez:
            if (free > 819199) {
                pass = total <= 307200;
            } else if (free > 307199) {
                pass = total <= 204800;
            } else {
                pass = total <= 153600;
            }
            break;
        case SignalType::duzodAudio:
            pass = total <= 307200;
            break;
        case SignalType::rezerar:
            pass = total <= 122880;
            break;
        default:
            break;
    }
    if (!pass) {
        deleteCourse(std::move(callback));
        return;
    }
    callback(true);
}

// Picks one course, asks the user, deletes it and lets the update go on. The completion receives
// false when there is nothing to delete.
void ResUpdate::deleteCourse(Completion callback) {
    Log::Info("内存不足，需要删除不常用课程");
    std::string courseRoot = Constant::RES_LOCAL_ADDRESS + "course";
    std::vector<std::string> folders;
    std::error_code ec;
    if (isDirectory(courseRoot)) {
        for (const auto& entry : fs::directory_iterator(courseRoot, ec)) {
            // Symbolic links are left out, so a linked folder is not taken for an installed
            // course.
            if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
                folders.push_back(entry.path().filename().string());
            }
        }
    }
    if (folders.empty()) {
        Log::Info("没有课程可以删除！");
        // Either button ends in false; the dialog only informs.
        _services.prompts->Confirm(
            "您的内存剩余空间不足,无法下载该课程！", [callback](bool) { callback(false); }, "确定");
        return;
    }
    std::optional<CatalogCourse> chosen;
    int64_t chosenTime = 0;
    if (_services.catalog != nullptr) {
        for (const CatalogCourse& course : _services.catalog->Courses()) {
            // Table names become folder names: only plain names count.
            if (course.Name.find('/') != std::string::npos || !IsSafeRelativePath(course.Name) ||
                !isDirectory(courseRoot + "/" + lower(course.Name))) {
                continue;
            }
            int64_t time =
                _services.user != nullptr ? _services.user->GetCourseCreateTime(course.Id) : 0;
            // A course without a recorded time is taken at once and ends the search. Otherwise the
            // smallest time wins: 500, 300, 900 picks the second, while 500, 0, 300 also picks the
            // second, because of its 0. Without user data the first installed catalog course is
            // taken.
            if (time == 0) {
                chosen = course;
                chosenTime = 0;
                break;
            }
            if (!chosen || time < chosenTime) {
                chosen = course;
                chosenTime = time;
            }
        }
    }
    std::string folder;
    std::string displayName;
    if (chosen) {
        Log::Debug("最早创建课程ID:{}|创建时间:{}", chosen->Id, chosenTime);
        folder = lower(chosen->Name);
        displayName = chosen->Chinese;
    } else {
        // Reached when no catalog course matches a folder on disk. The first folder listed is
        // used, and directory_iterator promises no particular order.
        folder = folders.front();
        if (_services.catalog != nullptr) {
            for (const CatalogCourse& course : _services.catalog->Courses()) {
                if (course.Name == folder) {
                    displayName = course.Chinese;
                    break;
                }
            }
        }
        Log::Info("没有课程点击记录！====>{}", folder);
    }
    _services.prompts->Confirm(
        "由于内存限制，下载该课程需要删除最早下载的《" + displayName + "》，是否确定删除？",
        [this, courseRoot, folder, callback](bool yes) {
            if (!yes) {
                // Refusing quits the app on this channel, and the completion is not called; on the
                // others the update fails with false.
                if (channel() == SignalType::vovozazez) {
                    _services.prompts->QuitApp();
                } else {
                    callback(false);
                }
                return;
            }
            // The folder is a single name, either listed from the course directory or a catalog
            // name without a slash, so the deletion stays below the course root.
            std::string path = courseRoot + "/" + folder;
            std::error_code removeError;
            fs::remove_all(path, removeError);
            // A half download of that course would only take the room back.
            fs::remove_all(Constant::RES_LOCAL_ADDRESS + PARTIAL_FOLDER + "/course/" + folder,
                           removeError);
            Log::Debug("删除课程...{}", path);
            // The completion is parked here and not called directly. There is one slot, and Update
            // empties it when the delay has run out.
            _afterDelete = callback;
            _deleteCourseTimer = 0.1f;
        },
        "确定");
}

void ResUpdate::Update(float deltaSeconds) {
    if (_deleteCourseTimer < 0.0f) {
        return;
    }
    // With frames of 0.04 s the timer goes from 0.1 to 0.06, 0.02 and -0.02, so the completion
    // runs on the third frame. A negative value also marks the timer as idle.
    _deleteCourseTimer -= deltaSeconds;
    if (_deleteCourseTimer < 0.0f) {
        // Emptied before the call, so a callback that starts another deletion can fill the slot
        // again. A moved-from std::function has no defined content, hence the explicit nullptr.
        Completion next = std::move(_afterDelete);
        _afterDelete = nullptr;
        if (next) {
            next(true);
        }
    }
}

// Fetches two files one after the other; the callback runs only when the second has finished.
void ResUpdate::UpdateStreamingAssets(std::function<void()> callback) {
    // Both addresses are copied, so the second download uses the same ones even if the constants
    // change in between.
    std::string local = Constant::RES_LOCAL_ADDRESS;
    std::string server = Constant::RES_SERVER_ADDRESS;
    std::error_code ec;
    fs::remove(local + "StreamingAssets", ec);
    _services.web->Download(
        server + "StreamingAssets", local + "StreamingAssets", [this, local, server, callback] {
            _services.web->Download(server + "StreamingAssets.manifest.",
                                    local + "StreamingAssets.manifest.", callback);
        });
}

// Looks the id up in the catalog and tests the folder under its lower-case name, so "Abc" is
// sought at "course/abc". An unknown id or an absent catalog gives false.
bool ResUpdate::IsExistCourseFile(const std::string& courseId) const {
    auto course = _services.catalog != nullptr ? _services.catalog->GetCourseInfoById(courseId)
                                               : std::nullopt;
    if (!course) {
        Log::Warn("找不到课程数据");
        return false;
    }
    return IsPackagePresent(Constant::RES_LOCAL_ADDRESS, "course/" + lower(course->Name));
}

// Same lookup as for courses but below "test/", and an unknown id is not logged.
bool ResUpdate::IsExistTestFile(const std::string& courseId) const {
    auto course = _services.catalog != nullptr ? _services.catalog->GetCourseInfoById(courseId)
                                               : std::nullopt;
    return course && IsPackagePresent(Constant::RES_LOCAL_ADDRESS, "test/" + lower(course->Name));
}

bool ResUpdate::IsExistARFile(const std::string& arId) const {
    auto ar = _services.catalog != nullptr ? _services.catalog->GetARInfoById(arId) : std::nullopt;
    return ar && IsPackagePresent(Constant::RES_LOCAL_ADDRESS, "ar/" + lower(ar->Name));
}

void ResUpdate::StopDownload() {
    // Raised before WebRequest is stopped, so a callback run during that call would already find
    // itself outdated. A delete timer keeps running, but the update it resumes ends at its own
    // epoch test.
    ++_stopEpoch;
    // Drops the waiting checks together with the answers, so their callbacks are never called.
    _prefetched.clear();
    _services.web->StopDownload();
}

bool ResUpdate::stopped(unsigned epoch, const std::string& dirPath) const {
    if (epoch == _stopEpoch) return false;
    Log::Debug("RESUPDATE: the update of {} was stopped", dirPath);
    return true;
}

}  // namespace orvella
