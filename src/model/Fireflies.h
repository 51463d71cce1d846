// Fireflies: two lights of a night scene pulsing together, intensity 0.5 + 0.5 cos(2π t / T)
// with T = _duration seconds of game time: full at 0, T, 2T …, dark half-way between.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Light;
}

namespace orvella {

class Fireflies : public engine::Component {
    ORVELLA_COMPONENT(Fireflies)

public:
    engine::Ref<engine::Light> Light1;
    engine::Ref<engine::Light> Light2;
    float _duration = 1.0f;

    // The pulse at `seconds`; full for a period of 0 or less (no pulse rather than a division).
    static float Intensity(double seconds, float period);

protected:
    void Update() override;
};

}  // namespace orvella
