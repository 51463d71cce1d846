// The arithmetic of rect transforms, canvas scaling and layout groups, free of scene objects so
// it can be tested with plain numbers and reused by the components.
//
// Rect convention: x, y is the minimum (bottom-left) corner, y up; a RectTransform's own rect is
// in its local space with the pivot at the origin.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    bool operator==(const UiRect&) const = default;

    static UiRect FromMinMax(glm::vec2 min, glm::vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
};

// Placement of a rect transform inside its parent's rect.
struct RectPlacement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
};

// The size of the rect: the anchors' span in the parent plus sizeDelta.
glm::vec2 RectSize(const UiRect& parent, const RectPlacement& p);
// The rect in its own local space (pivot at the origin).
UiRect LocalRect(const UiRect& parent, const RectPlacement& p);
// Where the pivot sits in the parent's local space (the x, y of the local position).
glm::vec2 PivotPositionInParent(const UiRect& parent, const RectPlacement& p);
// The anchored position that puts the pivot at `localPosition` in the parent.
glm::vec2 AnchoredPositionFor(const UiRect& parent, const RectPlacement& p,
                              glm::vec2 localPosition);
// Sets sizeDelta so the rect gets `size` along both axes under the current anchors.
glm::vec2 SizeDeltaFor(const UiRect& parent, const RectPlacement& p, glm::vec2 size);

// ---- Canvas scaler ----------------------------------------------------------------------------
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

struct CanvasScalerSettings {
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0: match the width, 1: match the height, in between: logarithmic blend.
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    float referencePixelsPerUnit = 100.0f;
    float physicalDpi = 160.0f;  // ConstantPhysicalSize: screen dpi
    float defaultDpi = 96.0f;    // ConstantPhysicalSize: dpi the design assumed
};

// Canvas units → pixels for a screen of `screenSize` pixels.
float CanvasScaleFactor(const CanvasScalerSettings& settings, glm::vec2 screenSize);

// ---- Text and layout anchors -----------------------------------------------------------------
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// 0, 0.5 or 1 along x (left → right) and y (bottom → top) for an anchor.
glm::vec2 AnchorFraction(TextAnchor anchor);

}  // namespace engine
