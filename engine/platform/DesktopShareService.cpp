/*
 * Saves shared pictures into a folder on disk and puts shared links on the clipboard. SharePicture
 * asks PicturesFolder for the target, which tries several sources in turn and uses
 * ParseXdgPicturesDir for the user-dirs text, then copies under a free name. Both share calls fill
 * a ShareResult, log anything but success and hand the result to the callback before returning.
 */
#include "engine/platform/DesktopShareService.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// An unset and an empty HOME both give an empty path, which the callers read as "no home".
fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? fs::path(home) : fs::path();
}

// Compares whole path components, so "/data/a..b" passes while "/data/../etc" does not. A relative
// path is refused because it would depend on the working directory.
bool safeFolder(const fs::path& p) {
    if (!p.is_absolute()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

// A free name in `folder` for `name`: the name itself, else "stem-2.ext", "stem-3.ext" ….
fs::path freeName(const fs::path& folder, const fs::path& name) {
    // Only the last extension counts: a taken "a.tar.gz" becomes "a.tar-2.gz". The search ends at
    // "-9999"; if that is taken too, it is returned anyway and the copy in SharePicture fails.
    fs::path candidate = folder / name;
    for (int n = 2; fs::exists(candidate) && n < 10000; ++n) {
        candidate =
            folder / (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
    }
    return candidate;
}

}  // namespace

// The first line that starts with the key decides: if its value is refused, later lines are not
// tried. With home "/home/kid", the value "$HOME/Bilder" leaves the rest "/Bilder" and gives
// "/home/kid/Bilder".
std::optional<fs::path> ParseXdgPicturesDir(std::string_view text, const fs::path& home) {
    constexpr std::string_view KEY = "XDG_PICTURES_DIR=";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, KEY.size()) != KEY) continue;
        std::string_view value = line.substr(KEY.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.remove_suffix(1);
        // The size check comes first because a lone quote is both front and back, and size() - 2
        // would then wrap around.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        fs::path folder;
        if (value.substr(0, 5) == "$HOME") {
            if (home.empty()) return std::nullopt;
            std::string_view rest = value.substr(5);
            if (!rest.empty() && rest.front() != '/') return std::nullopt;  // "$HOMEX"
            // relative_path drops the leading slash; joining an absolute path would replace home
            // instead of extending it.
            folder = home / fs::path(std::string(rest)).relative_path();
        } else {
            folder = fs::path(std::string(value));
        }
        // Variables are not expanded here, so "/data/$USER/pics" is refused instead of naming a
        // folder with a literal "$USER".
        if (value.find('$') != std::string_view::npos && value.substr(0, 5) != "$HOME") {
            return std::nullopt;
        }
        // Checked before lexically_normal, which would fold a ".." away and hide it.
        if (!safeFolder(folder)) return std::nullopt;
        folder = folder.lexically_normal();
        if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
            folder = folder.parent_path();  // "/home/kid/" reads as "/home/kid"
        }
        return folder;
    }
    return std::nullopt;
}

DesktopShareService::DesktopShareService(fs::path picturesFolder)
    : _picturesFolder(std::move(picturesFolder)) {}

fs::path DesktopShareService::PicturesFolder() const {
    if (!_picturesFolder.empty()) return _picturesFolder;
    const fs::path home = homeFolder();
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env != nullptr && *env != '\0') {
        // A relative value or one with ".." is skipped, and the search goes on with the user-dirs
        // file.
        const fs::path folder(env);
        if (safeFolder(folder)) return folder;
    }
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        config = xdg;
    } else if (!home.empty()) {
        config = home / ".config";
    }
    if (!config.empty()) {
        std::ifstream in(config / "user-dirs.dirs");
        // A file that cannot be opened reads as empty text, for which the parser finds no folder,
        // so the default below applies.
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (auto folder = ParseXdgPicturesDir(text, home)) return *folder;
    }
    return home.empty() ? fs::path() : home / "Pictures";
}

void DesktopShareService::SharePicture(const std::string& path, const ShareContent&, Done done) {
    ShareResult result;
    const fs::path folder = PicturesFolder();
    std::error_code ec;
    if (folder.empty()) {
        result.detail = "no pictures folder";
    } else if (!fs::is_regular_file(path, ec)) {
        result.detail = "no picture at " + path;
    } else {
        fs::create_directories(folder, ec);
        const fs::path target = freeName(folder, fs::path(path).filename());
        // copy_options::none makes the copy fail if the target exists, so a file that appeared
        // after freeName looked is not overwritten.
        if (!ec) fs::copy_file(path, target, fs::copy_options::none, ec);
        if (ec) {
            result.detail = ec.message();
        } else {
            result.status = ShareResult::Status::Shared;
            result.detail = target.string();
        }
    }
    if (result.status != ShareResult::Status::Shared) {
        Log::Error("SHARE: the picture {} was not saved: {}", path, result.detail);
    }
    if (done) done(result);
}

void DesktopShareService::ShareLink(const std::string& url, const std::string&,
                                    const ShareContent& content, Done done) {
    ShareResult result;
    // The thumbnail is not used; a title, if there is one, goes before the url with a space
    // between.
    const std::string text = content.title.empty() ? url : content.title + " " + url;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        result.detail = "no clipboard";
    } else if (SDL_SetClipboardText(text.c_str()) != 0) {
        result.detail = SDL_GetError();
    } else {
        result.status = ShareResult::Status::Shared;
        result.detail = "clipboard";
    }
    if (result.status != ShareResult::Status::Shared) {
        Log::Error("SHARE: the link was not copied: {}", result.detail);
    }
    // The callback may be empty. It runs on the caller's stack, after both success and failure.
    if (done) done(result);
}

}  // namespace engine
