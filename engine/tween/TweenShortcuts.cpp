/*
 * Builds the tweens for transforms and UI components. Each shortcut supplies two callbacks,
 * captureStart to read the start value and apply to write an eased fraction, and hands them to
 * Tween::Create with the component as target. The callbacks share a heap-allocated state, so
 * captureStart has to run before apply for the start value to mean anything. Both reach the
 * component through a Ref and do nothing once it yields null. Most shortcuts go through make;
 * rotations and paths build their own state because their end is not a plain value to add and
 * lerp.
 */
#include "engine/tween/TweenShortcuts.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
namespace {

// A tween of a value of component C read by `get` and written by `set`, lerped by `lerp`.
template <typename C, typename V, typename Get, typename Set, typename Lerp>
Tween& make(C& c, V end, float duration, Get get, Set set, Lerp lerp) {
    // Held by shared_ptr because both callbacks, and copies of them, must see the same start and
    // end after make has returned.
    struct State {
        V start{};
        V end{};
    };
    auto st = std::make_shared<State>();
    st->end = end;
    Ref<C> ref(&c);
    Tween::Ops ops;
    // A relative end is turned into an absolute one in place: start 2 and end 3 give end 5.
    // Running this twice on one tween would add the start twice.
    ops.captureStart = [st, ref, get](bool relative) {
        if (C* p = ref.Get()) {
            st->start = get(*p);
            if (relative) st->end = st->end + st->start;
        }
    };
    // The fraction goes to lerp unclamped, so a value above 1 writes past the end value.
    ops.apply = [st, ref, set, lerp](float e) {
        if (C* p = ref.Get()) set(*p, lerp(st->start, st->end, e));
    };
    return Tween::Create(std::move(ops), duration, &c);
}

// Works for float and the glm vectors alike: from 2 to 10 at t = 0.25 gives 4. Nothing limits t to
// 0..1.
template <typename V>
V lerpv(const V& a, const V& b, float t) {
    return a + (b - a) * t;
}

// Reads the whole position again on each step and replaces one component, so tweens on different
// axes of one transform can run together. Capturing the full vector once would undo what the other
// axes did meanwhile.
Tween& moveAxis(Transform& t, int axis, float end, float duration, bool local) {
    return make(
        t, end, duration,
        [axis, local](Transform& x) { return (local ? x.LocalPosition() : x.Position())[axis]; },
        [axis, local](Transform& x, float v) {
            glm::vec3 p = local ? x.LocalPosition() : x.Position();
            p[axis] = v;
            local ? x.SetLocalPosition(p) : x.SetPosition(p);
        },
        lerpv<float>);
}

// The same read, replace one component and write scheme as moveAxis, on the anchored position;
// axis 0 is x and 1 is y.
Tween& anchorAxis(RectTransform& rt, int axis, float end, float duration) {
    return make(
        rt, end, duration, [axis](RectTransform& r) { return r.AnchoredPosition()[axis]; },
        [axis](RectTransform& r, float v) {
            glm::vec2 p = r.AnchoredPosition();
            p[axis] = v;
            r.SetAnchoredPosition(p);
        },
        lerpv<float>);
}

}  // namespace

// Writes all three components on each step, so it overrides a single-axis move running on the same
// transform.
Tween& DoMove(Transform& t, glm::vec3 end, float d) {
    return make(
        t, end, d, [](Transform& x) { return x.Position(); },
        [](Transform& x, glm::vec3 v) { x.SetPosition(v); }, lerpv<glm::vec3>);
}
Tween& DoMoveX(Transform& t, float end, float d) { return moveAxis(t, 0, end, d, false); }
Tween& DoMoveY(Transform& t, float end, float d) { return moveAxis(t, 1, end, d, false); }
Tween& DoMoveZ(Transform& t, float end, float d) { return moveAxis(t, 2, end, d, false); }
Tween& DoLocalMove(Transform& t, glm::vec3 end, float d) {
    return make(
        t, end, d, [](Transform& x) { return x.LocalPosition(); },
        [](Transform& x, glm::vec3 v) { x.SetLocalPosition(v); }, lerpv<glm::vec3>);
}
Tween& DoLocalMoveX(Transform& t, float end, float d) { return moveAxis(t, 0, end, d, true); }
Tween& DoLocalMoveY(Transform& t, float end, float d) { return moveAxis(t, 1, end, d, true); }
Tween& DoLocalMoveZ(Transform& t, float end, float d) { return moveAxis(t, 2, end, d, true); }
Tween& DoScale(Transform& t, glm::vec3 end, float d) {
    return make(
        t, end, d, [](Transform& x) { return x.LocalScale(); },
        [](Transform& x, glm::vec3 v) { x.SetLocalScale(v); }, lerpv<glm::vec3>);
}
// Spreads the number over all three axes. With SetRelative it is added to each: scale (1, 2, 1)
// and end 0.5 finish at (1.5, 2.5, 1.5).
Tween& DoScale(Transform& t, float end, float d) { return DoScale(t, glm::vec3(end), d); }

