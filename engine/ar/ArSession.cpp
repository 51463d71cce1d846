/*
 * Turns camera frames into placed target objects with a matching video picture. Each input phase
 * grabs one frame; with tracking on, a copy waits in _recentFrames while the frame itself goes to
 * the worker. The answer comes back through OnResult, which shows the waiting picture of the same
 * index, stores the poses in the nodes and lets PlaceNodes turn them into transforms. Nodes are
 * matched to answers by runtime id, which loading assigns and unloading sets to -1. The worker
 * exists only between Awake and OnDestroy, and targets cannot be loaded without it.
 */
#include "engine/ar/ArSession.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/ar/VideoBackground.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderPipeline.h"

namespace engine::ar {

namespace {

// Frames kept for the background until the tracker answers for them: the tracker is usually one
// or two frames behind the camera.
constexpr std::size_t RECENT_FRAMES = 6;
// The virtual camera draws before the scene's cameras.
constexpr int VIRTUAL_CAMERA_PASS_ORDER = RenderPipeline::CAMERA_ORDER - 100;

// Its own inverse: applying it twice cancels out, which PlaceAt and PlaceNodes rely on to take a
// mirror off and put it back.
const glm::mat4 MIRROR_X = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));

// Places `object` at a world matrix made of a rotation, a translation and optionally a mirror
// of its own X axis (a Target flip).
void PlaceAt(SceneObject& object, const glm::mat4& world, bool bMirrored) {
    // A mirrored matrix has determinant -1 and no quaternion can express it. Multiplying on the
    // right flips only the X column, leaving a true rotation and the same translation; the mirror
    // returns below as a local scale of -1.
    const glm::mat4 proper = bMirrored ? world * MIRROR_X : world;
    Transform& t = object.GetTransform();
    t.SetPosition(glm::vec3(proper[3]));
    t.SetRotation(glm::normalize(glm::quat_cast(glm::mat3(proper))));
    // Overwrites the node's own scale at every placement, so content that needs another size must
    // carry it on a child object.
    t.SetLocalScale(bMirrored ? glm::vec3(-1.0f, 1.0f, 1.0f) : glm::vec3(1.0f));
}

}  // namespace

ArSession::ArSession() = default;

ArSession::~ArSession() {
    // The worker joins its thread; its answers still queued then do nothing.
    _worker.reset();
    // OnDestroy closes the source but keeps it, so this may be a second Close on the same source.
    if (_source) _source->Close();
}

void ArSession::Awake() {
    Scene* scene = GetScene();
    Engine* engine = scene ? scene->GetEngine() : nullptr;
    // Returning here leaves _worker null and no hook installed, which is why the other methods
    // test _worker before using it.
    if (engine == nullptr) {
        Log::Error("AR: the session needs a scene run by an engine");
        return;
    }
    _worker = std::make_unique<TrackerWorker>(engine->GetMainThreadQueue());
    _worker->SetResultHandler([this](const TrackerFrameResult& r) { OnResult(r); });
    _inputHook = engine->AddPhaseHook(FramePhase::Input, [this] { OnInputPhase(); });
}

void ArSession::OnDestroy() {
    // Must come before the worker is reset, because UnloadTarget does nothing without one and
    // found nodes would then miss their onLost.
    UnloadTargets();
    if (Scene* scene = GetScene(); scene && scene->GetEngine() && _inputHook)
        scene->GetEngine()->RemovePhaseHook(_inputHook);
    _inputHook = 0;
    if (_renderPass) RenderPipeline::RemovePass(_renderPass);
    _renderPass = 0;
    _background.reset();
    _worker.reset();
    CloseCamera();
}

// --- camera ------------------------------------------------------------------------------------

