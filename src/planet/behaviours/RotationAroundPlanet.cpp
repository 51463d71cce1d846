/*
 * Keeps its object on an orbit around target, easing towards the goal angles x and y. LateUpdate
 * takes the orbit step first and reads the pointer afterwards, so a drag sets the goal for the
 * next frame. Wheel and pinch change the camera's field of view and leave the distance alone.
 */
#include "src/planet/behaviours/RotationAroundPlanet.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/Camera.h"

namespace orvella {

void RotationAroundPlanet::Start() {
    // The pointer is always shown on the platforms we run on, so there is nothing to show.
    engine::Transform& self = GetTransform();
    const glm::vec3 euler = self.EulerAngles();
    x = euler.y;
    y = euler.x;
    // The orbit eases from where the object is, not from an unturned start.
    rotation = self.Rotation();
    position = self.Position();
    // Keeps physics from turning the object, whose rotation OrbitStep sets.
    if (auto* body = GetSceneObject().GetComponent<engine::Rigidbody>())
        body->SetFreezeRotation(true);
    OrbitStep(GetTime().DeltaTime());
}

void RotationAroundPlanet::OrbitStep(float frameTime) {
    if (!target) return;
    engine::Transform& self = GetTransform();
    const glm::vec3 offset(0.0f, 0.0f, -distance);
    // The stored rotation is put back first, so a turn given to the object from elsewhere since
    // the last step does not enter the easing.
    self.SetRotation(rotation);
    self.SetPosition(rotation * offset);
    const glm::quat goal =
        engine::QuatFromEuler(glm::vec3(static_cast<float>(y), static_cast<float>(x), 0.0f));
    rotation =
        glm::slerp(self.Rotation(), goal, std::clamp(frameTime * switchPlanetSmooth, 0.0f, 1.0f));
    position = rotation * offset + target->Position();
    self.SetRotation(rotation);
    self.SetPosition(position);
}

engine::Camera* RotationAroundPlanet::zoomCamera() const {
    if (auto* own = GetSceneObject().GetComponent<engine::Camera>()) return own;
    return engine::Camera::Main(GetScene());
}

// The hit is not compared with target, so another object's collider counts as well.
bool RotationAroundPlanet::pointerOverCollider() const {
    const engine::Camera* main = engine::Camera::Main(GetScene());
    if (main == nullptr) return false;
    return engine::Physics::Raycast(main->ScreenPointToRay(engine::Input::MousePosition()),
                                    RAY_LENGTH)
        .has_value();
}

void RotationAroundPlanet::zoomTo(engine::Camera& camera, float fieldOfView) const {
    // std::clamp requires its lower bound not to exceed the upper one; a maxFov below minFov
    // therefore pins the view to minFov.
    camera.fieldOfView = std::clamp(fieldOfView, minFov, std::max(minFov, maxFov));
}

void RotationAroundPlanet::LateUpdate() {
    // Tested before OrbitStep, which may move the camera that the ray starts from.
    const bool hit = pointerOverCollider();
    OrbitStep(GetTime().DeltaTime());
    // A drag has to begin over a collider, but then goes on wherever the pointer is until the
    // button is released.
    if ((hit && engine::Input::GetMouseButton(0)) || isRotating) {
        isRotating = true;
        const glm::vec3 euler = GetTransform().EulerAngles();
        // The goal is measured from the present angles, so holding the pointer still brings the
        // turn to rest.
        x = euler.y + engine::Input::GetAxis(engine::AXIS_MOUSE_X) * xSpeed;
        y = euler.x - engine::Input::GetAxis(engine::AXIS_MOUSE_Y) * ySpeed;
        if (engine::Input::GetMouseButtonUp(0)) isRotating = false;
    }
    engine::Camera* camera = zoomCamera();
    if (camera == nullptr) return;
    const float wheel = engine::Input::GetAxis(engine::AXIS_MOUSE_SCROLL_WHEEL);
    if (hit && wheel != 0.0f) zoomTo(*camera, camera->fieldOfView - fovZoomSensitivity * wheel);
    if (engine::Input::TouchCount() == 2) {
        const engine::Touch a = engine::Input::GetTouch(0);
        const engine::Touch b = engine::Input::GetTouch(1);
        // Subtracting the deltas gives the finger distance of the previous frame. Spreading from
        // 100 to 150 at a speed of 0.1 changes the field of view by −5, which zooms in.
        const float before =
            glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float now = glm::distance(a.position, b.position);
        zoomTo(*camera, camera->fieldOfView + (before - now) * mobileMouseZoomSpeed);
    }
}

}  // namespace orvella