// Keeps the Euler end apart from the quaternion end, which is worked out when the tween starts; a
// relative turn is a product of rotations, not the sum that make would form.
static Tween& rotate(Transform& t, glm::vec3 endEuler, float d, bool local) {
    struct State {
        // Identity rotations, with w given first.
        glm::quat start{1, 0, 0, 0};
        glm::quat end{1, 0, 0, 0};
        glm::vec3 euler{0.0f};
    };
    auto st = std::make_shared<State>();
    st->euler = endEuler;
    Ref<Transform> ref(&t);
    Tween::Ops ops;
    ops.captureStart = [st, ref, local](bool relative) {
        if (Transform* p = ref.Get()) {
            st->start = local ? p->LocalRotation() : p->Rotation();
            st->end = QuatFromEuler(st->euler);
            // The order matters: the added turn comes second in the product, so it is about the
            // object's own axes as they stand at the start.
            if (relative) st->end = st->start * st->end;
        }
    };
    ops.apply = [st, ref, local](float e) {
        if (Transform* p = ref.Get()) {
            // slerp takes the shorter arc, so a relative turn of 270 degrees goes 90 the other
            // way, and one of 360 does not move at all.
            const glm::quat q = glm::slerp(st->start, st->end, e);
            local ? p->SetLocalRotation(q) : p->SetRotation(q);
        }
    };
    return Tween::Create(std::move(ops), d, &t);
}
Tween& DoRotate(Transform& t, glm::vec3 e, float d) { return rotate(t, e, d, false); }
Tween& DoLocalRotate(Transform& t, glm::vec3 e, float d) { return rotate(t, e, d, true); }

Tween& DoPath(Transform& t, std::span<const glm::vec3> points, float d, int resolution,
              PathSpace space) {
    struct State {
        std::vector<glm::vec3> points;
        CatmullRomPath path;
    };
    auto st = std::make_shared<State>();
    // Copied because the span merely views the caller's points, which may be gone by the time a
    // delayed tween starts.
    st->points.assign(points.begin(), points.end());
    const bool local = space == PathSpace::Local;
    Ref<Transform> ref(&t);
    Tween::Ops ops;
    // The path is built here so that it begins at the transform's position after any delay. The
    // relative flag is ignored: points are absolute positions in the chosen space. Three points
    // give a path through four.
    ops.captureStart = [st, ref, local, resolution](bool) {
        if (Transform* p = ref.Get()) {
            std::vector<glm::vec3> all;
            all.push_back(local ? p->LocalPosition() : p->Position());
            all.insert(all.end(), st->points.begin(), st->points.end());
            st->path = CatmullRomPath(all, resolution);
        }
    };
    ops.apply = [st, ref, local](float e) {
        if (Transform* p = ref.Get()) {
            const glm::vec3 v = st->path.PointAt(e);
            local ? p->SetLocalPosition(v) : p->SetPosition(v);
        }
    };
    return Tween::Create(std::move(ops), d, &t);
}

// Touches alpha alone, so the red, green and blue of the graphic can change independently
// meanwhile.
Tween& DoFade(Graphic& g, float endAlpha, float d) {
    return make(
        g, endAlpha, d, [](Graphic& x) { return x.color.a; },
        [](Graphic& x, float a) { x.color.a = a; }, lerpv<float>);
}
// Includes alpha, so it competes with a DoFade running on the same graphic.
Tween& DoColor(Graphic& g, glm::vec4 end, float d) {
    return make(
        g, end, d, [](Graphic& x) { return x.color; }, [](Graphic& x, glm::vec4 c) { x.color = c; },
        lerpv<glm::vec4>);
}
// Canvas::UpdateLayout multiplies this alpha into the items below the group, so one tween fades a
// whole subtree.
Tween& DoFade(CanvasGroup& g, float endAlpha, float d) {
    return make(
        g, endAlpha, d, [](CanvasGroup& x) { return x.alpha; },
        [](CanvasGroup& x, float a) { x.alpha = a; }, lerpv<float>);
}
Tween& DoAnchorPos(RectTransform& rt, glm::vec2 end, float d) {
    return make(
        rt, end, d, [](RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchoredPosition(v); }, lerpv<glm::vec2>);
}
Tween& DoAnchorPosX(RectTransform& rt, float end, float d) { return anchorAxis(rt, 0, end, d); }
Tween& DoAnchorPosY(RectTransform& rt, float end, float d) { return anchorAxis(rt, 1, end, d); }
Tween& DoSizeDelta(RectTransform& rt, glm::vec2 end, float d) {
    return make(
        rt, end, d, [](RectTransform& r) { return r.SizeDelta(); },
        [](RectTransform& r, glm::vec2 v) { r.SetSizeDelta(v); }, lerpv<glm::vec2>);
}
Tween& DoNormalizedPos(ScrollRect& s, glm::vec2 end, float d) {
    return make(
        s, end, d, [](ScrollRect& x) { return x.NormalizedPosition(); },
        [](ScrollRect& x, glm::vec2 v) { x.SetNormalizedPosition(v); }, lerpv<glm::vec2>);
}
// Drives one axis through its own getter and setter, unlike DoNormalizedPos, which writes both.
Tween& DoHorizontalNormalizedPos(ScrollRect& s, float end, float d) {
    return make(
        s, end, d, [](ScrollRect& x) { return x.HorizontalNormalizedPosition(); },
        [](ScrollRect& x, float v) { x.SetHorizontalNormalizedPosition(v); }, lerpv<float>);
}
Tween& DoVerticalNormalizedPos(ScrollRect& s, float end, float d) {
    return make(
        s, end, d, [](ScrollRect& x) { return x.VerticalNormalizedPosition(); },
        [](ScrollRect& x, float v) { x.SetVerticalNormalizedPosition(v); }, lerpv<float>);
}

}  // namespace engine
