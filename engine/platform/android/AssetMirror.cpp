/*
 * Copies the files named by a packed index into a folder, unless that folder already carries the
 * stamp of the wanted build. The index text is split into checked relative paths, and each file is
 * read from the source and written to a staging folder beside the target. The stamp goes in last
 * and the staging folder is then renamed into place, so a matching stamp in the target means a
 * finished copy.
 */
#include "engine/platform/android/AssetMirror.h"

#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine::android {

namespace {

constexpr const char* STAMP_FILE = ".build-stamp";

// Accepts paths such as "fonts/a.ttf" and refuses any whose parts could step out of the folder
// they are joined to. Empty parts are refused too, which rules out "a//b" and a trailing slash.
bool SafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The comparison includes equality so that a trailing slash is seen: for "a/", start becomes
    // 2, equal to the size, and the part taken there is empty.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

// A file that cannot be opened gives nullopt, whereas an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    // The error code is not examined, because a folder that could not be made shows up as a failed
    // open and so as a false result.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is tested
    // afterwards for that reason.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

// Takes one path per line, with either line ending, and the last line needs no newline.
// "a.txt\r\n\nb.txt" gives a.txt and b.txt. Blank lines are passed over silently and refused paths
// are logged, neither of which fails the whole index.
std::vector<std::string> ParseAssetIndex(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (!SafeRelativePath(line)) {
            Log::Warn("ASSETS: index entry '{}' is not a plain relative path; skipped", line);
            continue;
        }
        out.emplace_back(line);
    }
    return out;
}

AssetMirrorResult MirrorAssets(AssetSource& source, const std::string& indexPath,
                               const std::string& stamp, const std::filesystem::path& folder,
                               const std::function<bool()>& goOn) {
    AssetMirrorResult result;
    // The stamp must match byte for byte. On a match nothing is read from the source, and copied
    // stays false with files at 0.
    if (const auto held = ReadFile(folder / STAMP_FILE); held && *held == stamp) {
        result.ok = true;
        return result;
    }
    const auto index = source.Read(indexPath);
    if (!index) {
        result.error = "the asset index " + indexPath + " is not in the package";
        return result;
    }
    std::filesystem::path staging = folder;
    // Appends to the name instead of adding a child: "assets" becomes "assets.new" in the same
    // parent, where a rename can move it without copying.
    staging += ".new";
    std::error_code ec;
    // Clears what an interrupted earlier start may have left, so stale files cannot end up in the
    // new copy.
    std::filesystem::remove_all(staging, ec);
    for (const std::string& entry : ParseAssetIndex(*index)) {
        if (goOn && !goOn()) {
            result.error = "stopped";
            std::filesystem::remove_all(staging, ec);
            return result;
        }
        const auto bytes = source.Read(entry);
        if (!bytes) {
            result.error = "the index names " + entry + ", which is not in the package";
            std::filesystem::remove_all(staging, ec);
            return result;
        }
        if (!WriteFile(staging / entry, *bytes)) {
            result.error = "cannot write " + (staging / entry).string();
            std::filesystem::remove_all(staging, ec);
            return result;
        }
        ++result.files;
    }
    if (!WriteFile(staging / STAMP_FILE, stamp)) {
        result.error = "cannot write the stamp in " + staging.string();
        std::filesystem::remove_all(staging, ec);
        return result;
    }
    // The old folder goes first because a rename does not replace a directory that has files in
    // it. A start killed between these two steps leaves no folder and no stamp, so the next start
    // copies again.
    std::filesystem::remove_all(folder, ec);
    // This call overwrites ec, so the check below reports the rename; a target that could not be
    // removed surfaces as a rename that fails.
    std::filesystem::rename(staging, folder, ec);
    if (ec) {
        result.error = "cannot move " + staging.string() + " into place: " + ec.message();
        return result;
    }
    result.ok = true;
    result.copied = true;
    return result;
}

}  // namespace engine::android
