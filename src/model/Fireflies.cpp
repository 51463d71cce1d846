/*
 * Computes one cosine pulse from game time each frame and gives it to both lights, so they cannot
 * drift apart.
 */
#include "src/model/Fireflies.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/scene3d/Light.h"

namespace orvella {

float Fireflies::Intensity(double seconds, float period) {
    // Written as a negated test so that a NaN period also gives full light.
    if (!(period > 0.0f)) return 1.0f;
    return static_cast<float>(0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * seconds / period));
}

void Fireflies::Update() {
    const float i = Intensity(GetTime().TimeSinceStartPrecise(), _duration);
    if (engine::Light* l = Light1.Get()) l->intensity = i;
    if (engine::Light* l = Light2.Get()) l->intensity = i;
}

}  // namespace orvella
