// Rect placement, nested scaling under a canvas, and the canvas scaler's factor.
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectMath.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

using uitest::MakeCanvas;
using uitest::MakeRect;

// Compares the minimum corner and the size field by field, so a failure names the value that is
// off.
void ExpectRect(const UiRect& r, const UiRect& want) {
    EXPECT_FLOAT_EQ(r.x, want.x);
    EXPECT_FLOAT_EQ(r.y, want.y);
    EXPECT_FLOAT_EQ(r.width, want.width);
    EXPECT_FLOAT_EQ(r.height, want.height);
}

struct PlacementCase {
    const char* name;
    // Listed as minimum anchor, maximum anchor, pivot, anchored position and size delta. The size
    // delta is added to the span between the anchors, so it is the plain size when they coincide
    // and a negative margin when they stretch.
    RectPlacement placement;
    UiRect localRect;   // in the rect's own space
    glm::vec2 pivotAt;  // where its pivot sits in the parent
};

// The parent is 400 × 300 with its pivot at the centre: its rect runs from (-200, -150).
TEST(RectMath, PlacementInParent) {
    // For the right-bottom pivot case, the anchors span the full 400, so the width is 400 - 100 =
    // 300 and the local rect starts at -300. The pivot's reference point is the right anchor at
    // 200, and the anchored 5 moves it to 205.
    const UiRect parent{-200.0f, -150.0f, 400.0f, 300.0f};
    const PlacementCase cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}},
         {-50, -25, 100, 50},
         {10, 20}},
        {"stretched with a margin",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
         {-190, -140, 380, 280},
         {0, 0}},
        {"top-left corner",
         {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 200}},
         {0, -200, 200, 200},
         {-160, 110}},
        {"horizontal stretch, pivot right-bottom",
         {{0, 0.5f}, {1, 0.5f}, {1, 0}, {5, 0}, {-100, 60}},
         {-300, 0, 300, 60},
         {205, 0}},
        {"stretch with pivot off-centre",
         {{0.25f, 0}, {0.75f, 1}, {0, 0}, {0, 0}, {0, 0}},
         {0, 0, 200, 300},
         {-100, -150}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRect(LocalRect(parent, c.placement), c.localRect);
        const glm::vec2 at = PivotPositionInParent(parent, c.placement);
        EXPECT_FLOAT_EQ(at.x, c.pivotAt.x);
        EXPECT_FLOAT_EQ(at.y, c.pivotAt.y);
        // Moving the pivot back to where it is answers the same anchored position.
        const glm::vec2 back = AnchoredPositionFor(parent, c.placement, at);
        // The round trip adds and subtracts offsets in floating point, so it is held to a
        // tolerance rather than to equality.
        EXPECT_NEAR(back.x, c.placement.anchoredPosition.x, 1e-4);
        EXPECT_NEAR(back.y, c.placement.anchoredPosition.y, 1e-4);
    }
}

// Each helper call builds on the rect left by the one before, so their order matters. No step is
// run in between: the world rect has to follow each change directly. The parent spans (-200, -150)
// to (200, 150).
TEST(RectTransform, OffsetsAndSizeHelpersKeepTheOtherEdge) {
    HeadlessHarness h;
    SceneObject* parent =
        MakeRect(h.GetScene(), "parent", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
    SceneObject* child =
        MakeRect(h.GetScene(), "child", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f});
    auto& rt = static_cast<RectTransform&>(child->GetTransform());
    // The lower-left corner moves in by (10, 20) while the upper-right stays at (200, 150), which
    // leaves 390 × 280.
    rt.SetOffsetMin({10, 20});
    ExpectRect(rt.WorldRect(), {-190, -130, 390, 280});
    // Now the upper-right corner moves to (170, 110) and the lower-left one stays at (-190, -130).
    rt.SetOffsetMax({-30, -40});
    ExpectRect(rt.WorldRect(), {-190, -130, 360, 240});
    // The top edge lands at 150 - 15 = 135 and the bottom at 85. The horizontal placement is
    // untouched.
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 50);
    ExpectRect(rt.WorldRect(), {-190, 85, 360, 50});
    // The anchors still stretch across the parent's 400, so a width of 100 has to come from a size
    // delta of -300.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(rt.Rect().width, 100.0f);
}

