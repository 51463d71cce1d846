// Widgets beyond the button: text entry under its content types and limit, toggles and groups,
// image meshes (simple, sliced, filled, native size) and canvas-group alpha in the draw order.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using uitest::AddImage;
using uitest::MakeBox;
using uitest::MakeCanvas;

// Each case goes the way a player's input does, with a tap for focus, typed characters and then
// Return. That covers the filter, the limit, the display and the end-of-edit report together.
TEST(InputField, TypedTextFollowsContentTypeAndLimit) {
    // `typed` goes in as key input, `text` is the value the field must hold and `shown` is what
    // its text component must display. The last two differ only where the content type masks the
    // value. A `limit` of 0 means no limit.
    struct Case {
        const char* name;
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* text;
        const char* shown;
    };
    using CT = InputField::ContentType;
    // The filter drops a refused character and carries on with the next. In "-12-a3" the first
    // minus stands at the start and stays, while the second minus and the letter go, leaving
    // "-123". Refused characters do not use up the limit: "12a34567" with limit 6 loses the letter
    // and still fills to "123456". Each Chinese character here takes three bytes in UTF-8, so a
    // limit of 3 counted in bytes would keep just one of them.
    const Case cases[] = {
        {"standard takes Chinese", CT::Standard, 0, "恐龙ab", "恐龙ab", "恐龙ab"},
        {"limit counts characters, not bytes", CT::Standard, 3, "恐龙来了", "恐龙来", "恐龙来"},
        {"integer: digits and a leading minus", CT::IntegerNumber, 0, "-12-a3", "-123", "-123"},
        {"decimal: one point", CT::DecimalNumber, 0, "3.1.4", "3.14", "3.14"},
        {"alphanumeric", CT::Alphanumeric, 0, "a1-b2 c", "a1b2c", "a1b2c"},
        {"e-mail", CT::EmailAddress, 0, "kid@home.cn !", "kid@home.cn!", "kid@home.cn!"},
        {"password is hidden", CT::Password, 0, "secret", "secret", "******"},
        {"a PIN is digits, hidden", CT::Pin, 6, "12a34567", "123456", "******"},
        {"backspace removes a whole character", CT::Standard, 0, "恐龙\b", "恐", "恐"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps focus, text and listeners from carrying over into the
        // next one.
        HeadlessHarness h;
        h.CreateWith<EventSystem>("EventSystem");
        SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
        SceneObject* box = MakeBox(h.GetScene(), "field", canvas, {100, 100}, {300, 50});
        AddImage(box);
        auto* field = box->AddComponent<InputField>();
        field->textComponent =
            uitest::AddText(MakeBox(h.GetScene(), "text", box, {0, 0}, {300, 50}), "", 20);
        field->contentType = c.type;
        field->characterLimit = c.limit;
        std::string ended;
        field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
        h.Step();
        // The point is inside the field, which covers (100, 100) to (400, 150) on the canvas.
        h.Tap({150, 120});  // a press selects the field and starts editing
        // Typed text needs a focused field, so the test stops here if the tap failed. The return
        // leaves the whole test, and later cases do not run.
        ASSERT_TRUE(field->IsFocused());
        h.TypeText(c.typed);
        h.Step();
        EXPECT_EQ(field->GetText(), c.text);
        EXPECT_EQ(field->textComponent->GetText(), c.shown);
        // Return ends a single-line field's editing and reports the text.
        h.TypeText("\n");
        h.Step();
        EXPECT_FALSE(field->IsFocused());
        // The listener gets the real value, not the mask: "secret" for the password case, though
        // the screen shows "******".
        EXPECT_EQ(ended, c.text);
    }
}

// There is no canvas, event system or frame step here, so the filtering has to happen inside
// SetText itself.
TEST(InputField, SetTextIsFilteredToo) {
    HeadlessHarness h;
    SceneObject* box = MakeBox(h.GetScene(), "field", nullptr, {0, 0}, {10, 10});
    auto* field = box->AddComponent<InputField>();
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 4;
    int changes = 0;
    field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    // Dropping the letters gives "12345", and the limit of 4 cuts that to "1234". The listener
    // runs once for the whole call, not once per character.
    field->SetText("1a2b3c4d5");
    EXPECT_EQ(field->GetText(), "1234");
    EXPECT_EQ(changes, 1);
    field->SetText("1234");  // unchanged: no notification
    EXPECT_EQ(changes, 1);
}

TEST(Toggle, GroupKeepsOneOn) {
    HeadlessHarness h;
    SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // The toggles cover x from 100 to 180, 200 to 280 and 300 to 380, with gaps of 20 between
        // them.
        SceneObject* o = MakeBox(h.GetScene(), fmt::format("t{}", i), canvas,
                                 {100.0f + 100.0f * i, 100}, {80, 80});
        AddImage(o);
        auto* t = o->AddComponent<Toggle>();
        t->group = group;
        // The check mark is a separate image whose enabled state follows the toggle. The second
        // one covers (210, 110) to (230, 130), so the taps at (240, 140) land on the toggle's own
        // image beside it.
        t->graphic = AddImage(MakeBox(h.GetScene(), "check", o, {10, 10}, {20, 20}));
        toggles.push_back(t);
    }
    h.CreateWith<EventSystem>("EventSystem");
    toggles[0]->SetIsOn(true);
    h.Step();
    h.Tap({240, 140});  // the second
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_TRUE(toggles[1]->graphic->Enabled());
    EXPECT_FALSE(toggles[0]->graphic->Enabled());
    h.Tap({240, 140});  // the last one on stays on
    EXPECT_TRUE(toggles[1]->IsOn());
    // With this set, the same tap that was refused above may switch off the last toggle and leave
    // the group with none on.
    group->allowSwitchOff = true;
    h.Tap({240, 140});
    EXPECT_FALSE(group->AnyTogglesOn());
}

