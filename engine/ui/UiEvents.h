// The UI event vocabulary: pointer and navigation event data, the handler interface components
// implement, and action lists (the listeners of buttons, toggles, scroll views).
//
// Dispatch rules (EventSystem):
// - An event goes to the first object, from the hit object up through its parents, that has an
//   enabled component handling that event; every such component on that object receives it, the
//   relays (EventTriggerListener) last, so they see the event after the engine's own handling.
// - Enter/exit go to each object whose hover state changed (the hit object and its ancestors up
//   to the common ancestor of the old and new hover).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Graphic;

enum UiEventType : std::uint32_t {
    UI_POINTER_ENTER = 1u << 0,
    UI_POINTER_EXIT = 1u << 1,
    UI_POINTER_DOWN = 1u << 2,
    UI_POINTER_UP = 1u << 3,
    UI_POINTER_CLICK = 1u << 4,
    UI_INITIALIZE_DRAG = 1u << 5,
    UI_BEGIN_DRAG = 1u << 6,
    UI_DRAG = 1u << 7,
    UI_END_DRAG = 1u << 8,
    UI_SCROLL = 1u << 9,
    UI_SELECT = 1u << 10,
    UI_DESELECT = 1u << 11,
    UI_UPDATE_SELECTED = 1u << 12,
    UI_MOVE = 1u << 13,
    UI_SUBMIT = 1u << 14,
    UI_CANCEL = 1u << 15,
    UI_ALL_EVENTS = 0xFFFFu,
};

enum class PointerButton { Left, Right, Middle };
enum class MoveDirection { Left, Up, Right, Down, None };

struct RaycastResult {
    Ref<SceneObject> object;
    Ref<Graphic> graphic;
    glm::vec2 screenPosition{0.0f};
    int sortingOrder = 0;
    int depth = 0;
    bool IsValid() const { return static_cast<bool>(object); }
};

struct BaseEventData {
    bool used = false;
    void Use() { used = true; }
    // The selected object when the event was sent (select / deselect / submit / move).
    Ref<SceneObject> selectedObject;
};

struct PointerEventData : BaseEventData {
    int pointerId = -1;  // finger id, or -1/-2/-3 for the mouse buttons
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> pointerDrag;
    std::vector<Ref<SceneObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0.0;

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

struct AxisEventData : BaseEventData {
    MoveDirection moveDir = MoveDirection::None;
    glm::vec2 moveVector{0.0f};
};

// Implemented by components that take UI events; HandledUiEvents() says which.
class UiEventHandler {
public:
    virtual ~UiEventHandler() = default;
    virtual std::uint32_t HandledUiEvents() const = 0;
    // Relays run after the other handlers of their object.
    virtual bool IsUiEventRelay() const { return false; }

    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnSelect(BaseEventData&) {}
    virtual void OnDeselect(BaseEventData&) {}
    virtual void OnUpdateSelected(BaseEventData&) {}
    virtual void OnMove(AxisEventData&) {}
    virtual void OnSubmit(BaseEventData&) {}
    virtual void OnCancel(BaseEventData&) {}
};

// Sends `type` to the handlers on `target` only. Answers whether any handled it.
bool ExecuteUiEvent(SceneObject* target, UiEventType type, BaseEventData& data);
// The object that would take `type`: `start` or its nearest ancestor with a handler; or nullptr.
SceneObject* GetUiEventHandler(SceneObject* start, UiEventType type);
// Sends to GetUiEventHandler(start, type); answers that object.
SceneObject* ExecuteUiEventHierarchy(SceneObject* start, UiEventType type, BaseEventData& data);

// Listeners of a widget event. Invoke() runs the listeners present when it starts, in the order
// they were added, so a listener may add or remove listeners safely.
template <typename... Args>
class ActionList {
public:
    using Id = std::uint64_t;
    using Fn = std::function<void(Args...)>;

    Id AddListener(Fn fn) {
        const Id id = ++_nextId;
        _listeners.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(Id id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    std::size_t ListenerCount() const { return _listeners.size(); }
    void Invoke(Args... args) const {
        const auto copy = _listeners;
        for (const Entry& e : copy) {
            if (e.fn) {
                e.fn(args...);
            }
        }
    }

private:
    struct Entry {
        Id id;
        Fn fn;
    };
    std::vector<Entry> _listeners;
    Id _nextId = 0;
};

}  // namespace engine
