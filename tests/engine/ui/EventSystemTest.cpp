// Ray-cast routing, press/click/drag by touch and mouse, the drag threshold, key navigation and
// submit, and the pointer-event relay.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTriggerListener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"

namespace engine {
namespace {

using uitest::AddImage;
using uitest::MakeBox;
using uitest::MakeCanvas;

// Canvas 0: "under" (0..400) and "over" (200..600) overlapping in x 200..400; "clipped" is a
// child of the rect-masked "frame" (700..800) reaching out to 1000. Canvas 1 (sorting order 1)
// holds "popup" at 300..350 when the case asks for it.
struct RoutingScene {
    HeadlessHarness h;
    EventSystem* events = nullptr;
    SceneObject* under = nullptr;
    SceneObject* over = nullptr;
    SceneObject* group = nullptr;
    SceneObject* frame = nullptr;
    SceneObject* popup = nullptr;

    // Creation order matters here: "under" is made before "group", and the routing cases expect
    // "over", the child of "group", to win wherever both cover the point.
    RoutingScene() {
        Scene& s = h.GetScene();
        events = h.CreateWith<EventSystem>("EventSystem");
        SceneObject* canvas = MakeCanvas(s, "canvas");
        under = MakeBox(s, "under", canvas, {0, 0}, {400, 400});
        AddImage(under);
        // Covers the whole canvas but has no Image, so it is never a hit itself: points such as
        // (1200, 700) still expect "none". "over" is its only child, so a change to its
        // CanvasGroup affects "over" alone.
        group = MakeBox(s, "group", canvas, {0, 0}, {1280, 720});
        group->AddComponent<CanvasGroup>();
        over = MakeBox(s, "over", group, {200, 0}, {400, 400});
        AddImage(over);
        frame = MakeBox(s, "frame", canvas, {700, 0}, {100, 400});
        AddImage(frame);
        frame->AddComponent<RectMask2D>();
        // Placed at the frame's own corner, so it spans x 700..1000 while the frame ends at 800.
        // At x 750 both images cover the point and the child is expected on top; at x 900 only the
        // child is there, so masking alone decides between "clipped" and "none".
        AddImage(MakeBox(s, "clipped", frame, {0, 0}, {300, 400}));
        SceneObject* top = MakeCanvas(s, "top", 1);
        popup = MakeBox(s, "popup", top, {300, 0}, {50, 50});
        AddImage(popup);
        // Inactive by default, or it would cover "under" and "over" at x 300..350, y 0..50 in the
        // cases that are not about it.
        popup->SetActive(false);
        h.Step();
    }
    // Returns the name of the front entry of the hit list, which the cases take as the topmost
    // object, or "none" when the list is empty.
    std::string TopHit(glm::vec2 p) {
        h.Step();  // layout with the case's changes
        const auto hits = events->RaycastAll(p);
        return hits.empty() ? std::string("none") : hits.front().object->Name();
    }
};

TEST(EventSystem, RaycastRouting) {
    struct Case {
        const char* name;
        // A plain function pointer, so the setup lambdas cannot capture anything and reach the
        // scene only through their argument.
        void (*setup)(RoutingScene&);
        glm::vec2 point;
        const char* expected;
    };
    const Case cases[] = {
        {"topmost of two wins", [](RoutingScene&) {}, {300, 100}, "over"},
        {"only the lower one there", [](RoutingScene&) {}, {100, 100}, "under"},
        {"not a raycast target passes through",
         [](RoutingScene& r) { r.over->GetComponent<Image>()->raycastTarget = false; },
         {300, 100},
         "under"},
        {"a group that does not block passes through",
         [](RoutingScene& r) { r.group->GetComponent<CanvasGroup>()->blocksRaycasts = false; },
         {300, 100},
         "under"},
        {"a disabled group blocks as if absent",
         [](RoutingScene& r) {
             // The flag stays false while the component is disabled, so expecting "over" shows
             // that a disabled group's settings are ignored, not merely that blocking is the
             // default.
             auto* g = r.group->GetComponent<CanvasGroup>();
             g->blocksRaycasts = false;
             g->SetEnabled(false);
         },
         {300, 100},
         "over"},
        {"inactive objects are not hit",
         [](RoutingScene& r) { r.over->SetActive(false); },
         {300, 100},
         "under"},
        {"inside the mask the child is hit", [](RoutingScene&) {}, {750, 100}, "clipped"},
        {"outside the mask its child is not", [](RoutingScene&) {}, {900, 100}, "none"},
        {"a stencil mask clips hits the same way",
         [](RoutingScene& r) {
             // The rect mask goes first, so a miss at x 900 can only come from the Mask. The next
             // case removes the rect mask without a replacement and does hit "clipped" there.
             r.frame->GetComponent<RectMask2D>()->SetEnabled(false);
             r.frame->AddComponent<Mask>();
         },
         {900, 100},
         "none"},
        {"without a mask the child is hit outside its parent",
         [](RoutingScene& r) { r.frame->GetComponent<RectMask2D>()->SetEnabled(false); },
         {900, 100},
         "clipped"},
        {"a higher canvas is above",
         [](RoutingScene& r) { r.popup->SetActive(true); },
         {320, 20},
         "popup"},
        {"nothing under the point", [](RoutingScene&) {}, {1200, 700}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one setup's changes never reach the next.
        RoutingScene r;
        c.setup(r);
        EXPECT_EQ(r.TopHit(c.point), c.expected);
    }
}

TEST(EventSystem, RotatedGraphicsAreHitOnTheirShape) {
    RoutingScene r;
    // "over" turned 45 degrees about its lower-left corner (200, 0): the point (390, 10) is in
    // its bounding box but outside the turned square; (200, 200) is inside it.
    r.over->GetTransform().SetLocalEulerAngles({0, 0, 45});
    // Seen from the corner, the point is (190, 10). Turned back by 45 degrees it becomes about
    // (141, -127): the negative y puts it outside the square, and "under", which spans 0..400 both
    // ways, is hit instead.
    EXPECT_EQ(r.TopHit({390, 10}), "under");
    // Relative to the corner this is (0, 200), which turns back to about (141, 141), inside the
    // 400-unit square. "under" covers the point too, so the order still has to favour "over".
    EXPECT_EQ(r.TopHit({200, 200}), "over");
}

// A button with a relay that records what it saw, in order.
struct ButtonScene {
    std::vector<std::string> seen;  // outlives the scene: deselects fire as it is torn down
    HeadlessHarness h;
    EventSystem* events = nullptr;
    Button* button = nullptr;

    ButtonScene() {
        events = h.CreateWith<EventSystem>("EventSystem");
        SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
        SceneObject* obj = MakeBox(h.GetScene(), "button", canvas, {100, 100}, {200, 100});
        AddImage(obj);
        button = obj->AddComponent<Button>();
        // Logged under another name than the relay's "click", so a test can tell the two apart and
        // check which ran first. The handlers capture this, so a ButtonScene must stay where it
        // was built.
        button->onClick.AddListener([this] { seen.push_back("button click"); });
        auto* relay = EventTriggerListener::Get(*obj);
        EXPECT_EQ(EventTriggerListener::Get(*obj), relay);  // one relay per object
        // Builds a handler that checks it was given the button's object, then logs the event name.
        // The inner lambda copies this and the pointer, so it outlives record itself; pass string
        // literals, since only the pointer is kept.
        auto record = [this](const char* what) {
            return [this, what](SceneObject* o) {
                EXPECT_EQ(o, &button->GetSceneObject());
                seen.push_back(what);
            };
        };
        relay->onDown = record("down");
        relay->onUp = record("up");
        relay->onClick = record("click");
        relay->onEnter = record("enter");
        relay->onExit = record("exit");
        relay->onBeginDrag = record("begin drag");
        relay->onDrag = record("drag");
        relay->onEndDrag = record("end drag");
        relay->onSelect = record("select");
        relay->onDeselect = record("deselect");
        h.Step();
    }
};

TEST(EventSystem, TapRunsTheButtonBeforeTheRelay) {
    ButtonScene s;
    s.h.Tap({150, 150});
    // The whole log is compared, so stray events fail the test as well: a tap must bring no drag
    // and no deselect. The object stays selected although the pointer has left it.
    const std::vector<std::string> want = {"enter",        "select", "down", "up",
                                           "button click", "click",  "exit"};
    EXPECT_EQ(s.seen, want);
    EXPECT_EQ(s.events->CurrentSelectedSceneObject(), &s.button->GetSceneObject());
}

TEST(EventSystem, OnlyTheCurrentEventSystemTakesInput) {
    ButtonScene s;
    auto* second = s.h.CreateWith<EventSystem>("EventSystem2");
    s.h.Step();
    EXPECT_EQ(EventSystem::Current(), second);  // the last enabled
    s.h.Tap({150, 150});
    // One click, not two: had the first event system handled the same tap as well, the button
    // would have run twice.
    EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "button click"), 1);
    second->SetEnabled(false);  // the first takes over
    s.h.Tap({150, 150});
    EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "button click"), 2);
}

