// The desktop sharing backend: the pictures folder read from an XDG user-dirs file (outside
// input: only $HOME/… and absolute paths without ".."), a picture copied there under a free
// name, a missing picture refused, a link refused without a clipboard.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/DesktopShareService.h"
#include "tests/engine/storage/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(DesktopShareServiceTest, ThePicturesFolderOfAUserDirsFile) {
    const fs::path home = "/home/kid";
    struct Case {
        const char* text;
        const char* folder;  // nullptr: none
    };
    for (const Case c : {
             Case{"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/kid/Pictures"},
             Case{"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  "
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n",
                  "/home/kid/Bilder"},
             Case{"XDG_PICTURES_DIR=\"/data/pics\"", "/data/pics"},
             Case{"XDG_PICTURES_DIR=\"$HOME\"", "/home/kid"},
             Case{"XDG_PICTURES_DIR=\"$HOME/../../etc\"", nullptr},
             Case{"XDG_PICTURES_DIR=\"relative/pics\"", nullptr},
             Case{"XDG_PICTURES_DIR=\"$OTHER/pics\"", nullptr},
             Case{"XDG_PICTURES_DIR=\"$HOMEX/pics\"", nullptr},
             Case{"XDG_PICTURES_DIR=$HOME/Pictures", nullptr},
             Case{"XDG_PICTURES_DIR=\"", nullptr},
             Case{"", nullptr},
         }) {
        const auto folder = ParseXdgPicturesDir(c.text, home);
        if (c.folder == nullptr) {
            EXPECT_FALSE(folder.has_value()) << c.text << " -> " << folder->string();
        } else {
            ASSERT_TRUE(folder.has_value()) << c.text;
            EXPECT_EQ(folder->string(), c.folder) << c.text;
        }
    }
}

TEST(DesktopShareServiceTest, APictureIsCopiedIntoThePicturesFolderUnderAFreeName) {
    testing::TempDir dir;
    const fs::path picture = dir.path() / "Orvella_123.png";
    std::ofstream(picture) << "png";
    DesktopShareService service(dir.path() / "Pictures");
    std::vector<ShareResult> results;
    auto keep = [&](const ShareResult& r) { results.push_back(r); };
    service.SharePicture(picture.string(), {}, keep);
    service.SharePicture(picture.string(), {}, keep);
    service.SharePicture((dir.path() / "missing.png").string(), {}, keep);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].status, ShareResult::Status::Shared);
    EXPECT_EQ(results[0].detail, (dir.path() / "Pictures/Orvella_123.png").string());
    EXPECT_EQ(results[1].detail, (dir.path() / "Pictures/Orvella_123-2.png").string());
    EXPECT_TRUE(fs::exists(results[1].detail));
    EXPECT_EQ(results[2].status, ShareResult::Status::Failed);

    // No video subsystem in this test: no clipboard, and the link is refused rather than lost
    // silently.
    ShareResult link;
    service.ShareLink("https://example.org/app", "", {"t", "x"},
                      [&](const ShareResult& r) { link = r; });
    EXPECT_EQ(link.status, ShareResult::Status::Failed);
}

}  // namespace
}  // namespace engine
