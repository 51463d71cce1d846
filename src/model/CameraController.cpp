/*
 * Places the camera for a model, then orbits, zooms or follows it. InitCamera stores the record
 * and the orbit target, and a coroutine measures _distance and _dir from them at the end of the
 * frame. RotateAround keeps _dir up to date, so that LateUpdate can rebuild the camera's position
 * from target, direction and distance while follow mode is on.
 */
#include "src/model/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Camera.h"

namespace orvella {

namespace {
const glm::vec3 WORLD_UP(0.0f, 1.0f, 0.0f);

// A vector of almost no length has no direction, and dividing by it would give unusable numbers;
// the fallback is returned instead.
glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}
}  // namespace

// The copy carries the settings, not the model it served.
CameraController::CameraController(const CameraController& other)
    : Component(other), _minView(other._minView), _maxView(other._maxView) {}

engine::Camera* CameraController::camera() const {
    return GetSceneObject().GetComponent<engine::Camera>();
}

void CameraController::placeAtRecord() {
    if (!_info) {
        return;
    }
    GetTransform().SetPosition(_info->CameraPos);
    GetTransform().SetLocalEulerAngles(_info->CameraRo);
}

void CameraController::InitCamera(const ModelInfo& info, engine::Transform* target) {
    _info = info;
    _bFollow = false;
    if (engine::Camera* cam = camera()) {
        cam->fieldOfView = START_FIELD_OF_VIEW;
    }
    if (target == nullptr) {
        _target = nullptr;
        placeAtRecord();
        return;
    }
    engine::Transform* orbit = target;
    if (engine::Scene* scene = GetScene()) {
        // A tagged object in the scene takes precedence over the target passed in.
        if (engine::SceneObject* point = scene->FindWithTag(MOVE_POINT_TAG)) {
            orbit = &point->GetTransform();
        }
    }
    _target = orbit;
    placeAtRecord();
    // The model's own set-up may still move it this frame: measure once the frame is done.
    StartCoroutine(measureAtEndOfFrame());
}

engine::Coroutine CameraController::measureAtEndOfFrame() {
    co_await engine::EndOfFrame();
    // Read again after the wait, since the target may have been cleared in the meantime, for
    // instance by StopFollow.
    engine::Transform* target = _target.Get();
    if (target == nullptr || !_info) {
        co_return;
    }
    // Measured from the recorded place: CameraPos (0, 3, -4) with the target at the origin gives
    // distance 5 and direction (0, 0.6, -0.8).
    const glm::vec3 offset = _info->CameraPos - target->Position();
    _distance = glm::length(offset);
    _dir = unitOr(offset, _dir);
}

void CameraController::RotateAround(const glm::vec3& dir, float angle) {
    engine::Transform* target = _target.Get();
    if (target == nullptr) {
        return;
    }
    if (dir != WORLD_UP) {
        const float x = GetTransform().LocalEulerAngles().x;  // 0 .. 360
        // The new pitch is x - angle, and both bounds are excluded. At x = 50 an angle of 10 gives
        // 40 and is allowed, while -15 gives 65 and is refused.
        if (x - angle >= MAX_PITCH || x - angle <= MIN_PITCH) {
            return;
        }
    }
    GetTransform().RotateAround(target->Position(), dir, angle);
    // The turn keeps the distance, so only the direction is taken anew; without it, follow mode
    // would pull the camera back to its old side.
    _dir = unitOr(GetTransform().Position() - target->Position(), _dir);
}

void CameraController::TargetView(float offsetView) {
    if (engine::Camera* cam = camera()) {
        cam->fieldOfView = std::clamp(cam->fieldOfView + offsetView, _minView, _maxView);
    }
}

void CameraController::Follow(bool follow) {
    if (!_info || !_info->CameraFollow) {
        return;
    }
    // Two frame ends let a measurement started by InitCamera in the same frame finish before
    // following begins.
    StartCoroutine(followAfterFrames(follow, follow ? 2 : 1));
}

engine::Coroutine CameraController::followAfterFrames(bool follow, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await engine::EndOfFrame();
    }
    _bFollow = follow;
}

void CameraController::StopFollow() {
    // Without a target RotateAround does nothing either, until InitCamera sets a new one; zoom
    // still works.
    _target = nullptr;
    _bFollow = false;
}

void CameraController::resetCam() { placeAtRecord(); }

void CameraController::LateUpdate() {
    engine::Transform* target = _target.Get();
    if (!_bFollow || target == nullptr) {
        return;
    }
    // Sets the position only, so the viewing angle stays. With direction (0, 0.6, -0.8), distance
    // 5 and the target at (2, 0, 0), the camera goes to (2, 3, -4).
    _nowCameraPos = target->Position() + _dir * _distance;
    GetTransform().SetPosition(_nowCameraPos);
}

}  // namespace orvella
