// PlayWaterSplash: the animation event "PlaySplash" of a model that dives or lands in water
// starts its splash (SmallSplash). WaterSplash is that splash: it shows its splash object (its
// first child when none is set) for `duration` seconds, restarting the object's particle
// systems, and ignores requests while a splash runs.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class WaterSplash : public engine::Component {
    ORVELLA_COMPONENT(WaterSplash)

public:
    engine::Ref<engine::SceneObject> splash;
    float duration = 1.0f;

    // False when a splash runs already.
    bool Play();
    bool IsRunning() const { return _bRunning; }

protected:
    void Awake() override;
    // A splash cut short by deactivation does not block the next one.
    void OnDisable() override;

private:
    engine::SceneObject* splashObject();
    engine::Coroutine run();
    bool _bRunning = false;
};

class PlayWaterSplash : public engine::Component {
    ORVELLA_COMPONENT(PlayWaterSplash)

public:
    PlayWaterSplash();
    PlayWaterSplash(const PlayWaterSplash& other);

    engine::Ref<WaterSplash> SmallSplash;

    void PlaySplash();

private:
    void registerMethods();
};

}  // namespace orvella