// The quads of an image's mesh as (min, max) pairs, in its local rect space.
std::vector<UiRect> Quads(Image& image) {
    std::vector<UiRect> out;
    for (const UiMeshPart& part : image.Mesh()) {
        // Vertices come in fours, one group per quad, with opposite corners at offsets 0 and 2.
        // The bound skips an incomplete last group; 36 vertices give starts 0, 4, up to 32, which
        // is nine quads.
        for (std::size_t v = 0; v + 3 < part.vertices.size(); v += 4) {
            out.push_back(
                UiRect::FromMinMax(part.vertices[v].position, part.vertices[v + 2].position));
        }
    }
    return out;
}

TEST(Image, SimpleSlicedFilledAndNativeSize) {
    HeadlessHarness h;
    SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
    SceneObject* obj = MakeBox(h.GetScene(), "img", canvas, {0, 0}, {200, 100});
    Image* image = AddImage(obj);
    auto sprite = Sprite::FromTexture(std::make_shared<Texture>(64, 32), "frame");
    sprite->border = {8, 4, 8, 4};
    image->SetSprite(sprite);
    h.Step();
    // Pivot at the lower-left: the rect runs from (0, 0) to (200, 100).
    auto quads = Quads(*image);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (UiRect{0, 0, 200, 100}));

    image->type = Image::Type::Sliced;
    // `type`, `fillCenter` and `fillAmount` are plain fields, so writing them does not announce a
    // change. The mesh has to be marked dirty by hand before it is read again.
    image->SetVerticesDirty();
    quads = Quads(*image);
    ASSERT_EQ(quads.size(), 9u);  // corners keep their pixel size, the rest stretches
    float minW = 1e9f, maxW = 0.0f;
    for (const UiRect& q : quads) {
        minW = std::min(minW, q.width);
        maxW = std::max(maxW, q.width);
    }
    EXPECT_FLOAT_EQ(minW, 8.0f);
    // The 8-pixel borders on the left and right leave 200 - 8 - 8 = 184 for the middle column.
    EXPECT_FLOAT_EQ(maxW, 184.0f);
    image->fillCenter = false;
    image->SetVerticesDirty();
    // Only the middle of the three-by-three grid is left out; the eight border quads remain.
    EXPECT_EQ(Quads(*image).size(), 8u);

    image->type = Image::Type::Filled;
    image->fillAmount = 0.25f;
    image->SetVerticesDirty();
    quads = Quads(*image);
    ASSERT_EQ(quads.size(), 1u);
    // The fill runs along the width here: 0.25 × 200 = 50.
    EXPECT_FLOAT_EQ(quads[0].width, 50.0f);

    image->SetNativeSize();
    // The size comes from the 64 × 32 texture and is readable at once, without a frame step.
    EXPECT_EQ(static_cast<RectTransform&>(obj->GetTransform()).Rect().Size(), glm::vec2(64, 32));
}

