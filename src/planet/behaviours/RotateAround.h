// RotateAround: a body of the solar system going round its centre and turning about its own
// axis, at rates the course's content sets per body.
//
// Both turns are about the negated up axis (the way the bodies of the solar system go round when
// seen from above). The orbit's rate is the Earth's year over the body's own year, so the Earth
// goes once round the Sun in 120 s and Mercury about four times as fast:
//   orbit degrees per frame = frame time × globalPlanetRotationAroundSun × REFERENCE_FRAME_TIME
//                             × defaultEarthYear / rotationAroundSunDays
//   spin degrees per frame  = frame time × globalPlanetRotationAroundSun × REFERENCE_FRAME_TIME
//                             × planetSpeedRotation
// The content's rates were tuned at 50 frames a second, where the frame time was the factor that
// REFERENCE_FRAME_TIME stands in for: with the defaults and a year of 365.25 days a body turns
// 0.06 degrees per frame at 50 frames a second, and as many degrees per second at any other
// frame rate (a slow device does not make the planets crawl, nor a fast one make them race).
//
// When started it turns `revealingLight` (when set) to look at this object.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace orvella {

class RotateAround : public engine::Component {
    ORVELLA_COMPONENT(RotateAround)

public:
    static constexpr float REFERENCE_FRAME_TIME = 1.0f / 50.0f;

    float globalPlanetRotationAroundSun = 150.0f;
    engine::Ref<engine::Transform> centerMass;      // none: no orbit
    engine::Ref<engine::Transform> revealingLight;  // aimed at this object when started
    float rotationAroundSunDays = 1.0f;
    float defaultEarthYear = 365.25f;
    float planetSpeedRotation = 1.0f;
    bool bAutoRoundSelf = true;

    // The turns of one frame lasting `frameTime` seconds. A year that is not a positive number
    // of days makes no orbit (0), rather than an endless spin.
    float OrbitDegrees(float frameTime) const;
    float SpinDegrees(float frameTime) const;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace orvella
