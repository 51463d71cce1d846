/*
 * Moves a content rect inside a viewport by drag, wheel or a set position, and lets it glide or
 * spring back afterwards. Input handlers write the content's anchored position directly; the
 * per-frame step then either measures the velocity of a running drag or, without one, applies
 * spring and inertia. Edge handling rests on one calculation that tells how far the content must
 * be shifted to cover the view again, made in the viewport's local space. Listeners are told by
 * comparing the position with the last recorded one, so moves from drag and wheel are reported at
 * the next step.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/CloneMap.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Uses a polynomial in place of exp(-omega * dt), which stays stable for long frames. With current
// 0, target 100, no velocity, smoothTime 0.1 and dt 0.02, omega is 20, x is 0.4 and exp about
// 0.67, so the result is about 6.2 and velocity about 536. The caller must keep velocity between
// calls. The floor on smoothTime avoids a division by zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Do not overshoot.
    if ((target - current > 0.0f) == (output > target)) {
        // Reached when a rising value passes the target, or a falling one reaches or passes it.
        // The value lands on the target and the velocity becomes 0.
        output = target;
        velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
    }
    return output;
}

namespace {
// Gives the part of an overstretch that stays visible, with the sign of the input. It grows ever
// more slowly and stays below viewSize: 100 units past the edge of a 500 unit view become about
// 49.6.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    return (1.0f - 1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) {
        return v;
    }
    return AsRectTransform(GetTransform());
}

UiRect ScrollRect::ViewBounds() const {
    const RectTransform* v = ViewRect();
    return v != nullptr ? v->Rect() : UiRect{};
}

UiRect ScrollRect::ContentBounds() const {
    const RectTransform* c = content.Get();
    const RectTransform* v = ViewRect();
    if (c == nullptr || v == nullptr) {
        return {};
    }
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    // All four corners are converted, since a rotated or scaled content has no simple min and max
    // corner in the viewport's space.
    for (const glm::vec3& corner : c->WorldCorners()) {
        const glm::vec3 local = v->InverseTransformPoint(corner);
        lo = glm::min(lo, glm::vec2(local));
        hi = glm::max(hi, glm::vec2(local));
    }
    UiRect b = UiRect::FromMinMax(lo, hi);
    // A content smaller than the view behaves as if as large as the view, around its pivot.
    const UiRect view = ViewBounds();
    const glm::vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = view.Size()[axis] - b.Size()[axis];
        if (excess > 0.0f) {
            // The pivot decides how the missing size is split. A 300 wide content in a 400 wide
            // view with pivot 0.5 grows by 50 on each side.
            const float shift = excess * pivot[axis];
            if (axis == 0) {
                b.x -= shift;
                b.width = view.width;
            } else {
                b.y -= shift;
                b.height = view.height;
            }
        }
    }
    return b;
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    const UiRect view = ViewBounds();
    const UiRect c = ContentBounds();
    glm::vec2 out(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = c.Size()[axis] - view.Size()[axis];
        // With nothing hidden there is no range to divide by, so the value is just 0 or 1.
        if (hidden <= 0.001f) {
            out[axis] = view.Min()[axis] > c.Min()[axis] + 0.001f ? 1.0f : 0.0f;
        } else {
            out[axis] = (view.Min()[axis] - c.Min()[axis]) / hidden;
        }
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    setNormalized(0, value.x);
    setNormalized(1, value.y);
}

// Inverse of NormalizedPosition for one axis: with 300 units hidden, 0.25 puts the content's start
// 75 units before the view's. The value is not clamped, and the position is written directly, so
// an axis with scrolling turned off moves as well. Listeners are told at once, so setting both
// axes can invoke them twice, first with the old y.
void ScrollRect::setNormalized(int axis, float value) {
    RectTransform* c = content.Get();
    if (c == nullptr) {
        return;
    }
    const UiRect view = ViewBounds();
    const UiRect bounds = ContentBounds();
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    const float wantedMin = view.Min()[axis] - value * hidden;
    const float delta = wantedMin - bounds.Min()[axis];
    if (std::abs(delta) > 0.001f) {
        glm::vec2 p = c->AnchoredPosition();
        p[axis] += delta;
        c->SetAnchoredPosition(p);
        // Otherwise a glide still under way would carry the content off the position just set.
        velocity[axis] = 0.0f;
    }
    notifyIfMoved();
}

// Returns the shift that closes the gap between view and content once the content has moved by
// delta; zero means no gap. A left edge 20 units inside the view gives -20. ContentBounds is never
// smaller than the view, so an axis has a gap on one side at most.
glm::vec2 ScrollRect::calculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) {
        return offset;
    }
    const UiRect view = ViewBounds();
    const UiRect c = ContentBounds();
    glm::vec2 min = c.Min() + delta;
    glm::vec2 max = c.Max() + delta;
    if (horizontal) {
        const float maxOffset = view.Max().x - max.x;
        const float minOffset = view.Min().x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = view.Max().y - max.y;
        const float minOffset = view.Min().y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::setContentAnchoredPosition(glm::vec2 position) {
    RectTransform* c = content.Get();
    if (c == nullptr) {
        return;
    }
    const glm::vec2 cur = c->AnchoredPosition();
    if (!horizontal) position.x = cur.x;
    if (!vertical) position.y = cur.y;
    if (position != cur) {
        c->SetAnchoredPosition(position);
    }
}

bool ScrollRect::localCursor(glm::vec2 screen, glm::vec2& out) const {
    const RectTransform* v = ViewRect();
    if (v == nullptr) {
        return false;
    }
    // The screen point is taken as a world position at z 0, so cursor distances come out in the
    // same space as the bounds.
    const glm::vec3 local = v->InverseTransformPoint({screen.x, screen.y, 0.0f});
    out = {local.x, local.y};
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        velocity = glm::vec2(0.0f);
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActiveAndEnabled() || content.Get() == nullptr) {
        return;
    }
    // From where the finger went down, so the content stays under it (the drag threshold's
    // distance is not lost).
    if (!localCursor(e.pressPosition, _pointerStart)) {
        return;
    }
    _contentStart = content->AnchoredPosition();
    _bDragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_bDragging || e.button != PointerButton::Left || content.Get() == nullptr) {
        return;
    }
    glm::vec2 cursor;
    if (!localCursor(e.position, cursor)) {
        return;
    }
    // Computed from the state at the drag's start rather than added up per event, so clamping or
    // rubber banding in one event does not build up in the next.
    glm::vec2 position = _contentStart + (cursor - _pointerStart);
    const glm::vec2 offset = calculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const UiRect view = ViewBounds();
        // Adding offset has put the content exactly on the edge; subtracting the damped stretch
        // lets it out again by that amount. An offset of -100 in a 500 wide view leaves it about
        // 49.6 past the edge.
        if (offset.x != 0.0f) position.x -= rubberDelta(offset.x, view.width);
        if (offset.y != 0.0f) position.y -= rubberDelta(offset.y, view.height);
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        _bDragging = false;
    }
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (c == nullptr) {
        return;
    }
    glm::vec2 d = e.scrollDelta;
    d.y *= -1.0f;  // wheel away from the user moves the content down
    // When one axis alone can scroll, the stronger movement of the other axis drives it, so a
    // vertical wheel also works on a horizontal list.
    if (vertical && !horizontal && std::abs(d.x) > std::abs(d.y)) d.y = d.x;
    if (horizontal && !vertical && std::abs(d.y) > std::abs(d.x)) d.x = d.y;
    glm::vec2 position = c->AnchoredPosition() + d * scrollSensitivity;
    // Elastic content may pass the edge here; Step pulls it back.
    if (movementType == MovementType::Clamped) {
        position += calculateOffset(position - c->AnchoredPosition());
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::OnCloned(const CloneMap& map) {
    content = map.Remap(content);
    viewport = map.Remap(viewport);
}

// Clears drag and glide, so the view is at rest when it is enabled again.
void ScrollRect::OnDisable() {
    _bDragging = false;
    velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() { Step(GetTime().UnscaledDeltaTime()); }

void ScrollRect::Step(float dt) {
    RectTransform* c = content.Get();
    if (c == nullptr || dt <= 0.0f) {
        return;
    }
    const glm::vec2 offset = calculateOffset(glm::vec2(0.0f));
    // A gap alone is enough to enter, so content resting past an edge is still pulled back.
    if (!_bDragging && (offset != glm::vec2(0.0f) || velocity != glm::vec2(0.0f))) {
        glm::vec2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity[axis];
                // The spring starts from the current velocity, so a glide that runs past the edge
                // slows and turns smoothly.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                            elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity[axis] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.135, a speed of 1000 falls to 135. Speeds below 1 are cut to 0, or the
                // glide would never quite end.
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[axis]) < 1.0f) velocity[axis] = 0.0f;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            position += calculateOffset(position - c->AnchoredPosition());
        }
        setContentAnchoredPosition(position);
    }
    if (_bDragging && inertia && _bHasPrev) {
        const glm::vec2 newVelocity = (c->AnchoredPosition() - _prevPosition) / dt;
        // Blends towards the measured speed to even out jumpy input; at dt 0.02 a fifth of the
        // difference is taken. Holding still before release lets the velocity fade, so the content
        // does not fly off.
        velocity = velocity + (newVelocity - velocity) * std::min(dt * 10.0f, 1.0f);
    }
    // Stored in steps without a drag too, so a new drag's first measurement covers one step's
    // movement.
    _prevPosition = c->AnchoredPosition();
    _bHasPrev = true;
    notifyIfMoved();
}

void ScrollRect::notifyIfMoved() {
    const RectTransform* c = content.Get();
    if (c == nullptr) {
        return;
    }
    const glm::vec2 now = c->AnchoredPosition();
    if (now != _lastNotified) {
        // The initial (-1, -1) means nothing is recorded yet; the first call just stores the
        // position as a baseline. Storing comes before Invoke, so a listener that sets the same
        // position again does not trigger another call.
        const bool first = _lastNotified == glm::vec2(-1.0f);
        _lastNotified = now;
        if (!first) {
            onValueChanged.Invoke(NormalizedPosition());
        }
    }
}

}  // namespace engine
