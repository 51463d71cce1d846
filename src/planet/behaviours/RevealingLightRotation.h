// RevealingLightRotation: keeps its object's world orientation as it was when started, however
// its parent turns, so the light that reveals the Earth's night side keeps shining from one side.
//
// It starts after the other behaviours of its frame (a late execution order): a RotateAround that
// aims this light when it starts has done so before the orientation is kept.
//
// Main thread only.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace orvella {

class RevealingLightRotation : public engine::Component {
    ORVELLA_COMPONENT(RevealingLightRotation)

public:
    glm::quat initRotation{1.0f, 0.0f, 0.0f, 0.0f};

protected:
    void Start() override;
    void LateUpdate() override;
    int ExecutionOrder() const override { return 100; }
};

}  // namespace orvella
