// What the ModelPanel's files share: the analytics shortcut, built-in sprites, clips of open
// bundles and the null-safe activation. Only the ModelPanel*.cpp files include this.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/SceneObject.h"
#include "src/platform/AnalysisManager.h"

namespace orvella::model_panel {

inline const glm::vec3 WORLD_UP(0.0f, 1.0f, 0.0f);

inline void record(AnalyticsEventID id, const std::string& label = {}) {
    AnalysisManager::Instance().RecordEvent(id, label);
}

inline engine::SpritePtr builtinSprite(std::string_view path) {
    return engine::Resources::Load<engine::Sprite>(path);
}

// The clip of a bundle that is open now; none when the bundle is not open.
inline engine::AudioClipPtr clipOf(const std::shared_ptr<engine::AssetBundle>& bundle,
                                   const std::string& name) {
    if (!bundle) return nullptr;
    auto c = bundle->LoadAsset<const engine::AudioClip>(name);
    return c ? c.Lock() : nullptr;
}

inline void setActive(engine::SceneObject* o, bool active) {
    if (o != nullptr) o->SetActive(active);
}

}  // namespace orvella::model_panel
