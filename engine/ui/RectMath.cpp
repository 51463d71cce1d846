/*
 * Stateless arithmetic that turns anchors, pivot and offsets into sizes and positions, and a
 * screen size into a canvas scale. RectSize is the base for LocalRect, and SizeDeltaFor solves the
 * same equation for sizeDelta. AnchoredPositionFor likewise inverts PivotPositionInParent, so a
 * change to either formula has to be mirrored in its inverse.
 */
#include "engine/ui/RectMath.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec2 RectSize(const UiRect& parent, const RectPlacement& p) {
    return (p.anchorMax - p.anchorMin) * parent.Size() + p.sizeDelta;
}

UiRect LocalRect(const UiRect& parent, const RectPlacement& p) {
    const glm::vec2 size = RectSize(parent, p);
    return {-p.pivot.x * size.x, -p.pivot.y * size.y, size.x, size.y};
}

glm::vec2 PivotPositionInParent(const UiRect& parent, const RectPlacement& p) {
    const glm::vec2 aMin = parent.Min() + p.anchorMin * parent.Size();
    const glm::vec2 aMax = parent.Min() + p.anchorMax * parent.Size();
    // The pivot's reference point inside the anchor span, then the offset from it.
    return aMin + (aMax - aMin) * p.pivot + p.anchoredPosition;
}

glm::vec2 AnchoredPositionFor(const UiRect& parent, const RectPlacement& p,
                              glm::vec2 localPosition) {
    // The anchored position is a plain addend in PivotPositionInParent, so zeroing it leaves the
    // bare reference point. With a 200x100 parent at the origin and centred anchors that is (100,
    // 50), and a local position of (120, 50) yields (20, 0).
    RectPlacement zero = p;
    zero.anchoredPosition = glm::vec2(0.0f);
    return localPosition - PivotPositionInParent(parent, zero);
}

glm::vec2 SizeDeltaFor(const UiRect& parent, const RectPlacement& p, glm::vec2 size) {
    return size - (p.anchorMax - p.anchorMin) * parent.Size();
}

float CanvasScaleFactor(const CanvasScalerSettings& s, glm::vec2 screen) {
    switch (s.scaleMode) {
        case ScaleMode::ConstantPixelSize:
            return s.scaleFactor > 0.0f ? s.scaleFactor : 1.0f;
        case ScaleMode::ConstantPhysicalSize:
            return s.defaultDpi > 0.0f && s.physicalDpi > 0.0f ? s.physicalDpi / s.defaultDpi
                                                               : 1.0f;
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // Keeps zero and negative sizes away from the divisions and from log2 below.
    if (s.referenceResolution.x <= 0.0f || s.referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    const float ratioW = screen.x / s.referenceResolution.x;
    const float ratioH = screen.y / s.referenceResolution.y;
    switch (s.screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(ratioW, ratioH);
        case ScreenMatchMode::Shrink:
            return std::max(ratioW, ratioH);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blend in log space so that a screen twice as wide and half as high scales by 1 at 0.5.
    const float match = std::clamp(s.matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(ratioW);
    const float logH = std::log2(ratioH);
    // Ratios 2 and 8 at match 0.5 have logs 1 and 3, so the scale is 2^2 = 4 and not their plain
    // average 5.
    return std::pow(2.0f, logW + (logH - logW) * match);
}

glm::vec2 AnchorFraction(TextAnchor anchor) {
    // Relies on TextAnchor listing three columns per row from the top: LowerCenter is 7, column 1
    // and row 2, giving (0.5, 0).
    const int i = static_cast<int>(anchor);
    const float fx = static_cast<float>(i % 3) * 0.5f;
    const float fy = 1.0f - static_cast<float>(i / 3) * 0.5f;
    return {fx, fy};
}

}  // namespace engine
