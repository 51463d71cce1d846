// FlyAnimEvent: the behaviour on a model's animated object that its animation clips call by
// event name — the fed food taken into the mouth ("onAnimalChi"), back to rest with the prop
// put away ("onAnimalDaiji"), the prop (a fish, a stick …) shown and dropped ("daojuPlay",
// "fishDown"), the model's own sound ("OnPlayAudio") and the course's other sounds as one-shots
// ("onPlayZhuomuniao", "onPlayFeng", "onPlayFeng1", "onPlayQIanShui"). For the flying models
// ("13", "2", "17", "20") the clip "qifei" lifts the model forward and "feixing" glides it back
// to its place.
//
// Bundles: the course's "sounds/other" and, when the model holds a prop (daojuTarget set), its
// "foods/<prop>" ("1" for model "9", "2" for the others); both released when destroyed.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/ContentRecords.h"

namespace engine {
class Animator;
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

class FlyAnimEvent : public engine::Component {
    ORVELLA_COMPONENT(FlyAnimEvent)

public:
    static constexpr float PROP_HIDE_DELAY = 1.5f;

    FlyAnimEvent();
    FlyAnimEvent(const FlyAnimEvent& other);

    // Where the prop is held; none: the model has no prop.
    engine::Ref<engine::SceneObject> daojuTarget;
    bool needDeleyDissmissFish = true;
    glm::vec3 daojuPos{0.0f};
    glm::vec3 daojuRota{0.0f};
    float daoJuScale = 1.0f;

    void onAnimalChi();
    void onAnimalDaiji();
    void fishDown();
    void daojuPlay();
    void OnPlayAudio();
    void playOtherSound(const char* clip);

    engine::SceneObject* Prop() const { return fish.Get(); }
    bool IsPropHidden() const { return isYuHide; }
    // The prop's id for a model: "1" for model "9", "2" for the others.
    static std::string PropIdFor(const std::string& modelId);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void registerMethods();
    void resetProp();
    void resetPropAfter(float seconds);
    // The model's root: the screen's model when this object is in it, else the parent.
    engine::SceneObject* modelRoot();

    engine::Ref<engine::SceneObject> fish;
    engine::Ref<engine::Animator> _anim;
    std::string _strAbDaoju;
    std::string _strAbOther;
    std::shared_ptr<engine::AssetBundle> _abOtherSounds;
    std::optional<ModelInfo> _info;
    bool isYuHide = false;
    int _resetGeneration = 0;  // a later reset cancels a pending delayed one
};

}  // namespace orvella
