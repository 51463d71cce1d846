// RevealNightEarthTexture: on the Earth's globe drawn with "Custom/NightEarth", the day picture
// where the light shines and the city lights on the night side. The light is the scene object
// "RevealingLight": every frame it is kept 4.3 units in front of the globe (+z) and its world
// position and forward direction go to the material as "_LightPos" and "_LightDir" (w 0), so the
// terminator follows the light wherever the content turns it.
//
// The light is looked for when the behaviour starts and, while it is missing, again every
// LIGHT_SEARCH_INTERVAL seconds: the model and the background scene arrive from their bundles in
// either order.
//
// The material is the object's renderer's own instance: the globe's shared material (the same one
// in a comparison body or the solar-system group) is not changed.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace orvella {

class RevealNightEarthTexture : public engine::Component {
    ORVELLA_COMPONENT(RevealNightEarthTexture)

public:
    static constexpr const char* LIGHT_NAME = "RevealingLight";
    // Where the light is kept, from the globe's world position.
    static constexpr float LIGHT_OFFSET_Z = 4.3f;
    static constexpr float LIGHT_SEARCH_INTERVAL = 0.5f;

    engine::Ref<engine::Transform> tfLight;

protected:
    void Start() override;
    void Update() override;

private:
    void findLight();

    float _sinceSearch = 0.0f;
    bool _bWarnedNoRenderer = false;
};

}  // namespace orvella
