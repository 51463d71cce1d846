/*
 * Describes four components to the registry, pairing each content field name with the member it
 * fills. Most fields map directly; the two orbit angles go through a reader and writer pair,
 * because the members are doubles while the JSON helpers are used with floats here.
 */
#include "src/planet/behaviours/PlanetBehaviours.h"

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/TemplateJson.h"
#include "src/planet/behaviours/RevealNightEarthTexture.h"
#include "src/planet/behaviours/RevealingLightRotation.h"
#include "src/planet/behaviours/RotateAround.h"
#include "src/planet/behaviours/RotationAroundPlanet.h"

namespace orvella {

namespace {

// The orbit camera's goal angles are doubles; content writes them as plain numbers.
auto angleField(double RotationAroundPlanet::*member) {
    // Taking a pointer to member lets one function serve both x and y. Values pass through a float
    // in both directions, so a double is rounded to float precision when written.
    return std::pair{
        [member](RotationAroundPlanet& c, const nlohmann::json& j, engine::TemplateReader&) {
            float v = 0.0f;
            // A value that does not convert returns false and leaves the member as it was.
            if (!engine::FromJson(j, v)) return false;
            c.*member = v;
            return true;
        },
        [member](const RotationAroundPlanet& c, engine::TemplateWriter&) {
            return engine::ToJson(static_cast<float>(c.*member));
        }};
}

}  // namespace

void RegisterPlanetBehaviours(engine::ComponentRegistry& r) {
    // RotateAround is the first type registered below, so finding it means this function has
    // already run on the registry.
    if (r.Find(RotateAround::kTypeName) != nullptr) return;
    r.Register<RotateAround>()
        .Field("globalPlanetRotationAroundSun", &RotateAround::globalPlanetRotationAroundSun)
        .Reference("centerMass", &RotateAround::centerMass)
        .Reference("revealingLight", &RotateAround::revealingLight)
        .Field("rotationAroundSunDays", &RotateAround::rotationAroundSunDays)
        .Field("defaultEarthYear", &RotateAround::defaultEarthYear)
        .Field("planetSpeedRotation", &RotateAround::planetSpeedRotation)
        .Field("bAutoRoundSelf", &RotateAround::bAutoRoundSelf);
    const auto [readX, writeX] = angleField(&RotationAroundPlanet::x);
    const auto [readY, writeY] = angleField(&RotationAroundPlanet::y);
    r.Register<RotationAroundPlanet>()
        .Reference("target", &RotationAroundPlanet::target)
        .Field("distance", &RotationAroundPlanet::distance)
        .Field("xSpeed", &RotationAroundPlanet::xSpeed)
        .Field("ySpeed", &RotationAroundPlanet::ySpeed)
        .Field("switchPlanetSmooth", &RotationAroundPlanet::switchPlanetSmooth)
        .Custom("x", readX, writeX)
        .Custom("y", readY, writeY)
        .Field("minFov", &RotationAroundPlanet::minFov)
        .Field("maxFov", &RotationAroundPlanet::maxFov)
        .Field("fovZoomSensitivity", &RotationAroundPlanet::fovZoomSensitivity)
        .Field("mobileMouseZoomSpeed", &RotationAroundPlanet::mobileMouseZoomSpeed);
    r.Register<RevealNightEarthTexture>().Reference("tfLight", &RevealNightEarthTexture::tfLight);
    // It has no content fields: its rotation is taken from the object at Start.
    r.Register<RevealingLightRotation>();
}

}  // namespace orvella
