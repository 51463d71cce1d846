// Animation: the legacy single-clip player. It plays `clip` (or one of `clips` by name) on its
// object's hierarchy, looping when the clip says so, and fires the clip's events on its object's
// components like the Animator does. With bPlayAutomatically it starts when it wakes.
//
// Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/detail/ClipPlayback.h"
#include "engine/core/Component.h"

namespace engine {

class Animation : public Component {
    ORVELLA_COMPONENT(Animation)

public:
    Animation() = default;
    Animation(const Animation& other);

    AnimationClipPtr clip;                // the default clip
    std::vector<AnimationClipPtr> clips;  // others playable by name (the default counts too)
    bool bPlayAutomatically = true;
    float speed = 1.0f;

    // Plays the default clip from its start; false when there is none.
    bool Play();
    // Plays the clip of that name; false (logged) when there is none.
    bool Play(std::string_view clipName);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(std::string_view clipName) const;
    const AnimationClipPtr& Current() const { return _playback.Clip(); }

    void Advance(float seconds);

protected:
    void Awake() override;
    void Update() override;

private:
    detail::ClipPlayback _playback;
    std::uint64_t _generation = 0;
};

}  // namespace engine
