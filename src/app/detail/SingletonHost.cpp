/*
 * Gives single instances a scene object even when no scene is active yet. Until then a detached
 * object is owned by a list here; AdoptIntoScene, called at each Instance() access, hands it over
 * to the scene on the first access after one exists.
 */
#include "src/app/detail/SingletonHost.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace orvella::detail {
namespace {

std::vector<std::unique_ptr<engine::SceneObject>>& DetachedObjects() {
    static std::vector<std::unique_ptr<engine::SceneObject>> objects;
    return objects;
}

}  // namespace

engine::SceneObject& MakeSingletonObject(std::string_view name) {
    if (engine::Scene* scene = engine::Scene::Active()) {
        return *scene->CreateObject(std::string(name));
    }
    engine::Log::Error("APP: {} needed before there is a scene; it starts once a scene exists",
                       name);
    auto& kept = DetachedObjects();
    kept.push_back(engine::SceneObject::CreateDetached(std::string(name)));
    // The list holds pointers, so this reference stays valid when the vector grows.
    return *kept.back();
}

void AdoptIntoScene(engine::SceneObject& object) {
    engine::Scene* scene = engine::Scene::Active();
    if (scene == nullptr || object.GetScene() != nullptr) {
        return;
    }
    auto& kept = DetachedObjects();
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [&object](const auto& o) { return o.get() == &object; });
    if (it == kept.end()) {
        return;
    }
    // Ownership is taken out before the erase, which would otherwise destroy the object the caller
    // is still using.
    std::unique_ptr<engine::SceneObject> tree = std::move(*it);
    kept.erase(it);
    scene->AddRoot(std::move(tree));
}

void MarkRootPersistent(engine::SceneObject& object) {
    // The instance may sit on a nested object, so the walk climbs to the parentless ancestor
    // before setting the flag.
    engine::SceneObject* root = &object;
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    root->SetPersistent(true);
}

}  // namespace orvella::detail
