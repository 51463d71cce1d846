// Animator: plays a model's animation clips as states.
//
// Every clip becomes a state of the same name (AddClip). The state whose clip is named "daiji"
// or "idle" (in any case) loops and is the default: the animator enters it when it wakes and
// returns to it when any other state, which plays once, reaches its end. Play(name) switches at
// once, from the start of the state. Without an idle clip the first clip added is the default;
// it then plays once and the animator stops on its last pose.
//
// Events in a clip (AnimationClip::events) call the method of that name on the components of
// the animator's object (SceneObject::SendMessage with the event's parameter), exactly once each
// time the play head passes them, also on every loop. An event may call Play(); the rest of the
// old state's events in that step are then dropped.
//
// There is one layer (layer 0); the clips of its current state answer CurrentClips(0).
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/detail/ClipPlayback.h"
#include "engine/core/Component.h"

namespace engine {

class SceneObject;

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;
    bool bLoop = false;
    float speed = 1.0f;
};

class Animator : public Component {
    ORVELLA_COMPONENT(Animator)

public:
    Animator() = default;
    // A copy keeps the states and the default; it starts over in the default state.
    Animator(const Animator& other);

    // The first animator on `root` or below it (depth first; objects inactive in the hierarchy
    // only with includeInactive).
    static Animator* FindInHierarchy(const SceneObject& root, bool includeInactive = false);

    // --- States ----------------------------------------------------------------------------
    // A state named after the clip; idle clips loop and become the default.
    void AddClip(AnimationClipPtr clip);
    // Replaces a state of the same name.
    void AddState(AnimatorState state);
    bool HasState(std::string_view name) const;
    const std::vector<AnimatorState>& States() const { return _states; }
    const std::string& DefaultState() const { return _default; }
    void SetDefaultState(std::string name);

    // --- Playing ---------------------------------------------------------------------------
    // Switches to the state from its start (normalizedTime 0..1 picks another place). Layer -1
    // and 0 mean the one layer. Answers false (and logs) for an unknown state.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Playing a state's clip (false when stopped, with no states, or disabled).
    bool IsPlaying() const;
    bool IsInState(std::string_view name) const { return _bHasCurrent && _current == name; }
    const std::string& CurrentStateName() const { return _current; }
    // The clips of the current state of `layer` (empty for other layers or without a state).
    std::vector<AnimationClipPtr> CurrentClips(int layer = 0) const;
    // Seconds since the state began over the clip length (above 1 after loops).
    float NormalizedTime() const { return _playback.NormalizedTime(); }

    // Speed of every state (1 normal, 0 paused).
    float speed = 1.0f;

    // Moves the animation by `seconds` of game time (Update does this each frame).
    void Advance(float seconds);

protected:
    void Awake() override;
    void Update() override;

private:
    const AnimatorState* findState(std::string_view name) const;
    void enter(const AnimatorState& state, float normalizedTime);

    std::vector<AnimatorState> _states;
    std::string _default;
    std::string _current;
    bool _bHasCurrent = false;
    std::uint64_t _generation = 0;  // bumps on every state change, so events can tell
    detail::ClipPlayback _playback;
};

}  // namespace engine
