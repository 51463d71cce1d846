/*
 * Samples keyframed curves and prepares clips for playing. Evaluate clamps the time to the curve's
 * range, finds the two keys around it and blends them by the curve's interpolation, with
 * quaternion handling for rotations. It relies on the ordering and value counts that IsValid
 * checks, and does not check them itself. RecalculateLength and SortEvents are to be called once a
 * clip's curves and events are filled in, before it is shared as const.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace {

// A zero-length quaternion has no direction to normalise and would divide by zero, so it becomes
// the identity rotation.
glm::vec4 normalizedQuat(const glm::vec4& q) {
    const float len = glm::length(q);
    return len > 0.0f ? q / len : glm::vec4(0, 0, 0, 1);
}

glm::vec4 slerp(const glm::vec4& a, const glm::vec4& b, float t) {
    // The glm constructor takes w first, while the curves store x, y, z, w.
    const glm::quat qa(a.w, a.x, a.y, a.z);
    const glm::quat qb(b.w, b.x, b.y, b.z);
    // Shortest way round.
    const glm::quat q = glm::slerp(qa, glm::dot(qa, qb) < 0.0f ? -qb : qb, t);
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

bool AnimationCurve::IsValid() const {
    if (times.empty()) {
        return false;
    }
    // A cubic curve with 4 keys needs 12 values; the other kinds need 4.
    const std::size_t per = interpolation == AnimInterpolation::CubicSpline ? 3 : 1;
    if (values.size() != times.size() * per) {
        return false;
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Equal neighbouring times pass: they make a jump, which Evaluate handles.
        if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1])) {
            return false;
        }
    }
    return true;
}

glm::vec4 AnimationCurve::Evaluate(float time) const {
    // A curve without keys yields the neutral value of its target: no turn, unit scale or zero
    // position.
    if (times.empty() || values.empty()) {
        return target == AnimTarget::Rotation ? glm::vec4(0, 0, 0, 1)
               : target == AnimTarget::Scale  ? glm::vec4(1)
                                              : glm::vec4(0);
    }
    const bool bCubic = interpolation == AnimInterpolation::CubicSpline;
    // The value sits in the middle of each cubic triple, so key 2 reads index 7.
    auto valueAt = [&](std::size_t key) { return bCubic ? values[key * 3 + 1] : values[key]; };
    const bool bRotation = target == AnimTarget::Rotation;
    auto finish = [&](const glm::vec4& v) { return bRotation ? normalizedQuat(v) : v; };

    if (time <= times.front()) {
        return finish(valueAt(0));
    }
    if (time >= times.back()) {
        return finish(valueAt(times.size() - 1));
    }
    // The key at or before `time`.
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    // With times 0, 1 and 3 and a time of 1.5, the search stops at 3, so k1 is 2, k0 is 1 and u is
    // (1.5 - 1) / 2 = 0.25. The clamps above keep a time at or before the first key from reaching
    // this point, where k0 would underflow.
    const std::size_t k1 = static_cast<std::size_t>(next - times.begin());
    const std::size_t k0 = k1 - 1;
    const float t0 = times[k0];
    const float dt = times[k1] - t0;
    const float u = dt > 0.0f ? (time - t0) / dt : 0.0f;
    switch (interpolation) {
        case AnimInterpolation::Step:
            return finish(valueAt(k0));
        case AnimInterpolation::Linear:
            return bRotation ? slerp(values[k0], values[k1], u)
                             : glm::mix(values[k0], values[k1], u);
        case AnimInterpolation::CubicSpline: {
            // Hermite spline with the tangents scaled by the key interval.
            const glm::vec4 p0 = values[k0 * 3 + 1];
            // Tangents are slopes per second, so they are multiplied by the interval to match u,
            // which runs from 0 to 1. Halfway, the weights are 0.5 for each value, 0.125 for the
            // out-tangent of k0 and -0.125 for the in-tangent of k1. A blended quaternion is
            // generally not of unit length, hence finish.
            const glm::vec4 m0 = values[k0 * 3 + 2] * dt;
            const glm::vec4 p1 = values[k1 * 3 + 1];
            const glm::vec4 m1 = values[k1 * 3] * dt;
            const float u2 = u * u;
            const float u3 = u2 * u;
            return finish((2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 +
                          (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1);
        }
    }
    return finish(valueAt(k0));
}

void AnimationClip::RecalculateLength() {
    float end = 0.0f;
    for (const AnimationCurve& c : curves) {
        if (!c.times.empty() && std::isfinite(c.times.back())) {
            end = std::max(end, c.times.back());
        }
    }
    // An event after the last key lengthens the clip, so that the play head can reach it.
    for (const AnimationEvent& e : events) {
        if (std::isfinite(e.time)) {
            end = std::max(end, e.time);
        }
    }
    length = end;
}

void AnimationClip::SortEvents() {
    // A stable sort keeps events with equal times in the order they were added.
    std::stable_sort(
        events.begin(), events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

bool IsIdleClipName(std::string_view name) {
    std::string lower(name);
    // Going through unsigned char matters because std::tolower is undefined for negative char
    // values. The whole name must match: "Idle" does, "idle2" does not.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "daiji" || lower == "idle";
}

bool AnimationClip::IsIdleClip() const { return IsIdleClipName(name); }

}  // namespace engine
