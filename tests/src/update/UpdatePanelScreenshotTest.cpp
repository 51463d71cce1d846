// The app-update window at 50 %, laid out by the real canvas, drawn by the GL backend on SDL's
// offscreen driver, saved for people to look at (artifacts/update-panel.png in the build folder)
// and compared with its reference: the orange bar fills the left half of its track.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/ComponentRegistry.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/TestHostBridge.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/testing/ReferenceImage.h"
#include "src/app/AppComponents.h"
#include "src/app/WindowManager.h"
#include "src/update/UpdatePanel.h"
#include "tests/src/app/OffscreenUi.h"
#include "tests/src/app/ShellFixture.h"

namespace orvella::testing {
namespace {

using engine::Rgba8;

class UpdatePanelScreenshotTest : public ShellFixture {
protected:
    static constexpr int W = 1280;
    static constexpr int H = 720;

    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context on the offscreen driver";
        RegisterAppComponentsOnce();
        RegisterUpdateComponents(engine::ComponentRegistry::Default());
        engine::HostBridge::SetCurrent(&host);
        ShellFixture::SetUp();
    }
    void TearDown() override { engine::HostBridge::SetCurrent(nullptr); }

    engine::TestHostBridge host;
    OffscreenUi gl;
};

TEST_F(UpdatePanelScreenshotTest, HalfwayBar) {
    UpdatePanel* panel = WindowManager::Instance().Show<UpdatePanel>();
    ASSERT_NE(panel, nullptr);
    panel->OnHostProgress("50");
    harness.Step(2);  // layout
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(SaveArtifact(picture, "update-panel.png"));
    EXPECT_TRUE(engine::MatchesReference(*picture, "update-panel"));

    auto orange = [](Rgba8 c) { return c.r > 200 && c.g > 110 && c.g < 190 && c.b < 80; };
    auto track = [](Rgba8 c) { return c.r > 200 && c.g > 190 && c.b > 160 && c.b < 215; };
    // Along the bar's middle row: orange from the left end to the middle, the track after it.
    const int y = H / 2;
    int orangeLeft = 0, orangeRight = 0, trackRight = 0;
    for (int x = 360; x < 920; ++x) {
        Rgba8 c = engine::GetPixel(*picture, x, y);
        if (x < 640) orangeLeft += orange(c) ? 1 : 0;
        if (x >= 660) {
            orangeRight += orange(c) ? 1 : 0;
            trackRight += track(c) ? 1 : 0;
        }
    }
    EXPECT_GT(orangeLeft, 250);
    EXPECT_EQ(orangeRight, 0);
    EXPECT_GT(trackRight, 200);
}

}  // namespace
}  // namespace orvella::testing