void ArSession::SetCameraSource(std::unique_ptr<CameraSource> source) {
    CloseCamera();
    // The pass holds a raw pointer to the old source, so it has to go before _source is replaced.
    if (_renderPass) RenderPipeline::RemovePass(_renderPass);
    _renderPass = 0;
    _source = std::move(source);
    if (!_source) return;
    _source->SetOpenedHandler([this](const CameraDeviceInfo& device) {
        // The mode is read when a device opens; changing imageSourceMode later takes effect at the
        // next opening.
        if (imageSourceMode == ImageSourceMode::Mirror) {
            _source->RequestMirror(true);
            Log::Info("Mirror camera activated");
        }
        _bProblemReported = false;
        if (onCameraOpened) onCameraOpened(device);
    });
    // With a window, the window's GL context belongs to the render pipeline: the virtual camera
    // draws there. Headless it makes a context of its own.
    Scene* scene = GetScene();
    CameraSource* drawn = _source.get();
    if (drawn->DrawsWithRenderer() && scene && scene->GetEngine() &&
        scene->GetEngine()->GetPlatform()) {
        _renderPass = RenderPipeline::AddPass(VIRTUAL_CAMERA_PASS_ORDER,
                                              [drawn](Renderer& r) { drawn->RenderWith(r); });
    }
}

// Clears the reported flag before trying, so every attempt on an existing source can report its
// own failure. Without a source the flag stays set, and repeated calls report once.
bool ArSession::OpenCamera(int index) {
    if (!_source) {
        ReportProblem("Camera unavailable");
        return false;
    }
    _bProblemReported = false;
    if (_worker) _worker->Reset();
    // Pictures from the previous device must not wait among those of the new one.
    _recentFrames.clear();
    if (!_source->Open(index)) {
        ReportProblem("Camera unavailable");
        return false;
    }
    return true;
}

void ArSession::CloseCamera() {
    if (_source) _source->Close();
    _recentFrames.clear();
    if (_background) _background->SetVisible(false);
}

bool ArSession::IsCameraOpen() const { return _source && _source->IsOpen(); }

int ArSession::CameraCount() const { return _source ? _source->DeviceCount() : 0; }

bool ArSession::NextCamera() {
    if (!_source) return false;
    const int count = _source->DeviceCount();
    if (count <= 0) {
        ReportProblem("Camera unavailable");
        CloseCamera();
        return false;
    }
    // A negative index counts as 0. With two devices, index 1 leads to (1 + 1) % 2 = 0 and index
    // -1 leads to 1; with a single device the same one is closed and opened again.
    const int current = std::max(0, _source->Device().index);
    const int next = (current + 1) % count;
    CloseCamera();
    return OpenCamera(next);
}

// Rebuilds a shown background for the new camera. With a null camera the background is dropped and
// not remembered, so SetVideoBackground(true) is needed again once a camera is set.
void ArSession::SetArCamera(Camera* camera) {
    _arCamera = camera;
    const bool bShown = _background != nullptr;
    _background.reset();
    // The background hangs in front of the camera it shows for.
    if (bShown) SetVideoBackground(true);
}

Camera* ArSession::GetArCamera() const { return _arCamera.Get(); }

void ArSession::SetVideoBackground(bool show) {
    if (!show) {
        _background.reset();
        return;
    }
    // Without an AR camera the request has no effect and is not kept for later.
    if (!_background && _arCamera)
        _background = std::make_unique<VideoBackground>(*_arCamera.Get());
}

void ArSession::ReportProblem(const std::string& problem) {
    if (_bProblemReported) return;
    _bProblemReported = true;
    Log::Warn("AR: {}", problem);
    if (onCameraProblem) onCameraProblem(problem);
}

// --- tracker -----------------------------------------------------------------------------------

void ArSession::SetTrackingEnabled(bool enabled) {
    _bTracking = enabled;
    // Before Awake only the flag is stored; OnInputPhase checks it too, so no frames are submitted
    // either way.
    if (_worker) _worker->SetPaused(!enabled);
}

