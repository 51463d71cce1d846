// The planet views on the model screen: the idle view (orthographic, its sky, the sun's place,
// the zoom window, the camera given back when the screen closes), the size show (the planet
// buttons ignored while it runs, its timers, a single comparison body, the replay during its
// narration, StopGame restoring the body exactly, the marker show) and the relation view (the
// moon under its planet, the overview with its arrow, the orbit turned by a drag, closing).
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "PlanetFixture.h"
#include "engine/core/Input.h"
#include "engine/scene3d/RenderSettings.h"
#include "src/app/AudioManager.h"
#include "src/model/CameraController.h"
#include "src/model/ModelPanel.h"
#include "src/planet/PlanetCamManager.h"
#include "src/planet/PlanetPanel.h"
#include "src/planet/RelativePanel.h"

namespace orvella {
namespace {

using testing::PlanetFixture;

class PlanetViewsTest : public PlanetFixture {
protected:
    PlanetCamManager* Cam(ModelPanel* p) {
        return p->GetSceneObject().GetComponent<PlanetCamManager>();
    }
    PlanetPanel* Show(ModelPanel* p) { return p->GetSceneObject().GetComponent<PlanetPanel>(); }
    RelativePanel* Relation() {
        engine::SceneObject* o = Find("ModelPanel/CenterPanel/PlanetRelativePanel");
        return o != nullptr ? o->GetComponent<RelativePanel>() : nullptr;
    }
    // Fingers 0 and 1 from `from` to `to` pixels apart about the screen's middle, in steps.
    void Pinch(float from, float to) {
        const glm::vec2 c(640, 360);
        harness.TouchBegin(0, c - glm::vec2(from / 2, 0));
        harness.TouchBegin(1, c + glm::vec2(from / 2, 0));
        harness.Step();
        for (int i = 1; i <= 10; ++i) {
            const float d = from + (to - from) * static_cast<float>(i) / 10.0f;
            harness.TouchMove(0, c - glm::vec2(d / 2, 0));
            harness.TouchMove(1, c + glm::vec2(d / 2, 0));
            harness.Step();
        }
        harness.TouchEnd(0, c - glm::vec2(to / 2, 0));
        harness.TouchEnd(1, c + glm::vec2(to / 2, 0));
        harness.Step(2);
    }
    void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
        EXPECT_LT(glm::distance(a, b), 1e-3f)
            << what << " (" << a.x << ", " << a.y << ", " << a.z << ")";
    }
    // Euler angles compared as rotations (the same turn may read 0 or 360).
    void ExpectSameTurn(const glm::vec3& euler, const glm::vec3& expected) {
        const glm::quat a = engine::QuatFromEuler(euler), b = engine::QuatFromEuler(expected);
        EXPECT_GT(std::abs(glm::dot(a, b)), 0.99999f)
            << euler.x << " " << euler.y << " " << euler.z;
    }
};

TEST_F(PlanetViewsTest, TheIdleViewIsOrthographicWithItsSkyAndZoomsOnlyNearItsIdleSize) {
    ModelPanel* p = OpenBody("1");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(harness.Log().Contains("is not registered"));
    engine::Camera* cam = MainCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->bOrthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
    EXPECT_EQ(p->NoOperaTimer, -1.0f);  // no idle turn in the solar system
    ASSERT_TRUE(harness.RunUntilDone([] { return engine::RenderSettings::Skybox() != nullptr; }));
    EXPECT_EQ(cam->clearFlags, engine::CameraClearFlags::Skybox);
    engine::SceneObject* sun = Find("BgScenes/sunLight");
    ASSERT_NE(sun, nullptr);
    ExpectNear(sun->GetTransform().Position(), glm::vec3(5.8f, 50, -1.2f), "sun");

    Pinch(200, 1200);  // fingers apart: closer in, down to 0.9 of the idle size
    EXPECT_FLOAT_EQ(cam->orthographicSize, 9.0f);
    Pinch(1200, 100);  // together: out, up to 1.1
    EXPECT_FLOAT_EQ(cam->orthographicSize, 11.0f);

    // The next body brings its own idle size, and the window moves with it.
    Press("ModelPanel/CenterPanel/nextAnim");
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    EXPECT_FLOAT_EQ(cam->orthographicSize, 12.0f);

    p->Back();
    harness.Step(2);
    EXPECT_FALSE(cam->bOrthographic);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45.0f);
    EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
}

