/*
 * Every handler funnels into fire, which stores pointer data before it calls the action, so an
 * action can read LastPointerEvent and find the event that triggered it.
 */
#include "engine/ui/EventTriggerListener.h"

#include "engine/core/SceneObject.h"

namespace engine {

EventTriggerListener* EventTriggerListener::Get(SceneObject& object) {
    if (auto* existing = object.GetComponent<EventTriggerListener>()) {
        return existing;
    }
    return object.AddComponent<EventTriggerListener>();
}

std::uint32_t EventTriggerListener::HandledUiEvents() const {
    return UI_POINTER_CLICK | UI_POINTER_DOWN | UI_POINTER_ENTER | UI_POINTER_EXIT | UI_POINTER_UP |
           UI_SELECT | UI_UPDATE_SELECTED | UI_BEGIN_DRAG | UI_DRAG | UI_END_DRAG | UI_DESELECT |
           UI_INITIALIZE_DRAG;
}

void EventTriggerListener::fire(const Action& action, const PointerEventData* e) {
    // Selection events pass null, so LastPointerEvent still answers the pointer event that came
    // before them.
    if (e != nullptr) {
        _last = *e;
    }
    if (action) {
        // Copy: the action may replace itself.
        const Action a = action;
        a(&GetSceneObject());
    }
}

}  // namespace engine
