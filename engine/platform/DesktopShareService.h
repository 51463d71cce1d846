// DesktopShareService: sharing on a desktop. A picture is copied into the user's pictures folder
// (XDG: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of the user-dirs file, else
// ~/Pictures), keeping its file name (a number is added when the name is taken); a link goes to
// the clipboard (SDL's, which needs the video subsystem; without it the link is refused).
//
// Main thread only. Answers at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/ShareService.h"

namespace engine {

class DesktopShareService : public ShareService {
public:
    // An explicit pictures folder (tests); empty: the user's, found as above.
    explicit DesktopShareService(std::filesystem::path picturesFolder = {});

    void SharePicture(const std::string& path, const ShareContent& content, Done done) override;
    void ShareLink(const std::string& url, const std::string& thumbnailUrl,
                   const ShareContent& content, Done done) override;

    std::filesystem::path PicturesFolder() const;

private:
    std::filesystem::path _picturesFolder;
};

// The pictures folder named by the text of an XDG user-dirs file (lines such as
// XDG_PICTURES_DIR="$HOME/Pictures"), or none when it names none. Only "$HOME/…" and absolute
// paths are accepted; anything else in the file (other variables, relative paths, "..") is
// refused, since the file is outside input.
std::optional<std::filesystem::path> ParseXdgPicturesDir(std::string_view userDirsText,
                                                         const std::filesystem::path& home);

}  // namespace engine
