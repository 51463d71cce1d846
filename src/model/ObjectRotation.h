// ObjectRotation: spins an object of a content scene about its own axis (planets turning): after
// every frame's updates it turns about its local −up axis by planetSpeedRotation × frame time.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace orvella {

class ObjectRotation : public engine::Component {
    ORVELLA_COMPONENT(ObjectRotation)

public:
    // Degrees per second.
    float planetSpeedRotation = 1.0f;

protected:
    void LateUpdate() override;
};

}  // namespace orvella
