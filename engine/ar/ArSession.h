// ArSession: camera → tracker → scene. It drives a camera source, feeds its frames to the tracker
// on its worker thread, moves the target nodes with their cards, keeps the AR camera's field of
// view matched to the lens and shows the video behind the 3D scene.
//
// Per frame, at phase 1 (input): the newest camera frame is taken and submitted to the tracker,
// the video background shows it, and the tracker's answers (posted through the main-thread queue,
// delivered in the same phase) move the nodes and fire their events; then onFrameUpdate runs.
//
// Centre modes — what stays put while the rest moves:
//   Camera          the AR camera stays; target nodes move in front of it (the usual one)
//   FirstTarget     the first target found (in load order) stays where it is and the AR camera
//                   moves around it; other found targets are placed relative to the camera
//   SpecificTarget  the same for `centerTarget`
//   WorldRoot       the targets root stays and nodes move under it, as in Camera mode (without
//                   world tracking the root is where the camera started)
//   External        nothing is moved; nodes only carry their poses (CameraFromTarget) and events
// FirstTarget and SpecificTarget without their target in view behave as Camera.
//
// Flip modes, applied when the frame is mirrored (a front camera shown as a mirror, or the
// mirror image source mode), chosen by the open device's facing (`flipNormal` for a back camera,
// `flipFront` for a front one):
//   None    poses as in the real camera: content does not line up with the mirrored picture
//   World   poses mirrored across the camera's vertical plane, content keeping its handedness,
//           so models stand on their mirrored cards the right way round
//   Target  each node mirrored as a whole (negative scale), exactly as the picture is;
//           the renderer turns the culling of mirrored objects by itself
//
// Camera problems (a source that ends, unplugged or out of frames, or fails to open) close the
// camera and are reported once through onCameraProblem; nothing waits on a dead camera.
//
// Virtual camera: in an app with a window the session draws it in the render pipeline (the
// window's GL context); headless (no platform) it draws with its own offscreen context.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/CameraSource.h"
#include "engine/ar/ImageTargetNode.h"
#include "engine/ar/TargetList.h"
#include "engine/ar/TrackerWorker.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace engine::ar {

class VideoBackground;

enum class CenterMode { FirstTarget, Camera, SpecificTarget, WorldRoot, External };
enum class FlipMode { None, World, Target };
enum class ImageSourceMode { Normal, Mirror };
inline constexpr int CENTER_MODE_COUNT = 5;

class ArSession final : public Component {
    ORVELLA_COMPONENT(ArSession)
public:
    ArSession();
    ~ArSession() override;

    CenterMode centerMode = CenterMode::Camera;
    std::string centerTarget;  // for SpecificTarget
    FlipMode flipNormal = FlipMode::None;
    FlipMode flipFront = FlipMode::World;
    ImageSourceMode imageSourceMode = ImageSourceMode::Normal;

    std::function<void()> onFrameUpdate;
    std::function<void(const CameraDeviceInfo&)> onCameraOpened;
    std::function<void(const std::string& problem)> onCameraProblem;

    // --- camera -------------------------------------------------------------------------------
    // The camera device the session drives (replaces and closes the one before).
    void SetCameraSource(std::unique_ptr<CameraSource> source);
    CameraSource* GetCameraSource() const { return _source.get(); }
    // Opens device `index` of the source; false (reported) when it cannot be opened.
    bool OpenCamera(int index = 0);
    void CloseCamera();
    bool IsCameraOpen() const;
    int CameraCount() const;
    // Opens the next device (modulo the count); false when there is no camera.
    bool NextCamera();
    // While disabled no frames are taken (the camera stays open).
    void SetCameraEnabled(bool enabled) { _bCameraEnabled = enabled; }
    bool IsCameraEnabled() const { return _bCameraEnabled; }

    // The 3D camera that sees the AR content (its field of view follows the lens; it moves in
    // the centre modes that move the camera), and the video background behind it.
    void SetArCamera(Camera* camera);
    Camera* GetArCamera() const;
    void SetVideoBackground(bool show);

    // --- tracker ------------------------------------------------------------------------------
    void SetTrackingEnabled(bool enabled);
    bool IsTrackingEnabled() const { return _bTracking; }

    // The root object "Targets" the nodes hang under (made at the world origin on first use).
    SceneObject& TargetsRoot();
    void SetTargetsRoot(SceneObject* root);

    // One node per entry of a target list file, under the targets root, each loaded into the
    // tracker; the list's problems are logged. Answers the nodes made.
    std::vector<ImageTargetNode*> CreateTargets(const std::string& listPath);
    // A node named after the target (not yet loaded).
    ImageTargetNode* CreateTargetNode(const TargetSpec& spec, const std::string& folder);
    // Loads / unloads a node's target into / from the tracker; the node's events answer.
    void LoadTarget(ImageTargetNode& node);
    void UnloadTarget(ImageTargetNode& node);
    void LoadTargets();
    void UnloadTargets();
    const std::vector<Ref<ImageTargetNode>>& Targets() const { return _nodes; }

    // Frames tracked and frames the tracker had to skip (it was busy), for diagnostics.
    std::uint64_t TrackedFrames() const;
    std::uint64_t DroppedFrames() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnInputPhase();
    void OnResult(const TrackerFrameResult& result);
    void PlaceNodes();
    void ReportProblem(const std::string& problem);
    void ApplyFieldOfView(const CameraFrame& frame);
    ImageTargetNode* NodeById(int id) const;
    FlipMode ActiveFlip() const;

    std::unique_ptr<CameraSource> _source;
    std::unique_ptr<TrackerWorker> _worker;
    std::unique_ptr<VideoBackground> _background;
    Ref<Camera> _arCamera;
    Ref<SceneObject> _targetsRoot;
    std::vector<Ref<ImageTargetNode>> _nodes;
    std::uint64_t _inputHook = 0;
    std::uint64_t _renderPass = 0;
    bool _bCameraEnabled = true;
    bool _bTracking = true;
    bool _bProblemReported = false;
    bool _bLastFrameMirrored = false;
    std::vector<CameraFrame> _recentFrames;  // shown when their tracking result arrives
};

}  // namespace engine::ar
