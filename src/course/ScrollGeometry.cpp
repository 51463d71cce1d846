/*
 * Turns the distance between an item and a point of the scroll view into a change of scroll
 * position, and starts the glide that applies such a position. World space is the common ground:
 * centres go from the parent's space to world and from there into the scroll view's space, where
 * they can be subtracted.
 */
#include "src/course/ScrollGeometry.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace orvella {

// The target's own scale does not enter, so cards that are scaled while scrolling keep their
// measured centre. With pivot x 0 and width 200, the centre lies 100 right of the local position.
glm::vec3 GetWidgetWorldPoint(const engine::RectTransform& target) {
    const engine::UiRect r = target.Rect();
    const glm::vec2 pivot = target.Pivot();
    const glm::vec3 local = target.LocalPosition() + glm::vec3((0.5f - pivot.x) * r.width,
                                                               (0.5f - pivot.y) * r.height, 0.0f);
    const engine::Transform* parent = target.Parent();
    return parent != nullptr ? parent->TransformPoint(local) : local;
}

glm::vec3 GetWorldPointInWidget(const engine::RectTransform& target, const glm::vec3& worldPoint) {
    return target.InverseTransformPoint(worldPoint);
}

glm::vec3 ViewportCentreInScroll(const engine::ScrollRect& scroll) {
    const engine::RectTransform* view = scroll.ViewRect();
    if (view == nullptr) {
        return glm::vec3(0.0f);
    }
    return scroll.GetTransform().InverseTransformPoint(GetWidgetWorldPoint(*view));
}

glm::vec2 CenteringOffset(const engine::ScrollRect& scroll, const engine::RectTransform& item,
                          const glm::vec3& pointInScroll) {
    const engine::RectTransform* view = scroll.ViewRect();
    const engine::RectTransform* content = scroll.content.Get();
    if (view == nullptr || content == nullptr) {
        return glm::vec2(0.0f);
    }
    const glm::vec3 itemCentre =
        scroll.GetTransform().InverseTransformPoint(GetWidgetWorldPoint(item));
    const glm::vec2 diff = glm::vec2(pointInScroll - itemCentre);
    // Normalized position 0..1 spans just this hidden part: content 1000 wide in a viewport of 400
    // hides 600, so 150 units are 0.25.
    const glm::vec2 hidden = content->Rect().Size() - view->Rect().Size();
    glm::vec2 d(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        // Without a hidden part there is no scroll position that could move the item.
        if (hidden[axis] > 0.0f) {
            d[axis] = diff[axis] / hidden[axis];
        }
    }
    return d;
}

void GlideScrollTo(engine::ScrollRect& scroll, glm::vec2 position, float duration) {
    scroll.StopMovement();
    // An older glide left running would write the same position as the new one.
    engine::KillTweens(&scroll);
    engine::DoNormalizedPos(scroll, position, duration);
}

}  // namespace orvella
