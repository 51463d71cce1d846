// Scroll views: normalized positions both ways, drags by touch, clamping, inertia, and the
// value-changed action.
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
namespace {

using uitest::AddImage;
using uitest::MakeBox;
using uitest::MakeCanvas;
using uitest::MakeRect;

// A 400 × 300 viewport at (100, 100) with a 1000 × 900 content hanging from its top-left corner.
struct ScrollScene {
    HeadlessHarness h;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    explicit ScrollScene(glm::vec2 contentSize = {1000, 900}) {
        h.CreateWith<EventSystem>("EventSystem");
        SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
        SceneObject* view = MakeBox(h.GetScene(), "view", canvas, {100, 100}, {400, 300});
        AddImage(view);
        view->AddComponent<RectMask2D>();
        SceneObject* c =
            MakeRect(h.GetScene(), "content", view, {0, 1}, {0, 1}, {0, 0}, contentSize, {0, 1});
        content = static_cast<RectTransform*>(&c->GetTransform());
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        h.Step();
    }
};

TEST(ScrollRect, NormalizedPositionMapsToTheContentOffset) {
    struct Case {
        glm::vec2 normalized;
        glm::vec2 anchored;  // content's anchored position that shows it
    };
    // Hidden parts: 600 across, 600 down. x 0 = left edge shown; y 1 = top edge shown.
    const Case cases[] = {{{0, 1}, {0, 0}},
                          {{1, 0}, {-600, 600}},
                          {{0.5f, 0.5f}, {-300, 300}},
                          {{0.25f, 0.75f}, {-150, 150}}};
    ScrollScene s;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normalized.x << ", " << c.normalized.y);
        s.scroll->SetNormalizedPosition(c.normalized);
        EXPECT_NEAR(s.content->AnchoredPosition().x, c.anchored.x, 1e-3);
        EXPECT_NEAR(s.content->AnchoredPosition().y, c.anchored.y, 1e-3);
        const glm::vec2 back = s.scroll->NormalizedPosition();
        EXPECT_NEAR(back.x, c.normalized.x, 1e-4);
        EXPECT_NEAR(back.y, c.normalized.y, 1e-4);
    }
}

TEST(ScrollRect, ContentNoLargerThanTheViewReadsZero) {
    ScrollScene s({300, 200});
    EXPECT_EQ(s.scroll->NormalizedPosition(), glm::vec2(0.0f));
    s.scroll->SetNormalizedPosition({0.7f, 0.7f});  // nothing to scroll: it stays
    EXPECT_EQ(s.content->AnchoredPosition(), glm::vec2(0.0f));
}

TEST(ScrollRect, DragMovesTheContentAndNotifies) {
    ScrollScene s;
    s.scroll->movementType = ScrollRect::MovementType::Clamped;
    s.scroll->inertia = false;
    int changes = 0;
    glm::vec2 last(-1.0f);
    s.scroll->onValueChanged.AddListener([&](glm::vec2 v) {
        ++changes;
        last = v;
    });
    // Drag left and up by 150: the content follows the finger.
    s.h.Drag({300, 250}, {150, 400}, 10);
    EXPECT_NEAR(s.content->AnchoredPosition().x, -150.0f, 1.0f);
    EXPECT_NEAR(s.content->AnchoredPosition().y, 150.0f, 1.0f);
    EXPECT_GT(changes, 0);
    EXPECT_NEAR(last.x, 0.25f, 0.01f);
    EXPECT_NEAR(last.y, 0.75f, 0.01f);
    // Clamped: dragging far past the end stops at the edge.
    s.h.Drag({300, 250}, {300 + 2000, 250}, 10);
    EXPECT_NEAR(s.content->AnchoredPosition().x, 0.0f, 1e-3);
}

TEST(ScrollRect, MouseWheelScrollsTheViewUnderThePointer) {
    ScrollScene s;
    s.scroll->movementType = ScrollRect::MovementType::Clamped;
    s.scroll->scrollSensitivity = 30.0f;
    s.h.MouseMove({300, 250});
    s.h.Step();
    s.h.MouseWheel({0, -2});  // two notches towards the user: the content moves up
    s.h.Step();
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().y, 60.0f);
    s.h.MouseWheel({0, 50});  // far past the top: clamped
    s.h.Step();
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().y, 0.0f);
    s.h.MouseMove({900, 650});  // not over the view: nothing moves
    s.h.Step();
    s.h.MouseWheel({0, -2});
    s.h.Step();
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().y, 0.0f);
}

TEST(ScrollRect, ElasticSpringsBackAndInertiaGlides) {
    ScrollScene s;
    s.scroll->vertical = false;
    // Pulled past the left edge, an elastic view returns to it.
    s.content->SetAnchoredPosition({120, 0});
    s.h.StepSeconds(1.0);
    EXPECT_NEAR(s.content->AnchoredPosition().x, 0.0f, 0.5f);
    // A fling keeps moving after the finger lifts, slower and slower, and stops.
    s.h.Drag({400, 250}, {250, 250}, 5);
    const float released = s.content->AnchoredPosition().x;
    s.h.Step(5);
    const float glided = s.content->AnchoredPosition().x;
    EXPECT_LT(glided, released - 1.0f);
    s.h.StepSeconds(5.0);
    const float rest = s.content->AnchoredPosition().x;
    s.h.Step(10);
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().x, rest);
    EXPECT_GE(rest, -600.0f - 0.5f);
}

}  // namespace
}  // namespace engine
