#include "src/update/UpdateDriver.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/testing/HeadlessHarness.h"
#include "src/update/UnZip.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {
namespace {

// The unpack's result is handed over at the frame's input phase (as bundles and replies are),
// after the success delay of app time; without the driver nothing finishes.
TEST(UpdateDriverTest, UnpackResultsArriveAtTheInputPhase) {
    engine::testing::TempDir dir;
    const std::string zip = (dir.path() / "p.zip").string();
    ZipBuilder().File("a.txt", "hello").Write(zip);
    engine::HeadlessHarness harness;
    UnZip unzip;
    unzip.SetThreads(1);
    auto* driver = harness.CreateWith<UpdateDriver>("ResUpdate", &unzip, nullptr);

    int phase = -1;
    double at = -1.0;
    bool done = false;
    const double started = harness.GetTime().TimeSinceStart();
    unzip.Unzip(zip, (dir.path() / "p").string(), [&](bool ok) {
        EXPECT_TRUE(ok);
        done = true;
        phase = harness.GetEngine().CurrentPhase();
        at = harness.GetTime().TimeSinceStart();
    });
    ASSERT_TRUE(harness.RunUntilDone([&] { return done; }));
    EXPECT_EQ(phase, 1);
    EXPECT_GE(at - started, UnZip::SUCCESS_DELAY_SECONDS - 1e-4);
    std::ifstream in(dir.path() / "p" / "a.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "hello");

    driver->GetSceneObject().Destroy();
    harness.Step();
    done = false;
    unzip.Unzip(zip, (dir.path() / "q").string(), [&](bool) { done = true; });
    harness.StepSeconds(1.0);
    EXPECT_FALSE(done);
}

}  // namespace
}  // namespace orvella::testing
