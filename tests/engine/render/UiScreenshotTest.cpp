#include <fmt/format.h>
#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "UiTestScreens.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/render/UiRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/ReferenceImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"

namespace engine {
namespace {

struct ScreenSize {
    int width;
    int height;
};

// The probe screen laid out by the real canvas at a screen size, drawn by the GL backend into a
// target of that size, read back, saved as an artifact and compared with its reference.
class UiScreenshotTest : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override {
        context = testing::SharedGlContext();
        ASSERT_NE(context.renderer, nullptr) << "no GL context on the offscreen driver";
        size = GetParam();
        HarnessConfig config;
        config.screenWidth = size.width;
        config.screenHeight = size.height;
        harness.emplace(config);
        screen = testing::BuildProbeScreen(harness->GetScene());
        harness->Step();  // layout phase

        GlRenderer& r = *context.renderer;
        r.BeginFrame(context.window->DrawableWidth(), context.window->DrawableHeight());
        target = r.CreateRenderTarget({size.width, size.height, true});
        ASSERT_TRUE(target);
        r.SetRenderTarget(target);
        r.Clear({glm::vec4(0, 0, 0, 1), 1.0f, uint8_t{0}});
        DrawList list;
        BuildUiDrawList(harness->GetScene(), list, size.width, size.height);
        drawCalls = static_cast<int>(list.commands.size());
        UiRenderer ui(r);
        ui.Draw(list);
        picture = r.ReadPixels({0, 0, size.width, size.height});
        r.SetRenderTarget({});
        r.DestroyRenderTarget(target);
        r.EndFrame();
        SaveImage(*picture, testing::ArtifactPath(
                                fmt::format("ui-probe-{}x{}.png", size.width, size.height)));
        scale = size.height / 720.0f;
        canvasWidth = size.width / scale;
    }

    // Colour at design units measured from the canvas's bottom-left corner.
    Rgba8 At(float x, float y) const {
        const int px = static_cast<int>(x * scale);
        const int py = static_cast<int>(y * scale);
        return GetPixel(*picture, px, size.height - 1 - py);
    }
    // Same, from the canvas's top-left / bottom-right corners.
    Rgba8 FromTopLeft(float x, float down) const { return At(x, 720.0f - down); }
    Rgba8 FromRight(float left, float y) const { return At(canvasWidth - left, y); }

    // Pixels in a design-unit rectangle that satisfy `test`.
    template <typename F>
    int Count(float x0, float y0, float x1, float y1, F test) const {
        int n = 0;
        for (int py = static_cast<int>(y0 * scale); py < static_cast<int>(y1 * scale); ++py) {
            for (int px = static_cast<int>(x0 * scale); px < static_cast<int>(x1 * scale); ++px) {
                n += test(GetPixel(*picture, px, size.height - 1 - py)) ? 1 : 0;
            }
        }
        return n;
    }

