#include "engine/anim/detail/ClipPlayback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"

namespace engine::detail {

namespace {
// A step longer than this many cycles of a short looping clip fires only the last ones' events.
constexpr double MAX_CYCLES_PER_STEP = 64.0;
}  // namespace

void ClipPlayback::Start(SceneObject& root, AnimationClipPtr clip, bool bLoop, float startTime) {
    _clip = std::move(clip);
    _bLoop = bLoop;
    _bFinished = false;
    _elapsed = std::isfinite(startTime) ? std::max(0.0f, startTime) : 0.0;
    _targets.clear();
    if (!_clip) {
        return;
    }
    _targets.reserve(_clip->curves.size());
    for (const AnimationCurve& c : _clip->curves) {
        SceneObject* o = c.IsValid() ? root.Find(c.path) : nullptr;
        _targets.push_back(o != nullptr ? Ref<Transform>(&o->GetTransform()) : Ref<Transform>());
    }
}

void ClipPlayback::Stop() {
    _clip.reset();
    _targets.clear();
    _elapsed = 0.0;
    _bFinished = false;
}

float ClipPlayback::ClipTime() const {
    if (!_clip) {
        return 0.0f;
    }
    const double len = _clip->length;
    if (len <= 0.0) {
        return 0.0f;
    }
    if (!_bLoop) {
        return static_cast<float>(std::min(_elapsed, len));
    }
    return static_cast<float>(std::fmod(_elapsed, len));
}

float ClipPlayback::NormalizedTime() const {
    if (!_clip || _clip->length <= 0.0f) {
        return _bFinished ? 1.0f : 0.0f;
    }
    return static_cast<float>(_elapsed / _clip->length);
}

void ClipPlayback::Sample() {
    if (!_clip) {
        return;
    }
    const float t = ClipTime();
    for (std::size_t i = 0; i < _targets.size(); ++i) {
        Transform* target = _targets[i].Get();
        if (target == nullptr) {
            continue;
        }
        const AnimationCurve& c = _clip->curves[i];
        const glm::vec4 v = c.Evaluate(t);
        switch (c.target) {
            case AnimTarget::Position:
                target->SetLocalPosition(glm::vec3(v));
                break;
            case AnimTarget::Rotation:
                target->SetLocalRotation(glm::quat(v.w, v.x, v.y, v.z));
                break;
            case AnimTarget::Scale:
                target->SetLocalScale(glm::vec3(v));
                break;
        }
    }
}

bool ClipPlayback::fireBetween(double from, double to, bool bIncludeEnd, const FireFn& fire) {
    // Events are sorted; `from` and `to` are clip times of one cycle.
    AnimationClipPtr clip = _clip;  // keeps the events alive if an event replaces the clip
    for (const AnimationEvent& e : clip->events) {
        const double t = e.time;
        if (t < from) {
            continue;
        }
        if (t > to || (t == to && !bIncludeEnd)) {
            break;
        }
        if (!fire(e)) {
            return false;
        }
    }
    return true;
}

double ClipPlayback::Advance(double seconds, const FireFn& fire) {
    if (!_clip || _bFinished) {
        return -1.0;
    }
    if (!std::isfinite(seconds) || seconds < 0.0) {
        seconds = 0.0;
    }
    constexpr double END = std::numeric_limits<double>::infinity();
    const double len = _clip->length;
    const double from = _elapsed;
    const double to = _elapsed + seconds;
    _elapsed = to;

    if (!_bLoop || len <= 0.0) {
        // Reaching the end fires everything left, events at the very end included.
        const bool bEnds = to >= len;
        if (bEnds) {
            _elapsed = std::max(len, 0.0);
            _bFinished = true;
        }
        Sample();
        if (!fireBetween(from, bEnds ? END : to, bEnds, fire)) {
            return -1.0;
        }
        return bEnds ? to - std::max(len, 0.0) : -1.0;
    }

    Sample();
    const double lastCycle = std::floor(to / len);
    if (!std::isfinite(lastCycle) || lastCycle > 1e12) {
        return -1.0;  // a clip too short to count its loops: its events cannot be timed
    }
    const double firstCycle = std::max(std::floor(from / len), lastCycle - MAX_CYCLES_PER_STEP);
    // Counted in integers: with huge cycle numbers k + 1 == k in floating point.
    const auto cycles = static_cast<int>(lastCycle - firstCycle);
    for (int i = 0; i <= cycles; ++i) {
        const double cycleStart = (firstCycle + i) * len;
        const double a = std::max(from, cycleStart) - cycleStart;
        const double b = std::min(to, cycleStart + len) - cycleStart;
        if (b <= a) {
            continue;
        }
        // [a, b) of this cycle; a step that crosses the cycle's end also fires the events at the
        // very end.
        const bool bCrossesEnd = b >= len;
        if (!fireBetween(a, bCrossesEnd ? END : b, bCrossesEnd, fire)) {
            return -1.0;
        }
    }
    return -1.0;
}

}  // namespace engine::detail
