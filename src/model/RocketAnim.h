// RocketAnim: the rocket of a space scene. Its clip's events light the launch flames
// ("startFire": FireParticle 0–3, the rocket tilting to −30 degrees over 3 s from 1 s later),
// move to the later flame stages ("fire_1": entry 4, "fire_2": entry 5) and put them out
// ("noFire"). Back at rest the flames go out and the tilt is undone at once.
//
// Timer: "rokectFire", owned by "RocketAnim".
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

namespace orvella {

class RocketAnim : public engine::Component {
    ORVELLA_COMPONENT(RocketAnim)

public:
    static constexpr const char* TIMER = "rokectFire";
    static constexpr const char* TIMER_OWNER = "RocketAnim";
    static constexpr float TILT_DELAY = 1.0f;
    static constexpr float TILT_TIME = 3.0f;
    static constexpr float TILT_DEGREES = -30.0f;

    RocketAnim();
    RocketAnim(const RocketAnim& other);

    // At least six: 0–3 the launch flames, 4 and 5 the later stages.
    std::vector<engine::Ref<engine::SceneObject>> FireParticle;

    void startFire();
    void fire_1();
    void fire_2();
    void noFire();
    bool FlamesShown() const { return _bShow; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void registerMethods();
    void showParticle(bool show);
    void setEntry(std::size_t index, bool active);
    engine::Transform* rocket();

    engine::Ref<engine::Animator> _anim;
    bool _bShow = true;
};

}  // namespace orvella
