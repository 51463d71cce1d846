// CameraCapture: a capture camera ("__cam") that sees what the main camera sees — its settings,
// pose and layers copied before each render — drawing into a screen-sized render texture of its
// own. Made on first use under a parent and reused: later captures create neither a second
// camera nor a second texture (the texture is resized when the screen was).
//
// The photo reads the picture back; magic painting hands the texture itself to the painting
// material, rendered once or, when asked, every frame.
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/core/Ref.h"

namespace engine {
class Camera;
class RenderTexture;
class SceneObject;
}  // namespace engine

namespace orvella {

class CameraCapture {
public:
    static constexpr const char* CAMERA_NAME = "__cam";
    // The layers the capture draws: 0 … 4 (the 3D content and the camera picture, not the UI).
    static constexpr unsigned CULLING_MASK = 31;

    // Renders `main`'s view once into the texture (in the coming frame); with `keepRendering` the
    // capture camera stays enabled and renders every frame after. False without a scene.
    bool Render(engine::SceneObject& parent, const engine::Camera& main, bool keepRendering,
                bool readBack);

    engine::Camera* Camera() const { return _camera.Get(); }
    const std::shared_ptr<engine::RenderTexture>& Texture() const { return _texture; }

private:
    engine::Ref<engine::Camera> _camera;
    std::shared_ptr<engine::RenderTexture> _texture;
};

}  // namespace orvella
