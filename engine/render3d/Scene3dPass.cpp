/*
 * Registers a render pipeline callback that draws the given scene, or the active one looked up
 * anew each frame, and skips the frame without one.
 */
#include "engine/render3d/Scene3dPass.h"

#include "engine/core/Scene.h"

namespace engine {

Scene3dPass::Scene3dPass(Renderer& renderer, const Scene* scene)
    : _sceneRenderer(std::make_unique<SceneRenderer>(renderer)), _scene(scene) {
    _pass = RenderPipeline::AddPass(RenderPipeline::CAMERA_ORDER, [this](Renderer&) {
        const Scene* scene = _scene ? _scene : Scene::Active();
        if (scene != nullptr) {
            _sceneRenderer->Render(*scene);
        }
    });
}

// The callback holds `this`, so it is removed before the scene renderer goes.
Scene3dPass::~Scene3dPass() { RenderPipeline::RemovePass(_pass); }

}  // namespace engine
