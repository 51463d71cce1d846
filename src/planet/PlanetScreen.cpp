/*
 * Stateless helpers for the planet views: the screen, group and light are looked up afresh on each
 * call, so a caller has to handle null. IdleSizeOf passes its fallback on to ParseTableFloat, so a
 * missing row and unreadable text end in the same value. ApplyChannelLook writes straight into the
 * body's materials and active flags, and nothing here puts them back.
 */
#include "src/planet/PlanetScreen.h"

#include <charconv>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/content/ConfigManager.h"
#include "src/model/ModelPanel.h"

namespace orvella::planet {

ModelPanel* OwningModelScreen(const engine::SceneObject& object) {
    // The walk starts at the object itself, so the nearest screen wins if several are nested.
    for (const engine::SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (auto* screen = o->GetComponent<ModelPanel>()) return screen;
    }
    return nullptr;
}

engine::SceneObject* SolarSystemGroup(const ModelPanel& screen) {
    engine::SceneObject* scene = screen.GetScenes();
    if (scene == nullptr || scene->Children().empty()) return nullptr;
    return scene->Children().front();
}

engine::SceneObject* SunLight(const ModelPanel& screen) {
    return MyUtils::GetChildTransformByName(screen.GetScenes(), SUN_LIGHT);
}

float ParseTableFloat(std::string_view text, float fallback) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    float value = 0.0f;
    // from_chars skips no leading blanks, hence the trimming above, and ignores the locale: " 3.5
    // " gives 3.5 even where decimals use a comma.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12px" stops at 'p' and yields the fallback, as do empty
    // text, "+5" and "inf".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return fallback;
    }
    return value;
}

float IdleSizeOf(const std::string& bodyId, float fallback) {
    auto info = ConfigManager::Instance().GetPlanetInfoById(bodyId);
    return info ? ParseTableFloat(info->CamIdleSize, fallback) : fallback;
}

bool NarrationPlays(const std::string& clipName) {
    AudioManager& audio = AudioManager::Instance();
    return audio.IsSoundPlaying() && audio.GetSoundName() == clipName;
}

void SetStandardMetallic(engine::SceneObject& object) {
    for (auto* r : object.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        for (const auto& m : r->GetMaterials()) {
            if (m && m->Shader() == engine::SHADER_STANDARD)
                m->SetFloat("_Metallic", CHANNEL_METALLIC);
        }
    }
}

void ApplyChannelLook(engine::SceneObject& body, const std::string& bodyId) {
    if (GameManager::Instance().Signal != SignalType::vovozazez) return;
    SetStandardMetallic(body);
    // Every body has turned metallic by now; only "3" goes on to swap parts, and a part it lacks
    // is skipped.
    if (bodyId != "3") return;
    for (const char* part : {"MoveObj/Atmosphere", "MoveObj/Globe", "MoveObj/Crown"}) {
        if (engine::SceneObject* o = body.Find(part)) o->SetActive(false);
    }
    if (engine::SceneObject* o = body.Find("MoveObj/Globe2")) o->SetActive(true);
}

}  // namespace orvella::planet
