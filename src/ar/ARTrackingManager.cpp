/*
 * Runs one camera and image-target session at a time and forwards its events to a single pair of
 * handlers. InitAR builds the session object, then the target nodes, then the camera, because the
 * camera maker is given the finished nodes. Node callbacks carry the generation number they were
 * made under, and endSession raises that number, which cuts them off. The target map is filled by
 * CreateTargets, kept current by the load callbacks and emptied by endSession. Calls that need a
 * session do nothing when there is none.
 */
#include "src/ar/ARTrackingManager.h"

#include <algorithm>
#include <cctype>

#include "engine/ar/CameraChoice.h"
#include "engine/ar/ImageTargetNode.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Camera.h"
#include "src/app/GameManager.h"
#include "src/app/Toast.h"
#include "src/ar/ArModelRules.h"
#include "src/net/Constant.h"

namespace orvella {

namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

ARTrackingManager::CameraMaker& platformCameraMaker() {
    // A function-local static is built on first use, so the maker can be set without depending on
    // static initialisation order. It stays empty until set, which openCamera tests for.
    static ARTrackingManager::CameraMaker maker;
    return maker;
}

}  // namespace

void ARTrackingManager::SetPlatformCameraMaker(CameraMaker maker) {
    platformCameraMaker() = std::move(maker);
}

std::string ARTrackingManager::getTargetPath(const std::string& name, bool debugMode) {
    if (debugMode) {
        return engine::Application::StreamingAssetsPath() + "/ImageTargets/" + name + "/recdata";
    }
    // Only this branch lower-cases the name: "Farm" gives "ar/farm/recdata" here but keeps its
    // capital in debug mode, which matters on case-sensitive file systems.
    return Constant::RES_LOCAL_ADDRESS + "ar/" + lower(name) + "/recdata";
}

void ARTrackingManager::InitAR(const std::string& name) {
    engine::Scene* scene = GetScene();
    if (scene == nullptr) {
        return;
    }
    if (_session) {
        // A second start without an end: the earlier session goes first, never two cameras.
        endSession();
    }
    // The root survives ReleaseAR, so it is made only on the first start or after DestroyAR has
    // destroyed it.
    if (!_goTargets) {
        engine::SceneObject* root = scene->CreateObject(TARGETS_ROOT);
        root->SetPersistent(true);
        _goTargets = root;
    }
    engine::SceneObject* sessionObject = scene->CreateObject("ARSession");
    sessionObject->SetPersistent(true);
    engine::ar::ArSession* session = sessionObject->AddComponent<engine::ar::ArSession>();
    _session = session;
    session->SetTargetsRoot(_goTargets.Get());
    session->SetArCamera(engine::Camera::Main());
    // The camera picture behind the 3D content: the screens draw no background of their own.
    session->SetVideoBackground(true);
    engine::Ref<ARTrackingManager> self(this);
    // The mode is read when a camera opens, not when the session starts, so a change to
    // imageSourceMode takes effect at the next opening.
    session->onCameraOpened = [self](const engine::ar::CameraDeviceInfo&) {
        ARTrackingManager* m = self.Get();
        engine::ar::ArSession* s = m != nullptr ? m->_session.Get() : nullptr;
        if (s != nullptr && s->imageSourceMode == engine::ar::ImageSourceMode::Mirror) {
            if (auto* source = s->GetCameraSource()) source->RequestMirror(true);
            engine::Log::Info("AR: Mirror camera activated");
        }
    };
    session->onCameraProblem = [](const std::string& problem) {
        engine::Log::Warn("AR: camera: {}", problem);
    };
    CreateTargets(getTargetPath(name, GameManager::Instance().DebugMode) + "/targets.json");
    openCamera();
}

void ARTrackingManager::openCamera() {
    engine::ar::ArSession* session = _session.Get();
    if (session == nullptr) {
        return;
    }
    // In list order, so the virtual camera lays the cards out as they are listed.
    std::vector<engine::ar::ImageTargetNode*> ordered;
    for (const auto& node : session->Targets()) {
        if (node) ordered.push_back(node.Get());
    }
    // The manager's own maker takes precedence: if it is set but returns null, the platform maker
    // is not tried. With neither set, source is null and the session stays without a camera.
    std::unique_ptr<engine::ar::CameraSource> source = _cameraMaker ? _cameraMaker(ordered)
                                                       : platformCameraMaker()
                                                           ? platformCameraMaker()(ordered)
                                                           : nullptr;
    if (!source) {
        engine::Log::Warn("AR: no camera for the AR screen");
        return;
    }
    const int device = engine::ar::PreferredCamera().device;
    session->SetCameraSource(std::move(source));
    // Falls back to device 0 when the preferred one fails: with device 2, a failed open is
    // followed by one try at 0. A failed device 0 is not tried again.
    if (!session->OpenCamera(device) && device != 0) {
        session->OpenCamera(0);
    }
}

void ARTrackingManager::CreateTargets(const std::string& path) {
    engine::ar::ArSession* session = _session.Get();
    // The length test must come first, because size() - 5 is unsigned and would wrap around for
    // shorter paths. For "a.json" the comparison starts at position 1 and matches.
    if (session == nullptr || path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) {
        return;
    }
    const std::vector<engine::ar::ImageTargetNode*> nodes = session->CreateTargets(path);
    engine::Log::Info("AR: Total targets count: {}", nodes.size());
    for (engine::ar::ImageTargetNode* node : nodes) {
        // The flag starts from the node's present state because onLoaded is attached only
        // afterwards, so it records just the changes from then on.
        _imageTargetControllers[node->targetName] = {engine::Ref<engine::ar::ImageTargetNode>(node),
                                                     node->IsLoaded()};
        addTargetControllerEvents(*node);
    }
}

