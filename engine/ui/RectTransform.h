// RectTransform: the transform of UI objects — a rectangle placed inside the parent's rectangle by
// anchors (min/max as fractions of the parent rect), a pivot (the fraction of its own rect that
// sits at its position), an anchored position (the pivot's offset from the anchors' reference
// point) and a size delta (its size minus the anchors' span). Local position, rotation and scale
// are the Transform's own; the local position's x and y follow from the placement.
//
// Objects get one with SceneObject::ReplaceTransform<RectTransform>() (templates do this for a
// "rect" block). The parent's rect is the parent RectTransform's Rect(), or an empty rect at the
// origin when the parent has none (the canvas sizes itself from the screen).
//
// Changing anchors, pivot or size delta re-places this rect and its rect children at once, so
// queries right after a change see the new layout; layout groups and canvases re-place the
// whole tree once per frame in the layout phase as well.
#pragma once

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/RectMath.h"

namespace engine {

class RectTransform : public Transform {
    ORVELLA_COMPONENT(RectTransform)

public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    glm::vec2 AnchorMin() const { return _p.anchorMin; }
    glm::vec2 AnchorMax() const { return _p.anchorMax; }
    glm::vec2 Pivot() const { return _p.pivot; }
    glm::vec2 AnchoredPosition() const { return _p.anchoredPosition; }
    glm::vec2 SizeDelta() const { return _p.sizeDelta; }
    const RectPlacement& Placement() const { return _p; }

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    // Placement in one go (one re-placement).
    void SetPlacement(const RectPlacement& p);
    // Stretch anchors (offsetMin: the lower-left corner's offset from anchorMin, offsetMax the
    // upper-right's from anchorMax).
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);

    // The rect in local space (pivot at the origin).
    UiRect Rect() const;
    // The parent's rect in its local space (empty when the parent has no RectTransform).
    UiRect ParentRect() const;
    // World positions of the corners: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The world-space axis-aligned bounds of the corners (x, y only).
    UiRect WorldRect() const;
    // The world point of the rect's centre.
    glm::vec3 WorldCenter() const;

    // Size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, `inset` from it and `size` long along that edge's axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Puts the local position where the placement says, for this rect and its rect descendants.
    void ApplyPlacementTree();
    // Only this rect.
    void ApplyPlacement();

    // The nearest RectTransform of an ancestor, or nullptr.
    RectTransform* ParentRectTransform() const;

protected:
    void OnTransformChanged() override;

private:
    RectPlacement _p;
    bool _bApplying = false;
};

// The transform as a RectTransform, or nullptr. Layout and ray casts ask this for every object
// every frame; the type name answers the common case without a dynamic_cast.
inline RectTransform* AsRectTransform(Transform& t) {
    if (t.TypeName() == RectTransform::kTypeName) {
        return static_cast<RectTransform*>(&t);
    }
    return dynamic_cast<RectTransform*>(&t);
}
inline const RectTransform* AsRectTransform(const Transform& t) {
    return AsRectTransform(const_cast<Transform&>(t));
}

}  // namespace engine
