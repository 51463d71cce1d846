/*
 * Finds files to serve in the resource tree and installs new builds into it. Both sides meet at
 * the "current" link: CurrentTree resolves it to a release folder, FindResource opens files below
 * that folder, and PublishTree fills a new folder under "releases" before pointing the link at it.
 * A lookup therefore works within one release even if a publish switches the link meanwhile.
 * PublishTree validates the build before it writes anything, and removes old releases only after
 * the switch.
 */
#include "server/ResourceTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "server/Crypto.h"

namespace orvella {
namespace fs = std::filesystem;

namespace {

bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // "<=" lets a trailing slash be seen: for "a/" start becomes 2, equal to the size, and the
    // empty last segment is refused. For "ab" start becomes 3 and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        // Hidden names (".", "..", ".tmp") never belong to the tree.
        if (segment.empty() || segment.front() == '.') return false;
        start = end + 1;
    }
    return true;
}

// A file that cannot be opened reads as empty text, which PublishTree relies on when there is no
// earlier manifest to compare with.
std::string ReadSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FsyncPath(const fs::path& path, bool directory) {
    const int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Without a "current" link the resource folder itself is the tree. A dangling link makes canonical
// return an empty path, which FindResource then fails to open, so nothing is found.
fs::path CurrentTree(const fs::path& resourceDir) {
    std::error_code ec;
    const fs::path current = resourceDir / "current";
    if (fs::is_symlink(current, ec)) return fs::canonical(current, ec);
    return resourceDir;
}

std::optional<ResourceFile> FindResource(const fs::path& resourceDir,
                                         std::string_view relativePath) {
    if (!SafeRelative(relativePath)) return std::nullopt;
    const fs::path root = CurrentTree(resourceDir);
    // Walk the path one part at a time from the tree's root, never following a link: checking
    // only the last part let a folder link inside the tree serve any file of the machine.
    auto closer = [](const int* fd) {
        if (*fd >= 0) ::close(*fd);
        delete fd;
    };
    std::shared_ptr<const int> at(new int(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                                  closer);
    std::size_t start = 0;
    for (;;) {
        if (*at < 0) return std::nullopt;
        const std::size_t end = relativePath.find('/', start);
        // For the last part end is npos, and substr cuts the oversized count at the end of the
        // text. "a/b.zip" gives "a", opened as a directory, then "b.zip".
        const std::string part(relativePath.substr(start, end - start));
        // O_NONBLOCK: a planted FIFO must not hang the request thread in open().
        const int flags = end == std::string_view::npos
                              ? O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                              : O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;
        // openat uses the old directory descriptor before the assignment releases it, so each
        // parent is closed only once its child has been opened.
        at = std::shared_ptr<const int>(new int(::openat(*at, part.c_str(), flags)), closer);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so type, size and time belong to the very
    // file that will be read. Directories and FIFOs, which the last open accepts, are refused
    // here.
    if (*at < 0 || ::fstat(*at, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    ResourceFile file;
    file.path = root / fs::path(std::string(relativePath));
    file.descriptor = std::move(at);
    file.size = static_cast<std::uintmax_t>(st.st_size);
    file.modifiedAt = st.st_mtim.tv_sec;
    // The tag is built from inode, size and time without reading the content, so a new copy of
    // identical bytes normally gets a new tag.
    const std::int64_t mtimeNs =
        std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    // fmt rather than string "+": g++ 12 at -O3 reports a false -Wrestrict on literal + temporary.
    file.etag = fmt::format(
        "\"{}\"", Sha256Hex(fmt::format("{}:{}:{}", st.st_ino, st.st_size, mtimeNs)).substr(0, 24));
    return file;
}

PublishResult PublishTree(const fs::path& buildDir, const fs::path& resourceDir, int keepReleases) {
    PublishResult result;
    std::error_code ec;
    if (!fs::is_regular_file(buildDir / "StreamingAssets", ec)) {
        result.error = buildDir.string() + " holds no StreamingAssets (is it orvella-pack output?)";
        return result;
    }
    // Every version.txt must name a zip that is there, or devices would fetch a missing file.
    // orvella-pack writes plain files only; a link could carry files from outside into the tree.
    int packages = 0;
    for (auto it = fs::recursive_directory_iterator(buildDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink()) {
            result.error = it->path().string() + " is a symbolic link; the build must hold files";
            return result;
        }
        if (it->path().filename() != "version.txt" || !it->is_regular_file()) continue;
        std::string text = ReadSmallFile(it->path());
        const auto bar = text.find('|');
        // The zip's path is the text before the first bar and counts from the build's root, not
        // from the folder of version.txt: "a/b.zip|7" needs buildDir/a/b.zip.
        const std::string zip = text.substr(0, bar);
        if (bar == std::string::npos || !SafeRelative(zip) ||
            !fs::is_regular_file(buildDir / zip)) {
            result.error = it->path().string() + " names a zip that is not in the build";
            return result;
        }
        ++packages;
    }
    if (ec || packages == 0) {
        result.error = buildDir.string() + " holds no package version.txt";
        return result;
    }

    const fs::path releases = resourceDir / "releases";
    fs::create_directories(releases, ec);
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The millisecond stamp comes first so that names sort by age; the 8 random hex digits
    // separate publishes within one millisecond.
    result.releaseId = std::to_string(stamp) + "-" + RandomHex(4);
    // The leading dot keeps an unfinished copy from being served, since SafeRelative refuses
    // hidden names, and out of the pruning below. Staging beside the target lets a plain rename
    // install it.
    const fs::path staging = releases / ("." + result.releaseId + ".partial");
    const fs::path release = releases / result.releaseId;

    fs::copy(buildDir, staging, fs::copy_options::recursive, ec);
    if (!ec) {
        for (auto it = fs::recursive_directory_iterator(staging, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!FsyncPath(it->path(), it->is_directory()))
                ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (ec) {
        fs::remove_all(staging);
        result.error = "copying the build failed: " + ec.message();
        return result;
    }
    // The recursive walk does not visit its own root, so the staging folder is synced separately.
    FsyncPath(staging, true);
    fs::rename(staging, release, ec);
    if (ec) {
        fs::remove_all(staging);
        result.error = "installing the release failed: " + ec.message();
        return result;
    }

    // This must be resolved before the switch; afterwards it would be the new release, and the
    // manifest would be compared with itself.
    const fs::path previous = CurrentTree(resourceDir);
    result.manifestChanged =
        ReadSmallFile(previous / "StreamingAssets") != ReadSmallFile(release / "StreamingAssets");

    // Switch in one step: a new link beside the old one, renamed over it.
    const fs::path link = resourceDir / ".current.new";
    // A link left by an interrupted publish would make creating the new one fail.
    fs::remove(link, ec);
    // The relative target is resolved from the resource folder, so the link stays valid if that
    // whole folder is moved.
    fs::create_directory_symlink(fs::path("releases") / result.releaseId, link, ec);
    if (!ec) fs::rename(link, resourceDir / "current", ec);
    if (ec) {
        result.error = "switching to the release failed: " + ec.message();
        return result;
    }
    FsyncPath(resourceDir, true);

    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(releases, ec)) {
        const auto name = entry.path().filename().string();
        if (!name.empty() && name.front() != '.' && name != result.releaseId) {
            old.push_back(entry.path());
        }
    }
    std::sort(old.begin(), old.end());
    // The previous release stays while downloads that began on it may still be reading.
    while (static_cast<int>(old.size()) > std::max(keepReleases - 1, 1)) {
        // With keepReleases 3, two old releases stay beside the new one; 1 or less still keeps
        // one. Errors here do not fail the publish, because the new release is already current.
        fs::remove_all(old.front(), ec);
        old.erase(old.begin());
    }
    result.ok = true;
    return result;
}

}  // namespace orvella
