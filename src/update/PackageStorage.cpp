/*
 * Lists, measures and deletes the packages below the local root. List walks the main packages and
 * then the family folders, and takes names and entry times from the catalog and the user record
 * when it has them. Deletion goes the other way, from a course id through the catalog to folder
 * paths. No state is kept between calls, so each one reads the disk afresh.
 */
#include "src/update/PackageStorage.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "src/net/ContentCatalog.h"
#include "src/net/UserInfoManager.h"
#include "src/update/PackagePresence.h"
#include "src/update/PackageSizes.h"

namespace orvella {

namespace fs = std::filesystem;

namespace {

// List follows the order of both arrays, and the storage page relies on it.
const char* const MAIN_PACKAGES[] = {"atlas", "sounds", "config"};
const char* const FAMILIES[] = {"course", "test", "ar"};

// Changes ASCII letters only; the bytes of other UTF-8 characters stay as they are.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Bytes of the regular files below folder (links are not followed) and their newest time.
void measure(const fs::path& folder, uint64_t& bytes, int64_t& newest) {
    // An error while walking ends the loop and keeps the sums so far, so the size may then be too
    // low.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fileError;
        // is_regular_file follows links, so a link to a file passes it and needs the second test.
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0) {
            bytes += static_cast<uint64_t>(st.st_size);
            newest = std::max<int64_t>(newest, st.st_mtim.tv_sec);
        }
    }
}

// A plain folder name: table names become folder names, so only those may be joined to paths.
bool plainName(const std::string& name) {
    // The leading-dot test also shuts out hidden folders.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name[0] != '.';
}

}  // namespace

PackageStorage::PackageStorage(std::string localRoot, const ContentCatalog* catalog,
                               const UserInfoManager* user)
    : _root(std::move(localRoot)), _catalog(catalog), _user(user) {}

std::vector<StoredPackage> PackageStorage::List() const {
    std::vector<StoredPackage> packages;
    auto add = [&](const std::string& dirPath, const std::string& folderName) {
        // A folder left by an interrupted unpack has no valid version file and does not appear in
        // the list.
        if (!IsPackagePresent(_root, dirPath)) return;
        StoredPackage package;
        package.dirPath = dirPath;
        package.displayName = folderName;
        int64_t newest = 0;
        measure(_root + dirPath, package.bytes, newest);
        package.lastUsed = newest;
        // Main packages have no "/" in their path, so they skip the catalog and keep bDeletable
        // false.
        const bool family = dirPath.find('/') != std::string::npos;
        if (family && _catalog != nullptr) {
            for (const CatalogCourse& course : _catalog->Courses()) {
                // Only the table's name is lowered: "Dino" in the table matches the folder "dino".
                if (lower(course.Name) != folderName) continue;
                package.courseId = course.Id;
                package.displayName = course.Chinese;
                package.bDeletable = true;
                const int64_t entered =
                    _user != nullptr ? _user->GetCourseCreateTime(course.Id) : 0;
                // Without a stored entry time the newest file time set above stays.
                if (entered > 0) package.lastUsed = entered;
                break;
            }
            // AR entries that share no course's name take their title from the AR table; with no
            // courseId they stay not deletable.
            if (package.courseId.empty() && dirPath.rfind("ar/", 0) == 0) {
                for (const CatalogAR& ar : _catalog->ARs()) {
                    if (lower(ar.Name) == folderName) package.displayName = ar.Chinese;
                }
            }
        }
        packages.push_back(std::move(package));
    };
    for (const char* main : MAIN_PACKAGES) add(main, main);
    for (const char* family : FAMILIES) {
        std::vector<std::string> names;
        std::error_code ec;
        // A family folder that does not exist yields no entries, so its family is simply empty.
        for (const auto& entry : fs::directory_iterator(_root + family, ec)) {
            std::error_code entryError;
            const std::string name = entry.path().filename().string();
            if (entry.is_directory(entryError) && !entry.is_symlink(entryError) &&
                plainName(name)) {
                names.push_back(name);
            }
        }
        // The directory iterator gives no fixed order.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) add(std::string(family) + "/" + name, name);
    }
    return packages;
}

std::optional<uint64_t> PackageStorage::FreeBytes() const {
    std::error_code ec;
    const fs::space_info space = fs::space(_root, ec);
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(space.available);
}

std::vector<std::string> PackageStorage::CoursePackages(const std::string& courseId) const {
    auto course = _catalog != nullptr ? _catalog->GetCourseInfoById(courseId) : std::nullopt;
    // These names end up in remove_all, so one such as ".." or "a/b" must not get through: it
    // would reach outside the course's own folder.
    if (!course || !plainName(lower(course->Name))) return {};
    const std::string name = lower(course->Name);
    return {"course/" + name, "test/" + name, "ar/" + name};
}

bool PackageStorage::DeleteCourse(const std::string& courseId) const {
    const std::vector<std::string> dirPaths = CoursePackages(courseId);
    // An empty list means there is no catalog, the id is unknown or the name is unfit for a path;
    // nothing is touched then.
    if (dirPaths.empty()) return false;
    bool ok = true;
    for (const std::string& dirPath : dirPaths) {
        std::error_code ec;
        // The version file goes first: a deletion cut off half-way reads as absent, not as a
        // package with files missing.
        fs::remove(_root + dirPath + "/version.txt", ec);
        // Removing a folder that does not exist is no error, so a course without a test or AR
        // package still gives true.
        fs::remove_all(_root + dirPath, ec);
        if (ec) ok = false;
        fs::remove_all(_root + PARTIAL_FOLDER + "/" + dirPath, ec);
    }
    engine::Log::Info("STORAGE: course {} deleted by a parent", courseId);
    return ok;
}

std::string FormatStoredSize(uint64_t bytes) {
    // Rounds up to whole KB, so 1 byte shows as "1 KB" and 1025 bytes as "2 KB"; only 0 bytes give
    // "0 KB".
    return FormatPackageSize(static_cast<int64_t>((bytes + 1023) / 1024));
}

}  // namespace orvella
