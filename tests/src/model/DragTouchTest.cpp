// Touch on the model screen: the 0.15 s tap on the body, no taps in remote-control mode, orbit by
// one-finger drags, pinch and wheel zoom within the field-of-view limits.
#include <gtest/gtest.h>

#include "ModelSceneFixture.h"
#include "src/app/GameManager.h"

namespace orvella {
namespace {

using testing::ModelScene;

TEST(DragTouch, OnlyAQuickTapThatStartsAndEndsOnTheBodyPlays) {
    struct Case {
        const char* what;
        glm::vec2 press;
        glm::vec2 release;
        double hold;  // seconds between press and release
        int anims;
    };
    const Case cases[] = {
        {"quick tap on the body", ModelScene::CENTRE, ModelScene::CENTRE, 0.05, 1},
        {"held too long", ModelScene::CENTRE, ModelScene::CENTRE, 0.3, 0},
        {"released beside the body", ModelScene::CENTRE, ModelScene::BESIDE, 0.05, 0},
        {"pressed beside the body", ModelScene::BESIDE, ModelScene::CENTRE, 0.05, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelScene s;
        s.Arrive();
        engine::SceneObject* hit = nullptr;
        s.touch->actionOnClickUp = [&](engine::SceneObject* o) { hit = o; };
        s.h.TouchBegin(0, c.press);
        s.h.StepSeconds(c.hold);
        // The release lands away from a press point only after a move there.
        if (c.release != c.press) {
            s.h.TouchMove(0, c.release);
            s.h.Step();
        }
        s.h.TouchEnd(0, c.release);
        s.h.Step(2);
        EXPECT_EQ(s.screen.anims, c.anims);
        EXPECT_EQ(hit, c.anims > 0 ? s.body : nullptr);
    }
}

TEST(DragTouch, RemoteControlHasNoBodyTap) {
    ModelScene s;
    s.Arrive();
    GameManager::Instance().RemoteControl = true;
    s.h.Tap(ModelScene::CENTRE);
    s.h.Step();
    GameManager::Instance().RemoteControl = false;
    EXPECT_EQ(s.screen.anims, 0);
    s.h.Tap(ModelScene::CENTRE);
    s.h.Step();
    EXPECT_EQ(s.screen.anims, 1);
}

TEST(DragTouch, OneFingerDragOrbitsAndCountsAsActivity) {
    ModelScene s;
    s.Arrive();
    std::vector<glm::vec2> steps;
    s.touch->actionOnDrag = [&](glm::vec2 d) { steps.push_back(d); };
    // 100 px to the right: 30 degrees of yaw in all.
    s.h.Drag({300, 200}, {400, 200}, 10);
    s.h.Step();
    ASSERT_FALSE(steps.empty());
    float dx = 0.0f;
    for (glm::vec2 d : steps) dx += d.x;
    EXPECT_NEAR(s.Yaw(), dx * DragTouch::DRAG_DEGREES_PER_PIXEL, 0.05f);
    EXPECT_GT(dx, 50.0f);
    EXPECT_NEAR(s.Pitch(), 20.0f, 1e-2);
    EXPECT_EQ(s.screen.idleResets, static_cast<int>(steps.size()));
    EXPECT_EQ(s.screen.anims, 0);  // a drag is no tap

    // A long drag down tilts the camera over the model only up to the 60 degree limit; a long
    // drag up lowers it only down to the 5 degree limit.
    s.h.Drag({300, 600}, {300, 100}, 20);
    s.h.Step();
    EXPECT_GT(s.Pitch(), 50.0f);
    EXPECT_LT(s.Pitch(), 60.0f);
    s.h.Drag({300, 100}, {300, 700}, 30);
    s.h.Step();
    EXPECT_GT(s.Pitch(), 5.0f);
    EXPECT_LT(s.Pitch(), 15.0f);
}

TEST(DragTouch, PinchAndWheelZoomWithinTheLimits) {
    struct Case {
        float startApart;
        float endApart;
        float fov;  // from 60
    };
    // Closing the fingers widens the view by 0.3 degree per pixel; the view stays in 40..80.
    const Case cases[] = {{300, 250, 75}, {300, 200, 80}, {200, 300, 40}, {200, 250, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.startApart << " -> " << c.endApart);
        ModelScene s;
        s.Arrive();
        s.h.TouchBegin(0, {640 - c.startApart / 2, 360});
        s.h.TouchBegin(1, {640 + c.startApart / 2, 360});
        s.h.Step();
        s.h.TouchMove(0, {640 - c.endApart / 2, 360});
        s.h.TouchMove(1, {640 + c.endApart / 2, 360});
        s.h.Step();
        s.h.TouchEnd(0, {640 - c.endApart / 2, 360});
        s.h.TouchEnd(1, {640 + c.endApart / 2, 360});
        s.h.Step(2);
        EXPECT_NEAR(s.camera->fieldOfView, c.fov, 1e-3);
        EXPECT_EQ(s.screen.anims, 0);
    }

    ModelScene s;
    s.Arrive();
    s.h.MouseWheel({0, 1});  // one notch: axis 0.1, five degrees wider per axis unit
    s.h.Step();
    EXPECT_NEAR(s.camera->fieldOfView, 60.5f, 1e-3);
}

}  // namespace
}  // namespace orvella
