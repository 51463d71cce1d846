/*
 * Turns frame time into orbit and spin angles and applies them in Update, the orbit about
 * centerMass first and then the spin about the object's own axis.
 */
#include "src/planet/behaviours/RotateAround.h"

#include <cmath>

#include "engine/core/Time.h"

namespace orvella {

float RotateAround::OrbitDegrees(float frameTime) const {
    // Written as a negated comparison so that NaN is refused too. With the defaults and 365.25
    // days, one second gives 150 × 0.02 × 1 = 3 degrees.
    if (!(rotationAroundSunDays > 0.0f) || !std::isfinite(rotationAroundSunDays)) return 0.0f;
    return frameTime * globalPlanetRotationAroundSun * REFERENCE_FRAME_TIME *
           (defaultEarthYear / rotationAroundSunDays);
}

float RotateAround::SpinDegrees(float frameTime) const {
    return frameTime * planetSpeedRotation * globalPlanetRotationAroundSun * REFERENCE_FRAME_TIME;
}

void RotateAround::Start() {
    if (revealingLight) revealingLight->LookAt(GetTransform().Position());
}

void RotateAround::Update() {
    const float t = GetTime().DeltaTime();
    engine::Transform& self = GetTransform();
    if (centerMass) {
        self.RotateAround(centerMass->Position(), -centerMass->Up(), OrbitDegrees(t));
    }
    if (bAutoRoundSelf) {
        self.Rotate(glm::vec3(0.0f, -SpinDegrees(t), 0.0f), engine::Space::Self);
    }
}

}  // namespace orvella