TEST(EventSystem, MouseClickAndNonInteractableButton) {
    ButtonScene s;
    s.h.Click({150, 150});
    EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "button click"), 1);
    s.seen.clear();
    s.button->SetInteractable(false);
    s.h.Click({160, 150});
    EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "button click"), 0);
    // A press elsewhere moves the selection away from the button.
    s.button->SetInteractable(true);
    // Clicks the button before the empty spot at (900, 600), so that there is a selection for the
    // second click to clear.
    s.h.Click({160, 150});
    s.h.Click({900, 600});
    EXPECT_EQ(s.events->CurrentSelectedSceneObject(), nullptr);
}

TEST(EventSystem, DragThreshold) {
    struct Case {
        int threshold;
        float distance;
        bool drags;
    };
    // The threshold is inclusive: with 10 px, a move of 9 is still a click and a move of exactly
    // 10 is a drag.
    const Case cases[] = {{10, 9.0f, false},
                          {10, 10.0f, true},
                          {10, 30.0f, true},
                          {0, 1.0f, true},
                          {25, 24.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " px, moved " << c.distance);
        ButtonScene s;
        s.events->pixelDragThreshold = c.threshold;
        const glm::vec2 from(150, 150);
        s.h.TouchBegin(0, from);
        // Begin, move and end each get a frame of their own, so the event system sees the move as
        // a separate stage of the press.
        s.h.Step();
        // Diagonal, so the distance is measured, not one axis.
        const glm::vec2 to = from + glm::vec2(0.6f, 0.8f) * c.distance;
        s.h.TouchMove(0, to);
        s.h.Step();
        s.h.TouchEnd(0, to);
        s.h.Step();
        const auto has = [&](const char* what) {
            return std::find(s.seen.begin(), s.seen.end(), what) != s.seen.end();
        };
        EXPECT_EQ(has("begin drag"), c.drags);
        EXPECT_EQ(has("end drag"), c.drags);
        // A drag cancels the click; a press that stayed put clicks.
        EXPECT_EQ(has("button click"), !c.drags);
    }
}

