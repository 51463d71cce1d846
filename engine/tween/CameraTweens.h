// Field-of-view and orthographic-size tweens of the 3D camera (engine/scene3d). Header-only, so
// engine_tween does not depend on the 3D scene module; code that has cameras links it already.
// The tween's target is the camera: KillTweens(&camera) stops it and it dies with the camera.
#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace detail {

inline Tween& TweenCameraField(Camera& camera, float Camera::*field, float end, float duration) {
    struct State {
        float start = 0.0f;
        float end = 0.0f;
    };
    auto st = std::make_shared<State>();
    st->end = end;
    Ref<Camera> ref(&camera);
    Tween::Ops ops;
    ops.captureStart = [st, ref, field](bool relative) {
        if (Camera* c = ref.Get()) {
            st->start = c->*field;
            if (relative) st->end += st->start;
        }
    };
    ops.apply = [st, ref, field](float e) {
        if (Camera* c = ref.Get()) c->*field = st->start + (st->end - st->start) * e;
    };
    return Tween::Create(std::move(ops), duration, &camera);
}

}  // namespace detail

inline Tween& DoFieldOfView(Camera& camera, float end, float duration) {
    return detail::TweenCameraField(camera, &Camera::fieldOfView, end, duration);
}
inline Tween& DoOrthoSize(Camera& camera, float end, float duration) {
    return detail::TweenCameraField(camera, &Camera::orthographicSize, end, duration);
}

}  // namespace engine
