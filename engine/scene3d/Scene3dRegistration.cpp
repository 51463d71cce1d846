/*
 * Ties template keys to the members of the camera, light and particle components, for reading and
 * writing. Plain values and enums map straight to a member; masks, textures and bursts go through
 * reader and writer pairs, where a reader returns false to refuse its JSON. The helpers at the top
 * are shared by those pairs, so what a writer produces must stay acceptable to its reader.
 */
#include "engine/scene3d/Scene3dRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/ParticleSystem.h"

namespace engine {

namespace {

using nlohmann::json;

// Null clears the texture and a string loads one; any other JSON is refused with `out` untouched.
bool readTexture(TexturePtr& out, const json& j) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        return false;
    }
    out = Resources::Load<Texture>(j.get<std::string>());
    return true;  // a missing picture is logged by the loader
}

// Writes the name that readTexture would load from. No texture, or one without a name, becomes
// null, which reads back as no texture.
json writeTexture(const TexturePtr& t) {
    return t && !t->Name().empty() ? json(t->Name()) : json();
}

// Masks and seeds: 32-bit unsigned values.
bool readMask(std::uint32_t& out, const json& j) {
    // Fractions, strings and numbers written as 3.0 are refused here.
    if (!j.is_number_integer()) {
        return false;
    }
    // Read in 64 bits so the range check sees the real value: 4294967263 (every bit but bit 5)
    // passes, though it wouldn't fit a signed 32-bit int, while -1 is refused instead of wrapping
    // to a full mask.
    const auto v = j.get<long long>();
    if (v < 0 || v > 0xFFFFFFFFLL) {
        return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Makes a reader for one unsigned member of any component type. The member pointer is captured by
// value, so the reader stays valid after this call returns.
template <typename T>
auto maskReader(std::uint32_t T::*member) {
    return [member](T& c, const json& j, TemplateReader&) { return readMask(c.*member, j); };
}

template <typename T>
auto maskWriter(std::uint32_t T::*member) {
    return [member](const T& c, TemplateWriter&) { return json(c.*member); };
}

}  // namespace

// The quoted keys are the template format, and some differ from the member names ("looping" sets
// bLooping). Renaming a member is harmless to templates; renaming a key stops existing ones from
// matching.
void RegisterScene3dComponents(ComponentRegistry& registry) {
    registry.Register<Camera>()
        .Field("orthographic", &Camera::bOrthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Enum("clearFlags", &Camera::clearFlags,
              {{"Skybox", CameraClearFlags::Skybox},
               {"SolidColor", CameraClearFlags::SolidColor},
               {"Depth", CameraClearFlags::Depth},
               {"Nothing", CameraClearFlags::Nothing}})
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Custom("cullingMask", maskReader(&Camera::cullingMask), maskWriter(&Camera::cullingMask));

    // The light's kind is keyed "lightType" because "type" already names the component in a
    // template.
    registry.Register<Light>()
        .Enum("lightType", &Light::type,
              {{"Directional", LightType::Directional}, {"Point", LightType::Point}})
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("cookieSize", &Light::cookieSize)
        .Custom(
            "cookie",
            [](Light& l, const json& j, TemplateReader&) { return readTexture(l.cookie, j); },
            [](const Light& l, TemplateWriter&) { return writeTexture(l.cookie); })
        .Custom("cullingMask", maskReader(&Light::cullingMask), maskWriter(&Light::cullingMask));

    // Most settings map directly. Bursts need a custom pair because they are a list of objects,
    // and the texture because it lives in the renderer's material, not in a member here.
    registry.Register<ParticleSystem>()
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::bLooping)
        .Field("playOnAwake", &ParticleSystem::bPlayOnAwake)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart)
        .Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd)
        .Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
        .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Enum("shape", &ParticleSystem::shape,
              {{"Point", ParticleShape::Point},
               {"Sphere", ParticleShape::Sphere},
               {"Cone", ParticleShape::Cone}})
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("simulateInWorldSpace", &ParticleSystem::bSimulateInWorldSpace)
        .Field("scaleWithHierarchy", &ParticleSystem::bScaleWithHierarchy)
        .Field("additive", &ParticleSystem::bAdditive)
        .Custom("randomSeed", maskReader(&ParticleSystem::randomSeed),
                maskWriter(&ParticleSystem::randomSeed))
        .Custom(
            "bursts",
            [](ParticleSystem& p, const json& j, TemplateReader&) {
                if (!j.is_array()) {
                    return false;
                }
                // Filled apart from the component, so one bad entry refuses the whole list and
                // leaves the old bursts in place.
                std::vector<ParticleBurst> bursts;
                for (const json& b : j) {
                    ParticleBurst burst;
                    // The object check must come first, since value() throws on other JSON kinds.
                    // A missing time means 0, and a missing count also means 0, not the struct's
                    // default of 10.
                    if (!b.is_object() || !FromJson(b.value("time", json(0.0)), burst.time) ||
                        !FromJson(b.value("count", json(0)), burst.count) || burst.count < 0) {
                        return false;
                    }
                    bursts.push_back(burst);
                }
                // Replaces rather than appends, so an empty array removes all bursts. Template
                // order is kept here; Play sorts by time.
                p.bursts = std::move(bursts);
                return true;
            },
            [](const ParticleSystem& p, TemplateWriter&) {
                // Starts as an array so that no bursts is written as [], which the reader accepts,
                // and not as null, which it refuses.
                json out = json::array();
                for (const ParticleBurst& b : p.bursts) {
                    out.push_back({{"time", b.time}, {"count", b.count}});
                }
                return out;
            })
        .Custom(
            "texture",
            [](ParticleSystem& p, const json& j, TemplateReader&) {
                TexturePtr t;
                if (!readTexture(t, j)) {
                    return false;
                }
                // A new material for each read, so setting the texture can't change a material
                // other renderers share. A null texture still gets one, with the particle shader
                // and no picture. Whatever slot 0 held before is replaced.
                auto m = std::make_shared<Material>(std::string(SHADER_PARTICLE));
                m->SetMainTexture(std::move(t));
                p.SetSharedMaterial(std::move(m));
                return true;
            },
            [](const ParticleSystem& p, TemplateWriter&) {
                // Asks for the shared material because GetMaterial() could clone one, and writing
                // a template must not change the component.
                const MaterialPtr m = p.GetSharedMaterial();
                return m ? writeTexture(m->MainTexture()) : json();
            });
}

void RegisterScene3dComponentsOnce() {
    // Passes the function itself, to be run on a registry later; nothing is registered directly
    // here.
    ComponentRegistry::RegisterModule("scene3d", RegisterScene3dComponents);
}

}  // namespace engine
