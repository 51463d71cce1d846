// ScrollRectCallback: relays the begin and end of a drag on a scroll view, with the pointer's
// screen position, to two actions (each only when set). Sits on the scroll view's object.
//
// Main thread only.
#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiEvents.h"

namespace orvella {

class ScrollRectCallback : public engine::Component, public engine::UiEventHandler {
    ORVELLA_COMPONENT(ScrollRectCallback)

public:
    std::function<void(glm::vec2)> onBeginDrag;
    std::function<void(glm::vec2)> onEndDrag;

    std::uint32_t HandledUiEvents() const override {
        return engine::UI_BEGIN_DRAG | engine::UI_END_DRAG;
    }
    void OnBeginDrag(engine::PointerEventData& e) override {
        if (onBeginDrag) onBeginDrag(e.position);
    }
    void OnEndDrag(engine::PointerEventData& e) override {
        if (onEndDrag) onEndDrag(e.position);
    }
};

}  // namespace orvella
