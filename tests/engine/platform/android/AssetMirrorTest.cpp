/*
 * Copies a set of files, named by an index, from a source in memory into a folder on disk and
 * checks what remains there. The build text passed to MirrorAssets decides whether a copy is
 * needed: the same text again reads nothing, another one replaces the folder. Copies that fail or
 * are stopped must leave no partial result and keep an earlier copy. The index parser is checked
 * separately for the paths it accepts.
 */
#include "engine/platform/android/AssetMirror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/testing/LogCapture.h"

namespace {

using namespace engine::android;
namespace fs = std::filesystem;

// Counts every read, also of a missing file, so a test can show that nothing was read at all.
class MapSource final : public AssetSource {
public:
    std::map<std::string, std::string> files;
    int reads = 0;
    std::optional<std::string> Read(const std::string& path) override {
        ++reads;
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AssetMirrorTest : public ::testing::Test {
protected:
    // The folder carries the test's name so that tests run side by side do not share it, and is
    // emptied first in case an earlier run ended before TearDown.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("orvella-asset-mirror-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        // The index mixes a CRLF, a plain line end and an empty line, and must still give two
        // files. The picture holds a NUL byte, so its length is given explicitly; without it the
        // string would end there.
        source.files = {{"index.txt", "config/orvella.json\r\nui/atlas/menu.png\n\n"},
                        {"config/orvella.json", "{}"},
                        {"ui/atlas/menu.png", std::string("\x89PNG\0x", 6)}};
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    MapSource source;
};

TEST(AssetIndex, KeepsOnlyPlainRelativePaths) {
    engine::LogCapture log;
    EXPECT_EQ(ParseAssetIndex("a/b.png\n/etc/passwd\n../x\na/../../x\n./a\na//b\na\\b\nc.txt"),
              (std::vector<std::string>{"a/b.png", "c.txt"}));
    // Six of the eight lines are refused, each with its own log entry.
    EXPECT_EQ(log.Count("skipped"), 6u);
}

TEST_F(AssetMirrorTest, CopiesOncePerBuildAndReplacesTheCopyForANewBuild) {
    const fs::path folder = root / "builtin";
    AssetMirrorResult first = MirrorAssets(source, "index.txt", "1/100", folder);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(first.copied);
    EXPECT_EQ(first.files, 2);
    EXPECT_EQ(Slurp(folder / "ui/atlas/menu.png"), source.files["ui/atlas/menu.png"]);

    const int reads = source.reads;
    AssetMirrorResult again = MirrorAssets(source, "index.txt", "1/100", folder);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.copied);
    // Not even the index is read, so an unchanged build costs no reads from the source.
    EXPECT_EQ(source.reads, reads) << "the same build is not read again";

    source.files["index.txt"] = "config/orvella.json\n";
    source.files["config/orvella.json"] = "{\"new\":1}";
    AssetMirrorResult update = MirrorAssets(source, "index.txt", "2/200", folder);
    ASSERT_TRUE(update.ok) << update.error;
    EXPECT_EQ(Slurp(folder / "config/orvella.json"), "{\"new\":1}");
    EXPECT_FALSE(fs::exists(folder / "ui/atlas/menu.png")) << "files of the old build went";
}

TEST_F(AssetMirrorTest, AnIncompleteCopyKeepsThePreviousOne) {
    const fs::path folder = root / "builtin";
    ASSERT_TRUE(MirrorAssets(source, "index.txt", "1", folder).ok);
    // The missing file stands second, so the copy fails after the first file was found and there
    // is something to clean up.
    source.files["index.txt"] = "config/orvella.json\nmissing.png\n";
    const AssetMirrorResult broken = MirrorAssets(source, "index.txt", "2", folder);
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.error.find("missing.png"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "ui/atlas/menu.png")) << "the previous copy stays";
    EXPECT_FALSE(fs::exists(root / "builtin.new"));
    EXPECT_FALSE(MirrorAssets(source, "nothing.txt", "3", folder).ok);
}

TEST_F(AssetMirrorTest, TheCopyAsksBeforeEachFileAndStopsWhenTold) {
    const fs::path folder = root / "builtin";
    int asked = 0;
    const AssetMirrorResult stopped =
        MirrorAssets(source, "index.txt", "1", folder, [&asked] { return ++asked < 2; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(root / "builtin.new"));
    // A stopped copy must not count as done: the same build text can be mirrored afterwards.
    EXPECT_TRUE(MirrorAssets(source, "index.txt", "1", folder, [] { return true; }).ok);
}

}  // namespace
