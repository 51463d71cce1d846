/*
 * Plays one clip at a time on the object's hierarchy. Play hands a clip to _playback, Update feeds
 * it the frame time through Advance, and Advance sends the clip's events to the object's
 * components. Play and Stop bump _generation, so Advance can notice in the middle of a step that
 * an event changed what is playing.
 */
#include "engine/anim/Animation.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

// The playback and generation are left at their defaults, so a copy starts out stopped even when
// its source is playing.
Animation::Animation(const Animation& other)
    : Component(other),
      clip(other.clip),
      clips(other.clips),
      bPlayAutomatically(other.bPlayAutomatically),
      speed(other.speed) {}

void Animation::Awake() {
    if (bPlayAutomatically && clip) {
        Play();
    }
}

void Animation::Update() { Advance(GetTime().DeltaTime()); }

bool Animation::Play() {
    if (!clip) {
        return false;
    }
    ++_generation;
    _playback.Start(GetSceneObject(), clip, clip->bLoop);
    return true;
}

bool Animation::Play(std::string_view clipName) {
    // The default clip is tried first, so it need not be listed in clips and wins over a listed
    // clip of the same name.
    if (clip && clip->name == clipName) {
        return Play();
    }
    for (const AnimationClipPtr& c : clips) {
        if (c && c->name == clipName) {
            ++_generation;
            _playback.Start(GetSceneObject(), c, c->bLoop);
            return true;
        }
    }
    Log::Warn("ANIM: {} has no animation clip \"{}\"", GetSceneObject().Path(), clipName);
    return false;
}

void Animation::Stop() {
    ++_generation;
    _playback.Stop();
}

bool Animation::IsPlaying() const {
    return _playback.Active() && !_playback.Finished() && IsActiveAndEnabled();
}

bool Animation::IsPlaying(std::string_view clipName) const {
    return IsPlaying() && _playback.Clip()->name == clipName;
}

void Animation::Advance(float seconds) {
    if (!_playback.Active()) {
        return;
    }
    const std::uint64_t generation = _generation;
    Ref<Component> self(this);
    _playback.Advance(static_cast<double>(seconds) * speed,
                      [this, generation, self](const AnimationEvent& e) {
                          GetSceneObject().SendMessage(e.function, e.parameter);
                          // An event handler may call Play or Stop, or destroy this component.
                          // self is tested first so that _generation is not read from a destroyed
                          // object.
                          return self && _generation == generation;
                      });
}

}  // namespace engine
