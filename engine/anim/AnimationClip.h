// AnimationClip: keyframed curves that move, turn and scale objects of a hierarchy, plus named
// events at given times. Imported from glTF animations (one clip per animation) or built in code.
//
// A curve targets the object at `path` below the animated object ("" is the object itself,
// "Body/Head" its child Body's child Head) and one of its local position, rotation or scale.
// Rotations are quaternions stored (x, y, z, w). Cubic-spline curves hold three values per key:
// the in-tangent, the value, the out-tangent (as glTF stores them).
//
// Clips are immutable once shared (std::shared_ptr<const AnimationClip>); building one on a
// worker is fine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class AnimTarget : std::uint8_t { Position, Rotation, Scale };
enum class AnimInterpolation : std::uint8_t { Step, Linear, CubicSpline };

struct AnimationCurve {
    std::string path;
    AnimTarget target = AnimTarget::Position;
    AnimInterpolation interpolation = AnimInterpolation::Linear;
    std::vector<float> times;       // ascending, seconds
    std::vector<glm::vec4> values;  // one per key (three for cubic splines)

    // Keys present, times ascending and finite, values matching the key count.
    bool IsValid() const;
    // The value at `time` (clamped to the first and last key). Rotations come out normalised.
    glm::vec4 Evaluate(float time) const;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string function;  // the method called by name on the animated object's components
    std::string parameter;
};

class AnimationClip {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string clipName) : name(std::move(clipName)) {}

    std::string name;
    // Seconds; RecalculateLength() sets it from the last key (and event).
    float length = 0.0f;
    // Whether the clip repeats when played on its own (legacy Animation); the animator decides
    // by state.
    bool bLoop = false;
    std::vector<AnimationCurve> curves;
    // Sorted by time (SortEvents()).
    std::vector<AnimationEvent> events;

    void RecalculateLength();
    void SortEvents();
    // The name compared in lower case with "daiji" and "idle": the clips that loop as the
    // resting state.
    bool IsIdleClip() const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

bool IsIdleClipName(std::string_view name);

}  // namespace engine
