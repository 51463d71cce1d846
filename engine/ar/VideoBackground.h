// VideoBackground: the camera picture behind the 3D scene — a quad hung in front of the AR camera
// near its far plane, filling the view at the picture's aspect (cropping what overflows, never
// letterboxing), drawn before everything else so content covers it.
//
// The AR camera's field of view must match the lens for content to sit on the cards; the session
// sets it (FieldOfViewFor) from the same numbers this fills the view with.
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/ar/CameraFrame.h"
#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace engine::ar {

class VideoBackground {
public:
    explicit VideoBackground(Camera& camera);
    ~VideoBackground();
    VideoBackground(const VideoBackground&) = delete;
    VideoBackground& operator=(const VideoBackground&) = delete;

    void Show(const CameraFrame& frame);
    void SetVisible(bool visible);
    // The picture last shown (RGBA), for tests and screenshots.
    const TexturePtr& Picture() const { return _texture; }

    // The vertical field of view (degrees) at which a camera of `screenAspect` sees the part of
    // the frame the background shows, at the lens's true scale.
    static float FieldOfViewFor(const CameraFrame& frame, float screenAspect);

private:
    void Fit(const CameraFrame& frame);

    Ref<Camera> _camera;
    Ref<SceneObject> _object;
    TexturePtr _texture;
    std::shared_ptr<Material> _material;
};

}  // namespace engine::ar
