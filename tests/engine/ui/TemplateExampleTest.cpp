// The headless example: a window template with a scroll view, a button and Chinese text is
// attached, scrolled by a drag and its button pressed by an injected touch. Also the attaching
// rule of templates and the template round trip with UI components and references.
#include <gtest/gtest.h>

#include "UiTestDataFixture.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/UiUtils.h"

namespace engine {
namespace {

// Templates load by path here because the fixture registers the UI components and puts the test
// data folder first among the resource roots. CentreOf casts without a check, so pass it only
// objects that carry a RectTransform.
class TemplateExampleTest : public testing::UiTestDataFixture {
protected:
    static glm::vec2 CentreOf(SceneObject* o) {
        return static_cast<RectTransform&>(o->GetTransform()).WorldRect().Center();
    }
};

// The order matters: the hidden position is taken before the drag, and the shown one is read again
// after it. The same button is tapped twice, so the click counter tells a masked tap (0) from a
// delivered one (1).
TEST_F(TemplateExampleTest, TouchScrollsTheViewAndPressesTheButton) {
    HeadlessHarness h;
    SceneObject* panel = ui::AddChild("prefabs/windows/ExamplePanel", nullptr, true);
    ASSERT_NE(panel, nullptr) << h.Log().Text();
    EXPECT_EQ(h.Log().CountAtLevel("warning"), 0u) << h.Log().Text();
    SceneObject* start = ui::GetChildTransformByName(panel, "Start");
    auto* result = ui::GetChildTransformByName(panel, "Result")->GetComponent<Text>();
    ASSERT_NE(start, nullptr);
    int clicks = 0;
    ui::AddButtonListener(*start, [&] {
        ++clicks;
        result->SetText("你点击了开始！");
    });
    h.Step();

    // The references of the template were resolved.
    auto* scroll = panel->Find("ScrollView")->GetComponent<ScrollRect>();
    ASSERT_NE(scroll->content.Get(), nullptr);
    EXPECT_EQ(&scroll->content->GetSceneObject(), panel->Find("ScrollView/Viewport/Content"));
    EXPECT_EQ(EventSystem::Current()->FirstSelectedSceneObject(), start);

    // The story wraps into several lines; their records start further and further on.
    auto* story = panel->Find("ScrollView/Viewport/Content/Story")->GetComponent<Text>();
    const auto& lines = story->Lines();
    ASSERT_GT(lines.size(), 2u);
    // More than two lines are required above, so at least two neighbouring pairs are compared.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GT(lines[i].startCharIdx, lines[i - 1].startCharIdx);
    }

    // The button sits below the fold: the viewport's mask keeps a tap from reaching it.
    const glm::vec2 hidden = CentreOf(start);
    // World y grows upwards, so a smaller y is lower on the screen.
    EXPECT_LT(hidden.y, CentreOf(panel->Find("ScrollView")).y - 200.0f);
    h.Tap(hidden);
    EXPECT_EQ(clicks, 0);

    // Drag the content up by 400 units; the button comes into view where the finger left it.
    const glm::vec2 from = CentreOf(panel->Find("ScrollView"));
    h.Drag(from, from + glm::vec2(0, 400), 10);
    // Position 1 is the top and 600 units of content are hidden, so a drag of 400 leaves 1 -
    // 400/600, about 0.33.
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f - 400.0f / 600.0f, 0.01f);
    const glm::vec2 shown = CentreOf(start);
    EXPECT_NEAR(shown.y, hidden.y + 400.0f, 0.5f);
    h.Tap(shown);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(result->GetText(), "你点击了开始！");
    // The listener changed the text during the tap; one line and a mesh that is not empty show
    // that the new string was laid out.
    EXPECT_EQ(result->LineCount(), 1);
    EXPECT_FALSE(result->Mesh().empty());
}

// The four cases cover both flags independently. The first decides whether the template's size
// delta survives or becomes (1, 1). With resetTransform true the template's position and scale
// stay; with false they become zero and one.
TEST_F(TemplateExampleTest, AttachingResetsAsAsked) {
    struct Case {
        bool notResetSizeDelta;
        bool resetTransform;
        glm::vec2 sizeDelta;
        glm::vec3 position;
        glm::vec3 scale;
    };
    // Every value differs from its reset value, so a kept field cannot pass for a reset one. The
    // template is inactive, yet the attached object is expected to be active.
    const char* json = R"({"name": "Toast", "active": false,
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40],
                 "anchoredPosition": [5, 6], "scale": [2, 2, 1]}})";
    const Case cases[] = {
        {false, false, {1, 1}, {0, 0, 0}, {1, 1, 1}},
        {true, false, {-40, -40}, {0, 0, 0}, {1, 1, 1}},
        {false, true, {1, 1}, {5, 6, 0}, {2, 2, 1}},
        {true, true, {-40, -40}, {5, 6, 0}, {2, 2, 1}},
    };
    HeadlessHarness h;
    SceneObject* layer = h.CreateObject("HighPanel");
    layer->ReplaceTransform<RectTransform>().SetSizeDelta({800, 600});
    // The layer sits away from the origin, so a world position mistaken for a local one would show
    // up as an offset of 100.
    layer->GetTransform().SetLocalPosition({100, 100, 0});
    auto tpl = Template::Parse(json, "prefabs/Toast");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.notResetSizeDelta << c.resetTransform);
        SceneObject* o = ui::AddChild(*tpl, layer, c.notResetSizeDelta, c.resetTransform);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Parent(), layer);
        // Objects of earlier passes stay attached, so the layer grows from one child to four and
        // the newest must come last each time.
        EXPECT_EQ(layer->Child(layer->ChildCount() - 1), o);  // the last child
        EXPECT_TRUE(o->ActiveSelf());
        const auto& rt = static_cast<RectTransform&>(o->GetTransform());
        EXPECT_EQ(rt.SizeDelta(), c.sizeDelta);
        EXPECT_EQ(rt.LocalPosition(), c.position);
        EXPECT_EQ(rt.LocalScale(), c.scale);
    }
    // An unknown path gives null and leaves the path in the log.
    EXPECT_EQ(ui::AddChild("prefabs/NoSuchWindow", layer), nullptr);
    EXPECT_TRUE(h.Log().Contains("prefabs/NoSuchWindow"));
    // The search by name includes the object it starts from; a name that is not found gives null.
    EXPECT_EQ(ui::GetChildTransformByName(layer, "HighPanel"), layer);
    EXPECT_EQ(ui::GetChildTransformByName(layer, "nobody"), nullptr);
}

