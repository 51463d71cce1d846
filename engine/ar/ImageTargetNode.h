// ImageTargetNode: the controller on a target's scene object — which printed picture it stands
// for, its physical size, whether the tracker has it loaded and currently sees it, and the four
// events screens listen to. The session (ArSession) moves the object with the card; content put
// under it stands on the card (+Y out of the picture, +Z towards its top edge).
//
// Events run on the main thread at phase 1 (input) of the frame the tracker's answer arrived in:
// found and lost after the tracker's hysteresis; loaded and unloaded with whether it worked.
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>
#include <opencv2/core.hpp>

#include "engine/core/Component.h"

namespace engine::ar {

class ArSession;

class ImageTargetNode final : public Component {
    ORVELLA_COMPONENT(ImageTargetNode)
public:
    using Handler = std::function<void(ImageTargetNode& node)>;
    using ResultHandler = std::function<void(ImageTargetNode& node, bool ok)>;

    std::string targetName;
    std::string picturePath;  // the picture's file (read on the tracker's thread)
    cv::Mat picture;          // or the picture itself (RGB), when it is already in memory
    float width = 0.0f;       // world units
    float height = 0.0f;

    Handler onFound;
    Handler onLost;
    ResultHandler onLoaded;
    ResultHandler onUnloaded;

    bool IsLoaded() const { return _bLoaded; }
    bool IsFound() const { return _bFound; }
    // The tracker's id while loaded (−1 otherwise), for logs.
    int RuntimeId() const { return _runtimeId; }
    // The card in the camera's axes (engine axes), valid while found.
    const glm::mat4& CameraFromTarget() const { return _cameraFromTarget; }
    // Its corners in the camera picture (TL, TR, BR, BL), valid while found.
    const std::array<cv::Point2f, 4>& Corners() const { return _corners; }
    ArSession* Session() const { return _session; }

    std::unique_ptr<Component> Clone() const override { return nullptr; }

private:
    friend class ArSession;
    ArSession* _session = nullptr;
    bool _bLoaded = false;
    bool _bLoading = false;
    bool _bFound = false;
    int _runtimeId = -1;
    glm::mat4 _cameraFromTarget{1.0f};
    std::array<cv::Point2f, 4> _corners{};
};

}  // namespace engine::ar