TEST_F(PlanetViewsTest, TheBiggerBodiesShowWaitsByItsTimersWhileThePlanetButtonsWait) {
    // Body 1 is under half the size of its first comparison body: 9 − 4 − 2.5 s after the first
    // fly-in it rides along as the first body makes room. Body 3 is over half the size of its only
    // comparison body: 0.5 s less, and then its show is over.
    struct Case {
        const char* body;
        float wait;
        bool second;
    };
    for (const Case c : {Case{"1", 2.5f, true}, Case{"3", 2.0f, false}}) {
        SCOPED_TRACE(c.body);
        ModelPanel* p = OpenBody(c.body);
        ASSERT_NE(p, nullptr);
        PressFunction("planet_bt");
        PlanetPanel* show = Show(p);
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->IsShowRunning());
        EXPECT_FALSE(Cam(p)->b_CanTargetView);
        const std::string compares = std::string("the show of ") + c.body + " compares";
        ASSERT_TRUE(AwaitLog(compares));
        // Ignored while it runs: the relation view does not open, the show does not restart.
        PressFunction("relative_bt");
        EXPECT_FALSE(p->IsFunctionOpen("6"));
        PressFunction("planet_bt");
        EXPECT_EQ(harness.Log().Count(compares), 1u);
        engine::SceneObject* body = p->GetCurModel();
        engine::SceneObject* first = show->ComparisonBodies().at(0);
        ASSERT_NE(first, nullptr);
        // After the first zoom (4 s) and fly-in (2 s), in the wait: no zoom at the first step's
        // size (6 for body 1, 5 for body 3), however the fingers pinch.
        harness.StepSeconds(4.0 + 2.0 + 0.5);
        const float stepSize = MainCamera()->orthographicSize;
        EXPECT_FLOAT_EQ(stepSize, std::string(c.body) == "1" ? 6.0f : 5.0f);
        Pinch(200, 1200);  // 13 frames
        EXPECT_FLOAT_EQ(MainCamera()->orthographicSize, stepSize);
        harness.StepSeconds(c.wait - 0.5 - 0.15 - 13.0 / 60.0);
        EXPECT_TRUE(first->ActiveSelf());
        EXPECT_EQ(body->Parent(), p->GetScenes());
        EXPECT_TRUE(show->IsShowRunning());
        harness.StepSeconds(0.3);
        if (c.second) {
            EXPECT_EQ(body->Parent(), first);
            EXPECT_TRUE(show->IsShowRunning());
            harness.StepSeconds(0.5 + 2.1);
            EXPECT_EQ(body->Parent(), p->GetScenes());
            ExpectNear(show->ComparisonBodies().at(1)->GetTransform().Position(), glm::vec3(0),
                       "second body");
        }
        EXPECT_FALSE(show->IsShowRunning());
        EXPECT_TRUE(harness.Log().Contains(std::string("the show of ") + c.body + " is over"));
        p->Back();
        harness.Step(2);
    }
}