    testing::GlTestContext context;
    ScreenSize size{};
    std::optional<HeadlessHarness> harness;
    testing::ProbeScreen screen;
    RenderTargetId target;
    TexturePtr picture;
    int drawCalls = 0;
    float scale = 1.0f;
    float canvasWidth = 1280.0f;
};

const Rgba8 BACKGROUND{20, 30, 60, 255};
const Rgba8 WHITE{255, 255, 255, 255};
const Rgba8 ORANGE{255, 140, 0, 255};
const Rgba8 GREY{200, 200, 200, 255};
const Rgba8 MAGENTA{255, 0, 255, 255};
const Rgba8 CYAN{0, 255, 255, 255};

TEST_P(UiScreenshotTest, TheWholeScreenMatchesItsReference) {
    EXPECT_TRUE(MatchesReference(*picture, fmt::format("ui-probe-{}x{}", size.width, size.height)));
}

TEST_P(UiScreenshotTest, ImagesAndRawImagesLandWhereTheirRectsAre) {
    EXPECT_EQ(At(5, 5), BACKGROUND);
    EXPECT_EQ(FromRight(5, 5), BACKGROUND);
    // Quadrants of the picture (40..240 across, 40..240 down from the top).
    EXPECT_EQ(FromTopLeft(90, 90), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(FromTopLeft(190, 90), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(FromTopLeft(90, 190), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(FromTopLeft(190, 190), (Rgba8{255, 255, 0, 255}));
    EXPECT_EQ(FromTopLeft(30, 90), BACKGROUND);
    EXPECT_EQ(FromTopLeft(90, 250), BACKGROUND);
}

TEST_P(UiScreenshotTest, SlicedButtonsKeepTheirFrameThickness) {
    for (float bottom : {40.0f, 160.0f, 280.0f}) {
        EXPECT_EQ(At(44, bottom + 50), WHITE) << bottom;   // inside the 8-unit frame
        EXPECT_EQ(At(52, bottom + 50), ORANGE) << bottom;  // a stretched picture would be white
        EXPECT_EQ(At(190, bottom + 50), ORANGE) << bottom;
        EXPECT_EQ(At(336, bottom + 50), WHITE) << bottom;
        EXPECT_EQ(At(190, bottom + 4), WHITE) << bottom;
        EXPECT_EQ(At(190, bottom + 12), ORANGE) << bottom;
        EXPECT_EQ(At(345, bottom + 50), BACKGROUND) << bottom;
    }
}

TEST_P(UiScreenshotTest, ChineseRichTextDrawsItsColoursAndEveryLine) {
    const float centre = canvasWidth / 2;
    auto bright = [](Rgba8 c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto red = [](Rgba8 c) { return c.r > 200 && c.g < 80 && c.b < 80; };
    // Title band (30..110 from the top): white glyphs and the red "世界".
    EXPECT_GT(Count(centre - 260, 610, centre + 260, 690, bright), 200);
    EXPECT_GT(Count(centre - 260, 610, centre + 260, 690, red), 100);
    // The red part is right of the white part.
    EXPECT_EQ(Count(centre - 260, 610, centre - 20, 690, red), 0);

    // Every line of the long paragraph has glyph pixels: nothing was lost as the atlas filled.
    auto* story = screen.story->GetComponent<Text>();
    ASSERT_NE(story, nullptr);
    const int lines = story->LineCount();
    EXPECT_GE(lines, 8);
    const float lineHeight = 300.0f / lines;
    const float storyTop = 720.0f - 130.0f;
    int linesWithText = 0;
    for (int i = 0; i < lines; ++i) {
        const float top = storyTop - i * lineHeight;
        if (top - lineHeight < storyTop - 300.0f) {
            break;
        }
        linesWithText += Count(centre - 230, top - lineHeight, centre + 230, top, bright) > 20;
    }
    EXPECT_GE(linesWithText, std::min(lines, static_cast<int>(300.0f / lineHeight)) - 1);
}

TEST_P(UiScreenshotTest, CanvasGroupAlphaBlendsTheGroupOverTheBackground) {
    const float centre = canvasWidth / 2;
    // Half of white over (20, 30, 60).
    const Rgba8 c = At(centre, 100);
    EXPECT_NEAR(c.r, 138, 1);
    EXPECT_NEAR(c.g, 143, 1);
    EXPECT_NEAR(c.b, 158, 1);
    EXPECT_EQ(At(centre + 110, 100), BACKGROUND);
    EXPECT_EQ(At(centre, 145), BACKGROUND);
}

TEST_P(UiScreenshotTest, TheScrollViewMaskCutsItsContent) {
    // Viewport: 360 × 300, right edge 40 from the canvas's right, centred (210..510 up).
    const float left = canvasWidth - 400, right = canvasWidth - 40;
    // Items are 140 tall every 150, scrolled up 150: the second item (cyan) starts at the
    // viewport's top, a grey gap of 10 follows, then magenta.
    EXPECT_EQ(At(left + 200, 500), CYAN);
    EXPECT_EQ(At(left + 200, 505), CYAN);
    EXPECT_EQ(At(left + 200, 365), GREY);  // gap between items
    EXPECT_EQ(At(left + 200, 300), MAGENTA);
    // The items are 600 wide and the content reaches past the viewport on every side; nothing
    // of it is outside the mask.
    EXPECT_EQ(At(left - 5, 500), BACKGROUND);
    EXPECT_EQ(At(right + 20, 500), BACKGROUND);
    EXPECT_EQ(At(left + 200, 520), BACKGROUND);
    EXPECT_EQ(At(left + 200, 200), BACKGROUND);
    auto content = [](Rgba8 c) { return c == MAGENTA || c == CYAN; };
    EXPECT_EQ(Count(left - 100, 100, left - 2, 620, content), 0);
    EXPECT_EQ(Count(right + 2, 100, right + 36, 620, content), 0);
    EXPECT_EQ(Count(left, 512, right, 620, content), 0);
    EXPECT_GT(Count(left, 210, right, 510, content), 0);
}

// The cached UI layer over a background that changes under it (a 3D scene): once the layer is
// there, a frame only composites, and what shows through follows the new background.
TEST(UiLayer, AReusedLayerBlendsOverTheNewBackgroundLikeADirectDraw) {
    testing::GlTestContext context = testing::SharedGlContext();
    ASSERT_NE(context.renderer, nullptr);
    GlRenderer& r = *context.renderer;
    r.BeginFrame(context.window->DrawableWidth(), context.window->DrawableHeight());
    const RenderTargetId target = r.CreateRenderTarget({64, 32, true});
    ASSERT_TRUE(target);
    DrawList list;
    list.screenWidth = 64;
    list.screenHeight = 32;
    const UiColor32 halfWhite{255, 255, 255, 128};
    const UiVertex quad[4] = {{{8, 8}, {0, 0}, halfWhite},
                              {{8, 24}, {0, 1}, halfWhite},
                              {{24, 24}, {1, 1}, halfWhite},
                              {{24, 8}, {1, 0}, halfWhite}};
    list.AddQuad(quad, nullptr, false, std::nullopt, 0);
    UiRenderer ui(r);
    r.SetRenderTarget(target);
    struct Frame {
        glm::vec4 background;
        bool reused;
    } frames[] = {{{0, 0, 0, 1}, false},  // straight: no layer before the list repeats
                  {{0, 1, 0, 1}, false},  // into the layer, made now
                  {{0, 0, 1, 1}, true},
                  {{1, 0, 0, 1}, true}};
    for (const Frame& frame : frames) {
        r.Clear({frame.background, 1.0f, uint8_t{0}});
        ui.Draw(list);
        EXPECT_EQ(ui.ReusedLayer(), frame.reused);
        EXPECT_EQ(r.CurrentRenderTarget(), target);
        const TexturePtr picture = r.ReadPixels({0, 0, 64, 32});
        const Rgba8 inside = GetPixel(*picture, 16, 16);
        const Rgba8 outside = GetPixel(*picture, 40, 16);
        auto expect = [](float background) {
            return 128.0f / 255.0f * 255.0f + (1.0f - 128.0f / 255.0f) * background * 255.0f;
        };
        EXPECT_NEAR(inside.r, expect(frame.background.r), 1.0);
        EXPECT_NEAR(inside.g, expect(frame.background.g), 1.0);
        EXPECT_NEAR(inside.b, expect(frame.background.b), 1.0);
        EXPECT_EQ(outside.r, frame.background.r * 255);
        EXPECT_EQ(outside.b, frame.background.b * 255);
    }
    r.SetRenderTarget({});
    r.DestroyRenderTarget(target);
    r.EndFrame();
}

INSTANTIATE_TEST_SUITE_P(Screens, UiScreenshotTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{2400, 1080}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.width, info.param.height);
                         });

}  // namespace
}  // namespace engine
