// VirtualCamera: a camera that films printed cards lying on a table, drawn by the engine's own 3D
// renderer — lit, in perspective, moving along a path, with sensor noise and blur. It stands in
// for a real camera in the headless demo, on desktops without one and in tests, and because it
// knows where every card is it also answers the true pose and corners of each frame.
//
// The table is the world's XZ plane (+Y up). A card lies on it with its picture facing up and its
// top edge towards +Z (before its yaw); its size is in world units, like the target list's.
//
// The camera's path: keys of (time, position, point looked at, light), played at `framesPerSecond`
// frame by frame — frame n shows time n / fps, so the same options always give the same frames,
// however fast they are drawn. Without keys the camera stays where SetCameraPose() put it (a
// mouse or a test drives it).
//
// Drawing: standalone, the camera makes its own offscreen GL context and draws in Grab(). In the
// app, where the window's context is current during the render pipeline, give it that renderer:
// RenderWith(renderer) draws the next frame there (the session adds it as a pipeline pass), and
// Grab() hands out what was drawn.
//
// Noise and blur are seeded by `seed` and the frame index.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <opencv2/core/types.hpp>

#include "engine/ar/CameraSource.h"
#include "engine/assets/Texture.h"

namespace engine {
class Renderer;
class Scene;
class SceneObject;
class SceneRenderer;
class Camera;
class Material;
}  // namespace engine

namespace engine::ar {

class OffscreenGl;

struct VirtualCard {
    std::string name;
    TexturePtr picture;
    float width = 2.5f;  // world units, along the picture's width
    float height = 1.66f;
    glm::vec2 position{0.0f};  // centre on the table (x, z)
    float yawDegrees = 0.0f;   // turned about +Y
};

struct VirtualShot {
    double time = 0.0;                      // seconds from the start
    glm::vec3 position{0.0f, 3.0f, -2.0f};  // the camera
    glm::vec3 lookAt{0.0f};                 // a point it looks at
    float light = 1.0f;                     // brightness of the room, 1 normal
};

struct VirtualCameraOptions {
    int width = 640;
    int height = 480;
    float verticalFovDegrees = 45.0f;
    double framesPerSecond = 30.0;
    std::vector<VirtualCard> cards;
    std::vector<VirtualShot> path;  // sorted by time; the last pose holds after its end
    bool bLoopPath = false;
    float noiseSigma = 2.0f;  // grey levels of Gaussian sensor noise (0 for none)
    float blurSigma = 0.6f;   // pixels of Gaussian blur (0 for none)
    unsigned seed = 1;
    CameraFacing facing = CameraFacing::Back;
};

// What the virtual camera knows about one card in the last frame.
struct VirtualCardTruth {
    std::string name;
    bool bInView = false;              // all four corners inside the frame, in front
    float areaFraction = 0.0f;         // of the frame covered by the card's visible part
    std::vector<cv::Point2f> corners;  // pixels: top-left, top-right, bottom-right, bottom-left
    // The card in the camera's frame (engine axes: +X right, +Y up, +Z forward); the card's own
    // axes are +X along its width, +Y out of its picture, +Z towards its top edge.
    glm::mat4 cameraFromCard{1.0f};
};

class VirtualCamera final : public CameraSource {
public:
    explicit VirtualCamera(VirtualCameraOptions options);
    ~VirtualCamera() override;

    std::string Kind() const override { return "virtual"; }
    int DeviceCount() const override { return 1; }
    bool Open(int index) override;
    void Close() override;
    bool IsOpen() const override { return _bOpen; }
    CameraDeviceInfo Device() const override;
    CameraFrame Grab() override;
    bool Ended() const override { return _bEnded; }

    // Draws the next frame with `renderer` (the app's, inside its render pipeline). Until this is
    // called once, the camera draws with its own offscreen context.
    bool DrawsWithRenderer() const override { return true; }
    void RenderWith(Renderer& renderer) override;

    // Places the camera by hand (used while the path has no keys).
    void SetCameraPose(const glm::vec3& position, const glm::vec3& lookAt);
    // Moves a card (a test sliding a card out of view).
    void SetCardPlacement(std::size_t card, const glm::vec2& position, float yawDegrees);

    // The truth of the last frame handed out, one per card in option order.
    const std::vector<VirtualCardTruth>& Truth() const { return _truth; }
    const VirtualCameraOptions& Options() const { return _options; }
    // The time the path ends (0 without keys).
    double PathDuration() const;

private:
    void BuildScene();
    void PoseForFrame(std::uint64_t index);
    bool DrawFrame(Renderer& renderer);
    void ComputeTruth();
    CameraFrame PostProcess(const Texture& pixels);

    VirtualCameraOptions _options;
    bool _bOpen = false;
    bool _bEnded = false;
    std::unique_ptr<OffscreenGl> _ownGl;
    Renderer* _appRenderer = nullptr;
    std::unique_ptr<SceneRenderer> _sceneRenderer;
    Renderer* _sceneRendererFor = nullptr;
    std::unique_ptr<Scene> _scene;
    Camera* _camera = nullptr;
    std::vector<SceneObject*> _cardObjects;
    std::vector<std::shared_ptr<Material>> _materials;  // table first, then the cards
    std::uint64_t _frameIndex = 0;
    float _light = 1.0f;
    glm::vec3 _manualPosition{0.0f, 3.0f, -2.0f};
    glm::vec3 _manualLookAt{0.0f};
    CameraFrame _drawn;  // drawn by RenderWith, not yet grabbed
    std::vector<VirtualCardTruth> _truth;
    std::vector<VirtualCardTruth> _drawnTruth;
};

// The usual table-top scene for a card: the camera above the card's near edge looking at it,
// `distance` world units away, tilted `tiltDegrees` from straight down.
VirtualShot ShotOfCard(const VirtualCard& card, float distance, float tiltDegrees,
                       double time = 0.0, float azimuthDegrees = 0.0f);

}  // namespace engine::ar