// Follows two levels of nesting plus a local scale down to pixels, on a screen twice the design
// size in both directions.
TEST(RectTransform, NestedScalingReachesScreenPixels) {
    HarnessConfig config;
    config.screenWidth = 2560;
    config.screenHeight = 1440;
    HeadlessHarness h(config);
    SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
    SceneObject* panel =
        MakeRect(h.GetScene(), "panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100});
    SceneObject* icon =
        MakeRect(h.GetScene(), "icon", panel, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    // Scaling works about the pivot. As that is the icon's own top-right corner, the corner stays
    // on the panel's while the icon shrinks: 100 units × 0.5 × 2 pixels gives 100 pixels.
    icon->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    h.Step();

    // Canvas units are two pixels here; the panel's centre sits 100 units right of the centre.
    const auto& prt = static_cast<RectTransform&>(panel->GetTransform());
    // The centre is at 1280 + 100 × 2 = 1480, and half the 400-pixel width brings the left edge to
    // 1280. The panel's top-right corner is then (1680, 820).
    ExpectRect(prt.WorldRect(), {1280 + 200 - 200, 720 - 100, 400, 200});
    const auto& irt = static_cast<RectTransform&>(icon->GetTransform());
    // The icon hangs from the panel's top-right corner, shrunk to half.
    ExpectRect(irt.WorldRect(), {1680 - 100, 820 - 100, 100, 100});
    const auto corners = irt.WorldCorners();
    EXPECT_FLOAT_EQ(corners[0].x, 1580.0f);  // bottom-left
    EXPECT_FLOAT_EQ(corners[2].y, 820.0f);   // top-right
    // The canvas itself is the design size in canvas units.
    const auto& crt = static_cast<RectTransform&>(canvas->GetTransform());
    EXPECT_FLOAT_EQ(crt.Rect().width, 1280.0f);
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 2.0f);
}

// Writing the local position must also update the anchored position, since layout places the box
// from its anchors and would otherwise undo the move.
TEST(RectTransform, MovingTheLocalPositionKeepsThePlacementInStep) {
    HeadlessHarness h;
    SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
    SceneObject* box =
        MakeRect(h.GetScene(), "box", canvas, {0, 0}, {0, 0}, {50, 50}, {10, 10}, {0, 0});
    h.Step();
    auto& rt = static_cast<RectTransform&>(box->GetTransform());
    // Read after a step, so the offset is applied to a position that layout has already settled.
    const glm::vec3 p = rt.LocalPosition();
    rt.SetLocalPosition(p + glm::vec3(30, 0, 0));
    h.Step();  // the layout pass must not jump it back
    // The anchored position started at 50 and takes the same shift of 30.
    EXPECT_FLOAT_EQ(rt.AnchoredPosition().x, 80.0f);
    EXPECT_FLOAT_EQ(rt.LocalPosition().x, p.x + 30.0f);
}

struct ScalerCase {
    const char* name;
    ScaleMode mode;
    ScreenMatchMode match;
    // The blend between axes: 0 follows the width, 1 the height.
    float matchValue;
    glm::vec2 screen;
    float factor;
};

TEST(CanvasScaler, FactorFromScreenSize) {
    // On the 2400 × 1080 screen the width ratio is 2400 / 1280 = 1.875 and the height ratio 1080 /
    // 720 = 1.5. Expand takes the smaller and Shrink the larger, whatever the match value. An
    // empty screen gives 1, which keeps the factor from becoming zero.
    const ScalerCase cases[] = {
        {"design size",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         {1280, 720},
         1.0f},
        {"double, match width",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.0f,
         {2560, 1440},
         2.0f},
        {"wide, match width",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.0f,
         {2400, 1080},
         1.875f},
        {"wide, match height",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         1.0f,
         {2400, 1080},
         1.5f},
        {"wide, halfway (geometric mean)",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         {2400, 1080},
         std::sqrt(1.875f * 1.5f)},
        {"match out of range clamps",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         7.0f,
         {2400, 1080},
         1.5f},
        {"expand",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::Expand,
         0.0f,
         {2400, 1080},
         1.5f},
        {"shrink",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::Shrink,
         0.0f,
         {2400, 1080},
         1.875f},
        {"no screen yet",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.0f,
         {0, 0},
         1.0f},
        {"physical size",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.0f,
         {800, 600},
         160.0f / 96.0f},
    };
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The design size is not set here, so the cases rely on the default settings supplying
        // 1280 × 720.
        CanvasScalerSettings s;
        s.scaleMode = c.mode;
        s.screenMatchMode = c.match;
        s.matchWidthOrHeight = c.matchValue;
        EXPECT_NEAR(CanvasScaleFactor(s, c.screen), c.factor, 1e-5);
    }
    CanvasScalerSettings fixed;
    fixed.scaleMode = ScaleMode::ConstantPixelSize;
    fixed.scaleFactor = 3.0f;
    // A constant pixel size returns the given factor although the screen is far smaller than the
    // design size.
    EXPECT_FLOAT_EQ(CanvasScaleFactor(fixed, {100, 100}), 3.0f);
}

// Checks that the scaler's factor reaches the canvas rect on a screen wider than the design's
// aspect ratio.
TEST(CanvasScaler, CanvasTakesTheScreenInDesignUnits) {
    HarnessConfig config;
    config.screenWidth = 2400;
    config.screenHeight = 1080;
    HeadlessHarness h(config);
    SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");  // matches the height
    h.Step();
    const auto& rt = static_cast<RectTransform&>(canvas->GetTransform());
    // The factor is 1080 / 720 = 1.5, so the canvas gains width instead of distorting: 2400 / 1.5
    // = 1600 units.
    EXPECT_FLOAT_EQ(rt.Rect().width, 1600.0f);
    EXPECT_FLOAT_EQ(rt.Rect().height, 720.0f);
    // In world space the factor is applied again, so the rect covers the screen in pixels.
    ExpectRect(rt.WorldRect(), {0, 0, 2400, 1080});
}

}  // namespace
}  // namespace engine
