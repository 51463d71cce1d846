/*
 * Delivers a UI event to the handler components of a scene object. GetUiEventHandler climbs from
 * an object to the nearest active one with an enabled handler for the type, ExecuteUiEvent calls
 * the handlers on one object, and ExecuteUiEventHierarchy joins the two. Search and delivery both
 * ask handles(), so they agree on who counts.
 */
#include "engine/ui/UiEvents.h"

#include "engine/core/Component.h"

namespace engine {
namespace {

// The casts are unchecked: data must be a PointerEventData for the types from enter to scroll and
// an AxisEventData for UI_MOVE.
void dispatch(UiEventHandler& h, UiEventType type, BaseEventData& data) {
    auto* p = static_cast<PointerEventData*>(&data);
    switch (type) {
        case UI_POINTER_ENTER:
            h.OnPointerEnter(*p);
            break;
        case UI_POINTER_EXIT:
            h.OnPointerExit(*p);
            break;
        case UI_POINTER_DOWN:
            h.OnPointerDown(*p);
            break;
        case UI_POINTER_UP:
            h.OnPointerUp(*p);
            break;
        case UI_POINTER_CLICK:
            h.OnPointerClick(*p);
            break;
        case UI_INITIALIZE_DRAG:
            h.OnInitializePotentialDrag(*p);
            break;
        case UI_BEGIN_DRAG:
            h.OnBeginDrag(*p);
            break;
        case UI_DRAG:
            h.OnDrag(*p);
            break;
        case UI_END_DRAG:
            h.OnEndDrag(*p);
            break;
        case UI_SCROLL:
            h.OnScroll(*p);
            break;
        case UI_SELECT:
            h.OnSelect(data);
            break;
        case UI_DESELECT:
            h.OnDeselect(data);
            break;
        case UI_UPDATE_SELECTED:
            h.OnUpdateSelected(data);
            break;
        case UI_MOVE:
            h.OnMove(static_cast<AxisEventData&>(data));
            break;
        case UI_SUBMIT:
            h.OnSubmit(data);
            break;
        case UI_CANCEL:
            h.OnCancel(data);
            break;
        default:
            break;
    }
}

// A null c gives a null h, so the chain stops before c is used.
bool handles(const Component* c, UiEventType type) {
    const auto* h = dynamic_cast<const UiEventHandler*>(c);
    return h != nullptr && (h->HandledUiEvents() & type) != 0 && c->IsActiveAndEnabled();
}

}  // namespace

bool ExecuteUiEvent(SceneObject* target, UiEventType type, BaseEventData& data) {
    if (target == nullptr || !target->ActiveInHierarchy()) {
        return false;
    }
    // Refs, because a handler may destroy components (or the object) of this very object.
    std::vector<Ref<Component>> first;
    std::vector<Ref<Component>> relays;
    // Collected in full before the first call, so handlers can change the component list without
    // upsetting this loop.
    for (Component* c : target->Components()) {
        if (handles(c, type)) {
            (dynamic_cast<UiEventHandler*>(c)->IsUiEventRelay() ? relays : first).emplace_back(c);
        }
    }
    for (auto* list : {&first, &relays}) {
        for (const Ref<Component>& r : *list) {
            // Checked again because an earlier handler may have destroyed or disabled this
            // component.
            if (Component* c = r.Get(); c != nullptr && handles(c, type)) {
                dispatch(*dynamic_cast<UiEventHandler*>(c), type, data);
            }
        }
    }
    // True when a handler was found at the start, even if it was gone or disabled by its turn.
    return !first.empty() || !relays.empty();
}

SceneObject* GetUiEventHandler(SceneObject* start, UiEventType type) {
    for (SceneObject* o = start; o != nullptr; o = o->Parent()) {
        // An inactive object is passed over; the climb goes on to its parent.
        if (!o->ActiveInHierarchy()) {
            continue;
        }
        for (Component* c : o->Components()) {
            if (handles(c, type)) {
                return o;
            }
        }
    }
    return nullptr;
}

SceneObject* ExecuteUiEventHierarchy(SceneObject* start, UiEventType type, BaseEventData& data) {
    SceneObject* target = GetUiEventHandler(start, type);
    if (target != nullptr) {
        ExecuteUiEvent(target, type, data);
    }
    return target;
}

}  // namespace engine
