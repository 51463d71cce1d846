/*
 * Draws the main camera's view into a texture that the object keeps between calls. Camera and
 * texture are both made inside the render call, so the accessors have nothing to give before the
 * first successful one. A resize works on the same texture object, so a material that already
 * holds it needs no new pointer.
 */
#include "src/ar/CameraCapture.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/RenderTexture.h"

namespace orvella {

bool CameraCapture::Render(engine::SceneObject& parent, const engine::Camera& main,
                           bool keepRendering, bool readBack) {
    engine::Camera* camera = _camera.Get();
    if (camera == nullptr) {
        engine::Scene* scene = parent.GetScene();
        if (scene == nullptr) {
            return false;
        }
        engine::SceneObject* object = scene->CreateObject(CAMERA_NAME, &parent);
        camera = object->AddComponent<engine::Camera>();
        _camera = camera;
    }
    // At least one pixel each way, so a screen reporting zero never asks for an empty texture.
    const int width = std::max(1, engine::Screen::Width());
    const int height = std::max(1, engine::Screen::Height());
    if (!_texture) {
        _texture = std::make_shared<engine::RenderTexture>(width, height);
        _texture->SetName(CAMERA_NAME);
    } else if (_texture->Width() != width || _texture->Height() != height) {
        _texture->Resize(width, height);
    }
    // The copy comes first because it brings over the main camera's settings; done later, it could
    // undo the depth, layer mask and target set below.
    camera->CopyFrom(main);
    camera->depth = 0.0f;
    camera->cullingMask = CULLING_MASK;
    camera->targetTexture = _texture;
    if (readBack) _texture->RequestReadBack();
    camera->Render();
    camera->SetEnabled(keepRendering);
    return true;
}

}  // namespace orvella
