// What the planet views share about the model screen they serve: the screen that owns a panel,
// the course's solar-system group and sun light in its background scene, the idle size of a
// body from the planet table, and the slightly metallic look one channel gives the bodies.
//
// Content conventions (the solar-system course): the background scene's first child is the
// solar-system group (each body an object named by its model Id, a moon under its planet's
// object, and the marker "arrow"); the scene holds the light "sunLight".
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace orvella {

class ModelPanel;

namespace planet {

inline constexpr const char* SUN_LIGHT = "sunLight";
inline constexpr const char* SUN_ORBIT_BEHAVIOUR = "RotateAround";
inline constexpr float CHANNEL_METALLIC = 0.4f;

// The model screen on the object or one of its ancestors; none when the panel is elsewhere.
ModelPanel* OwningModelScreen(const engine::SceneObject& object);

// The background scene's first child (the solar-system group); none before the scene arrived.
engine::SceneObject* SolarSystemGroup(const ModelPanel& screen);
// "sunLight" anywhere in the background scene; none before the scene arrived.
engine::SceneObject* SunLight(const ModelPanel& screen);

// A float written as text in a content table; `fallback` for text that is not a number.
float ParseTableFloat(std::string_view text, float fallback);
// The body's CamIdleSize from the planet table; `fallback` when the body or value is missing.
float IdleSizeOf(const std::string& bodyId, float fallback);

// The narration channel is playing the clip of this name now (a stopped channel keeps its clip).
bool NarrationPlays(const std::string& clipName);

// "_Metallic" = 0.4 on every "Standard" material of the object's mesh renderers.
void SetStandardMetallic(engine::SceneObject& object);
// The channel's look of a body on the vovozazez channel: metallic, and the Earth ("3") shows its
// cloudless globe in place of atmosphere, globe and clouds. Nothing on other channels.
void ApplyChannelLook(engine::SceneObject& body, const std::string& bodyId);

}  // namespace planet
}  // namespace orvella
