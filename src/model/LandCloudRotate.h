// LandCloudRotate: clouds drifting round a scene — the object turns about its own y axis by
// Speed degrees per second of game time.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace orvella {

class LandCloudRotate : public engine::Component {
    ORVELLA_COMPONENT(LandCloudRotate)

public:
    int Speed = 0;

protected:
    void Update() override;
};

}  // namespace orvella
