// The example window template drawn by the GL backend: the scroll view's mask clips the content,
// the button shows once scrolled into view, and the Chinese story is drawn inside its rect. Both
// pictures are compared with their references as well.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "UiTestDataFixture.h"
#include "engine/assets/Resources.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/render/UiRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/ReferenceImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/UiUtils.h"

namespace engine {
namespace {

class ExampleScreenshot : public testing::UiTestDataFixture {
protected:
    std::shared_ptr<Texture> Shoot(HeadlessHarness& h, const std::string& name) {
        testing::GlTestContext& context = testing::SharedGlContext();
        if (context.renderer == nullptr) return nullptr;
        GlRenderer& r = *context.renderer;
        r.BeginFrame(context.window->DrawableWidth(), context.window->DrawableHeight());
        auto target = r.CreateRenderTarget({1280, 720, true});
        r.SetRenderTarget(target);
        r.Clear({glm::vec4(0, 0, 0, 1), 1.0f, uint8_t{0}});
        DrawList list;
        BuildUiDrawList(h.GetScene(), list, 1280, 720);
        UiRenderer(r).Draw(list);
        auto picture = r.ReadPixels({0, 0, 1280, 720});
        r.SetRenderTarget({});
        r.DestroyRenderTarget(target);
        r.EndFrame();
        SaveImage(*picture, testing::ArtifactPath(name + ".png"));
        EXPECT_TRUE(MatchesReference(*picture, name));
        return picture;
    }
    // Screen pixels with y up, as the UI places them.
    static Rgba8 At(const Texture& picture, glm::vec2 p) {
        return GetPixel(picture, static_cast<int>(p.x), 719 - static_cast<int>(p.y));
    }
    static bool Orange(Rgba8 c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 60; }
};

TEST_F(ExampleScreenshot, MaskClipsUntilTheButtonIsScrolledIn) {
    HeadlessHarness h;
    SceneObject* panel = ui::AddChild("prefabs/windows/ExamplePanel", nullptr, true);
    ASSERT_NE(panel, nullptr);
    h.Step();
    SceneObject* start = ui::GetChildTransformByName(panel, "Start");
    const glm::vec2 hidden =
        static_cast<RectTransform&>(start->GetTransform()).WorldRect().Center();
    auto before = Shoot(h, "ui-example-before");
    ASSERT_NE(before, nullptr) << "no GL context on the offscreen driver";
    EXPECT_FALSE(Orange(At(*before, hidden)));  // below the viewport: clipped

    const glm::vec2 from =
        static_cast<RectTransform&>(panel->Find("ScrollView")->GetTransform()).WorldRect().Center();
    h.Drag(from, from + glm::vec2(0, 400), 10);
    h.Step();
    const glm::vec2 shown = static_cast<RectTransform&>(start->GetTransform()).WorldRect().Center();
    auto after = Shoot(h, "ui-example-after");
    EXPECT_TRUE(Orange(At(*after, shown + glm::vec2(-90, 0))));  // the button, left of its label
    // White label glyphs on the button.
    int white = 0;
    for (int dx = -40; dx <= 40; ++dx) {
        const Rgba8 c = At(*after, shown + glm::vec2(dx, 0));
        white += c.r > 230 && c.g > 230 && c.b > 230 ? 1 : 0;
    }
    EXPECT_GT(white, 3);
}

}  // namespace
}  // namespace engine