TEST_F(TemplateExampleTest, ButtonHelpersAndSpriteSwap) {
    HeadlessHarness h;
    SceneObject* panel = ui::AddChild("prefabs/windows/ExamplePanel", nullptr, true);
    SceneObject* start = ui::GetChildTransformByName(panel, "Start");
    auto* button = start->GetComponent<Button>();
    std::vector<std::string> order;
    // The action is passed first and the sound second, but the sound runs first on a press.
    ui::AddButtonListener(
        *button, [&] { order.push_back("action"); }, [&] { order.push_back("sound"); });
    button->Press();
    EXPECT_EQ(order, (std::vector<std::string>{"sound", "action"}));
    ui::RemoveButtonListener(*start);
    button->Press();
    // Still the two entries of the first press: removing the listener silenced both the action and
    // the sound.
    EXPECT_EQ(order.size(), 2u);

    // Sprite swap: highlighted, pressed and disabled pictures replace the normal one.
    auto make = [](const char* name) {
        auto s = Sprite::FromTexture(std::make_shared<Texture>(4, 4), name);
        return s;
    };
    auto* image = start->GetComponent<Image>();
    button->transition = Selectable::Transition::SpriteSwap;
    button->spriteState.highlightedSprite = make("hi");
    button->spriteState.pressedSprite = make("down");
    button->spriteState.disabledSprite = make("off");
    // The handlers are called directly with default event data, so no ray cast or event system
    // takes part.
    PointerEventData e;
    button->OnPointerEnter(e);
    EXPECT_EQ(image->ActiveSprite()->name, "hi");
    button->OnPointerDown(e);
    // The pointer is still inside the button, so the pressed picture takes precedence over the
    // highlighted one.
    EXPECT_EQ(image->ActiveSprite()->name, "down");
    button->OnPointerUp(e);
    button->OnPointerExit(e);
    // Both the release and the exit are needed to get back to normal. The swap shows only through
    // ActiveSprite; the image's own sprite is never replaced.
    EXPECT_EQ(image->ActiveSprite(), image->sprite);
    button->SetInteractable(false);
    EXPECT_EQ(image->ActiveSprite()->name, "off");
    // Interaction must be restored before the next check, or the disabled picture would still be
    // showing.
    button->SetInteractable(true);
    // Touch builds drop the highlighted picture so a tapped button does not stay lit.
    ui::RemoveButtonHighPress(*start);
    button->OnPointerEnter(e);
    EXPECT_EQ(image->ActiveSprite(), image->sprite);
}

// Template to objects to JSON, then to objects and JSON again: both JSON texts must match. That
// comparison holds for whatever Serialize writes, so the checks after it pin chosen values in the
// rebuilt tree.
TEST_F(TemplateExampleTest, RoundTripOfTheWindowTemplate) {
    HeadlessHarness h;
    auto tpl = Template::Load("prefabs/windows/ExamplePanel");
    ASSERT_NE(tpl, nullptr);
    auto first = tpl->Instantiate();
    const nlohmann::json written = Template::Serialize(*first);
    auto second = Template::Build(written, ComponentRegistry::Default(), "copy");
    EXPECT_EQ(Template::Serialize(*second).dump(), written.dump());
    auto* scroll = second->Find("ScrollView")->GetComponent<ScrollRect>();
    // Both trees are alive here, so comparing addresses proves that the reference points into the
    // copy and not back into the first tree.
    EXPECT_EQ(&scroll->content->GetSceneObject(), second->Find("ScrollView/Viewport/Content"));
    auto* button = second->Find("ScrollView/Viewport/Content/Start")->GetComponent<Button>();
    EXPECT_EQ(button->targetGraphic.Get(),
              second->Find("ScrollView/Viewport/Content/Start")->GetComponent<Image>());
    EXPECT_EQ(button->GetComponent<Image>()->type, Image::Type::Sliced);
    auto* story = second->Find("ScrollView/Viewport/Content/Story")->GetComponent<Text>();
    EXPECT_EQ(story->fontSize, 28);
    EXPECT_NE(story->text.find("霸王龙"), std::string::npos);
}

}  // namespace
}  // namespace engine