TEST_F(PlanetViewsTest, StopGameRestoresTheBodyExactlyAtAnyMomentOfTheShow) {
    // Body 1 during its first zoom, while it rides on the first comparison body, and at the end;
    // the moon (4) with its markers shown and the body turned for them.
    struct Case {
        const char* body;
        double after;  // seconds after the comparison began
    };
    for (const Case c : {Case{"1", 1.0}, Case{"1", 8.7}, Case{"1", 14.0}, Case{"4", 4.5}}) {
        SCOPED_TRACE(std::string(c.body) + " after " + std::to_string(c.after));
        ModelPanel* p = OpenBody(c.body);
        ASSERT_NE(p, nullptr);
        PressFunction("planet_bt");
        ASSERT_TRUE(AwaitLog(std::string("the show of ") + c.body + " compares"));
        harness.StepSeconds(c.after);
        engine::SceneObject* body = p->GetCurModel();
        if (std::string(c.body) == "4") {
            EXPECT_TRUE(body->Find("zf1")->ActiveSelf());
            EXPECT_TRUE(body->Find("zf2")->ActiveSelf());
        }
        p->CloseAllFunctions();
        harness.Step();
        const ModelInfo& info = *p->GetCurModelInfo();
        for (int pass = 0; pass < 2; ++pass) {  // and no later step of the show moves it again
            EXPECT_EQ(body->Parent(), p->GetScenes());
            EXPECT_TRUE(body->ActiveSelf());
            ExpectNear(body->GetTransform().LocalPosition(), info.Pos, "position");
            ExpectSameTurn(body->GetTransform().LocalEulerAngles(), info.Ro);
            ExpectNear(body->GetTransform().LocalScale(), glm::vec3(info.Scale), "scale");
            EXPECT_TRUE(body->Find("circle")->ActiveSelf());
            EXPECT_TRUE(body->Find("satellites")->ActiveSelf());
            EXPECT_FALSE(body->Find("zf1")->ActiveSelf());
            EXPECT_FALSE(body->Find("zf2")->ActiveSelf());
            EXPECT_TRUE(Show(p)->ComparisonBodies().empty());
            EXPECT_FALSE(Show(p)->IsShowRunning());
            EXPECT_TRUE(Cam(p)->b_CanTargetView);
            EXPECT_FLOAT_EQ(MainCamera()->orthographicSize, std::string(c.body) == "4" ? 0.5f : 10);
            harness.StepSeconds(6);
        }
        p->Back();
        harness.Step(2);
    }
}

TEST_F(PlanetViewsTest, ASecondPressWhileTheSizeNarrationPlaysReplaysWithoutLoading) {
    ModelPanel* p = OpenBody("3");
    ASSERT_NE(p, nullptr);
    PressFunction("planet_bt");
    ASSERT_TRUE(AwaitLog("the show of 3 compares"));
    PlanetPanel* show = Show(p);
    engine::SceneObject* first = show->ComparisonBodies().at(0);
    ASSERT_TRUE(harness.RunUntil([&] { return !show->IsShowRunning(); }, 60 * 20));
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "size_3");
    PressFunction("planet_bt");
    // The field-of-view step (0.3 s) and the one second before the sequence; nothing loads.
    harness.StepSeconds(1.4);
    EXPECT_EQ(harness.Log().Count("the show of 3 compares"), 2u);
    EXPECT_EQ(show->ComparisonBodies().at(0), first);
    EXPECT_FALSE(first->ActiveSelf());  // it flies in again after the first zoom
}

