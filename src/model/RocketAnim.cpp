/*
 * Clip events switch the flame stages while Update watches for the idle clip and resets the
 * rocket. showParticle handles entries 0–3 together with the delayed tilt, and _bShow keeps
 * repeated calls from doing the work again. The tilt turns the parent object, not the one carrying
 * this component.
 */
#include "src/model/RocketAnim.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/app/Timing.h"
#include "src/model/ModelScreen.h"

namespace orvella {

RocketAnim::RocketAnim() { registerMethods(); }

RocketAnim::RocketAnim(const RocketAnim& other)
    : Component(other), FireParticle(other.FireParticle) {
    registerMethods();
}

void RocketAnim::registerMethods() {
    RegisterMethod("startFire", [this] { startFire(); });
    RegisterMethod("fire_1", [this] { fire_1(); });
    RegisterMethod("fire_2", [this] { fire_2(); });
    RegisterMethod("noFire", [this] { noFire(); });
}

engine::Transform* RocketAnim::rocket() {
    engine::SceneObject* parent = GetSceneObject().Parent();
    return parent != nullptr ? &parent->GetTransform() : nullptr;
}

void RocketAnim::setEntry(std::size_t index, bool active) {
    if (index < FireParticle.size()) {
        if (engine::SceneObject* o = FireParticle[index].Get()) o->SetActive(active);
    }
}

void RocketAnim::Start() {
    _anim = GetSceneObject().GetComponent<engine::Animator>();
    // _bShow starts out true so that this first call passes the guard in showParticle and really
    // hides the launch flames.
    showParticle(false);
}

void RocketAnim::showParticle(bool show) {
    if (show == _bShow) return;
    for (std::size_t i = 0; i < 4; ++i) setEntry(i, show);
    if (show) {
        Timing& timing = Timing::Instance();
        timing.RemoveTimingEvent(TIMER);
        engine::Ref<RocketAnim> self(this);
        timing.AddTimingEvent(
            TIMER, TILT_DELAY,
            [self] {
                RocketAnim* r = self.Get();
                engine::Transform* t = r != nullptr ? r->rocket() : nullptr;
                if (t == nullptr) return;
                engine::DoLocalRotate(*t, glm::vec3(0.0f, 0.0f, TILT_DEGREES), TILT_TIME)
                    .SetEase(engine::Ease::Linear);
            },
            TIMER_OWNER);
    }
    _bShow = show;
}

void RocketAnim::Update() {
    engine::Animator* anim = _anim.Get();
    if (anim == nullptr) return;
    const auto clips = anim->CurrentClips(0);
    // No clip at all, or an empty first entry, counts as idle too.
    const bool idle =
        clips.empty() || !clips.front() || engine::IsIdleClipName(clips.front()->name);
    if (!idle) return;
    if (engine::Transform* t = rocket()) {
        // The tween has to go before the angles are reset, or it would go on turning the rocket.
        // Halfway through the linear tilt, at −15 degrees, the rocket returns to 0 in this one
        // frame.
        engine::KillTweens(t);
        t->SetLocalEulerAngles(glm::vec3(0.0f));
    }
    showParticle(false);
}

void RocketAnim::startFire() { showParticle(true); }

void RocketAnim::fire_1() {
    // This puts out entries 0–3 but leaves the tilt alone: begun 1 s after "startFire", it may
    // still be turning the rocket until 4 s.
    showParticle(false);
    setEntry(4, true);
}

void RocketAnim::fire_2() {
    setEntry(4, false);
    setEntry(5, true);
}

void RocketAnim::noFire() { setEntry(5, false); }

void RocketAnim::OnDestroy() {
    if (Timing::HasInstance()) Timing::Instance().RemoveTimingEvent(TIMER);
    // The tween works on the parent, which can outlive this component, so it is ended here.
    if (engine::Transform* t = rocket()) engine::KillTweens(t);
}

}  // namespace orvella
