/*
 * Ties the scene components to the names and JSON forms under which content stores them.
 * RegisterSceneBehaviours lists each component with its fields; plain values and single references
 * use the registry's own handling, while lists and the sky box picture go through the reader and
 * writer pairs above it. Those helpers take a pointer to member, so one template serves several
 * components. A reader returns false for JSON of the wrong shape and then leaves the component's
 * field as it was.
 */
#include "src/model/SceneBehaviours.h"

#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Light.h"
#include "engine/ui/Image.h"
#include "src/model/Fireflies.h"
#include "src/model/FlyAnimEvent.h"
#include "src/model/FpsAnimation.h"
#include "src/model/InitSkyBox.h"
#include "src/model/LandCloudRotate.h"
#include "src/model/LightCookie.h"
#include "src/model/OceanAnimEvent.h"
#include "src/model/PlayWaterSplash.h"
#include "src/model/RocketAnim.h"
#include "src/model/TextureAutoScale.h"

namespace orvella {

namespace {

using nlohmann::json;

// [{"ref": path}, …] into a list of objects; entries not found stay empty (and are logged), so
// the list keeps its positions (the rocket's flames are addressed by index).
template <typename T>
auto objectList(std::vector<engine::Ref<engine::SceneObject>> T::*member) {
    // All entries are checked before the list is touched, so one bad entry rejects the whole list.
    // The lambda keeps only the member pointer and gets the component on each call.
    return [member](T& c, const json& j, engine::TemplateReader& reader) {
        if (!j.is_array() || j.size() > 256) return false;
        std::vector<std::string> paths;
        for (const json& e : j) {
            if (!e.is_object() || !e.contains("ref") || !e["ref"].is_string()) return false;
            paths.push_back(e["ref"].get<std::string>());
        }
        (c.*member).assign(paths.size(), nullptr);
        T* target = &c;
        // Paths are looked up later because an object named here may not have been built yet when
        // this component is read. Until then the list already has its full length with empty
        // entries. The reader is captured by reference and the component by address, so both must
        // still exist when the deferred step runs. With three paths of which the second is
        // unknown, entries 0 and 2 are set and entry 1 stays empty.
        reader.Defer([target, member, paths, &reader] {
            for (std::size_t i = 0; i < paths.size(); ++i) {
                engine::SceneObject* o = reader.ResolveObject(target->GetSceneObject(), paths[i]);
                if (o == nullptr) {
                    engine::Log::Warn("TEMPLATE: reference \"{}\" from {} not found", paths[i],
                                      target->GetSceneObject().Path());
                }
                (target->*member)[i] = o;
            }
        });
        return true;
    };
}

template <typename T>
auto writeObjectList(std::vector<engine::Ref<engine::SceneObject>> T::*member) {
    return [member](const T& c, engine::TemplateWriter& writer) {
        json out = json::array();
        for (const auto& r : c.*member) out.push_back(r ? writer.RefTo(r.Get()) : json());
        return out;
    };
}

// The resource path a picture was loaded from, as templates write it.
const std::string& pathOf(const engine::Texture& t) { return t.Name(); }
// Sprites hold their path in a field and textures return it from Name(); this pair of overloads
// lets writeAssetList serve both.
const std::string& pathOf(const engine::Sprite& s) { return s.path; }

// ["atlas/…", …] into a list of pictures by resource path.
template <typename A, typename T>
auto assetList(std::vector<std::shared_ptr<A>> T::*member) {
    // Pictures do not depend on other scene objects, so they are loaded at once, without Defer.
    // They are gathered in a local list and moved over at the end: if the third entry is a number,
    // the two pictures already loaded are dropped and the component keeps its old list.
    return [member](T& c, const json& j, engine::TemplateReader&) {
        if (!j.is_array() || j.size() > 256) return false;
        std::vector<std::shared_ptr<A>> out;
        for (const json& e : j) {
            if (!e.is_string()) return false;
            // A missing picture is logged by the loader and leaves its frame empty.
            out.push_back(engine::Resources::Load<A>(e.get<std::string>()));
        }
        c.*member = std::move(out);
        return true;
    };
}

template <typename A, typename T>
auto writeAssetList(std::vector<std::shared_ptr<A>> T::*member) {
    return [member](const T& c, engine::TemplateWriter&) {
        json out = json::array();
        for (const auto& a : c.*member) {
            out.push_back(a && !pathOf(*a).empty() ? json(pathOf(*a)) : json());
        }
        return out;
    };
}

// Null is a valid value and clears the picture; any other non-string value is refused with the
// output unchanged.
bool readTexture(engine::TexturePtr& out, const json& j) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) return false;
    out = engine::Resources::Load<engine::Texture>(j.get<std::string>());
    return true;
}

}  // namespace

// The quoted names are the keys looked up in content, so they must keep their exact spelling,
// unusual as some are; renaming a C++ member is harmless as long as its string stays.
void RegisterSceneBehaviours(engine::ComponentRegistry& r) {
    r.Register<FlyAnimEvent>()
        .Reference("daojuTarget", &FlyAnimEvent::daojuTarget)
        .Field("needDeleyDissmissFish", &FlyAnimEvent::needDeleyDissmissFish)
        .Field("daojuPos", &FlyAnimEvent::daojuPos)
        .Field("daojuRota", &FlyAnimEvent::daojuRota)
        .Field("daoJuScale", &FlyAnimEvent::daoJuScale);
    r.Register<RocketAnim>().Custom("FireParticle", objectList(&RocketAnim::FireParticle),
                                    writeObjectList(&RocketAnim::FireParticle));
    // Nothing to configure, but the registration is still needed for content to name this
    // component.
    r.Register<OceanAnimEvent>();
    r.Register<WaterSplash>()
        .Reference("splash", &WaterSplash::splash)
        .Field("duration", &WaterSplash::duration);
    r.Register<PlayWaterSplash>().Reference("SmallSplash", &PlayWaterSplash::SmallSplash);
    r.Register<Fireflies>()
        .Reference("Light1", &Fireflies::Light1)
        .Reference("Light2", &Fireflies::Light2)
        .Field("_duration", &Fireflies::_duration);
    r.Register<LandCloudRotate>().Field("Speed", &LandCloudRotate::Speed);
    r.Register<LightCookie>()
        .Custom("TextureList", assetList(&LightCookie::TextureList),
                writeAssetList(&LightCookie::TextureList))
        .Field("FramesPerSec", &LightCookie::FramesPerSec);
    r.Register<FpsAnimation>()
        .Reference("ImageAnim", &FpsAnimation::ImageAnim)
        .Custom("SpriteList", assetList(&FpsAnimation::SpriteList),
                writeAssetList(&FpsAnimation::SpriteList))
        .Field("PlaySpeed", &FpsAnimation::PlaySpeed)
        .Field("AutoNativeSize", &FpsAnimation::AutoNativeSize);
    r.Register<InitSkyBox>().Custom(
        "_matSkyBox",
        [](InitSkyBox& c, const json& j, engine::TemplateReader&) {
            return readTexture(c._matSkyBox, j);
        },
        [](const InitSkyBox& c, engine::TemplateWriter&) {
            // An unset sky box, or one whose picture has no path, is written as null, which
            // readTexture turns back into no picture.
            return c._matSkyBox && !pathOf(*c._matSkyBox).empty() ? json(pathOf(*c._matSkyBox))
                                                                  : json();
        });
    r.Register<TextureAutoScale>();
}

}  // namespace orvella
