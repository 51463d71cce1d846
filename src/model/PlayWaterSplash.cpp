/*
 * The "PlaySplash" event reaches WaterSplash::Play, which shows the splash object and leaves run()
 * to hide it after the delay. _bRunning spans that whole time and turns further requests away.
 */
#include "src/model/PlayWaterSplash.h"

#include "engine/core/SceneObject.h"
#include "engine/scene3d/ParticleSystem.h"

namespace orvella {

engine::SceneObject* WaterSplash::splashObject() {
    if (engine::SceneObject* s = splash.Get()) return s;
    const auto& children = GetSceneObject().Children();
    return children.empty() ? nullptr : children.front();
}

void WaterSplash::Awake() {
    if (engine::SceneObject* s = splashObject()) s->SetActive(false);
}

void WaterSplash::OnDisable() {
    if (!_bRunning) return;
    _bRunning = false;
    // run() may not get to its end after a deactivation, so its two closing steps are done here.
    if (engine::SceneObject* s = splashObject()) s->SetActive(false);
}

bool WaterSplash::Play() {
    engine::SceneObject* s = splashObject();
    if (_bRunning || s == nullptr) return false;
    _bRunning = true;
    s->SetActive(true);
    for (auto* ps : s->GetComponentsInChildren<engine::ParticleSystem>()) {
        // Clearing first removes particles left from the previous splash, so each one starts from
        // nothing.
        ps->Clear();
        ps->Play();
    }
    StartCoroutine(run());
    return true;
}

engine::Coroutine WaterSplash::run() {
    co_await engine::Seconds(duration);
    if (engine::SceneObject* s = splashObject()) s->SetActive(false);
    _bRunning = false;
}

PlayWaterSplash::PlayWaterSplash() { registerMethods(); }

PlayWaterSplash::PlayWaterSplash(const PlayWaterSplash& other)
    : Component(other), SmallSplash(other.SmallSplash) {
    // The handler captures this, so a copy has to register its own to act on itself.
    registerMethods();
}

void PlayWaterSplash::registerMethods() {
    RegisterMethod("PlaySplash", [this] { PlaySplash(); });
}

void PlayWaterSplash::PlaySplash() {
    if (WaterSplash* s = SmallSplash.Get()) s->Play();
}

}  // namespace orvella