void ARTrackingManager::addTargetControllerEvents(engine::ar::ImageTargetNode& node) {
    engine::Ref<ARTrackingManager> self(this);
    const unsigned generation = _generation;
    // Resolves to the manager only while the session that made the node is current. Nodes made at
    // generation 0 get null as soon as endSession moves the counter to 1, even if a new session is
    // already running.
    auto live = [self, generation]() -> ARTrackingManager* {
        ARTrackingManager* m = self.Get();
        return m != nullptr && m->_generation == generation ? m : nullptr;
    };
    node.onFound = [live](engine::ar::ImageTargetNode& n) {
        // The handler is looked up when the event arrives, so a listener added after InitAR, or
        // one replacing another, receives events from nodes that already exist.
        if (ARTrackingManager* m = live(); m != nullptr && m->_found) m->_found(n.targetName, n);
    };
    node.onLost = [live](engine::ar::ImageTargetNode& n) {
        if (ARTrackingManager* m = live(); m != nullptr && m->_lost) m->_lost(n.targetName);
    };
    node.onLoaded = [live](engine::ar::ImageTargetNode& n, bool ok) {
        ARTrackingManager* m = live();
        if (m == nullptr) return;
        // operator[] inserts missing names, so the live() check above also keeps a late event from
        // putting an entry back into a map that endSession has cleared. A failed load leaves the
        // flag as it was.
        if (ok) m->_imageTargetControllers[n.targetName].second = true;
        engine::Log::Info("AR: Load target {{id = {}, name = {}, size = {}x{}}} into {} => {}",
                          n.RuntimeId(), n.targetName, n.width, n.height,
                          n.Session() != nullptr ? n.Session()->GetSceneObject().Name() : "", ok);
    };
    node.onUnloaded = [live](engine::ar::ImageTargetNode& n, bool ok) {
        ARTrackingManager* m = live();
        if (m == nullptr) return;
        if (ok) m->_imageTargetControllers[n.targetName].second = false;
        engine::Log::Info("AR: Unload target {{id = {}, name = {}}} => {}", n.RuntimeId(),
                          n.targetName, ok);
    };
}

void ARTrackingManager::AddARListener(FoundHandler found, LostHandler lost) {
    _found = std::move(found);
    _lost = std::move(lost);
}

void ARTrackingManager::UnloadTargets() {
    if (engine::ar::ArSession* session = _session.Get()) session->UnloadTargets();
}

void ARTrackingManager::LoadTargets() {
    if (engine::ar::ArSession* session = _session.Get()) session->LoadTargets();
}

void ARTrackingManager::EnableCamera(bool enable) {
    if (engine::ar::ArSession* session = _session.Get()) session->SetCameraEnabled(enable);
}

void ARTrackingManager::Tracking(bool on) {
    if (engine::ar::ArSession* session = _session.Get()) session->SetTrackingEnabled(on);
}

void ARTrackingManager::NextCamera() {
    engine::ar::ArSession* session = _session.Get();
    if (session == nullptr || session->GetCameraSource() == nullptr) {
        return;
    }
    const int count = session->CameraCount();
    if (count <= 0) {
        Toast::Show(CAMERA_UNAVAILABLE);
        session->CloseCamera();
        return;
    }
    // The current index has to be read before CloseCamera, and the old camera is closed before the
    // next one opens.
    const int next = NextCameraIndex(session->GetCameraSource()->Device().index, count);
    session->CloseCamera();
    session->OpenCamera(next);
}

void ARTrackingManager::SwitchCenterMode() {
    if (engine::ar::ArSession* session = _session.Get()) {
        session->centerMode = NextCenterMode(session->centerMode);
    }
}

engine::ar::ImageTargetNode* ARTrackingManager::Target(const std::string& name) const {
    auto it = _imageTargetControllers.find(name);
    // Null can mean an unknown name or a known one whose node has since been destroyed, since the
    // map holds only a Ref.
    return it != _imageTargetControllers.end() ? it->second.first.Get() : nullptr;
}

bool ARTrackingManager::IsTargetLoaded(const std::string& name) const {
    auto it = _imageTargetControllers.find(name);
    return it != _imageTargetControllers.end() && it->second.second;
}

void ARTrackingManager::endSession() {
    // Unloading comes first because it reaches the session through _session, which is reset below.
    // Calling endSession with no session is harmless: it raises the generation and clears what is
    // left.
    UnloadTargets();
    ++_generation;
    if (engine::ar::ArSession* session = _session.Get()) {
        session->CloseCamera();
        session->GetSceneObject().Destroy();
    }
    _session.Reset();
    // The nodes belong to the ended session: the next start makes its own.
    for (auto& [name, entry] : _imageTargetControllers) {
        // Nodes are destroyed one by one because the "Targets" root they hang under can outlive
        // the session.
        if (auto* node = entry.first.Get()) node->GetSceneObject().Destroy();
    }
    _imageTargetControllers.clear();
}

void ARTrackingManager::DestroyAR() {
    endSession();
    // The root goes after endSession has dealt with the nodes; resetting the Ref makes the next
    // InitAR create a new one.
    if (engine::SceneObject* root = _goTargets.Get()) root->Destroy();
    _goTargets.Reset();
}

void ARTrackingManager::ReleaseAR() {
    endSession();
    // Clearing the handlers also frees whatever they captured; until AddARListener is called
    // again, HasListener is false and events are dropped.
    _found = nullptr;
    _lost = nullptr;
}

void ARTrackingManager::OnDestroy() { endSession(); }

}  // namespace orvella
