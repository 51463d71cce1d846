// CanvasScaler: sets the scale factor of the canvas on its object from the screen size, so the
// interface keeps its design size (the reference resolution) on every screen. See
// CanvasScaleFactor() in RectMath.h for the arithmetic of each mode.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectMath.h"

namespace engine {

class CanvasScaler : public Component {
    ORVELLA_COMPONENT(CanvasScaler)

public:
    CanvasScalerSettings settings;

    glm::vec2 ReferenceResolution() const { return settings.referenceResolution; }
    void SetReferenceResolution(glm::vec2 r) { settings.referenceResolution = r; }
    float MatchWidthOrHeight() const { return settings.matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m) { settings.matchWidthOrHeight = m; }

    float ScaleFactorFor(glm::vec2 screenSize) const {
        return CanvasScaleFactor(settings, screenSize);
    }
};

}  // namespace engine
