#include "src/model/InitSkyBox.h"

#include "engine/scene3d/RenderSettings.h"

namespace orvella {

void InitSkyBox::Awake() {
    if (!_matSkyBox) return;
    _material = std::make_shared<engine::Material>("Skybox");
    _material->SetTexture("_Tex", _matSkyBox);
    engine::RenderSettings::SetSkybox(_material);
}

void InitSkyBox::OnDestroy() {
    // Another scene may have set its own sky since: only ours is removed.
    if (_material && engine::RenderSettings::Skybox() == _material) {
        engine::RenderSettings::SetSkybox(nullptr);
    }
}

}  // namespace orvella
