// Camera: looks along its object's Forward() (+Z) with +Y up and draws the layers in its culling
// mask, in the order of `depth` (lower first), into the screen or into `targetTexture`.
//
// Coordinates:
//   screen points   pixels of the camera's target, (0, 0) at the bottom-left, z = distance in
//                   front of the camera along its forward axis (world units);
//   viewport points 0..1 over the camera's viewport rectangle, same z.
// The world is left-handed (+X right, +Y up, +Z forward). WorldToCameraMatrix() turns it into
// the usual right-handed eye space looking down -Z, so ProjectionMatrix() is a plain GL
// perspective / orthographic matrix (depth -1..1).
//
// Main camera: Camera::Main() is the first enabled camera on an active object tagged
// "MainCamera".
//
// Render once: Render() asks the drawing side to draw this camera in the coming frame even when
// it is disabled (a capture camera rendering into a texture on request).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/scene3d/Ray.h"
#include "engine/scene3d/RenderTexture.h"

namespace engine {

class Scene;

enum class CameraClearFlags : std::uint8_t { Skybox, SolidColor, Depth, Nothing };

// Part of the target, 0..1, from the bottom-left.
struct ViewportRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    bool operator==(const ViewportRect&) const = default;
};

class Camera : public Component {
    ORVELLA_COMPONENT(Camera)

public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    Camera() = default;

    // The first enabled camera of an active object tagged "MainCamera" in `scene` (the active
    // scene when null), or nullptr.
    static Camera* Main(const Scene* scene = nullptr);
    // The cameras the drawing side draws this frame, in depth order (equal depths keep the
    // scene order): enabled ones on active objects and ones with a render request.
    static std::vector<Camera*> CamerasToDraw(const Scene& scene);

    // --- Settings --------------------------------------------------------------------------
    bool bOrthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view height, world units (orthographic)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n is drawn
    float depth = 0.0f;
    ViewportRect rect;
    RenderTexturePtr targetTexture;  // null: the screen

    // Copies every setting above, the world position and rotation and the layer of the other
    // camera (so that a capture camera sees what it sees); not the enabled flag or a request.
    void CopyFrom(const Camera& other);
    bool DrawsLayer(int layer) const;

    // --- Render on request -----------------------------------------------------------------
    void Render() { _bRenderRequested = true; }
    bool RenderRequested() const { return _bRenderRequested; }
    // The drawing side calls this after drawing the camera.
    void ClearRenderRequest() { _bRenderRequested = false; }

    // --- Sizes and matrices ----------------------------------------------------------------
    // The target size in pixels (the render texture, else the screen).
    glm::ivec2 TargetSize() const;
    // The viewport in pixels of the target: x, y from the bottom-left, width, height.
    glm::vec4 PixelRect() const;
    float Aspect() const;

    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    // --- Conversions -----------------------------------------------------------------------
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    // From the near plane through the screen point (only x, y are used).
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const {
        return ScreenPointToRay(glm::vec3(screen, 0.0f));
    }
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

private:
    bool _bRenderRequested = false;
};

}  // namespace engine
