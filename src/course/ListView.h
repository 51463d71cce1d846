// ListView: a horizontal snapping list of course cards on a scroll view. Cards are the content's
// children from the second on (the first child is a spacer, not a card). Every frame the cards
// are scaled by their distance from the viewport centre and the nearest card is tracked; after a
// drag, once the list has come to rest (checked every 0.5 s: moved less than 0.1 since the last
// check), it glides the nearest card to the centre in 0.8 s and tells the cards: SelectItem on
// it, LostItem on the others.
//
// The scroll position is kept between the positions that centre the first and the last card.
// Distances are in normalized scroll terms (see ScrollGeometry.h). Sits on the scroll view's
// object; StartFitter runs when it starts and again whenever the cards change.
//
// Main thread only.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace orvella {

class ListView : public engine::Component, public engine::UiEventHandler {
    ORVELLA_COMPONENT(ListView)

public:
    static constexpr float STOP_CHECK_INTERVAL = 0.5f;
    static constexpr float STOP_THRESHOLD = 0.1f;
    static constexpr float CENTER_DURATION = 0.8f;

    void StartFitter();
    // Scales the cards and finds the nearest one (after the frame's layout).
    void updateSelect();
    void checkScrollStop(float deltaTime);
    void centerOnChild(engine::RectTransform& target);
    // The scroll position that centres `rt` (not clamped).
    glm::vec2 getNewNormalizedPosition(const engine::RectTransform& rt) const;

    int CurrentIndex() const { return _curIndex; }
    int CardCount() const { return static_cast<int>(_contentRectList.size()); }
    glm::vec2 MinScrollPos() const { return _minScrollPos; }
    glm::vec2 MaxScrollPos() const { return _maxScrollPos; }
    bool IsCheckingStop() const { return _checkScroll; }

    std::uint32_t HandledUiEvents() const override {
        return engine::UI_BEGIN_DRAG | engine::UI_END_DRAG;
    }
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

protected:
    void Start() override;
    void LateUpdate() override;
    // After the scroll view's own late update, so the cards are measured where they are drawn.
    int ExecutionOrder() const override { return 100; }

private:
    float offsetX(const engine::RectTransform& rt) const;
    void selectCurrent();

    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::RectTransform> _contentTransform;
    engine::Ref<engine::RectTransform> _viewPointTransform;
    std::vector<engine::Ref<engine::RectTransform>> _contentRectList;
    glm::vec3 _targetPositionInScroll{0.0f};
    glm::vec2 _minScrollPos{0.0f};
    glm::vec2 _maxScrollPos{0.0f};
    bool _bStart = false;
    float _lastScrollPosX = 0.0f;
    float _timer = 0.0f;
    bool _checkScroll = false;
    int _curIndex = 0;
    float _startDragPosX = 0.0f;
    bool _isLeftDir = false;
    bool _bDragged = false;  // the direction bias applies only once there was a drag
};

}  // namespace orvella
