// Scene3dPass: puts the 3D drawing into the frame. While it lives, every RenderPipeline frame
// draws the active scene's cameras (RenderPipeline::CAMERA_ORDER, before the UI) with one
// SceneRenderer on the given renderer. The app makes one next to its platform:
//
//     engine::Scene3dPass scene3d(platform->GetRenderer());
//
// Main thread only; destroy it before the renderer.
#pragma once

#include <memory>

#include "engine/render/RenderPipeline.h"
#include "engine/render3d/SceneRenderer.h"

namespace engine {

class Scene;

class Scene3dPass {
public:
    // `scene` null: whatever Scene::Active() is at each frame.
    explicit Scene3dPass(Renderer& renderer, const Scene* scene = nullptr);
    ~Scene3dPass();
    Scene3dPass(const Scene3dPass&) = delete;
    Scene3dPass& operator=(const Scene3dPass&) = delete;

    SceneRenderer& GetSceneRenderer() { return *_sceneRenderer; }

private:
    std::unique_ptr<SceneRenderer> _sceneRenderer;
    const Scene* _scene;
    RenderPipeline::PassId _pass = 0;
};

}  // namespace engine
