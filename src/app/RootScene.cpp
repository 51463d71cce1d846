#include "src/app/RootScene.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/Camera.h"
#include "src/app/AppComponents.h"
#include "src/app/MainPanel.h"

namespace orvella {
namespace {

constexpr int UI_LAYER = 5;

// The template format has no camera type yet, so the two cameras get theirs here: the 3D camera
// draws everything but the interface, the UI camera draws the interface on top of it.
void AddCameras(engine::Scene& scene) {
    if (engine::SceneObject* main = scene.FindObject("Main Camera", true)) {
        if (main->GetComponent<engine::Camera>() == nullptr) {
            auto* camera = main->AddComponent<engine::Camera>();
            camera->cullingMask = ~(1u << UI_LAYER);
            camera->depth = 0.0f;
        }
    }
    if (engine::SceneObject* ui = scene.FindObject(MainPanel::UI_CAMERA_NAME, true)) {
        if (ui->GetComponent<engine::Camera>() == nullptr) {
            auto* camera = ui->AddComponent<engine::Camera>();
            camera->bOrthographic = true;
            camera->clearFlags = engine::CameraClearFlags::Depth;
            camera->cullingMask = 1u << UI_LAYER;
            camera->depth = 1.0f;
        }
    }
}

}  // namespace

bool LoadRootScene(engine::Scene& scene) {
    RegisterAppComponentsOnce();
    auto tpl = engine::Template::Load(ROOT_SCENE_TEMPLATE);
    if (!tpl) {
        engine::Log::Error("APP: the root scene template {} is missing", ROOT_SCENE_TEMPLATE);
        return false;
    }
    engine::SceneObject& holder = scene.AddRoot(tpl->Instantiate());
    for (engine::SceneObject* child : holder.Children()) {
        child->SetParent(nullptr, false);
    }
    scene.Destroy(&holder);
    AddCameras(scene);
    return true;
}

}  // namespace orvella
