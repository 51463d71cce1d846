/*
 * Shows camera frames on a quad parented to the camera's object. The constructor builds the quad,
 * its texture and its material; Show copies a frame into the texture and then calls Fit, which
 * places and sizes the quad from the camera's current aspect, field of view and far plane. The
 * camera and the quad are held as Ref and tested before use. Visibility is switched separately,
 * through SetVisible.
 */
#include "engine/ar/VideoBackground.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine::ar {

namespace {
// Drawn before the opaque queue, so everything else covers it.
constexpr int RENDER_QUEUE_BACKGROUND = 1000;
// How far in front of the camera, as a share of the far plane.
constexpr float DEPTH_SHARE = 0.9f;
}  // namespace

VideoBackground::VideoBackground(Camera& camera) : _camera(&camera) {
    Scene* scene = camera.GetScene();
    SceneObject* object =
        scene ? scene->CreateObject("VideoBackground", &camera.GetSceneObject()) : nullptr;
    // Without a scene or object the members stay null, and Show and SetVisible then do nothing.
    if (object == nullptr) return;
    _object = object;
    _texture = std::make_shared<Texture>(2, 2);
    _material = std::make_shared<Material>();
    _material->SetShader(std::string(SHADER_UNLIT));
    _material->SetMainTexture(_texture);
    _material->SetRenderQueue(RENDER_QUEUE_BACKGROUND);
    object->AddComponent<MeshRenderer>(Mesh::CreateQuad())->SetSharedMaterial(_material);
    // Starts hidden, as the 2x2 texture holds no picture yet. Show does not activate the object;
    // SetVisible does.
    object->SetActive(false);
}

VideoBackground::~VideoBackground() {
    if (SceneObject* object = _object.Get()) {
        if (Scene* scene = object->GetScene()) scene->Destroy(object);
    }
}

void VideoBackground::SetVisible(bool visible) {
    if (SceneObject* object = _object.Get()) object->SetActive(visible);
}

// A 640x480 frame on a 16:9 screen shows 640 / 1.778 = 360 rows; with fy = 600 that is 2 *
// atan(180 / 600), about 33.4 degrees. An empty frame, invalid intrinsics or an aspect that is not
// positive (NaN included) gives 60.
float VideoBackground::FieldOfViewFor(const CameraFrame& frame, float screenAspect) {
    if (frame.Empty() || !frame.intrinsics.IsValid() || !(screenAspect > 0.0f)) return 60.0f;
    const double videoAspect = static_cast<double>(frame.Width()) / frame.Height();
    // The picture fills the height when it is wider than the screen, else the width.
    const double shownHeight =
        videoAspect >= screenAspect ? frame.Height() : frame.Width() / screenAspect;
    return static_cast<float>(2.0 * std::atan(0.5 * shownHeight / frame.intrinsics.fy) * 180.0 /
                              3.14159265358979323846);
}

void VideoBackground::Show(const CameraFrame& frame) {
    if (frame.Empty() || !_texture || !_object) return;
    cv::Mat rgba;
    cv::cvtColor(frame.rgb, rgba, cv::COLOR_RGB2RGBA);
    if (_texture->Width() != rgba.cols || _texture->Height() != rgba.rows)
        _texture->Resize(rgba.cols, rgba.rows);
    _texture->WritePixels(0, 0, rgba.cols, rgba.rows,
                          std::span<const std::uint8_t>(rgba.data, rgba.total() * 4));
    Fit(frame);
}

void VideoBackground::Fit(const CameraFrame& frame) {
    Camera* camera = _camera.Get();
    SceneObject* object = _object.Get();
    if (camera == nullptr || object == nullptr) return;
    const float aspect = camera->Aspect();
    const float distance = DEPTH_SHARE * camera->farClipPlane;
    const float viewHeight =
        2.0f * distance * std::tan(0.5f * camera->fieldOfView * 3.14159265f / 180.0f);
    const float videoAspect = static_cast<float>(frame.Width()) / frame.Height();
    float height = viewHeight, width = viewHeight * videoAspect;
    // With viewHeight 10, aspect 2 and videoAspect 1.5 the width becomes 20 and the height 13.3,
    // so 3.3 of the height overflows the view.
    if (videoAspect < aspect) {
        width = viewHeight * aspect;
        height = width / videoAspect;
    }
    Transform& t = object->GetTransform();
    t.SetLocalPosition({0.0f, 0.0f, distance});
    t.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    t.SetLocalScale({width, height, 1.0f});
}

}  // namespace engine::ar
