// ScrollRect: a scroll view — the content rect moves inside the viewport rect when dragged or
// scrolled, horizontally and/or vertically, and can glide on (inertia) and spring back past its
// edges (elastic) or stop at them (clamped).
//
// Normalized position: 0..1 per axis; x 0 shows the content's left edge, 1 its right edge;
// y 0 its bottom, 1 its top. A content no larger than the viewport reads 0 (or 1 when it sits
// past the viewport's start). onValueChanged gets the normalized position whenever the content
// moved. Bounds are measured in the viewport's local space.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectMath.h"
#include "engine/ui/UiEvents.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public UiEventHandler {
    ORVELLA_COMPONENT(ScrollRect)

public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: this object's rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    ActionList<glm::vec2> onValueChanged;

    glm::vec2 velocity{0.0f};

    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 value);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
    void SetVerticalNormalizedPosition(float v) { setNormalized(1, v); }
    void StopMovement() { velocity = glm::vec2(0.0f); }
    bool IsDragging() const { return _bDragging; }

    RectTransform* ViewRect() const;
    // Bounds in the viewport's local space; the content's grow to the viewport's size when smaller.
    UiRect ViewBounds() const;
    UiRect ContentBounds() const;

    std::uint32_t HandledUiEvents() const override {
        return UI_INITIALIZE_DRAG | UI_BEGIN_DRAG | UI_DRAG | UI_END_DRAG | UI_SCROLL;
    }
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    // One step of inertia and elasticity (LateUpdate calls it with the frame's time).
    void Step(float deltaTime);

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void setNormalized(int axis, float value);
    glm::vec2 calculateOffset(glm::vec2 delta) const;
    void setContentAnchoredPosition(glm::vec2 position);
    bool localCursor(glm::vec2 screen, glm::vec2& out) const;
    void notifyIfMoved();

    bool _bDragging = false;
    glm::vec2 _pointerStart{0.0f};
    glm::vec2 _contentStart{0.0f};
    glm::vec2 _prevPosition{0.0f};
    bool _bHasPrev = false;
    glm::vec2 _lastNotified{-1.0f};
};

// Damped spring towards a target (critically damped), as scroll views and snapping use it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace engine
