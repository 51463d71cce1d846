// The camera's orbit: placing at the record, the pitch window, zoom limits, the orbit target of
// a content scene, follow mode and its delays.
#include <gtest/gtest.h>

#include "ModelSceneFixture.h"
#include "src/model/ObjectRotation.h"

namespace orvella {
namespace {

using testing::ModelScene;

const glm::vec3 UP(0, 1, 0);

TEST(CameraController, InitPlacesTheCameraAndMeasuresTheOrbit) {
    ModelScene s;
    s.camera->fieldOfView = 75.0f;
    s.Arrive();
    EXPECT_FLOAT_EQ(s.camera->fieldOfView, 60.0f);
    EXPECT_NEAR(glm::distance(s.cc->GetTransform().Position(), s.info.CameraPos), 0.0f, 1e-4);
    EXPECT_NEAR(s.Pitch(), 20.0f, 1e-3);
    EXPECT_NEAR(s.cc->Distance(), glm::length(s.info.CameraPos), 1e-4);
    EXPECT_EQ(s.cc->Target(), &s.model->GetTransform());

    // Orbiting keeps the distance and turns the camera about the model.
    s.cc->RotateAround(UP, 90.0f);
    EXPECT_NEAR(glm::length(s.cc->GetTransform().Position()), s.cc->Distance(), 1e-3);
    EXPECT_NEAR(s.Yaw(), 90.0f, 1e-2);
    s.cc->resetCam();
    EXPECT_NEAR(glm::distance(s.cc->GetTransform().Position(), s.info.CameraPos), 0.0f, 1e-4);
}

TEST(CameraController, PitchStaysStrictlyInsideItsWindowWhileYawIsFree) {
    ModelScene s;
    s.Arrive();
    struct Case {
        float angle;
        float pitchAfter;  // one after the other, from 20 degrees
    };
    // A turn by +a about −right lowers the pitch by a; turns reaching 5 or 60 are refused whole.
    const Case cases[] = {{10, 10}, {15, 10}, {-40, 50}, {-10, 50}, {-9, 59}, {54.5f, 59}, {53, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        s.cc->RotateAround(-s.cc->GetTransform().Right(), c.angle);
        EXPECT_NEAR(s.Pitch(), c.pitchAfter, 1e-2);
    }
    // Dragging down step by step stops above 5 degrees; turning sideways still works.
    for (int i = 0; i < 100; ++i) s.cc->RotateAround(-s.cc->GetTransform().Right(), 1.0f);
    EXPECT_GT(s.Pitch(), 5.0f);
    EXPECT_LT(s.Pitch(), 6.01f);
    const float yaw = s.Yaw();
    s.cc->RotateAround(UP, 30.0f);
    EXPECT_NEAR(s.Yaw(), yaw + 30.0f, 1e-2);
}

TEST(CameraController, ZoomIsClampedAndNothingMovesWithoutATarget) {
    ModelScene s;
    s.cc->InitCamera(s.info, nullptr);  // the screen opens before its model arrives
    const glm::vec3 before = s.cc->GetTransform().Position();
    s.cc->RotateAround(UP, 45.0f);
    EXPECT_EQ(s.cc->GetTransform().Position(), before);

    struct Case {
        float offset;
        float fov;
    };
    const Case cases[] = {{10, 70}, {30, 80}, {-25, 55}, {-100, 40}, {0, 40}};
    for (const Case& c : cases) {
        s.cc->TargetView(c.offset);
        EXPECT_FLOAT_EQ(s.camera->fieldOfView, c.fov) << c.offset;
    }
}

TEST(CameraController, AContentMovePointIsTheOrbitTarget) {
    ModelScene s;
    engine::SceneObject* point = s.h.CreateObject("point");
    point->SetTag(CameraController::MOVE_POINT_TAG);
    point->GetTransform().SetPosition({0, 1, 0});
    s.Arrive();
    EXPECT_EQ(s.cc->Target(), &point->GetTransform());
    EXPECT_NEAR(s.cc->Distance(), glm::distance(s.info.CameraPos, glm::vec3(0, 1, 0)), 1e-4);
}

TEST(CameraController, FollowsOnlyModelsThatAllowItAfterItsDelays) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        ModelScene s;
        s.Arrive(allowed);
        s.cc->Follow(true);
        s.h.Step();
        EXPECT_FALSE(s.cc->IsFollowing());  // two frame ends
        s.h.Step();
        EXPECT_EQ(s.cc->IsFollowing(), allowed);

        s.model->GetTransform().SetPosition({3, 0, 0});
        s.h.Step();
        const glm::vec3 expected =
            allowed ? s.info.CameraPos + glm::vec3(3, 0, 0) : s.info.CameraPos;
        EXPECT_NEAR(glm::distance(s.cc->GetTransform().Position(), expected), 0.0f, 1e-3);

        // On and off in one frame resolve in the order their delays end: off after one frame
        // end, on after two (the idle model screen asks for off again every frame).
        s.cc->Follow(false);
        s.h.Step();
        EXPECT_FALSE(s.cc->IsFollowing());
        s.cc->Follow(true);
        s.cc->Follow(false);
        s.h.Step();
        EXPECT_FALSE(s.cc->IsFollowing());
        s.h.Step();
        EXPECT_EQ(s.cc->IsFollowing(), allowed);
        s.cc->StopFollow();
        EXPECT_EQ(s.cc->Target(), nullptr);
    }
}

TEST(ObjectRotation, TurnsAboutItsOwnDownAxisAtItsSpeed) {
    engine::HeadlessHarness h;
    auto* spin = h.CreateWith<ObjectRotation>("planet");
    spin->planetSpeedRotation = 30.0f;
    spin->GetTransform().SetLocalEulerAngles({0, 0, 0});
    h.StepSeconds(1.0);
    const float yaw = spin->GetTransform().LocalEulerAngles().y;
    // -30 degrees about up after about a second (frames of 1/60 s).
    EXPECT_NEAR(yaw, 330.0f, 1.0f);
}

}  // namespace
}  // namespace orvella
