/*
 * Keeps a rectangle's placement and its transform's local position in step, in both directions.
 * Setters change the placement and push the result into the local position, while
 * OnTransformChanged turns an outside move back into an anchored position. The _bApplying flag
 * separates the two directions. Rects are computed from the placements on request, so there is no
 * cached size to invalidate.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

#include "engine/core/SceneObject.h"

namespace engine {

RectTransform* RectTransform::ParentRectTransform() const {
    SceneObject* parent = GetSceneObject().Parent();
    return parent != nullptr ? AsRectTransform(parent->GetTransform()) : nullptr;
}

UiRect RectTransform::ParentRect() const {
    if (RectTransform* parent = ParentRectTransform()) {
        return parent->Rect();
    }
    return {};
}

// Asks the parent for its rect, which asks its own parent in turn, so the cost of each call grows
// with the depth of nested rects.
UiRect RectTransform::Rect() const { return LocalRect(ParentRect(), _p); }

void RectTransform::SetAnchorMin(glm::vec2 v) {
    _p.anchorMin = v;
    ApplyPlacementTree();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    _p.anchorMax = v;
    ApplyPlacementTree();
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    _p.anchorMin = min;
    _p.anchorMax = max;
    ApplyPlacementTree();
}
void RectTransform::SetPivot(glm::vec2 v) {
    _p.pivot = v;
    ApplyPlacementTree();
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    if (v == _p.anchoredPosition) {
        return;
    }
    _p.anchoredPosition = v;
    // Moving the pivot does not alter Rect(), which children are placed against, so they need no
    // new placement here.
    ApplyPlacement();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    if (v == _p.sizeDelta) {
        return;
    }
    _p.sizeDelta = v;
    ApplyPlacementTree();
}
void RectTransform::SetPlacement(const RectPlacement& p) {
    _p = p;
    ApplyPlacementTree();
}

glm::vec2 RectTransform::OffsetMin() const { return _p.anchoredPosition - _p.sizeDelta * _p.pivot; }
glm::vec2 RectTransform::OffsetMax() const {
    return _p.anchoredPosition + _p.sizeDelta * (glm::vec2(1.0f) - _p.pivot);
}
void RectTransform::SetOffsetMin(glm::vec2 v) {
    // The opposite corner stays put. Along one axis with pivot 0.5, position 0 and size 100, the
    // offsets are -50 and 50; setting the minimum to -30 gives size 80 and position 10, which
    // leaves the maximum at 50.
    const glm::vec2 offset = v - OffsetMin();
    _p.sizeDelta -= offset;
    _p.anchoredPosition += offset * (glm::vec2(1.0f) - _p.pivot);
    ApplyPlacementTree();
}
void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 offset = v - OffsetMax();
    _p.sizeDelta += offset;
    _p.anchoredPosition += offset * _p.pivot;
    ApplyPlacementTree();
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const UiRect r = Rect();
    return {TransformPoint({r.x, r.y, 0.0f}), TransformPoint({r.x, r.y + r.height, 0.0f}),
            TransformPoint({r.x + r.width, r.y + r.height, 0.0f}),
            TransformPoint({r.x + r.width, r.y, 0.0f})};
}

UiRect RectTransform::WorldRect() const {
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& c : WorldCorners()) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return UiRect::FromMinMax(lo, hi);
}

glm::vec3 RectTransform::WorldCenter() const {
    const UiRect r = Rect();
    return TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const UiRect parent = ParentRect();
    // The anchors' span already supplies part of the size: stretched across a parent 200 wide, a
    // size of 150 needs a sizeDelta of -50.
    const float span = (_p.anchorMax[i] - _p.anchorMin[i]) * parent.Size()[i];
    _p.sizeDelta[i] = size - span;
    ApplyPlacementTree();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    _p.anchorMin[axis] = anchor;
    _p.anchorMax[axis] = anchor;
    _p.sizeDelta[axis] = size;
    // The pivot sits inside the rect, so its share of the size is added to the inset. From the
    // right edge with inset 10, size 50 and pivot 0.5 the position is -35, and the rect covers -60
    // to -10 from that edge. The other axis is left as it was.
    _p.anchoredPosition[axis] =
        fromEnd ? -inset - size * (1.0f - _p.pivot[axis]) : inset + size * _p.pivot[axis];
    ApplyPlacementTree();
}

void RectTransform::ApplyPlacement() {
    const glm::vec2 xy = PivotPositionInParent(ParentRect(), _p);
    const glm::vec3& cur = LocalPosition();
    if (cur.x == xy.x && cur.y == xy.y) {
        return;
    }
    // Raised so that an OnTransformChanged arriving from this write returns at once instead of
    // deriving the placement from its own result.
    _bApplying = true;
    SetLocalPosition({xy.x, xy.y, cur.z});
    _bApplying = false;
}

void RectTransform::ApplyPlacementTree() {
    ApplyPlacement();
    SceneObject& o = GetSceneObject();
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        // A child without a RectTransform ends the descent. Rects below it see an empty
        // ParentRect, so this rect's size has no effect on them.
        if (auto* rt = AsRectTransform(o.Child(i)->GetTransform())) {
            rt->ApplyPlacementTree();
        }
    }
}

void RectTransform::OnTransformChanged() {
    if (_bApplying) {
        return;
    }
    // Someone moved the local position directly (or the parent changed): keep the placement in
    // step so the next layout pass does not jump the rect back.
    const glm::vec3& pos = LocalPosition();
    _p.anchoredPosition = AnchoredPositionFor(ParentRect(), _p, {pos.x, pos.y});
}

}  // namespace engine
