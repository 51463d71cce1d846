/*
 * Downloads a package from a local file and checks the saved bytes and the progress texts that
 * come back as host messages, then checks which addresses are refused and how a file name is made
 * from an address. The download works on its own thread while its messages wait for an engine
 * frame, so the first test waits on the clock and then steps once before it looks at the progress.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/HeadlessHarness.h"
#include "src/platform/AndroidManager.h"
#include "src/platform/PackageDownload.h"

namespace orvella {
namespace {

TEST(PackageDownload, SavesTheFileAndReportsProgressToTheHostObject) {
    engine::HeadlessHarness harness;
    const auto source = harness.DataDir() / "source" / "orvella-2.0.1.apk";
    std::filesystem::create_directories(source.parent_path());
    std::ofstream(source, std::ios::binary) << std::string(300000, 'p');

    std::vector<std::string> progress;
    AndroidManager& android = AndroidManager::Instance();
    android.RegisterMethod("probeProgress", [&](std::string_view t) { progress.emplace_back(t); });

    PackageDownload download;
    PackageDownload::Options options;
    options.folder = harness.DataDir() / "downloads";
    options.protocols = "file";  // a local file stands in for the server
    ASSERT_TRUE(download.Start("file://" + source.string(), harness.GetEngine().GetHostMessages(),
                               "AndroidManager", "probeProgress", options));
    // The worker runs on real time; the frames only deliver its messages.
    for (int i = 0; i < 1000 && download.IsRunning(); ++i) {
        // At most 1000 sleeps of 10 ms, so a stuck download fails the next assertion after about
        // ten seconds instead of hanging the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(download.IsRunning());
    harness.Step();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "0");
    EXPECT_EQ(progress.back(), "100");
    std::ifstream saved(options.folder / "orvella-2.0.1.apk", std::ios::binary);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}).size(), 300000u);
    EXPECT_FALSE(std::filesystem::exists(options.folder / "orvella-2.0.1.apk.part"));
}

TEST(PackageDownload, RefusesOtherSchemesAndNamesFilesSafely) {
    engine::HeadlessHarness harness;
    PackageDownload download;
    PackageDownload::Options options;
    options.folder = harness.DataDir() / "downloads";
    // The default options do not admit file addresses; the first test has to ask for them by name.
    // Plain http is refused just as ftp is.
    EXPECT_FALSE(download.Start("file:///etc/passwd", harness.GetEngine().GetHostMessages(),
                                "AndroidManager", "m", options));
    EXPECT_FALSE(download.Start("ftp://host/a.apk", harness.GetEngine().GetHostMessages(),
                                "AndroidManager", "m", options));
    EXPECT_FALSE(download.Start("http://host/a.apk", harness.GetEngine().GetHostMessages(),
                                "AndroidManager", "m", options));

    // The query is cut off, a last segment of .. or no path at all gives app-package.apk, and
    // percent escapes are not decoded: each % becomes _, so %2F cannot turn into a path separator.
    const std::pair<const char*, const char*> names[] = {
        {"https://h/dl/app-1.2.apk?sig=abc", "app-1.2.apk"},
        {"https://h/dl/..", "app-package.apk"},
        {"https://h", "app-package.apk"},
        {"https://h/a%2F..%2Fb.apk", "a_2F.._2Fb.apk"},
    };
    for (const auto& [url, name] : names) {
        EXPECT_EQ(PackageDownload::FileNameFor(url), name) << url;
    }
}

}  // namespace
}  // namespace orvella
