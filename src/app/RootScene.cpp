/*
 * Fills a scene from the root template by instantiating it under a temporary holder and turning
 * the holder's children into scene roots.
 */
#include "src/app/RootScene.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "src/app/AppComponents.h"

namespace orvella {
bool LoadRootScene(engine::Scene& scene) {
    RegisterAppComponentsOnce();
    auto tpl = engine::Template::Load(ROOT_SCENE_TEMPLATE);
    if (!tpl) {
        engine::Log::Error("APP: the root scene template {} is missing", ROOT_SCENE_TEMPLATE);
        return false;
    }
    engine::SceneObject& holder = scene.AddRoot(tpl->Instantiate());
    for (engine::SceneObject* child : holder.Children()) {
        // Children leave the holder before it is destroyed below, so they outlive it.
        child->SetParent(nullptr, false);
    }
    scene.Destroy(&holder);
    return true;
}

}  // namespace orvella
