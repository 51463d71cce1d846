/*
 * Runs a small state machine over named clips, with one current state and one default. Awake, Play
 * and SetDefaultState all start a state through enter, which restarts _playback and bumps
 * _generation. Update drives Advance, which moves the playback, fires events and returns to the
 * default when a one-shot state ends. States refer to each other by name only, so replacing one in
 * _states leaves no dangling pointer behind.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

// The current state and playback are not copied, so Awake on the copy enters the default state.
Animator::Animator(const Animator& other)
    : Component(other), speed(other.speed), _states(other._states), _default(other._default) {}

Animator* Animator::FindInHierarchy(const SceneObject& root, bool includeInactive) {
    return root.GetComponentInChildren<Animator>(includeInactive);
}

void Animator::AddClip(AnimationClipPtr clip) {
    if (!clip) {
        return;
    }
    AnimatorState s;
    s.name = clip->name;
    // Looping follows the clip's name here; the clip's own bLoop is not consulted.
    s.bLoop = clip->IsIdleClip();
    s.clip = std::move(clip);
    // The flag and the name are saved now because s is moved from below.
    const bool bIdle = s.bLoop;
    const std::string name = s.name;
    AddState(std::move(s));
    // An idle clip wins the default over a first non-idle one.
    if (bIdle && (_default.empty() || !IsIdleClipName(_default))) {
        // Adding "walk", "Idle" and "daiji" in turn makes "walk" the default, then "Idle", which
        // "daiji" does not displace. If "walk" is already playing it is not interrupted; the new
        // default takes over when it ends.
        SetDefaultState(name);
    }
}

void Animator::AddState(AnimatorState state) {
    for (AnimatorState& s : _states) {
        if (s.name == state.name) {
            // Replacing the current state does not restart its playback, but Advance uses the new
            // speed from the next step on.
            s = std::move(state);
            return;
        }
    }
    _states.push_back(std::move(state));
    if (_default.empty()) {
        SetDefaultState(_states.back().name);
    }
}

bool Animator::HasState(std::string_view name) const { return findState(name) != nullptr; }

void Animator::SetDefaultState(std::string name) {
    _default = std::move(name);
    // Awake already ran with nothing to play: start now.
    if (!_bHasCurrent && IsActiveAndEnabled()) {
        if (const AnimatorState* s = findState(_default)) {
            enter(*s, 0.0f);
        }
    }
}

const AnimatorState* Animator::findState(std::string_view name) const {
    for (const AnimatorState& s : _states) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

void Animator::enter(const AnimatorState& state, float normalizedTime) {
    // Copy what we need first: `state` may live in _states, which is safe, but keep it simple.
    const AnimatorState s = state;
    _current = s.name;
    _bHasCurrent = true;
    // Advance compares this number to detect a switch, even one that re-enters the same state.
    ++_generation;
    const float len = s.clip ? s.clip->length : 0.0f;
    // A normalizedTime of 0.5 on a 2 second clip starts at 1 second. A state without a clip counts
    // as length 0.
    _playback.Start(GetSceneObject(), s.clip, s.bLoop, normalizedTime * len);
}

void Animator::Awake() {
    // A state entered before waking, for example by Play, is kept.
    if (!_bHasCurrent) {
        if (const AnimatorState* s = findState(_default)) {
            enter(*s, 0.0f);
        }
    }
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (layer > 0) {
        Log::Warn("ANIM: {} has only layer 0; Play(\"{}\", {}) ignored", GetSceneObject().Path(),
                  state, layer);
        return false;
    }
    const AnimatorState* s = findState(state);
    if (s == nullptr) {
        Log::Warn("ANIM: {} has no state \"{}\"", GetSceneObject().Path(), state);
        return false;
    }
    enter(*s, normalizedTime);
    return true;
}

bool Animator::IsPlaying() const {
    return _bHasCurrent && _playback.Active() && !_playback.Finished() && IsActiveAndEnabled();
}

std::vector<AnimationClipPtr> Animator::CurrentClips(int layer) const {
    // Play accepts layer -1 as the single layer, but here only 0 does.
    if (layer != 0 || !_bHasCurrent || !_playback.Clip()) {
        return {};
    }
    return {_playback.Clip()};
}

void Animator::Update() { Advance(GetTime().DeltaTime()); }

void Animator::Advance(float seconds) {
    if (!_bHasCurrent || !_playback.Active()) {
        return;
    }
    // The state is looked up again each step, so changes to its speed take effect while it plays.
    const AnimatorState* s = findState(_current);
    const double step = static_cast<double>(seconds) * speed * (s != nullptr ? s->speed : 1.0f);
    const std::uint64_t generation = _generation;
    Ref<Component> self(this);
    auto fire = [this, generation, self](const AnimationEvent& e) {
        GetSceneObject().SendMessage(e.function, e.parameter);
        // The event may have switched state or destroyed the animator.
        return self && _generation == generation;
    };
    const double overshoot = _playback.Advance(step, fire);
    // After a switch or destruction during an event, the overshoot belongs to the old state and
    // must not be applied. self comes first, since the members are gone if the animator is.
    if (!self || _generation != generation) {
        return;
    }
    // A one-shot default is excluded, so it rests at its end instead of restarting.
    if (overshoot >= 0.0 && !_playback.Loops() && _current != _default) {
        // A one-shot state ended: back to the default, carrying the time beyond the end.
        if (const AnimatorState* d = findState(_default)) {
            enter(*d, 0.0f);
            if (overshoot > 0.0) {
                // This call does not recurse further: the default is now current, so the branch
                // above is not taken again.
                Advance(static_cast<float>(overshoot / std::max(speed, 1e-6f)));
            }
        }
    }
}

}  // namespace engine
