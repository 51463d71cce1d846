// ARTrackingManager: the one long-lived service around the engine's AR session. For one AR entry
// it starts the camera (the `--camera` choice; the virtual camera films the entry's own cards),
// creates one target node per picture of the entry's target list under the root "Targets", and
// reports each target's found and lost events by name to the one screen that listens (the last
// AddARListener wins). Screens hang their content under the target nodes.
//
// DestroyAR ends what the AR model screen started (session and "Targets" go); ReleaseAR ends what
// an ARScene started (the session goes, "Targets" stays for the next start). Events of a session
// that was ended never reach a listener.
//
// Target list of an entry named N: RES_LOCAL_ADDRESS + "ar/" + lower-case N + "/recdata/
// targets.json"; in debug mode <streaming assets>/ImageTargets/N/recdata/targets.json.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/ar/ArSession.h"
#include "engine/core/Ref.h"
#include "src/app/PersistentSingleton.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace orvella {

class ARTrackingManager : public PersistentSingleton<ARTrackingManager> {
    ORVELLA_COMPONENT(ARTrackingManager)

public:
    using FoundHandler =
        std::function<void(const std::string& name, engine::ar::ImageTargetNode& target)>;
    using LostHandler = std::function<void(const std::string& name)>;
    // Makes the camera for an entry whose target nodes are made (tests give their own).
    using CameraMaker = std::function<std::unique_ptr<engine::ar::CameraSource>(
        const std::vector<engine::ar::ImageTargetNode*>& targets)>;

    static constexpr const char* TARGETS_ROOT = "Targets";
    static constexpr const char* CAMERA_UNAVAILABLE = "Camera unavailable";

    // The "/recdata" folder of an entry (without "/targets.json").
    static std::string getTargetPath(const std::string& name, bool debugMode);

    void InitAR(const std::string& name);
    void AddARListener(FoundHandler found, LostHandler lost);
    void DestroyAR();
    void ReleaseAR();

    void CreateTargets(const std::string& path);
    void UnloadTargets();
    void LoadTargets();
    void EnableCamera(bool enable);
    void Tracking(bool on);
    // The next camera of the device; with none a toast and the camera closes.
    void NextCamera();
    // Cycles the session's centre mode through first target, camera and specific target.
    void SwitchCenterMode();

    // Replaces how cameras are made (none: the `--camera` choice).
    void SetCameraMaker(CameraMaker maker) { _cameraMaker = std::move(maker); }
    // The platform's camera, for every manager without a maker of its own: the desktop's
    // `--camera` sources (src/main), on Android the host's camera frames. Main thread, at
    // start-up. Without one the AR screens open no camera (logged).
    static void SetPlatformCameraMaker(CameraMaker maker);

    // ---- Queries ----
    engine::ar::ArSession* Session() const { return _session.Get(); }
    engine::SceneObject* GoTargets() const { return _goTargets.Get(); }
    engine::ar::ImageTargetNode* Target(const std::string& name) const;
    // Whether the target `name` is loaded into the tracker.
    bool IsTargetLoaded(const std::string& name) const;
    std::size_t TargetCount() const { return _imageTargetControllers.size(); }
    bool HasListener() const { return static_cast<bool>(_found); }

protected:
    void OnDestroy() override;

private:
    void addTargetControllerEvents(engine::ar::ImageTargetNode& node);
    void openCamera();
    void endSession();
    void addUpdateHandler();

    engine::Ref<engine::ar::ArSession> _session;
    engine::Ref<engine::SceneObject> _goTargets;
    // Each target node and whether its target is loaded into the tracker.
    std::map<std::string, std::pair<engine::Ref<engine::ar::ImageTargetNode>, bool>>
        _imageTargetControllers;
    FoundHandler _found;
    LostHandler _lost;
    CameraMaker _cameraMaker;
    // Bumped by every end of a session: events of an ended one are dropped.
    unsigned _generation = 0;
};

}  // namespace orvella
