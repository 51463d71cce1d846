// A model scene for the touch and camera tests: the main camera with its controller, a model
// whose 2 × 2 × 2 body collider (tag "ModelBody") sits at the origin in the middle of the
// screen, and a full-screen touch area "touchBt" with a DragTouch serving a recording screen.
#pragma once

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/physics/Collider.h"
#include "engine/scene3d/Camera.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/model/DragTouchScreen.h"

namespace orvella::testing {

struct RecordingScreen : DragTouchScreen {
    int anims = 0;
    int idleResets = 0;
    void PlayAnim() override { ++anims; }
    void ResetNoOperaTimer() override { ++idleResets; }
};

struct ModelScene {
    engine::HeadlessHarness h;
    engine::Camera* camera = nullptr;
    CameraController* cc = nullptr;
    engine::SceneObject* model = nullptr;
    engine::SceneObject* body = nullptr;
    DragTouch* touch = nullptr;
    RecordingScreen screen;
    ModelInfo info;

    static constexpr glm::vec2 CENTRE{640, 360};
    static constexpr glm::vec2 BESIDE{60, 60};

    ModelScene() {
        engine::SceneObject* cam = h.CreateObject("Main Camera");
        cam->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        camera = cam->AddComponent<engine::Camera>();
        cc = cam->AddComponent<CameraController>();

        model = h.CreateObject("model");
        body = h.CreateObject("body", model);
        body->SetTag(DragTouch::BODY_TAG);
        body->AddComponent<engine::BoxCollider>()->size = glm::vec3(2.0f);

        h.CreateWith<engine::EventSystem>("EventSystem");
        engine::SceneObject* canvas = engine::uitest::MakeCanvas(h.GetScene(), "canvas");
        engine::SceneObject* area = engine::uitest::MakeRect(h.GetScene(), "touchBt", canvas,
                                                             {0, 0}, {1, 1}, {0, 0}, {0, 0});
        engine::uitest::AddImage(area, glm::vec4(1, 1, 1, 0));
        touch = area->AddComponent<DragTouch>();
        touch->screen = &screen;

        // Looking down 20 degrees at the origin from 8 m behind and 3 m up.
        info.Id = "1";
        info.CameraPos = glm::vec3(0, 3, -8.24f);
        info.CameraRo = glm::vec3(20, 0, 0);
        h.Step();
    }

    void Arrive(bool follow = false) {
        info.CameraFollow = follow;
        cc->InitCamera(info, &model->GetTransform());
        h.Step();
    }
    float Pitch() const { return cc->GetTransform().LocalEulerAngles().x; }
    float Yaw() const { return cc->GetTransform().LocalEulerAngles().y; }
};

}  // namespace orvella::testing
