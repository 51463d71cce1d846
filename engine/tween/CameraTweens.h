// Field-of-view and orthographic-size tweens of the 3D camera (engine/scene3d). Header-only, so
// engine_tween does not depend on the 3D scene module; code that has cameras links it already.
// The tween's target is the camera: KillTweens(&camera) stops it and it dies with the camera.
#pragma once

#include "engine/scene3d/Camera.h"
#include "engine/tween/TweenShortcuts.h"

namespace engine {

inline Tween& DoFieldOfView(Camera& camera, float end, float duration) {
    return DoFloatField(camera, &Camera::fieldOfView, end, duration);
}
inline Tween& DoOrthoSize(Camera& camera, float end, float duration) {
    return DoFloatField(camera, &Camera::orthographicSize, end, duration);
}

}  // namespace engine
