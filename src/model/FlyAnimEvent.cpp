/*
 * Turns events fired by animation clips into prop, food and sound actions, and moves some models
 * while particular clips play. Construction registers the handlers by name; Start then requests
 * the sound bundle and, given a prop holder and a model record, the prop. Events may come before
 * either has arrived, and the prop and sound actions are then skipped. daojuPlay shows the prop,
 * fishDown and onAnimalDaiji lead to resetProp, which hides it, and one generation counter decides
 * which pending reset still counts. OnDestroy gives the requested bundles back.
 */
#include "src/model/FlyAnimEvent.h"

#include <glm/common.hpp>

#include "engine/anim/Animator.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "src/app/AudioManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelScreen.h"

namespace orvella {

namespace {

// Update moves the model only for these ids.
bool fliesAway(const std::string& modelId) {
    return modelId == "13" || modelId == "2" || modelId == "17" || modelId == "20";
}

std::string currentClipName(engine::Animator* anim) {
    if (anim == nullptr) return {};
    const auto clips = anim->CurrentClips(0);
    return clips.empty() || !clips.front() ? std::string() : clips.front()->name;
}

}  // namespace

FlyAnimEvent::FlyAnimEvent() { registerMethods(); }

// A copy (the model instantiated again) loads its own bundles when it starts.
FlyAnimEvent::FlyAnimEvent(const FlyAnimEvent& other)
    : Component(other),
      daojuTarget(other.daojuTarget),
      needDeleyDissmissFish(other.needDeleyDissmissFish),
      daojuPos(other.daojuPos),
      daojuRota(other.daojuRota),
      daoJuScale(other.daoJuScale) {
    // The handlers capture `this`, so a copy must register its own. Prop, animator and record are
    // not copied; Start and its load callback fill them again.
    registerMethods();
}

void FlyAnimEvent::registerMethods() {
    // The animation clips call these by name: they are part of the content contract.
    RegisterMethod("onAnimalChi", [this] { onAnimalChi(); });
    RegisterMethod("onAnimalDaiji", [this] { onAnimalDaiji(); });
    RegisterMethod("fishDown", [this] { fishDown(); });
    RegisterMethod("daojuPlay", [this] { daojuPlay(); });
    RegisterMethod("OnPlayAudio", [this] { OnPlayAudio(); });
    RegisterMethod("onPlayZhuomuniao", [this] { playOtherSound("zhuomuniao"); });
    RegisterMethod("onPlayFeng", [this] { playOtherSound("feng"); });
    RegisterMethod("onPlayFeng1", [this] { playOtherSound("feng1"); });
    RegisterMethod("onPlayQIanShui", [this] { playOtherSound("qianshuizoudong"); });
}

// The result names both the bundle under foods/ and the asset inside it: model 9 gets "1", every
// other id "2".
std::string FlyAnimEvent::PropIdFor(const std::string& modelId) {
    return modelId == "9" ? "1" : "2";
}

// Climbs from this object to the screen's current model. When the climb misses it, the parent
// stands in, or this object if it has none, so the result is not null.
engine::SceneObject* FlyAnimEvent::modelRoot() {
    engine::SceneObject& self = GetSceneObject();
    if (ModelPanel* screen = CurrentModelScreen()) {
        engine::SceneObject* model = screen->GetCurModel();
        for (engine::SceneObject* o = &self; o != nullptr; o = o->Parent()) {
            if (o == model) return model;
        }
    }
    return self.Parent() != nullptr ? self.Parent() : &self;
}

void FlyAnimEvent::Start() {
    const std::string path = GameManager::Instance().GetCurCoursePath();
    _anim = GetSceneObject().GetComponent<engine::Animator>();
    if (ModelPanel* screen = CurrentModelScreen()) {
        if (const ModelInfo* info = screen->GetCurModelInfo()) _info = *info;
    }
    // A load may finish after this component is gone; the Ref then gives null and the callback
    // leaves without touching it.
    engine::Ref<FlyAnimEvent> self(this);
    _strAbOther = path + "sounds/other";
    ResourceManager::Instance().Load(_strAbOther, [self](std::shared_ptr<engine::AssetBundle> b) {
        if (FlyAnimEvent* e = self.Get()) e->_abOtherSounds = std::move(b);
    });
    // Returning here leaves _strAbDaoju empty, which OnDestroy reads as nothing to unload.
    if (!daojuTarget || !_info) return;
    const std::string propId = PropIdFor(_info->Id);
    _strAbDaoju = path + "foods/" + propId;
    ResourceManager::Instance().Load(
        _strAbDaoju, [self, propId](std::shared_ptr<engine::AssetBundle> b) {
            FlyAnimEvent* e = self.Get();
            if (e == nullptr || !b) return;
            std::unique_ptr<engine::SceneObject> prop = InstantiateModel(*b, propId);
            if (!prop) {
                engine::Log::Error("MODEL: prop {} is missing from {}", propId, e->_strAbDaoju);
                return;
            }
            engine::SceneObject& o = e->GetSceneObject().AddChild(std::move(prop));
            o.GetTransform().ResetLocal();
            e->fish = &o;
            e->resetProp();
        });
}

void FlyAnimEvent::resetProp() {
    engine::SceneObject* prop = fish.Get();
    engine::SceneObject* holder = daojuTarget.Get();
    if (prop == nullptr || holder == nullptr) return;
    prop->SetParent(holder, false);
    engine::Transform& t = prop->GetTransform();
    t.SetLocalPosition(daojuPos);
    t.SetLocalEulerAngles(daojuRota);
    t.SetLocalScale(glm::vec3(daoJuScale));
    prop->SetActive(false);
}

// Each call takes a new number, so only the latest wait may act: if fishDown takes 1, daojuPlay
// raises the counter to 2, and when the wait ends 1 no longer matches and the prop stays visible.
// The values go in as parameters because a coroutine keeps those in its frame, while captures
// would die with the temporary lambda.
void FlyAnimEvent::resetPropAfter(float seconds) {
    const int generation = ++_resetGeneration;
    StartCoroutine([](FlyAnimEvent* e, float s, int g) -> engine::Coroutine {
        co_await engine::Seconds(s);
        // The coroutine dies with the component, so `e` is alive here.
        if (g == e->_resetGeneration) e->resetProp();
    }(this, seconds, generation));
}

void FlyAnimEvent::Update() {
    if (!_info || !fliesAway(_info->Id)) return;
    const std::string clip = currentClipName(_anim.Get());
    if (clip.empty()) return;
    engine::SceneObject* root = modelRoot();
    if (root == nullptr || root == &GetSceneObject()) return;
    engine::Transform& t = root->GetTransform();
    const float dt = GetTime().DeltaTime();
    if (clip == "qifei") {
        t.SetPosition(t.Position() + t.Forward() * dt);
    } else if (clip == "feixing") {
        // The record's place is the model's local place in the background scene.
        const glm::vec3 target =
            t.Parent() != nullptr
                ? glm::vec3(t.Parent()->LocalToWorldMatrix() * glm::vec4(_info->Pos, 1.0f))
                : _info->Pos;
        // Covers the fraction dt of the remaining way, so the model slows as it nears: at 0.02 s a
        // frame, 2% each time. The clamp stops a frame longer than a second from overshooting.
        t.SetPosition(glm::mix(t.Position(), target, glm::clamp(dt, 0.0f, 1.0f)));
    }
}

void FlyAnimEvent::onAnimalChi() {
    engine::SceneObject* root = modelRoot();
    engine::SceneObject* food = root != nullptr ? root->Find("food") : nullptr;
    if (food == nullptr || food->Children().empty()) return;
    engine::SceneObject* mouth = GetSceneObject().FindInDescendants("foodtarget");
    if (mouth == nullptr) return;
    engine::SceneObject* fed = food->Children().front();
    fed->SetParent(mouth, false);
    fed->GetTransform().SetLocalPosition(glm::vec3(0.0f));
}

void FlyAnimEvent::onAnimalDaiji() {
    if (engine::Animator* a = _anim.Get()) a->Play("daiji");
    // isYuHide lets one reset through per showing: repeats of this event are ignored until
    // daojuPlay clears it, so they cannot keep restarting the delay.
    if (!fish || isYuHide) return;
    isYuHide = true;
    if (needDeleyDissmissFish) {
        resetPropAfter(PROP_HIDE_DELAY);
    } else {
        ++_resetGeneration;
        resetProp();
    }
}

void FlyAnimEvent::fishDown() {
    engine::SceneObject* prop = fish.Get();
    if (prop == nullptr) return;
    prop->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, 90.0f));
    prop->GetTransform().SetLocalPosition(glm::vec3(0.03f, 0.225f, 0.0f));
    resetPropAfter(PROP_HIDE_DELAY);
}

void FlyAnimEvent::daojuPlay() {
    engine::SceneObject* prop = fish.Get();
    if (prop == nullptr) return;
    // Without this step a reset still waiting would hide the prop just shown.
    ++_resetGeneration;
    prop->SetActive(true);
    isYuHide = false;
}

void FlyAnimEvent::OnPlayAudio() {
    if (ModelPanel* screen = CurrentModelScreen()) screen->PlayModelOtherAudio();
}

void FlyAnimEvent::playOtherSound(const char* clip) {
    if (!_abOtherSounds) return;
    auto asset = _abOtherSounds->LoadAsset<const engine::AudioClip>(clip);
    if (auto c = asset ? asset.Lock() : nullptr) AudioManager::Instance().PlayAudioOneShot(c);
}

void FlyAnimEvent::OnDestroy() {
    ResourceManager& res = ResourceManager::Instance();
    // Each path is set just before its Load, so a non-empty one marks a bundle to give back even
    // if it has not arrived yet.
    if (!_strAbDaoju.empty()) res.Unload(_strAbDaoju);
    if (!_strAbOther.empty()) res.Unload(_strAbOther);
    _abOtherSounds.reset();
}

}  // namespace orvella
