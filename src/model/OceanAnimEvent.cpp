/*
 * Awake takes a copy of the current model's record and finds the animal and its prop by child
 * position; Update then compares the animal's current clip name each frame and starts the prop to
 * match. The model must already be current when the object awakes: without a record Update does
 * nothing.
 */
#include "src/model/OceanAnimEvent.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "src/model/ModelScreen.h"

namespace orvella {

namespace {

engine::SceneObject* childAt(engine::SceneObject& o, std::size_t i) {
    const auto& children = o.Children();
    return i < children.size() ? children[i] : nullptr;
}

// Empty when there is no animator or no clip, which matches neither "a2" nor "a3".
std::string clipOf(engine::Animator* a) {
    if (a == nullptr) return {};
    const auto clips = a->CurrentClips(0);
    return clips.empty() || !clips.front() ? std::string() : clips.front()->name;
}

}  // namespace

void OceanAnimEvent::Awake() {
    engine::SceneObject& self = GetSceneObject();
    if (engine::SceneObject* animal = childAt(self, 1))
        _anim = animal->GetComponent<engine::Animator>();
    if (ModelPanel* screen = CurrentModelScreen()) {
        if (const ModelInfo* info = screen->GetCurModelInfo()) _info = *info;
    }
    engine::SceneObject* prop = childAt(self, 2);
    if (!_info || prop == nullptr) return;
    if (_info->Id == "1") _daojuAnim = prop->GetComponent<engine::Animator>();
    if (_info->Id == "19") {
        _daojuAnim2 = prop->GetComponent<engine::Animation>();
        prop->SetActive(false);
    }
}

void OceanAnimEvent::Update() {
    if (!_info) return;
    const std::string clip = clipOf(_anim.Get());
    if (_info->Id == "19") {
        engine::Animation* prop = _daojuAnim2.Get();
        if (prop == nullptr) return;
        engine::SceneObject& o = prop->GetSceneObject();
        // Hiding comes before the test for "a3", so a prop that finishes while "a3" still runs is
        // shown and played again in the same frame. If the animal leaves "a3" early, the prop
        // still runs to its end.
        if (!prop->IsPlaying()) o.SetActive(false);
        if (clip == "a3" && !o.ActiveSelf()) {
            o.SetActive(true);
            prop->Play();
        }
    } else if (_info->Id == "1" && clip == "a2") {
        if (engine::Animator* prop = _daojuAnim.Get()) {
            if (!prop->IsInState("a1")) prop->Play("a1");
        }
    }
}

}  // namespace orvella
