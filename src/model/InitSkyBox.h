// InitSkyBox: a background scene's sky. While its object exists the scene's sky box is the
// "Skybox" material over _matSkyBox (a cube-cross or panoramic picture, by resource path in
// templates); when it is destroyed the sky box goes, so the next screen clears to its colour.
//
// Main thread only.
#pragma once

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"

namespace orvella {

class InitSkyBox : public engine::Component {
    ORVELLA_COMPONENT(InitSkyBox)

public:
    engine::TexturePtr _matSkyBox;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::MaterialPtr _material;
};

}  // namespace orvella