// A 3 × 3 grid of buttons 200 apart, plus an "off" button right of the middle row but lower.
struct GridScene {
    HeadlessHarness h;
    EventSystem* events = nullptr;
    // Look up only names the constructor adds: operator[] inserts a null pointer for an unknown
    // key.
    std::map<std::string, Button*> buttons;
    // Shared by all the buttons, so it tells how many clicks ran but not whose.
    int submits = 0;

    GridScene() {
        events = h.CreateWith<EventSystem>("EventSystem");
        SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
        auto add = [&](const std::string& name, glm::vec2 pos) {
            SceneObject* o = MakeBox(h.GetScene(), name, canvas, pos, {100, 60});
            AddImage(o);
            auto* b = o->AddComponent<Button>();
            b->onClick.AddListener([this] { ++submits; });
            buttons[name] = b;
        };
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Row letter, then column digit: row 1, column 2 is "b2" at (500, 300). The y
                // falls as the row grows, so row a is at the top.
                add(fmt::format("{}{}", static_cast<char>('a' + row), col),
                    {100.0f + 200.0f * col, 500.0f - 200.0f * row});
            }
        }
        add("off", {1000, 200});
        // Used when a key arrives with nothing selected. That key only selects: the first
        // navigation case presses Right and expects "b1", not "b2".
        events->firstSelectedSceneObject = &buttons["b1"]->GetSceneObject();
        h.Step();
    }
    std::string Selected() const {
        SceneObject* s = events->CurrentSelectedSceneObject();
        return s != nullptr ? s->Name() : "none";
    }
};

