/*
 * Places the light relative to the globe each frame and then passes its pose to the globe's
 * material. Until a light is found, Update does nothing but count time towards the next search.
 */
#include "src/planet/behaviours/RevealNightEarthTexture.h"

#include <glm/vec4.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Renderer.h"

namespace orvella {

void RevealNightEarthTexture::Start() { findLight(); }

void RevealNightEarthTexture::findLight() {
    // Reset even when the search fails, so the next attempt waits a full interval. A light already
    // set is kept.
    _sinceSearch = 0.0f;
    if (tfLight || GetScene() == nullptr) return;
    if (engine::SceneObject* light = GetScene()->FindObject(LIGHT_NAME)) {
        tfLight = &light->GetTransform();
    }
}

void RevealNightEarthTexture::Update() {
    if (!tfLight) {
        _sinceSearch += GetTime().DeltaTime();
        if (_sinceSearch < LIGHT_SEARCH_INTERVAL) return;
        findLight();
        if (!tfLight) return;
    }
    // Moved before the material is filled, so the shader gets this frame's position.
    tfLight->SetPosition(GetTransform().Position() + glm::vec3(0.0f, 0.0f, LIGHT_OFFSET_Z));
    auto* renderer = GetSceneObject().GetComponent<engine::RendererComponent>();
    engine::MaterialPtr material = renderer != nullptr ? renderer->GetMaterial() : nullptr;
    if (!material) {
        // Without the flag the warning would repeat every frame.
        if (!_bWarnedNoRenderer) {
            engine::Log::Warn("PLANET: {} has no material for the night side",
                              GetSceneObject().Path());
            _bWarnedNoRenderer = true;
        }
        return;
    }
    material->SetVector("_LightPos", glm::vec4(tfLight->Position(), 1.0f));
    material->SetVector("_LightDir", glm::vec4(tfLight->Forward(), 0.0f));
}

}  // namespace orvella
