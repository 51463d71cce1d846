// CameraController: the main camera's orbit around the model of the model screens — the orbit
// target, the pitch window (strictly between 5 and 60 degrees), zoom by field of view (40 to 80
// degrees) and the follow mode that keeps the camera at its offset from a moving model.
//
// Lives on the main camera for the whole run; InitCamera re-initialises it for every model.
// Orbit and zoom requests before a model has arrived (no target) are ignored.
//
// Ordering: InitCamera with a target places the camera at once and measures the orbit distance
// and direction at the end of that frame. Follow(true) takes effect after two frame ends,
// Follow(false) after one, so a Follow(true) and a later Follow(false) of the same frame end
// with follow off. The follow step runs in LateUpdate after the other components' updates.
//
// Main thread only.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/ContentRecords.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace orvella {

class CameraController : public engine::Component {
    ORVELLA_COMPONENT(CameraController)

public:
    static constexpr const char* MOVE_POINT_TAG = "ModelMovePoint";
    static constexpr float START_FIELD_OF_VIEW = 60.0f;
    static constexpr float MIN_PITCH = 5.0f;
    static constexpr float MAX_PITCH = 60.0f;

    CameraController() = default;
    CameraController(const CameraController& other);

    // Sets the camera up for a model; `target` may be none (the camera only takes its place).
    void InitCamera(const ModelInfo& info, engine::Transform* target);
    // Orbits around the target about `dir` by `angle` degrees. A turn about any axis but the
    // world up is a pitch turn and is refused whole when it would leave the pitch window.
    void RotateAround(const glm::vec3& dir, float angle);
    // Zooms by changing the field of view, clamped to [_minView, _maxView].
    void TargetView(float offsetView);
    // Switches follow mode (only for models whose CameraFollow is set).
    void Follow(bool follow);
    void StopFollow();
    void resetCam();

    engine::Transform* Target() const { return _target.Get(); }
    bool IsFollowing() const { return _bFollow; }
    float Distance() const { return _distance; }
    const glm::vec3& Direction() const { return _dir; }
    float MinView() const { return _minView; }
    float MaxView() const { return _maxView; }

protected:
    void LateUpdate() override;
    int ExecutionOrder() const override { return 1000; }

private:
    engine::Camera* camera() const;
    void placeAtRecord();
    engine::Coroutine measureAtEndOfFrame();
    engine::Coroutine followAfterFrames(bool follow, int frames);

    bool _bFollow = false;
    std::optional<ModelInfo> _info;
    engine::Ref<engine::Transform> _target;
    float _distance = 0.0f;
    glm::vec3 _dir{0.0f, 0.0f, -1.0f};
    float _minView = 40.0f;
    float _maxView = 80.0f;
    glm::vec3 _nowCameraPos{0.0f};
};

}  // namespace orvella