TEST_F(PlanetViewsTest, TheMoonsRelationViewOrbitsItUnderItsPlanetAndADragTurnsTheGoal) {
    ModelPanel* p = OpenBody("4");
    ASSERT_NE(p, nullptr);
    PressFunction("relative_bt");
    ASSERT_TRUE(AwaitLog("the relation view of 4 is open"));
    RelativePanel* view = Relation();
    ASSERT_NE(view, nullptr);
    engine::SceneObject* moon = Find("BgScenes/SolarSystem/3/4");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(view->Body(), moon);
    EXPECT_TRUE(view->IsOrbiting());
    EXPECT_TRUE(Find("BgScenes/SolarSystem")->ActiveInHierarchy());
    EXPECT_FALSE(p->GetCurModel()->ActiveSelf());
    EXPECT_FALSE(Find("BgScenes/SolarSystem/arrow")->ActiveSelf());
    engine::Camera* cam = MainCamera();
    EXPECT_FALSE(cam->bOrthographic);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45.0f);
    EXPECT_FALSE(Cam(p)->b_CanTargetView);
    harness.StepSeconds(3);
    const glm::vec3 moonAt = moon->GetTransform().Position();
    EXPECT_NEAR(glm::distance(cam->GetTransform().Position(), moonAt), 4.0f, 1e-3f);
    EXPECT_LT(glm::distance(glm::normalize(moonAt - cam->GetTransform().Position()),
                            cam->GetTransform().Forward()),
              1e-3f);

    // 100 pixels to the right: the goal turns 20 degrees in yaw, reached gradually.
    const float yaw = cam->GetTransform().EulerAngles().y;
    view->onDrag(glm::vec2(100, 0));
    EXPECT_NEAR(view->GoalYaw(), yaw + 20.0f, 1e-3f);
    harness.Step();
    const glm::quat goal = engine::QuatFromEuler(glm::vec3(view->GoalPitch(), view->GoalYaw(), 0));
    const auto degreesToGoal = [&] {
        const float d = std::min(1.0f, std::abs(glm::dot(cam->GetTransform().Rotation(), goal)));
        return glm::degrees(2.0f * std::acos(d));
    };
    EXPECT_GT(degreesToGoal(), 5.0f);
    EXPECT_LT(degreesToGoal(), 20.0f);
    harness.StepSeconds(3);
    EXPECT_LT(degreesToGoal(), 0.1f);
    EXPECT_NEAR(glm::distance(cam->GetTransform().Position(), moonAt), 4.0f, 1e-3f);

    // Closed by a key (the remote's down): the controller orbits the body again.
    p->CloseAllFunctions();
    harness.Step();
    EXPECT_EQ(p->GetCurCamController()->Target(), &p->GetCurModel()->GetTransform());
    PressFunction("relative_bt");
    harness.Step(2);
    PressFunction("relative_bt");
    EXPECT_FALSE(p->IsFunctionOpen("6"));
    EXPECT_FALSE(view->IsOrbiting());
    EXPECT_FALSE(Find("BgScenes/SolarSystem")->ActiveSelf());
    EXPECT_FALSE(Find("BgScenes/SolarSystem/arrow")->ActiveSelf());
    EXPECT_TRUE(p->GetCurModel()->ActiveSelf());
    EXPECT_TRUE(cam->bOrthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 0.5f);
    EXPECT_TRUE(Cam(p)->b_CanTargetView);
    // The next opening for the same body plays its clips at once: they stayed loaded.
    PressFunction("relative_bt");
    EXPECT_TRUE(view->IsOrbiting());
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "planetRelative");
}

TEST_F(PlanetViewsTest, TheEarthStaysInTheOverviewWithTheArrowOverIt) {
    ModelPanel* p = OpenBody("3");
    ASSERT_NE(p, nullptr);
    PressFunction("relative_bt");
    ASSERT_TRUE(AwaitLog("the relation view of 3 is open"));
    harness.Step(2);
    RelativePanel* view = Relation();
    EXPECT_FALSE(view->IsOrbiting());
    engine::SceneObject* arrow = Find("BgScenes/SolarSystem/arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->ActiveInHierarchy());
    ExpectNear(arrow->GetTransform().Position(), glm::vec3(0, 5, 10), "arrow");
    // The arrow turns with the camera about the vertical only.
    EXPECT_LT(std::abs(arrow->GetTransform().Up().y - 1.0f), 1e-4f);
    ExpectNear(MainCamera()->GetTransform().Position(), glm::vec3(91.6f, 33, -2), "camera");
    // A drag turns nothing in the overview.
    const glm::quat before = MainCamera()->GetTransform().Rotation();
    view->onDrag(glm::vec2(100, 0));
    harness.StepSeconds(1);
    EXPECT_GT(std::abs(glm::dot(before, MainCamera()->GetTransform().Rotation())), 0.99999f);
    // The planet show closes the view before it starts.
    PressFunction("planet_bt");
    EXPECT_FALSE(p->IsFunctionOpen("6"));
    EXPECT_TRUE(p->IsFunctionOpen("7"));
    EXPECT_FALSE(arrow->ActiveInHierarchy());
}

}  // namespace
}  // namespace orvella
