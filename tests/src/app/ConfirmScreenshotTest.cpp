// The confirmation dialog with a Chinese message over a toast, laid out by the real canvas,
// drawn by the GL backend on SDL's offscreen driver, saved for people to look at
// (artifacts/confirm-over-toast.png in the build folder) and compared with its reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "OffscreenUi.h"
#include "ShellFixture.h"
#include "engine/render/Pixels.h"
#include "engine/testing/ReferenceImage.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"

namespace orvella {
namespace {

using engine::Rgba8;

class ConfirmScreenshotTest : public testing::ShellFixture {
protected:
    static constexpr int W = 1280;
    static constexpr int H = 720;

    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL window on the offscreen driver";
        ShellFixture::SetUp();
    }

    engine::TexturePtr Render() { return gl.Render(harness.GetScene(), W, H); }

    // Colour at (x, y) pixels from the top-left corner.
    Rgba8 At(const engine::Texture& p, int x, int y) { return engine::GetPixel(p, x, y); }
    template <typename F>
    int Count(const engine::Texture& p, int x0, int y0, int x1, int y1, F test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(At(p, x, y)) ? 1 : 0;
            }
        }
        return n;
    }

    testing::OffscreenUi gl;
};

TEST_F(ConfirmScreenshotTest, ChineseConfirmationOverAToast) {
    Toast::Show("网络好像断开了，请检查网络");
    harness.StepSeconds(1.1);  // the toast is fully shown
    WindowManager::Instance().ShowConfirm("小朋友，要下载《恐龙世界》课程吗？下载需要一点时间哦！",
                                          [](bool) {});
    harness.Step(2);  // layout
    engine::TexturePtr picture = Render();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(testing::SaveArtifact(picture, "confirm-over-toast.png"));
    EXPECT_TRUE(engine::MatchesReference(*picture, "confirm-over-toast"));

    auto cream = [](Rgba8 c) { return c.r > 240 && c.g > 235 && c.b > 210; };
    auto brown = [](Rgba8 c) { return c.r < 140 && c.g < 110 && c.b < 90; };
    auto orange = [](Rgba8 c) { return c.r > 180 && c.g > 100 && c.g < 180 && c.b < 60; };
    auto dimmed = [](Rgba8 c) { return c.r < 200 && c.b > c.r; };
    // The dialog's panel in the middle, the message in brown glyphs in its upper part.
    EXPECT_TRUE(cream(At(*picture, 640, 330)));
    EXPECT_GT(Count(*picture, 280, 150, 1000, 330, brown), 500);
    // The orange sure button right of the centre (in touch mode drawn with its highlighted
    // picture: a bright rim round a deeper fill), with white label glyphs.
    EXPECT_GT(Count(*picture, 680, 470, 920, 560, orange), 10000);
    EXPECT_GT(Count(*picture, 680, 470, 920, 560, [](Rgba8 c) { return c.b > 230 && c.g > 230; }),
              100);
    // The screen around the dialog is dimmed; the toast's dark band and light text show below
    // the dialog.
    EXPECT_TRUE(dimmed(At(*picture, 60, 60)));
    EXPECT_LT(At(*picture, 230, 626).r, 60);
    EXPECT_GT(Count(*picture, 220, 596, 1060, 676, [](Rgba8 c) { return c.r > 100 && c.g > 100; }),
              200);
}

}  // namespace
}  // namespace orvella
