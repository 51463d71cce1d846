// RotationAroundPlanet: an orbit camera of the solar-system content. Its object stays `distance`
// units from `target`, easing towards the goal yaw `x` and pitch `y` (degrees). Holding the
// primary button down on a collider under the pointer and moving the mouse turns the goal; the
// wheel over a collider and a two-finger pinch zoom by the field of view.
//
// Which colliders start a drag or a wheel zoom: every one the default ray-cast layers hold, up to
// 500 units from the main camera. The field of view stays within [minFov, maxFov] for the wheel
// as for the pinch (a wheel that ran it below zero would turn the picture inside out).
//
// Main thread only.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Camera;
}

namespace orvella {

class RotationAroundPlanet : public engine::Component {
    ORVELLA_COMPONENT(RotationAroundPlanet)

public:
    static constexpr float RAY_LENGTH = 500.0f;

    engine::Ref<engine::Transform> target;
    float distance = 5.0f;
    float xSpeed = 40.0f;
    float ySpeed = 40.0f;
    float switchPlanetSmooth = 0.8f;
    double x = 80.0;  // goal yaw, degrees
    double y = 50.0;  // goal pitch, degrees
    float minFov = 0.01f;
    float maxFov = 179.9f;
    float fovZoomSensitivity = 8.0f;
    float mobileMouseZoomSpeed = 0.5f;

    // Current state of the orbit.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    bool isRotating = false;

    // One easing step of `frameTime` seconds towards the goal angles; nothing without a target.
    void OrbitStep(float frameTime);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // The camera whose field of view the zoom changes: the object's own, else the main one.
    engine::Camera* zoomCamera() const;
    bool pointerOverCollider() const;
    void zoomTo(engine::Camera& camera, float fieldOfView) const;
};

}  // namespace orvella
