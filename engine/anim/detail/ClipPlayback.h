// ClipPlayback: one clip playing on a hierarchy — the curves bound to their target transforms,
// the play head, sampling, and the events crossed since the last step. The Animator and the
// legacy Animation component both drive one.
//
// Events fire exactly once each time the play head passes them: an event at time t fires in the
// step whose interval [from, to) holds t (for a looping clip t, t + length, t + 2·length …; for a
// clip that plays once, an event at its very end fires in the step that reaches the end).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class SceneObject;

namespace detail {

class ClipPlayback {
public:
    // Binds the clip's curves to the objects under `root` and puts the play head at `startTime`.
    void Start(SceneObject& root, AnimationClipPtr clip, bool bLoop, float startTime = 0.0f);
    void Stop();
    bool Active() const { return _clip != nullptr; }
    const AnimationClipPtr& Clip() const { return _clip; }
    bool Loops() const { return _bLoop; }
    // Seconds since the start (not wrapped).
    double Elapsed() const { return _elapsed; }
    // Seconds into the current cycle.
    float ClipTime() const;
    float NormalizedTime() const;
    bool Finished() const { return _bFinished; }

    // Moves the play head by `seconds`, poses the targets and fires the events passed, calling
    // `fire` for each. `fire` answers false when the playback was replaced from inside the event
    // (the rest is then left alone). Answers the seconds beyond the end of a clip that plays
    // once and finished in this step (negative when it did not finish).
    using FireFn = std::function<bool(const AnimationEvent&)>;
    double Advance(double seconds, const FireFn& fire);
    // Poses the targets at the current play head without moving it.
    void Sample();

private:
    bool fireBetween(double from, double to, bool bIncludeEnd, const FireFn& fire);

    AnimationClipPtr _clip;
    std::vector<Ref<Transform>> _targets;  // per curve; empty when the path was not found
    double _elapsed = 0.0;
    bool _bLoop = false;
    bool _bFinished = false;
};

}  // namespace detail
}  // namespace engine
