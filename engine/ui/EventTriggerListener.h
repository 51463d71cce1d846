// EventTriggerListener: the pointer-event relay of an object. Get(object) answers the object's
// relay, adding one when it has none. Each action, when set, receives the object and runs after
// the object's own components handled the event (a button clicks first, then onClick here).
//
// Note that, like any drag handler, a relay on an object takes drags from a scroll view above it.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/UiEvents.h"

namespace engine {

class EventTriggerListener : public Component, public UiEventHandler {
    ORVELLA_COMPONENT(EventTriggerListener)

public:
    using Action = std::function<void(SceneObject*)>;

    static EventTriggerListener* Get(SceneObject& object);

    Action onClick;
    Action onDown;
    Action onEnter;
    Action onExit;
    Action onUp;
    Action onSelect;
    Action onUpdateSelect;
    Action onBeginDrag;
    Action onDrag;
    Action onEndDrag;
    Action onDeselect;

    // The last pointer event, for handlers that need positions or deltas.
    const PointerEventData& LastPointerEvent() const { return _last; }

    std::uint32_t HandledUiEvents() const override;
    bool IsUiEventRelay() const override { return true; }
    void OnPointerClick(PointerEventData& e) override { fire(onClick, &e); }
    void OnPointerDown(PointerEventData& e) override { fire(onDown, &e); }
    void OnPointerEnter(PointerEventData& e) override { fire(onEnter, &e); }
    void OnPointerExit(PointerEventData& e) override { fire(onExit, &e); }
    void OnPointerUp(PointerEventData& e) override { fire(onUp, &e); }
    void OnSelect(BaseEventData&) override { fire(onSelect, nullptr); }
    void OnUpdateSelected(BaseEventData&) override { fire(onUpdateSelect, nullptr); }
    void OnBeginDrag(PointerEventData& e) override { fire(onBeginDrag, &e); }
    void OnDrag(PointerEventData& e) override { fire(onDrag, &e); }
    void OnEndDrag(PointerEventData& e) override { fire(onEndDrag, &e); }
    void OnDeselect(BaseEventData&) override { fire(onDeselect, nullptr); }

private:
    void fire(const Action& action, const PointerEventData* e);
    PointerEventData _last;
};

}  // namespace engine