TEST(EventSystem, KeyNavigation) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<KeyCode> keys;
        const char* expected;
        // Defaults to null so that rows without a setup can leave it out; the loop checks before
        // calling.
        void (*setup)(GridScene&) = nullptr;
    };
    const Case cases[] = {
        {"first key selects the first selected control", nullptr, {KeyCode::Right}, "b1"},
        {"right", "b1", {KeyCode::Right}, "b2"},
        {"left", "b1", {KeyCode::Left}, "b0"},
        {"up (rows run top to bottom)", "b1", {KeyCode::Up}, "a1"},
        {"down", "b1", {KeyCode::Down}, "c1"},
        {"nearest in the direction, not the one straight ahead far away",
         "b2",
         {KeyCode::Right},
         "off"},
        {"nothing further: stays", "a0", {KeyCode::Up}, "a0"},
        {"two steps", "c0", {KeyCode::Right, KeyCode::Up}, "b1"},
        {"non-interactable controls are skipped",
         "b0",
         {KeyCode::Right},
         "b2",
         [](GridScene& g) { g.buttons["b1"]->SetInteractable(false); }},
        {"explicit navigation overrides the spatial pick",
         "b1",
         {KeyCode::Right},
         "c0",
         [](GridScene& g) {
             // Taken by reference, so the button's own settings change. "c0" lies to the left of
             // "b1" and below it, so a spatial pick for Right could not give this result.
             auto& nav = g.buttons["b1"]->navigation;
             nav.mode = Selectable::Navigation::Mode::Explicit;
             nav.selectOnRight = g.buttons["c0"];
         }},
        {"explicit with no target stays",
         "b1",
         {KeyCode::Left},
         "b1",
         [](GridScene& g) {
             // No targets are set, and "b0" stands directly to the left. Staying on "b1" shows
             // that explicit mode does not fall back to the spatial pick.
             g.buttons["b1"]->navigation.mode = Selectable::Navigation::Mode::Explicit;
         }},
        {"vertical-only navigation ignores left and right",
         "b1",
         {KeyCode::Right},
         "b1",
         [](GridScene& g) {
             g.buttons["b1"]->navigation.mode = Selectable::Navigation::Mode::Vertical;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridScene g;
        // Runs before the selection and the keys, so the changed controls are in place for the
        // first move.
        if (c.setup != nullptr) c.setup(g);
        if (c.start != nullptr) g.buttons[c.start]->Select();
        for (KeyCode k : c.keys) g.h.TapKey(k);
        EXPECT_EQ(g.Selected(), c.expected);
    }
}

TEST(EventSystem, OkSubmitsTheSelectionAndHeldArrowsRepeat) {
    GridScene g;
    g.buttons["a0"]->Select();
    g.h.TapKey(KeyCode::Return);
    EXPECT_EQ(g.submits, 1);
    g.h.TapKey(KeyCode::KeypadEnter);
    EXPECT_EQ(g.submits, 2);

    // Held right: one move at once, the next after the repeat delay.
    g.h.KeyDown(KeyCode::Right);
    g.h.Step();
    EXPECT_EQ(g.Selected(), "a1");
    // Still on "a1" after 0.3 seconds, so the repeat delay is longer than that; the next 0.25
    // seconds must take it past the delay.
    g.h.StepSeconds(0.3);
    EXPECT_EQ(g.Selected(), "a1");
    g.h.StepSeconds(0.25);
    EXPECT_EQ(g.Selected(), "a2");
    g.h.StepSeconds(0.1);  // then repeatRate moves a second
    // "off" is the only button further right than "a2", and a move with no target stays put. The
    // check therefore needs at least one repeat within the 0.1 seconds and does not count extra
    // ones.
    EXPECT_EQ(g.Selected(), "off");
    g.h.KeyUp(KeyCode::Right);
    g.h.Step();
}

TEST(EventSystem, SelectionMovesWithDeselectAndSelect) {
    ButtonScene s;
    // Taking the address of element 0 gives back the parent pointer, so "other" is placed on the
    // same canvas, beside the button.
    SceneObject* other = MakeBox(s.h.GetScene(), "other", &s.button->GetSceneObject().Parent()[0],
                                 {600, 100}, {100, 100});
    AddImage(other);
    auto* b2 = other->AddComponent<Button>();
    s.h.Step();
    s.button->Select();
    EXPECT_TRUE(s.button->HasSelection());
    b2->Select();
    EXPECT_FALSE(s.button->HasSelection());
    EXPECT_TRUE(b2->HasSelection());
    // Only the first button has a relay, so this counts its deselect alone; nothing from the
    // second button is logged.
    EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "deselect"), 1);
    // A selected object that goes away leaves no dangling selection.
    other->Destroy();
    s.h.Step(2);
    // Null also means that the selection does not return to the button that held it before.
    EXPECT_EQ(s.events->CurrentSelectedSceneObject(), nullptr);
}

}  // namespace
}  // namespace engine
