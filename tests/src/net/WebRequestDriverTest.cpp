#include "src/net/WebRequestDriver.h"

#include "engine/testing/HeadlessHarness.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

class WebRequestDriverTest : public NetFixture {};

// The engine's frames drive the download; destroying the driver's object stops it and deletes
// its folder, and the completion never runs.
TEST_F(WebRequestDriverTest, FramesDriveTransfersAndDestroyStopsDownloads) {
    std::string body(2 << 20, 'z');
    server.Http().Get("/f.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    server.Http().Get("/slow.bin", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sink.write("x", 1);
                return true;
            });
    });
    server.Start();
    engine::testing::TempDir dir;
    engine::HeadlessHarness harness;
    auto* driver = harness.CreateWith<WebRequestDriver>("WebRequest", &web);

    bool done = false;
    web.Download(server.Url("/f.bin"), (dir.path() / "a" / "f.bin").string(), [&] { done = true; });
    // Transfers run on the network's own time: wait on the wall clock, not a count of frames.
    ASSERT_TRUE(harness.RunUntilDone([&] { return done; }));

    bool slowDone = false;
    std::string folder = (dir.path() / "b").string();
    web.Download(server.Url("/slow.bin"), folder + "/slow.bin", [&] { slowDone = true; });
    ASSERT_TRUE(harness.RunUntilDone(
        [&] { return web.FileHandler() != nullptr && web.FileHandler()->received > 0; }));
    driver->GetSceneObject().Destroy();
    harness.Step(2);
    // Stopped: nothing at the target; the bytes received wait in the partial file to resume.
    EXPECT_FALSE(std::filesystem::exists(folder + "/slow.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/slow.bin.part"));
    EXPECT_EQ(web.PendingDownloads(), 0u);
    EXPECT_FALSE(slowDone);
}

// Replies arrive at the frame's input phase, where the bundle loader's results do: before any
// component's Update of that frame, whichever joined first. Destroying the driver ends it.
TEST_F(WebRequestDriverTest, RepliesArriveAtTheInputPhaseBeforeAnyUpdate) {
    Api("/api/ping", [](const FieldMap&) { return nlohmann::json{{"code", "1000"}}; });
    server.Start();
    engine::HeadlessHarness harness;
    harness.CreateWith<WebRequestDriver>("WebRequest", &web);
    bool replied = false;
    int phase = -1;
    web.HttpRequest({{"a", "1"}}, server.Url("/api/ping"),
                    [&](const std::string& code, const nlohmann::json&) {
                        EXPECT_EQ(code, "1000");
                        replied = true;
                        phase = harness.GetEngine().CurrentPhase();
                    });
    ASSERT_TRUE(harness.RunUntilDone([&] { return replied; }));
    EXPECT_EQ(phase, 1);

    auto* driver = harness.GetScene().FindObject("WebRequest");
    ASSERT_NE(driver, nullptr);
    driver->Destroy();
    harness.Step();
    replied = false;
    web.HttpRequest({{"a", "2"}}, server.Url("/api/ping"),
                    [&](const std::string&, const nlohmann::json&) { replied = true; });
    EXPECT_FALSE(harness.RunUntilDone([&] { return replied; }, 0.5));
}

}  // namespace
}  // namespace orvella::testing