SceneObject& ArSession::TargetsRoot() {
    // Needs the component to be in a scene, since GetScene() is used without a check.
    if (!_targetsRoot) {
        SceneObject* root = GetScene()->CreateObject("Targets");
        root->GetTransform().SetPosition(glm::vec3(0.0f));
        _targetsRoot = root;
    }
    return *_targetsRoot.Get();
}

// Affects only nodes created afterwards; existing ones stay under their present parent.
void ArSession::SetTargetsRoot(SceneObject* root) { _targetsRoot = root; }

std::vector<ImageTargetNode*> ArSession::CreateTargets(const std::string& listPath) {
    std::vector<ImageTargetNode*> made;
    // The length test comes first because size() - 5 would wrap around for shorter paths. For
    // "cards.json" the comparison starts at 5. It is case-sensitive, and any other ending gives an
    // empty result without a log entry.
    if (listPath.size() < 5 || listPath.compare(listPath.size() - 5, 5, ".json") != 0) return made;
    const TargetList list = LoadTargetList(listPath);
    for (const std::string& problem : list.problems) Log::Warn("AR: {}: {}", listPath, problem);
    Log::Info("Total targets count:{}", list.targets.size());
    const std::string folder = TargetListFolder(listPath);
    for (const TargetSpec& spec : list.targets) {
        ImageTargetNode* node = CreateTargetNode(spec, folder);
        LoadTarget(*node);
        made.push_back(node);
    }
    return made;
}

ImageTargetNode* ArSession::CreateTargetNode(const TargetSpec& spec, const std::string& folder) {
    SceneObject* object = GetScene()->CreateObject(spec.name, &TargetsRoot());
    auto* node = object->AddComponent<ImageTargetNode>();
    node->targetName = spec.name;
    node->picturePath = folder.empty() ? spec.image : folder + "/" + spec.image;
    node->width = spec.width;
    node->height = spec.height;
    node->_session = this;
    // Hidden until its card is found, so content hung under it does not float at the origin.
    object->SetActive(false);
    // The order of this list decides which found node is the centre in FirstTarget mode.
    _nodes.emplace_back(node);
    return node;
}

// Leaves a node alone that is loaded or still loading, and takes in nodes that CreateTargetNode
// did not make.
void ArSession::LoadTarget(ImageTargetNode& node) {
    if (!_worker || node._bLoaded || node._bLoading) return;
    node._session = this;
    if (std::none_of(_nodes.begin(), _nodes.end(), [&](const auto& n) { return n.Get() == &node; }))
        _nodes.emplace_back(&node);
    node._bLoading = true;
    // The node may be destroyed before the answer arrives, so the callback holds a Ref and checks
    // it instead of keeping a pointer.
    Ref<ImageTargetNode> ref(&node);
    node._runtimeId = _worker->AddTarget(
        node.targetName, node.picture, node.width, node.height,
        [ref](int, bool ok) {
            ImageTargetNode* n = ref.Get();
            if (n == nullptr) return;
            // A failed load ends with both flags false, so LoadTarget can be tried again.
            n->_bLoading = false;
            n->_bLoaded = ok;
            if (!ok) n->_runtimeId = -1;
            if (n->onLoaded) n->onLoaded(*n, ok);
        },
        node.picturePath);
}

void ArSession::UnloadTarget(ImageTargetNode& node) {
    if (!_worker || (!node._bLoaded && !node._bLoading)) return;
    // Taken now because the field is set to -1 below, while the request and its callback still
    // need the old id.
    const int id = node._runtimeId;
    // Once the id is gone NodeById cannot find this node, so a Lost event from the tracker would
    // not reach it; the loss is announced here instead.
    if (node._bFound) {
        node._bFound = false;
        if (node.onLost) node.onLost(node);
    }
    node._bLoading = false;
    Ref<ImageTargetNode> ref(&node);
    _worker->RemoveTarget(id, [ref, id](int, bool ok) {
        ImageTargetNode* n = ref.Get();
        if (n == nullptr) return;
        // Leaves a node's state alone if its id has changed since the request, for example through
        // a new load.
        if (ok && n->_runtimeId == id) {
            n->_bLoaded = false;
            n->_runtimeId = -1;
        }
        if (n->onUnloaded) n->onUnloaded(*n, ok);
    });
    // Until the answer comes the node no longer takes poses.
    node._runtimeId = -1;
    node._bLoaded = false;
}

