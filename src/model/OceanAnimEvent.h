// OceanAnimEvent: the sea scene's two animals that play with a prop — on model "1" the prop
// (child 2) plays its "a1" while the animal (child 1) plays "a2"; on model "19" the prop's own
// legacy animation shows only while the animal plays "a3".
//
// Main thread only.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/ContentRecords.h"

namespace engine {
class Animation;
class Animator;
}  // namespace engine

namespace orvella {

class OceanAnimEvent : public engine::Component {
    ORVELLA_COMPONENT(OceanAnimEvent)

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Animator> _anim;
    engine::Ref<engine::Animator> _daojuAnim;
    engine::Ref<engine::Animation> _daojuAnim2;
    std::optional<ModelInfo> _info;
};

}  // namespace orvella
