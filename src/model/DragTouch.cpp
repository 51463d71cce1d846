/*
 * Turns pointer events and polled finger positions into camera orbits, zooms, AR model moves and
 * taps on the model's body. Start wires the event relay to the one-pointer handlers, while Update
 * polls the wheel and two-finger gestures. The two paths keep out of each other's way by count:
 * onDrag acts on exactly one pointer, the pinch code on exactly two fingers. A press and its
 * release are joined by _bClickBody, which a timer clears when the release is late.
 */
#include "src/model/DragTouch.h"

#include <span>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/EventTriggerListener.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouchScreen.h"

namespace orvella {

namespace {

// The pointers of this frame: the fingers, or the left mouse button when no finger is down.
struct Pointers {
    int count = 0;
    glm::vec2 first{0.0f};
};

Pointers currentPointers() {
    Pointers p;
    p.count = engine::Input::TouchCount();
    if (p.count > 0) {
        p.first = engine::Input::GetTouch(0).position;
        return p;
    }
    // The frame of the release counts as a pointer too, because onClickUp repeats the body test at
    // that moment; with the held state alone a mouse tap could find no pointer and be dropped.
    if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonUp(0)) {
        p.count = 1;
        p.first = engine::Input::MousePosition();
    }
    return p;
}

bool began(const engine::Touch& t) { return t.phase == engine::TouchPhase::Began; }
bool moved(const engine::Touch& t) { return t.phase == engine::TouchPhase::Moved; }
bool ended(const engine::Touch& t) {
    return t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
}
// Zero is grouped with the negatives: 0 and -2 agree, 0 and 2 do not.
bool sameSign(float a, float b) { return (a <= 0.0f && b <= 0.0f) || (a > 0.0f && b > 0.0f); }

}  // namespace

// A copy is a fresh handler: the screen hands itself to it again.
DragTouch::DragTouch(const DragTouch& other) : Component(other) {}

void DragTouch::Awake() { cameraController(); }

CameraController* DragTouch::cameraController() {
    // Looked up again until it is found, since ModelPanel::Init may add the controller to the
    // camera after this component's Awake has run.
    if (!_cc) {
        if (engine::Camera* main = engine::Camera::Main()) {
            _cc = main->GetComponent<CameraController>();
        }
    }
    return _cc.Get();
}

void DragTouch::Start() {
    engine::EventTriggerListener* relay = engine::EventTriggerListener::Get(GetSceneObject());
    engine::Ref<DragTouch> self(this);
    auto forward = [self](void (DragTouch::*handler)(engine::SceneObject*)) {
        return [self, handler](engine::SceneObject* go) {
            if (DragTouch* t = self.Get()) (t->*handler)(go);
        };
    };
    relay->onBeginDrag = forward(&DragTouch::onBeginDrag);
    relay->onEndDrag = forward(&DragTouch::onEndDrag);
    relay->onDrag = forward(&DragTouch::onDrag);
    relay->onDown = forward(&DragTouch::onClickDown);
    relay->onUp = forward(&DragTouch::onClickUp);
}

void DragTouch::OnDestroy() {
    if (Timing::HasInstance()) {
        Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
    }
}

void DragTouch::zoom(float viewOffset, float arSizeOffset) {
    if (screen != nullptr && screen->IsARScreen()) {
        screen->ChangeModelSize(arSizeOffset);
    } else if (CameraController* cc = cameraController()) {
        cc->TargetView(viewOffset);
    }
}