void ArSession::LoadTargets() {
    // Destroyed nodes keep their entry and answer null. LoadTarget finds each live node already
    // listed, so it does not itself grow the list during this walk.
    for (const auto& ref : _nodes)
        if (ImageTargetNode* node = ref.Get()) LoadTarget(*node);
}

void ArSession::UnloadTargets() {
    for (const auto& ref : _nodes)
        if (ImageTargetNode* node = ref.Get()) UnloadTarget(*node);
}

std::uint64_t ArSession::TrackedFrames() const { return _worker ? _worker->TrackedFrames() : 0; }
std::uint64_t ArSession::DroppedFrames() const { return _worker ? _worker->DroppedFrames() : 0; }

ImageTargetNode* ArSession::NodeById(int id) const {
    // Unloaded nodes carry -1, so a negative id must not match. Nodes still waiting for their load
    // answer are passed over as well.
    if (id < 0) return nullptr;
    for (const auto& ref : _nodes)
        if (ImageTargetNode* node = ref.Get(); node && node->_runtimeId == id && node->_bLoaded)
            return node;
    return nullptr;
}

// --- per frame ---------------------------------------------------------------------------------

void ArSession::OnInputPhase() {
    // While the camera is disabled, the end of the source goes unnoticed too; onFrameUpdate still
    // runs.
    if (_source && _source->IsOpen() && _bCameraEnabled) {
        if (_source->Ended()) {
            ReportProblem("the camera stopped delivering frames");
            CloseCamera();
        } else if (CameraFrame frame = _source->Grab(); !frame.Empty()) {
            _bLastFrameMirrored = frame.bMirrored;
            if (Camera* camera = _arCamera.Get())
                camera->fieldOfView = VideoBackground::FieldOfViewFor(frame, camera->Aspect());
            if (_bTracking && _worker) {
                // The copy must be stored before the frame is moved into Submit. A seventh waiting
                // frame pushes out the oldest, whose answer then changes no picture.
                _recentFrames.push_back(frame);
                if (_recentFrames.size() > RECENT_FRAMES)
                    _recentFrames.erase(_recentFrames.begin());
                _worker->Submit(std::move(frame));
            } else if (_background) {
                _background->SetVisible(true);
                _background->Show(frame);
            }
        }
    }
    if (onFrameUpdate) onFrameUpdate();
}

void ArSession::OnResult(const TrackerFrameResult& result) {
    // The picture the poses belong to, so that the content and the video move together.
    if (_background) {
        // With frames 10 to 13 waiting, an answer for 11 shows 11 and drops 10 and 11. If the
        // index is no longer there, the picture stays as it is.
        for (auto it = _recentFrames.begin(); it != _recentFrames.end(); ++it) {
            if (it->index != result.frameIndex) continue;
            _background->SetVisible(true);
            _background->Show(*it);
            _recentFrames.erase(_recentFrames.begin(), it + 1);
            break;
        }
    }
    for (const TargetResult& r : result.targets) {
        ImageTargetNode* node = NodeById(r.target);
        if (node == nullptr) continue;
        // Pose and found flag are stored before the events, so a handler reads the new values.
        node->_cameraFromTarget = r.cameraFromTarget;
        node->_corners = r.corners;
        node->_bFound = r.bFound;
        // An event is either Found or Lost, so after an onFound handler the next test stops at
        // r.event and does not touch a node the handler may have destroyed.
        if (r.event == TargetEvent::Found && node->onFound) node->onFound(*node);
        // A handler may have unloaded or destroyed nodes; look the next one up afresh.
        if (r.event == TargetEvent::Lost && node->onLost) node->onLost(*node);
    }
    // Runs after the handlers, so in onFound a newly found object is normally still inactive and
    // at its former place.
    PlaceNodes();
}

