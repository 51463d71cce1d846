// DragTouch: the touch handling of the model screens' full-screen touch area "touchBt".
//
// - One-finger drag: orbits the main camera around the model (0.3 degree per pixel; vertical
//   steps are pitch turns that CameraController keeps inside its window).
// - Two-finger pinch or the mouse wheel: zooms (camera field of view; on the AR model screen the
//   model's size), and on the AR model screen two fingers moving the same way drag the model.
// - Tap on the model's body (a collider tagged "ModelBody"): plays the next animation — only when
//   both press and release hit the body and the release comes within 0.15 s; never in
//   remote-control mode.
//
// The pointer events come from the area's EventTriggerListener; the finger positions are read
// from Input. Without any finger down (a desktop with a mouse) the held or just released left
// mouse button stands in for finger 0.
//
// `screen` is the screen that owns the touch area (it outlives this component); without one
// the taps only reach actionOnClickUp.
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Ray.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class CameraController;
class DragTouchScreen;

class DragTouch : public engine::Component {
    ORVELLA_COMPONENT(DragTouch)

public:
    static constexpr const char* BODY_TAG = "ModelBody";
    static constexpr const char* TIMER_OWNER = "DragTouch";
    static constexpr const char* CLICK_TIMER = "clickBody";
    static constexpr float CLICK_TIME = 0.15f;
    static constexpr float DRAG_DEGREES_PER_PIXEL = 0.3f;
    static constexpr float WHEEL_VIEW_SCALE = 5.0f;
    static constexpr float PINCH_VIEW_SCALE = 0.3f;
    static constexpr float AR_WHEEL_SIZE_SCALE = 0.5f;
    static constexpr float AR_PINCH_SIZE_SCALE = 0.01f;

    DragTouch() = default;
    DragTouch(const DragTouch& other);

    DragTouchScreen* screen = nullptr;
    // After a tap on the body, with the body that was hit.
    std::function<void(engine::SceneObject*)> actionOnClickUp;
    // After each drag step, with the step's screen delta.
    std::function<void(glm::vec2)> actionOnDrag;
    // The object whose collider the last body test hit.
    engine::Ref<engine::SceneObject> curHitObj;

    void onClickDown(engine::SceneObject* go);
    void onClickUp(engine::SceneObject* go);
    void onBeginDrag(engine::SceneObject* go);
    void onDrag(engine::SceneObject* go);
    void onEndDrag(engine::SceneObject* go) { (void)go; }
    bool isClickBody();

    bool IsPressOnBody() const { return _bClickBody; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    CameraController* cameraController();
    void zoom(float viewOffset, float arSizeOffset);

    engine::Ref<CameraController> _cc;
    float _oldDis = 0.0f;
    bool _bTouchMove = false;
    glm::vec2 _oldTouch0Pos{0.0f};
    glm::vec2 _oldTouch1Pos{0.0f};
    engine::Ray _ray;
    bool _bClickBody = false;
    glm::vec2 _startPos{0.0f};
    glm::vec2 _curPos{0.0f};
};

}  // namespace orvella
