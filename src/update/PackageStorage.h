// PackageStorage: what the packages on the device take, for the parents' storage page. Lists
// every package present (a folder with its version file: the main packages, courses, tests, AR
// entries) with its size on disk and when it was last used, tells the space left, and deletes a
// course with everything that belongs to it.
//
// A course's packages are "course/<name>", "test/<name>" and "ar/<name>" (name = the course's
// Name in lower case, the naming both tables share) plus their partial downloads; deleting them
// leaves the course absent (IsPackagePresent false), so its card shows the download mark again.
// The main packages are listed but never deleted: the app cannot start without them.
//
// Last used: a course's (and its test's and AR package's) stored entry time, else the newest
// file time in the folder. Any thread; the file-system walk is bounded by the package trees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvella {

class ContentCatalog;
class UserInfoManager;

struct StoredPackage {
    std::string dirPath;      // "course/dino"
    std::string displayName;  // the course's or AR entry's Chinese name, else the folder name
    std::string courseId;     // the course it belongs to, or empty
    uint64_t bytes = 0;       // on disk
    int64_t lastUsed = 0;     // Unix seconds, 0 when not known
    bool bDeletable = false;  // a course's package (deleting it deletes the course's others)
};

class PackageStorage {
public:
    // localRoot ends in "/" (Constant::RES_LOCAL_ADDRESS). catalog and user may be none.
    PackageStorage(std::string localRoot, const ContentCatalog* catalog,
                   const UserInfoManager* user);

    // Main packages first, then courses, tests and AR packages, each by folder name.
    std::vector<StoredPackage> List() const;
    // Bytes free for the data folder, or none when the file system does not say.
    std::optional<uint64_t> FreeBytes() const;
    // Deletes the course's packages and partial downloads; false when the id is unknown or a
    // folder could not be removed (what could be removed is gone).
    bool DeleteCourse(const std::string& courseId) const;
    // The dirPaths DeleteCourse removes (for the confirmation's wording and tests).
    std::vector<std::string> CoursePackages(const std::string& courseId) const;

private:
    std::string _root;
    const ContentCatalog* _catalog;
    const UserInfoManager* _user;
};

// "12.5 MB" from bytes (KB precision), as the download marks write sizes.
std::string FormatStoredSize(uint64_t bytes);

}  // namespace orvella
