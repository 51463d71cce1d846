#include "engine/scene3d/RenderSettings.h"

#include "engine/core/EngineServices.h"

namespace engine {

namespace {
// The active engine's (EngineServices.h), so a scene's sky and light do not reach the next.
struct Settings {
    MaterialPtr skybox;
    glm::vec4 ambient{0.21f, 0.23f, 0.26f, 1.0f};
    bool bInvertCulling = false;
};

Settings& settings() { return Services().Get<Settings>(); }
}  // namespace

const MaterialPtr& RenderSettings::Skybox() { return settings().skybox; }
void RenderSettings::SetSkybox(MaterialPtr material) { settings().skybox = std::move(material); }
glm::vec4 RenderSettings::AmbientLight() { return settings().ambient; }
void RenderSettings::SetAmbientLight(const glm::vec4& color) { settings().ambient = color; }
bool RenderSettings::InvertCulling() { return settings().bInvertCulling; }
void RenderSettings::SetInvertCulling(bool invert) { settings().bInvertCulling = invert; }
// Assigning a fresh Settings also drops the hold on the sky box material.
void RenderSettings::Reset() { settings() = Settings{}; }

}  // namespace engine