void DragTouch::Update() {
    // A wheel at rest changes nothing; a zero zoom would still clamp a field of view that
    // another screen set outside the zoom window.
    const float wheel = engine::Input::GetAxis(engine::AXIS_MOUSE_SCROLL_WHEEL);
    if (wheel != 0.0f) {
        zoom(wheel * WHEEL_VIEW_SCALE, wheel * AR_WHEEL_SIZE_SCALE);
    }

    if (engine::Input::TouchCount() != 2) {
        return;
    }
    const engine::Touch t0 = engine::Input::GetTouch(0);
    const engine::Touch t1 = engine::Input::GetTouch(1);
    const bool ar = screen != nullptr && screen->IsARScreen();
    // Either finger landing takes a new baseline. Without it the first move would be measured
    // against the distance of an earlier pinch and the zoom would jump.
    if (began(t0) || began(t1)) {
        _oldDis = glm::distance(t0.position, t1.position);
        if (ar) {
            screen->StartChangeModelPos(t0.position);
            _oldTouch0Pos = t0.position;
            _oldTouch1Pos = t1.position;
            _bTouchMove = true;
        }
    }
    if (moved(t0) || moved(t1)) {
        const float d = glm::distance(t0.position, t1.position);
        // Fingers spreading from 100 to 120 pixels give -20, so a view offset of -6 or an AR size
        // offset of -0.2. The baseline then moves to 120, which makes each step count once.
        zoom((_oldDis - d) * PINCH_VIEW_SCALE, (_oldDis - d) * AR_PINCH_SIZE_SCALE);
        _oldDis = d;
        if (_bTouchMove && ar) {
            // Unlike the pinch distance, these offsets are measured from where the fingers landed,
            // so the direction test looks at the whole gesture and not at one frame.
            const glm::vec2 a = _oldTouch0Pos - t0.position;
            const glm::vec2 b = _oldTouch1Pos - t1.position;
            if (sameSign(a.x, b.x) && sameSign(a.y, b.y)) {
                screen->ChangeModelPos(t0.position);
            }
        }
    }
    if (ended(t0) || ended(t1)) {
        _bTouchMove = false;
    }
}

// Casts a ray through the first pointer and stores the body it hits in curHitObj; a miss leaves
// the previous object there.
bool DragTouch::isClickBody() {
    if (GameManager::Instance().RemoteControl) {
        return false;
    }
    const Pointers p = currentPointers();
    if (p.count == 0 || p.count > 2) {
        return false;
    }
    engine::Camera* main = engine::Camera::Main();
    if (main == nullptr) {
        return false;
    }
    _ray = main->ScreenPointToRay(p.first);
    const auto hit = engine::Physics::Raycast(_ray);
    if (!hit || hit->tag != BODY_TAG) {
        return false;
    }
    curHitObj = hit->object;
    return true;
}

void DragTouch::onClickDown(engine::SceneObject*) {
    _bClickBody = isClickBody();
    if (_bClickBody) {
        engine::Ref<DragTouch> self(this);
        Timing::Instance().AddTimingEvent(
            CLICK_TIMER, CLICK_TIME,
            [self] {
                if (DragTouch* t = self.Get()) t->_bClickBody = false;
            },
            TIMER_OWNER);
    }
}

void DragTouch::onClickUp(engine::SceneObject*) {
    // The second test rejects a finger that slid off the body, and it refreshes curHitObj for the
    // callback below.
    if (!_bClickBody || !isClickBody()) {
        return;
    }
    _bClickBody = false;
    if (screen != nullptr) {
        screen->PlayAnim();
    }
    if (actionOnClickUp && curHitObj) {
        actionOnClickUp(curHitObj.Get());
    }
}

void DragTouch::onBeginDrag(engine::SceneObject*) {
    const Pointers p = currentPointers();
    if (p.count == 1) {
        _startPos = p.first;
    }
}

void DragTouch::onDrag(engine::SceneObject*) {
    const Pointers p = currentPointers();
    if (p.count != 1) {
        return;
    }
    // The start moves along with the pointer, so this is the step since the last event: 10 pixels
    // sideways turn the camera by 3 degrees.
    _curPos = p.first - _startPos;
    _startPos = p.first;
    if (CameraController* cc = cameraController()) {
        cc->RotateAround(glm::vec3(0.0f, 1.0f, 0.0f), _curPos.x * DRAG_DEGREES_PER_PIXEL);
        cc->RotateAround(-cc->GetTransform().Right(), _curPos.y * DRAG_DEGREES_PER_PIXEL);
    }
    if (screen != nullptr) {
        screen->ResetNoOperaTimer();
    }
    if (actionOnDrag) {
        actionOnDrag(_curPos);
    }
}

}  // namespace orvella