TEST(Canvas, DrawOrderAndGroupAlpha) {
    HeadlessHarness h;
    SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
    SceneObject* group = MakeBox(h.GetScene(), "group", canvas, {0, 0}, {100, 100});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(group);
    SceneObject* inner = MakeBox(h.GetScene(), "inner", group, {0, 0}, {50, 50});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(inner);
    SceneObject* fresh = MakeBox(h.GetScene(), "fresh", inner, {0, 0}, {10, 10});
    auto* own = fresh->AddComponent<CanvasGroup>();
    own->alpha = 0.8f;
    // This cuts the alpha chain: the object draws at its own 0.8 instead of 0.5 × 0.5 × 0.8 = 0.2.
    own->ignoreParentGroups = true;
    AddImage(fresh);
    AddImage(MakeBox(h.GetScene(), "after", canvas, {0, 0}, {10, 10}));
    h.Step();
    const auto& items = canvas->GetComponent<Canvas>()->DrawItems();
    // The loop below indexes two four-entry arrays by item, so a longer list must stop the test
    // here.
    ASSERT_EQ(items.size(), 4u);
    // A parent draws before its children, and a whole subtree before the next sibling. The canvas
    // object has no graphic and adds no item.
    const char* order[] = {"group", "inner", "fresh", "after"};
    const float alpha[] = {0.5f, 0.25f, 0.8f, 1.0f};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].graphic->GetSceneObject().Name(), order[i]);
        EXPECT_FLOAT_EQ(items[i].alpha, alpha[i]) << order[i];
        EXPECT_EQ(items[i].graphic->Depth(), static_cast<int>(i));
    }
    // A hidden subtree is neither drawn nor hit.
    inner->SetActive(false);
    h.Step();
    // "group" and "after" remain. "fresh" goes along with its parent, since ignoring parent groups
    // affects alpha, not whether it is active.
    EXPECT_EQ(canvas->GetComponent<Canvas>()->DrawItems().size(), 2u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Instantiating a subtree must redirect references between its own parts to the matching parts of
// the copy. Otherwise a copied widget would go on acting on the original's objects.
TEST(Widgets, CopiesReferTheirOwnParts) {
    HeadlessHarness h;
    Scene& scene = h.GetScene();
    SceneObject* canvas = MakeCanvas(scene, "canvas");
    SceneObject* card = MakeBox(scene, "card", canvas, {0, 0}, {100, 100});
    auto* button = card->AddComponent<Button>();
    button->targetGraphic = AddImage(card);
    SceneObject* check = MakeBox(scene, "check", card, {0, 0}, {10, 10});
    auto* toggle = check->AddComponent<Toggle>();
    toggle->graphic = AddImage(check);
    toggle->navigation.mode = Selectable::Navigation::Mode::Explicit;
    // This reference points upwards, from a child to a component on the root being copied, and
    // sits in a nested struct. Both make it easy for a copy to miss.
    toggle->navigation.selectOnUp = button;
    SceneObject* view = MakeBox(scene, "view", card, {0, 0}, {50, 50});
    auto* scroll = view->AddComponent<ScrollRect>();
    // Here the reference is to a transform one level further down, not to a component on the same
    // object.
    scroll->content = static_cast<RectTransform*>(
        &MakeBox(scene, "content", view, {0, 0}, {80, 80})->GetTransform());
    auto* field = MakeBox(scene, "field", card, {0, 0}, {50, 20})->AddComponent<InputField>();
    field->textComponent = uitest::AddText(&field->GetSceneObject(), "", 12);

    SceneObject* copy = scene.Instantiate(*card, canvas);
    ASSERT_NE(copy, nullptr);
    auto* copyButton = copy->GetComponent<Button>();
    // Comparing with the copy's own image catches a pointer still aimed at the card, which a null
    // check would let through.
    EXPECT_EQ(copyButton->targetGraphic.Get(), copy->GetComponent<Image>());
    auto* copyToggle = copy->Find("check")->GetComponent<Toggle>();
    EXPECT_EQ(copyToggle->graphic.Get(), copy->Find("check")->GetComponent<Image>());
    EXPECT_EQ(copyToggle->navigation.selectOnUp.Get(), copyButton);
    auto* copyScroll = copy->Find("view")->GetComponent<ScrollRect>();
    EXPECT_EQ(&copyScroll->content->GetSceneObject(), copy->Find("view/content"));
    auto* copyField = copy->Find("field")->GetComponent<InputField>();
    EXPECT_EQ(copyField->textComponent.Get(), copy->Find("field")->GetComponent<Text>());
    // The original still has its own.
    EXPECT_EQ(button->targetGraphic.Get(), card->GetComponent<Image>());
}

}  // namespace
}  // namespace engine
