/*
 * Turns mouse, touch and key input into UI events for the objects of one scene. While enabled, a
 * system is on a shared list, and a PreUpdate hook runs Process() on the latest entry. Process()
 * updates the selection, sends navigation, then handles touches or the mouse. Each pointer keeps a
 * PointerEventData in _pointers between frames; RaycastAll() finds what lies under it, and the
 * press, move and drag steps compare that with the stored state to choose events. Handlers may
 * destroy objects or change the selection, so targets are held as Ref and often read again after
 * an event.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/CloneMap.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// The enabled event systems of the active engine, the latest last (it is Current()).
struct EnabledEventSystems {
    // Raw pointers, so an object must be off this list before it dies; OnDisable and OnDestroy
    // both take it off.
    std::vector<EventSystem*> systems;
};
std::vector<EventSystem*>& enabledSystems() {
    return Services().Get<EnabledEventSystems>().systems;
}

// Indexed by mouse button 0 to 2. These keys share _pointers with touch fingerIds, so a finger
// must never use one of them.
constexpr int MOUSE_POINTER_IDS[3] = {-1, -2, -3};

// A missing rectangle means unlimited, so the point counts as inside.
bool inside(const std::optional<UiRect>& clip, glm::vec2 p) { return !clip || clip->Contains(p); }

}  // namespace

EventSystem* EventSystem::Current() {
    auto& s = enabledSystems();
    return s.empty() ? nullptr : s.back();
}

// Copies settings only. Selection, pointers and the phase hook belong to the running source
// object; a copied hook id would make the clone skip its own registration in OnEnable and remove
// the source's hook in OnDisable.
EventSystem::EventSystem(const EventSystem& other)
    : Component(other),
      firstSelectedSceneObject(other.firstSelectedSceneObject),
      pixelDragThreshold(other.pixelDragThreshold),
      sendNavigationEvents(other.sendNavigationEvents),
      repeatDelay(other.repeatDelay),
      repeatRate(other.repeatRate) {}

// After the copy, firstSelectedSceneObject still refers to the source's object; the map redirects
// it to the clone's counterpart.
void EventSystem::OnCloned(const CloneMap& map) {
    firstSelectedSceneObject = map.Remap(firstSelectedSceneObject);
}

void EventSystem::OnEnable() {
    auto& s = enabledSystems();
    // Erasing first keeps the list free of duplicates and moves a system that is enabled again to
    // the end, where Current() looks.
    std::erase(s, this);
    s.push_back(this);
    Scene* scene = GetScene();
    Engine* engine = scene != nullptr ? scene->GetEngine() : nullptr;
    // A hook id of 0 means none is registered. Without a scene or engine the system still joins
    // the list, but nothing calls Process() on it from here.
    if (engine != nullptr && _hook == 0) {
        Ref<EventSystem> self(this);
        _hookEngine = engine;
        // Only the current event system takes input: with two in a scene (a window template may
        // bring its own) every press would otherwise be handled twice.
        _hook = engine->AddPhaseHook(FramePhase::PreUpdate, [self] {
            // The hook holds a Ref rather than `this`, so it does nothing once the object is gone.
            if (EventSystem* es = self.Get();
                es != nullptr && es->IsActiveAndEnabled() && es == Current()) {
                es->Process();
            }
        });
    }
}

void EventSystem::OnDisable() {
    std::erase(enabledSystems(), this);
    // Removal uses the engine stored at registration, so it does not depend on the scene still
    // leading to that engine.
    if (_hookEngine != nullptr && _hook != 0) {
        _hookEngine->RemovePhaseHook(_hook);
    }
    _hook = 0;
    _hookEngine = nullptr;
}

void EventSystem::OnDestroy() { std::erase(enabledSystems(), this); }

void EventSystem::SetSelectedSceneObject(SceneObject* object) {
    // UI_DESELECT and UI_SELECT handlers run inside this method. A nested call would change
    // _selected halfway through, so it is refused, not queued: a handler cannot redirect the
    // selection from here.
    if (_bSelecting) {
        Log::Warn("UI: selection changed while a selection change was running; ignored");
        return;
    }
    if (object == _selected.Get()) {
        return;
    }
    _bSelecting = true;
    BaseEventData data;
    data.selectedObject = _selected;
    // The old object hears of its loss while _selected still names it; _selected changes only
    // afterwards, before UI_SELECT goes out.
    if (SceneObject* old = _selected.Get()) {
        ExecuteUiEvent(old, UI_DESELECT, data);
    }
    _selected = object;
    data.selectedObject = _selected;
    if (object != nullptr) {
        ExecuteUiEvent(object, UI_SELECT, data);
    }
    _bSelecting = false;
}

// Returns the hits topmost first, which is why callers take hits.front() as the object under the
// pointer.
std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 p) const {
    std::vector<RaycastResult> hits;
    const Scene* scene = GetScene();
    if (scene == nullptr) {
        return hits;
    }
    auto canvases = Canvas::RootCanvases(*scene);
    // Highest sorting order first; among equal orders the later canvas draws on top.
    std::reverse(canvases.begin(), canvases.end());
    // The sort is stable, so it keeps the reversed order among equals. With A and B both at 0,
    // listed A then B, the result is B then A, matching what is drawn on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder > b->sortingOrder;
    });
    for (Canvas* canvas : canvases) {
        if (!canvas->IsActiveAndEnabled() || canvas->renderMode == RenderMode::WorldSpace) {
            continue;
        }
        const auto& items = canvas->DrawItems();
        // Items are stored in draw order, so walking them backwards meets the topmost graphic
        // first.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->kind != Canvas::DrawItem::Kind::Graphic || !it->bBlocksRaycasts) {
                continue;
            }
            // The stored rectangles rule out most graphics cheaply before the graphic's own
            // RaycastHit() is asked.
            if (!inside(it->bounds, p) || !inside(it->hitClip, p)) {
                continue;
            }
            Graphic* g = it->graphic.Get();
            // The items are a snapshot from the last layout. A graphic may have been destroyed,
            // disabled or taken out of ray casts since then, so its current state is checked too.
            if (g == nullptr || !g->raycastTarget || !g->IsActiveAndEnabled() ||
                !g->RaycastHit(p)) {
                continue;
            }
            RaycastResult r;
            r.object = &g->GetSceneObject();
            r.graphic = g;
            r.screenPosition = p;
            r.sortingOrder = canvas->sortingOrder;
            r.depth = g->Depth();
            hits.push_back(std::move(r));
        }
    }
    return hits;
}

bool EventSystem::IsPointerOverSceneObject(int pointerId) const {
    auto it = _pointers.find(pointerId);
    if (it != _pointers.end()) {
        return static_cast<bool>(it->second.pointerEnter);
    }
    // While touches are active processTouches() removes the mouse entries, so asking for -1 then
    // means "is any pointer over something". Any other id without an entry gives false.
    if (pointerId == -1) {
        for (const auto& [id, data] : _pointers) {
            if (data.pointerEnter) {
                return true;
            }
        }
    }
    return false;
}

// `created` tells the caller that there is no earlier position, so the first delta must be zero
// instead of a jump from the default position.
PointerEventData& EventSystem::pointerData(int id, bool& created) {
    auto it = _pointers.find(id);
    created = it == _pointers.end();
    if (created) {
        it = _pointers.emplace(id, PointerEventData{}).first;
        it->second.pointerId = id;
    }
    return it->second;
}

void EventSystem::Process() {
    // Canvases made this frame have not been laid out yet; pointers must still find them.
    if (const Scene* scene = GetScene()) {
        for (Canvas* c : Canvas::RootCanvases(*scene)) {
            if (c->DrawItems().empty() && c->IsActiveAndEnabled()) {
                c->UpdateLayout(Screen::Width(), Screen::Height());
            }
        }
    }
    if (SceneObject* sel = _selected.Get()) {
        BaseEventData data;
        data.selectedObject = _selected;
        ExecuteUiEvent(sel, UI_UPDATE_SELECTED, data);
    } else {
        // Drops a reference whose object no longer exists.
        _selected.Reset();
    }
    if (sendNavigationEvents) {
        sendNavigation();
    }
    if (Input::TouchCount() > 0) {
        processTouches();
        _bTouchActive = true;
    } else {
        // The touch that just lifted also moved the simulated mouse: skip one frame of mouse so
        // the finger does not leave a hover behind.
        if (!_bTouchActive) {
            processMouse();
        }
        _bTouchActive = false;
    }
}

void EventSystem::sendNavigation() {
    MoveDirection dir = MoveDirection::None;
    if (Input::GetKey(KeyCode::Left))
        dir = MoveDirection::Left;
    else if (Input::GetKey(KeyCode::Right))
        dir = MoveDirection::Right;
    else if (Input::GetKey(KeyCode::Up))
        dir = MoveDirection::Up;
    else if (Input::GetKey(KeyCode::Down))
        dir = MoveDirection::Down;
    const double now = GetScene() != nullptr ? GetTime().RealtimeSinceStart() : 0.0;
    // A fresh key press moves at once, even if the repeat time has not come yet.
    const bool newPress = Input::GetKeyDown(KeyCode::Left) || Input::GetKeyDown(KeyCode::Right) ||
                          Input::GetKeyDown(KeyCode::Up) || Input::GetKeyDown(KeyCode::Down);
    if (dir == MoveDirection::None) {
        _consecutiveMoves = 0;
        _lastMove = MoveDirection::None;
    } else if (newPress || dir != _lastMove || now >= _nextMoveTime) {
        const bool repeat = !newPress && dir == _lastMove;
        _consecutiveMoves = repeat ? _consecutiveMoves + 1 : 1;
        // The first move waits repeatDelay, later ones 1 / repeatRate seconds. With a delay of 0.5
        // and a rate of 10, a held key moves at about 0, 0.5, 0.6 and 0.7 s. The floor of 0.01
        // prevents division by zero and caps the wait at 100 s.
        _nextMoveTime =
            now + (_consecutiveMoves == 1 ? repeatDelay : 1.0 / std::max(repeatRate, 0.01f));
        _lastMove = dir;
        // With nothing selected, the key press only selects the first object; no UI_MOVE is sent
        // for it.
        if (!_selected) {
            if (SceneObject* first = firstSelectedSceneObject.Get();
                first && first->ActiveInHierarchy()) {
                SetSelectedSceneObject(first);
            }
        } else {
            AxisEventData data;
            data.moveDir = dir;
            data.moveVector = dir == MoveDirection::Left    ? glm::vec2(-1, 0)
                              : dir == MoveDirection::Right ? glm::vec2(1, 0)
                              : dir == MoveDirection::Up    ? glm::vec2(0, 1)
                                                            : glm::vec2(0, -1);
            data.selectedObject = _selected;
            ExecuteUiEvent(_selected.Get(), UI_MOVE, data);
        }
    }
    // Read after the move, so submit and cancel go to the object the move has just selected.
    if (SceneObject* sel = _selected.Get()) {
        BaseEventData data;
        data.selectedObject = _selected;
        if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
            Input::GetKeyDown(KeyCode::JoystickButton0)) {
            ExecuteUiEvent(sel, UI_SUBMIT, data);
        }
        // Read again because the submit handler may have cleared the selection or destroyed the
        // object.
        if (SceneObject* still = _selected.Get(); still && Input::GetKeyDown(KeyCode::Escape)) {
            ExecuteUiEvent(still, UI_CANCEL, data);
        }
    }
}

void EventSystem::processTouches() {
    std::vector<int> seen;
    for (const Touch& t : Input::Touches()) {
        bool created = false;
        PointerEventData& data = pointerData(t.fingerId, created);
        seen.push_back(t.fingerId);
        data.delta = created ? glm::vec2(0.0f) : t.position - data.position;
        data.position = t.position;
        data.button = PointerButton::Left;
        data.scrollDelta = glm::vec2(0.0f);
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (pressed) {
            data.delta = glm::vec2(0.0f);
        }
        processPointer(data, pressed, released);
        if (released) {
            // A lifted finger hovers over nothing, so the exits must go out before the entry that
            // lists the hovered objects is erased.
            handleEnterExit(data, nullptr);
            _pointers.erase(t.fingerId);
        }
    }
    // Mouse pointers are stale once touches take over.
    for (int id : MOUSE_POINTER_IDS) {
        _pointers.erase(id);
    }
}

void EventSystem::processMouse() {
    const glm::vec2 pos = Input::MousePosition();
    for (int b = 0; b < 3; ++b) {
        bool created = false;
        PointerEventData& data = pointerData(MOUSE_POINTER_IDS[b], created);
        data.delta = created ? glm::vec2(0.0f) : pos - data.position;
        data.position = pos;
        data.button = static_cast<PointerButton>(b);
        // Only the left button's pointer carries the wheel, so one scroll step is not sent three
        // times.
        data.scrollDelta = b == 0 ? Input::MouseScrollDelta() : glm::vec2(0.0f);
        const bool pressed = Input::GetMouseButtonDown(b);
        const bool released = Input::GetMouseButtonUp(b);
        if (b == 0) {
            processPointer(data, pressed, released);
            if (data.scrollDelta != glm::vec2(0.0f)) {
                if (SceneObject* over = data.pointerCurrentRaycast.object.Get()) {
                    ExecuteUiEventHierarchy(over, UI_SCROLL, data);
                }
            }
        } else {
            // Other buttons press, release and drag but share the left button's hover.
            const auto hits = RaycastAll(pos);
            data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
            processPress(data, pressed, released);
            // On a release processPress() has already cleared pointerDrag, so this returns without
            // sending anything.
            processDrag(data);
        }
    }
}

void EventSystem::processPointer(PointerEventData& data, bool pressed, bool released) {
    const auto hits = RaycastAll(data.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    processPress(data, pressed, released);
    // On a release processPress() has already updated the hover and ended the drag.
    if (!released) {
        processMove(data);
        processDrag(data);
    }
}

void EventSystem::deselectIfSelectionChanged(SceneObject* currentOver, BaseEventData& data) {
    // Looks for the object that would take selection at the pressed spot. If it is the selected
    // one, the selection stays; otherwise, as on empty space, it is cleared. Selecting the new
    // object is not done here.
    SceneObject* selectHandler = GetUiEventHandler(currentOver, UI_SELECT);
    if (selectHandler != _selected.Get()) {
        (void)data;
        SetSelectedSceneObject(nullptr);
    }
}

// Press comes before release, so a button that goes down and up within one frame still gets down,
// up and click in that order.
void EventSystem::processPress(PointerEventData& data, bool pressed, bool released) {
    SceneObject* over = data.pointerCurrentRaycast.object.Get();
    const double now = GetScene() != nullptr ? GetTime().RealtimeSinceStart() : 0.0;
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = glm::vec2(0.0f);
        data.dragging = false;
        // Set before UI_INITIALIZE_DRAG is sent, so that a handler's change to it would not be
        // overwritten before processDrag() reads it.
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        deselectIfSelectionChanged(over, data);
        // processMove() runs only after this method, so the hover is updated here to let the
        // object get its enter before its down. A new touch has no earlier hover at all.
        if (data.pointerEnter.Get() != over) {
            handleEnterExit(data, over);
        }
        SceneObject* newPressed = ExecuteUiEventHierarchy(over, UI_POINTER_DOWN, data);
        // If nothing handles the down event, the click handler becomes the pressed object, so
        // objects that only take clicks still work.
        if (newPressed == nullptr) {
            newPressed = GetUiEventHandler(over, UI_POINTER_CLICK);
        }
        if (newPressed != nullptr && newPressed == data.pointerPress.Get() &&
            now - data.clickTime < 0.3) {
            ++data.clickCount;
        } else {
            data.clickCount = 1;
        }
        data.clickTime = now;
        data.pointerPress = newPressed;
        data.rawPointerPress = over;
        data.pointerDrag = GetUiEventHandler(over, UI_DRAG);
        if (SceneObject* drag = data.pointerDrag.Get()) {
            ExecuteUiEvent(drag, UI_INITIALIZE_DRAG, data);
        }
    }
    if (released) {
        if (SceneObject* press = data.pointerPress.Get()) {
            ExecuteUiEvent(press, UI_POINTER_UP, data);
        }
        // The click handler is looked up where the pointer is now. Pressing one button and
        // releasing over another therefore gives the first its up event and neither a click.
        SceneObject* clickHandler = GetUiEventHandler(over, UI_POINTER_CLICK);
        SceneObject* press = data.pointerPress.Get();
        if (press != nullptr && press == clickHandler && data.eligibleForClick) {
            ExecuteUiEvent(press, UI_POINTER_CLICK, data);
        }
        // processDrag() clears eligibleForClick when it begins a drag, so a release normally ends
        // in either a click or an end-drag.
        if (SceneObject* drag = data.pointerDrag.Get(); drag != nullptr && data.dragging) {
            ExecuteUiEvent(drag, UI_END_DRAG, data);
        }
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
        data.dragging = false;
        data.pointerDrag.Reset();
        if (data.pointerEnter.Get() != over) {
            handleEnterExit(data, over);
        }
    }
}

void EventSystem::processMove(PointerEventData& data) {
    SceneObject* over = data.pointerCurrentRaycast.object.Get();
    // If the hovered object was destroyed, pointerEnter reads as null and equals an empty `over`.
    // Its ancestors may still be in `hovered`, and the second test makes sure they get their exit.
    if (data.pointerEnter.Get() != over || (over == nullptr && !data.hovered.empty())) {
        handleEnterExit(data, over);
    }
}

void EventSystem::processDrag(PointerEventData& data) {
    SceneObject* drag = data.pointerDrag.Get();
    if (drag == nullptr) {
        return;
    }
    const bool moving = data.IsPointerMoving();
    if (!data.dragging) {
        const glm::vec2 d = data.pressPosition - data.position;
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squared lengths, avoiding a square root; reaching the threshold is enough. With
        // a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and starts the drag.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteUiEvent(drag, UI_BEGIN_DRAG, data);
            data.dragging = true;
            // A drag is never also a click, even when one object takes both.
            data.eligibleForClick = false;
        }
    }
    // The frame that begins the drag can also send the first UI_DRAG. A pointer held still keeps
    // the drag going but sends none.
    if (data.dragging && moving) {
        // A drag takes the pointer from the pressed object: it gets its up and no click.
        if (SceneObject* press = data.pointerPress.Get(); press != nullptr && press != drag) {
            ExecuteUiEvent(press, UI_POINTER_UP, data);
            data.eligibleForClick = false;
            data.pointerPress.Reset();
            data.rawPointerPress.Reset();
        }
        // Read again because the begin or up handler may have destroyed the dragged object.
        if (SceneObject* d = data.pointerDrag.Get()) {
            ExecuteUiEvent(d, UI_DRAG, data);
        }
    }
}

// Moves the hover to newEnter, where null means nothing. Going from button A to button B in one
// panel sends exit to A and enter to B, while the panel and everything above it hear nothing.
void EventSystem::handleEnterExit(PointerEventData& data, SceneObject* newEnter) {
    SceneObject* oldEnter = data.pointerEnter.Get();
    if (newEnter == nullptr || oldEnter == nullptr) {
        // Leave everything hovered.
        for (auto it = data.hovered.rbegin(); it != data.hovered.rend(); ++it) {
            if (SceneObject* h = it->Get()) {
                ExecuteUiEvent(h, UI_POINTER_EXIT, data);
            }
        }
        data.hovered.clear();
        data.pointerEnter.Reset();
        if (newEnter == nullptr) {
            return;
        }
    }
    // After the branch above pointerEnter is empty, so this returns only if the pointer is still
    // on the same live object.
    if (oldEnter == newEnter && data.pointerEnter) {
        return;
    }
    // The nearest object that both the old and the new hover lie under keeps its hover.
    SceneObject* common = nullptr;
    if (SceneObject* old = data.pointerEnter.Get()) {
        for (SceneObject* a = old; a != nullptr && common == nullptr; a = a->Parent()) {
            for (SceneObject* b = newEnter; b != nullptr; b = b->Parent()) {
                if (a == b) {
                    common = a;
                    break;
                }
            }
        }
        for (SceneObject* a = old; a != nullptr && a != common; a = a->Parent()) {
            ExecuteUiEvent(a, UI_POINTER_EXIT, data);
            // Dead references are dropped in the same pass, so `hovered` does not collect them.
            std::erase_if(data.hovered,
                          [a](const Ref<SceneObject>& r) { return r.Get() == a || !r; });
        }
    }
    data.pointerEnter = newEnter;
    std::vector<SceneObject*> chain;
    // The whole chain is gathered before any handler runs, so a handler that changes a parent
    // cannot alter which objects get the enter event. If newEnter is itself an ancestor of the old
    // object, the chain is empty.
    for (SceneObject* t = newEnter; t != nullptr && t != common; t = t->Parent()) {
        chain.push_back(t);
    }
    for (SceneObject* t : chain) {
        ExecuteUiEvent(t, UI_POINTER_ENTER, data);
        data.hovered.emplace_back(t);
    }
}

}  // namespace engine
