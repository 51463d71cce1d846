// Tweens of transforms, UI and cameras — the common animations of the screens.
//
// Transform: move / local move (also one axis), scale (uniform or per axis), rotate and local
// rotate (Euler degrees, shortest way), and paths (Catmull-Rom through points). UI: fade and
// colour of a graphic, fade of a canvas group, anchored position (also one axis) and size delta of
// a rect transform, normalized position of a scroll view. Cameras: field of view and
// orthographic size of any camera type with FieldOfView()/SetFieldOfView(float) and
// OrthographicSize()/SetOrthographicSize(float); the 3D scene's Camera has its own in
// engine/tween/CameraTweens.h.
//
// Each tween's target is the animated component, so KillTweens(&component) stops it, and it dies
// when the component is destroyed.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/CatmullRom.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class ScrollRect;

Tween& DoMove(Transform& t, glm::vec3 end, float duration);
Tween& DoMoveX(Transform& t, float end, float duration);
Tween& DoMoveY(Transform& t, float end, float duration);
Tween& DoMoveZ(Transform& t, float end, float duration);
Tween& DoLocalMove(Transform& t, glm::vec3 end, float duration);
Tween& DoLocalMoveX(Transform& t, float end, float duration);
Tween& DoLocalMoveY(Transform& t, float end, float duration);
Tween& DoLocalMoveZ(Transform& t, float end, float duration);
Tween& DoScale(Transform& t, glm::vec3 end, float duration);
Tween& DoScale(Transform& t, float end, float duration);
Tween& DoRotate(Transform& t, glm::vec3 endEuler, float duration);
Tween& DoLocalRotate(Transform& t, glm::vec3 endEuler, float duration);

enum class PathSpace { World, Local };
// Moves along a Catmull-Rom path through `points` (the transform's position at the start comes
// first), sampled with `resolution` segments per span, at constant speed.
Tween& DoPath(Transform& t, std::span<const glm::vec3> points, float duration, int resolution = 10,
              PathSpace space = PathSpace::World);

Tween& DoFade(Graphic& g, float endAlpha, float duration);
Tween& DoColor(Graphic& g, glm::vec4 end, float duration);
Tween& DoFade(CanvasGroup& g, float endAlpha, float duration);
Tween& DoAnchorPos(RectTransform& rt, glm::vec2 end, float duration);
Tween& DoAnchorPosX(RectTransform& rt, float end, float duration);
Tween& DoAnchorPosY(RectTransform& rt, float end, float duration);
Tween& DoSizeDelta(RectTransform& rt, glm::vec2 end, float duration);
Tween& DoNormalizedPos(ScrollRect& s, glm::vec2 end, float duration);
Tween& DoHorizontalNormalizedPos(ScrollRect& s, float end, float duration);
Tween& DoVerticalNormalizedPos(ScrollRect& s, float end, float duration);

// A float of any component read by get(C&) and written by set(C&, float) (the start is read
// when the tween starts).
template <typename C, typename Get, typename Set>
Tween& DoFloat(C& c, Get get, Set set, float end, float duration) {
    struct State {
        float start = 0.0f;
        float end = 0.0f;
    };
    auto st = std::make_shared<State>();
    st->end = end;
    Ref<C> ref(&c);
    Tween::Ops ops;
    ops.captureStart = [st, ref, get](bool relative) {
        if (C* p = ref.Get()) {
            st->start = get(*p);
            if (relative) st->end += st->start;
        }
    };
    ops.apply = [st, ref, set](float e) {
        if (C* p = ref.Get()) set(*p, st->start + (st->end - st->start) * e);
    };
    return Tween::Create(std::move(ops), duration, &c);
}

// A float property of any component through a getter and setter.
template <typename C, typename G, typename S>
Tween& DoFloatProperty(C& c, G getter, S setter, float end, float duration) {
    return DoFloat(
        c, [getter](C& p) { return (p.*getter)(); }, [setter](C& p, float v) { (p.*setter)(v); },
        end, duration);
}

// A public float field of any component.
template <typename C>
Tween& DoFloatField(C& c, float C::*field, float end, float duration) {
    return DoFloat(
        c, [field](C& p) { return p.*field; }, [field](C& p, float v) { p.*field = v; }, end,
        duration);
}

template <typename Camera>
Tween& DoFieldOfView(Camera& camera, float end, float duration) {
    return DoFloatProperty(camera, &Camera::FieldOfView, &Camera::SetFieldOfView, end, duration);
}
template <typename Camera>
Tween& DoOrthoSize(Camera& camera, float end, float duration) {
    return DoFloatProperty(camera, &Camera::OrthographicSize, &Camera::SetOrthographicSize, end,
                           duration);
}

}  // namespace engine