FlipMode ArSession::ActiveFlip() const {
    if (!_bLastFrameMirrored || !_source) return FlipMode::None;
    // Any facing other than Front uses flipNormal. With the default settings a mirrored front
    // camera gives World and a mirrored back camera gives None.
    return _source->Device().facing == CameraFacing::Front ? flipFront : flipNormal;
}

void ArSession::PlaceNodes() {
    // Active states are left alone here as well as transforms, so in External mode nodes are
    // neither shown nor hidden.
    if (centerMode == CenterMode::External) return;
    Camera* camera = _arCamera.Get();
    if (camera == nullptr) return;
    const FlipMode flip = ActiveFlip();
    // Both flips move a card at x = 0.2 to x = -0.2. World mirrors on both sides, which keeps a
    // proper rotation; Target mirrors once, leaving a reflection that PlaceAt splits into rotation
    // and negative scale.
    auto seen = [&](const ImageTargetNode& node) {
        const glm::mat4& t = node.CameraFromTarget();
        if (flip == FlipMode::World) return MIRROR_X * t * MIRROR_X;
        if (flip == FlipMode::Target) return MIRROR_X * t;
        return t;
    };
    // The node that stays put, in the centre modes that move the camera instead.
    ImageTargetNode* centre = nullptr;
    if (centerMode == CenterMode::FirstTarget || centerMode == CenterMode::SpecificTarget) {
        // Chosen afresh for every answer, so a node earlier in the list takes over as centre as
        // soon as it is found.
        for (const auto& ref : _nodes) {
            ImageTargetNode* node = ref.Get();
            if (node == nullptr || !node->IsFound()) continue;
            if (centerMode == CenterMode::FirstTarget || node->targetName == centerTarget) {
                centre = node;
                break;
            }
        }
    }
    Transform& cameraTransform = camera->GetSceneObject().GetTransform();
    if (centre != nullptr) {
        // The camera's pose does not take the Target flip's mirror: it is a rigid motion.
        const glm::mat4 cameraFromCentre =
            flip == FlipMode::World ? seen(*centre) : centre->CameraFromTarget();
        // Takes off the negative X scale an earlier Target placement may have left, so that the
        // camera gets a rotation without a mirror.
        const glm::mat4 centreWorld =
            centre->GetTransform().LocalToWorldMatrix() *
            (centre->GetTransform().LocalScale().x < 0 ? MIRROR_X : glm::mat4(1.0f));
        // A centre at the origin without rotation, seen at (0, 0, -2), puts the camera at (0, 0,
        // 2).
        const glm::mat4 cameraWorld = centreWorld * glm::inverse(cameraFromCentre);
        cameraTransform.SetPosition(glm::vec3(cameraWorld[3]));
        cameraTransform.SetRotation(glm::normalize(glm::quat_cast(glm::mat3(cameraWorld))));
    }
    // Read after the camera may have moved, so the other nodes follow its new pose. Built from
    // position and rotation only, which keeps any scale on the camera out of the nodes.
    const glm::mat4 cameraWorld = glm::translate(glm::mat4(1.0f), cameraTransform.Position()) *
                                  glm::mat4_cast(cameraTransform.Rotation());
    for (const auto& ref : _nodes) {
        ImageTargetNode* node = ref.Get();
        if (node == nullptr) continue;
        SceneObject& object = node->GetSceneObject();
        if (!node->IsFound()) {
            if (object.ActiveSelf()) object.SetActive(false);
            continue;
        }
        if (!object.ActiveSelf()) object.SetActive(true);
        // The camera was derived from this node; placing it again would only feed rounding errors
        // back into the fixed point.
        if (node == centre) continue;
        PlaceAt(object, cameraWorld * seen(*node), flip == FlipMode::Target);
    }
}

}  // namespace engine::ar
