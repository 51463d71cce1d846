#include "engine/core/InstallLayout.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// An unpacked package (bin/ and share/orvella/ under any root) is found from its executable; a
// build tree's executable, with no share/orvella beside its folder, is not.
TEST(InstallLayoutTest, TheDataFolderIsFoundBesideAnInstalledExecutableOnly) {
    HeadlessHarness harness;
    const auto root = harness.DataDir() / "root";
    std::filesystem::create_directories(root / "usr" / "bin");
    std::filesystem::create_directories(root / "build" / "src" / "main");
    EXPECT_FALSE(InstalledDataFolderFor(root / "usr" / "bin" / "orvella"));
    std::filesystem::create_directories(root / "usr" / "share" / "orvella");
    EXPECT_EQ(InstalledDataFolderFor(root / "usr" / "bin" / "orvella"),
              root / "usr" / "share" / "orvella");
    EXPECT_FALSE(InstalledDataFolderFor(root / "build" / "src" / "main" / "orvella"));
    // The test program itself runs from the build tree.
    EXPECT_FALSE(InstalledDataFolder());
}

// A run whose data folder was chosen keeps its cache inside it; otherwise the XDG cache.
TEST(InstallLayoutTest, TheCacheFollowsAChosenDataFolder) {
    HeadlessHarness harness;
    const auto data = harness.DataDir();
    EXPECT_EQ(Application::TemporaryCachePath(), data.string() + "/cache");
}

}  // namespace
}  // namespace engine
