// Geometry shared by the list widgets that centre an item in a scroll view: rectangle centres in
// world space, and the scroll-position offset that brings a rectangle to a given point.
//
// All offsets are in normalized scroll terms (0..1 per axis, as ScrollRect reads them).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace orvella {

// The world point of the centre of `target`'s rectangle: its parent's transform of
// (local position + ((0.5 - pivot) * size)).
glm::vec3 GetWidgetWorldPoint(const engine::RectTransform& target);
// `worldPoint` in `target`'s local space.
glm::vec3 GetWorldPointInWidget(const engine::RectTransform& target, const glm::vec3& worldPoint);

// The viewport's centre in the scroll view's local space.
glm::vec3 ViewportCentreInScroll(const engine::ScrollRect& scroll);

// d(R): how far the scroll position must move back so that `item`'s centre lands on
// `pointInScroll` (a point in the scroll view's local space). The position that centres the item
// is NormalizedPosition() - d. An axis along which the content is no larger than the viewport
// reads 0 (nothing to scroll).
glm::vec2 CenteringOffset(const engine::ScrollRect& scroll, const engine::RectTransform& item,
                          const glm::vec3& pointInScroll);

// Stops the view's own motion and any glide, then glides its normalized position to `position`
// in `duration` seconds with the tweening library's default ease.
void GlideScrollTo(engine::ScrollRect& scroll, glm::vec2 position, float duration);

}  // namespace orvella
