// The solar-system content's behaviours on a headless scene: made from templates by type name,
// the orbit and spin rates per frame, the light aimed when a body starts, the night side's light
// kept in front of the globe and handed to the material, the light that keeps its orientation,
// and the orbit camera's easing, drag and zoom limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/planet/behaviours/PlanetBehaviours.h"
#include "src/planet/behaviours/RevealNightEarthTexture.h"
#include "src/planet/behaviours/RevealingLightRotation.h"
#include "src/planet/behaviours/RotateAround.h"
#include "src/planet/behaviours/RotationAroundPlanet.h"

namespace orvella {
namespace {

using engine::SceneObject;

// The angle in degrees between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

// The heading in degrees of a point around a centre in the xz plane.
float Heading(glm::vec3 p, glm::vec3 centre) {
    return glm::degrees(std::atan2(p.z - centre.z, p.x - centre.x));
}

class PlanetBehavioursTest : public ::testing::Test {
protected:
    explicit PlanetBehavioursTest(double frameDelta = 1.0 / 50.0) : h(Config(frameDelta)) {
        RegisterPlanetBehaviours(engine::ComponentRegistry::Default());
    }
    static engine::HarnessConfig Config(double frameDelta) {
        engine::HarnessConfig c;
        c.frameDelta = frameDelta;
        return c;
    }
    SceneObject* Make(const std::string& json) {
        auto tpl = engine::Template::Parse(json, "test");
        if (!tpl) return nullptr;
        return &h.GetScene().AddRoot(tpl->Instantiate());
    }
    engine::HeadlessHarness h;
};

TEST_F(PlanetBehavioursTest, TemplatesCreateEveryBehaviourByTypeNameWithItsFields) {
    SceneObject* o = Make(R"({"name": "system", "children": [
        {"name": "sun"},
        {"name": "RevealingLight", "components": [{"type": "RevealingLightRotation"}]},
        {"name": "earth", "components": [{"type": "RotateAround", "centerMass": {"ref": "../sun"},
          "revealingLight": {"ref": "../RevealingLight"}, "rotationAroundSunDays": 365.25,
          "planetSpeedRotation": 2, "bAutoRoundSelf": false, "globalPlanetRotationAroundSun": 100,
          "defaultEarthYear": 365}],
         "children": [{"name": "night", "components": [{"type": "RevealNightEarthTexture"}]}]},
        {"name": "camera", "components": [{"type": "RotationAroundPlanet",
          "target": {"ref": "../earth"}, "distance": 12, "x": 30, "y": -10, "minFov": 20,
          "maxFov": 70, "switchPlanetSmooth": 2, "mobileMouseZoomSpeed": 0.25}]}]})");
    ASSERT_NE(o, nullptr);
    auto* orbit = o->Find("earth")->GetComponent<RotateAround>();
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->centerMass.Get(), &o->Find("sun")->GetTransform());
    EXPECT_EQ(orbit->revealingLight.Get(), &o->Find("RevealingLight")->GetTransform());
    EXPECT_FLOAT_EQ(orbit->rotationAroundSunDays, 365.25f);
    EXPECT_FLOAT_EQ(orbit->planetSpeedRotation, 2.0f);
    EXPECT_FLOAT_EQ(orbit->globalPlanetRotationAroundSun, 100.0f);
    EXPECT_FLOAT_EQ(orbit->defaultEarthYear, 365.0f);
    EXPECT_FALSE(orbit->bAutoRoundSelf);
    auto* camera = o->Find("camera")->GetComponent<RotationAroundPlanet>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->target.Get(), &o->Find("earth")->GetTransform());
    EXPECT_FLOAT_EQ(camera->distance, 12.0f);
    EXPECT_FLOAT_EQ(camera->minFov, 20.0f);
    EXPECT_FLOAT_EQ(camera->maxFov, 70.0f);
    EXPECT_FLOAT_EQ(camera->mobileMouseZoomSpeed, 0.25f);
    EXPECT_NE(o->Find("earth/night")->GetComponent<RevealNightEarthTexture>(), nullptr);
    EXPECT_NE(o->Find("RevealingLight")->GetComponent<RevealingLightRotation>(), nullptr);
    EXPECT_FALSE(h.Log().Contains("is not registered"));
    EXPECT_FALSE(h.Log().Contains("not found"));
}

TEST_F(PlanetBehavioursTest, OrbitAndSpinDegreesPerFrameFollowTheYearAndTheSpinRate) {
    struct Case {
        float fps, days, spinRate, orbitPerFrame, spinPerFrame;
    };
    const Case cases[] = {
        {50, 365.25f, 1, 0.06f, 0.06f},  // the Earth at the content's frame rate
        {25, 365.25f, 1, 0.12f, 0.12f},  // half the frames: twice the turn, the same per second
        {60, 365.25f, 1, 0.05f, 0.05f},  //
        {50, 88, 0.5f, 0.249f, 0.03f},   // Mercury: a quarter of the year, four times as fast
        {50, 60190, 0.67f, 0.000364f, 0.0402f},  // Neptune barely moves
        {50, 0, 1, 0, 0.06f},                    // no year: no orbit, rather than an endless one
        {50, -27, 1, 0, 0.06f},
    };
    for (const Case& c : cases) {
        RotateAround r;
        r.rotationAroundSunDays = c.days;
        r.planetSpeedRotation = c.spinRate;
        EXPECT_NEAR(r.OrbitDegrees(1.0f / c.fps), c.orbitPerFrame, c.orbitPerFrame * 0.002f + 1e-6f)
            << c.fps << " fps, " << c.days << " days";
        EXPECT_NEAR(r.SpinDegrees(1.0f / c.fps), c.spinPerFrame, 1e-4f) << c.fps << " fps";
    }
}

TEST_F(PlanetBehavioursTest, ABodyGoesRoundItsCentreAboutTheNegatedUpAxisAndSpins) {
    SceneObject* sun = h.CreateObject("sun");
    sun->GetTransform().SetPosition({0, 0, -62});
    SceneObject* earth = h.CreateObject("earth");
    earth->GetTransform().SetPosition({0, 0, -26});
    auto* r = earth->AddComponent<RotateAround>();
    r->centerMass = &sun->GetTransform();
    r->rotationAroundSunDays = 365.25f;
    h.Step();  // starts it; the first frame turns it too
    const float heading0 = Heading(earth->GetTransform().Position(), {0, 0, -62});
    const glm::quat spin0 = earth->GetTransform().Rotation();
    h.Step(50);
    const glm::vec3 p = earth->GetTransform().Position();
    EXPECT_NEAR(glm::distance(p, glm::vec3(0, 0, -62)), 36.0f, 1e-3f) << "stays on its orbit";
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    // About −up: seen from above (+y) the heading in x–z grows by 0.06° a frame.
    EXPECT_NEAR(Heading(p, {0, 0, -62}) - heading0, 50 * 0.06f, 0.01f);
    // The orbit turns the body with it (as a tidally locked moon would) and the spin adds to it.
    EXPECT_NEAR(AngleBetween(spin0, earth->GetTransform().Rotation()), 50 * 0.12f, 0.02f);

    // Switched off (as the planet show does with the sun light's) it stands still.
    r->SetEnabled(false);
    const glm::vec3 before = earth->GetTransform().Position();
    h.Step(10);
    EXPECT_EQ(earth->GetTransform().Position(), before);
}

TEST_F(PlanetBehavioursTest, WithoutACentreABodyOnlySpinsAndWithoutSpinItHoldsStill) {
    SceneObject* body = h.CreateObject("body");
    body->GetTransform().SetPosition({1, 2, 3});
    auto* r = body->AddComponent<RotateAround>();
    r->planetSpeedRotation = 2.0f;
    h.Step(10);
    EXPECT_EQ(body->GetTransform().Position(), glm::vec3(1, 2, 3));
    // About its own −up: the local y Euler angle falls by 0.12° a frame.
    const glm::vec3 local = body->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(local.y, 360.0f - 10 * 0.12f, 0.01f);
    r->bAutoRoundSelf = false;
    const glm::quat before = body->GetTransform().Rotation();
    h.Step(10);
    EXPECT_LT(AngleBetween(before, body->GetTransform().Rotation()), 1e-3f);
}

TEST_F(PlanetBehavioursTest, AStartingBodyAimsItsRevealingLightAtItself) {
    SceneObject* light = h.CreateObject("RevealingLight");
    light->GetTransform().SetPosition({0, 0, -10});
    SceneObject* earth = h.CreateObject("earth");
    earth->GetTransform().SetPosition({10, 0, -10});
    auto* r = earth->AddComponent<RotateAround>();
    r->revealingLight = &light->GetTransform();
    r->bAutoRoundSelf = false;
    h.Step();
    const glm::vec3 f = light->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.z, 0.0f, 1e-4f);
}

// A globe drawn with the night-side shader, under a parent.
SceneObject* NightGlobe(engine::HeadlessHarness& h, engine::MaterialPtr shared) {
    SceneObject* earth = h.CreateObject("earth");
    earth->GetTransform().SetPosition({2, -1, 5});
    SceneObject* globe = h.CreateObject("Globe", earth);
    globe->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateSphere(8, 6))
        ->SetSharedMaterial(std::move(shared));
    globe->AddComponent<RevealNightEarthTexture>();
    return globe;
}

TEST_F(PlanetBehavioursTest, TheNightSideKeepsItsLightInFrontAndHandsItToItsOwnMaterial) {
    SceneObject* light = h.CreateObject("RevealingLight");
    light->GetTransform().SetEulerAngles({0, 90, 0});  // shining towards +x
    auto shared = std::make_shared<engine::Material>("Custom/NightEarth");
    SceneObject* globe = NightGlobe(h, shared);
    h.Step();
    auto* night = globe->GetComponent<RevealNightEarthTexture>();
    EXPECT_EQ(night->tfLight.Get(), &light->GetTransform());
    EXPECT_EQ(light->GetTransform().Position(), glm::vec3(2, -1, 5 + 4.3f));
    auto* renderer = globe->GetComponent<engine::MeshRenderer>();
    const engine::MaterialPtr own = renderer->GetMaterial();
    EXPECT_NE(own, shared) << "the shared material stays as it was";
    EXPECT_EQ(shared->GetVector("_LightDir"), glm::vec4(0.0f));
    const glm::vec4 dir = own->GetVector("_LightDir");
    EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
    EXPECT_NEAR(dir.z, 0.0f, 1e-4f);
    EXPECT_EQ(dir.w, 0.0f);
    EXPECT_EQ(glm::vec3(own->GetVector("_LightPos")), glm::vec3(2, -1, 9.3f));

    // The light follows the globe, and a turned light turns the terminator.
    globe->GetTransform().Parent()->SetPosition({0, 0, 0});
    light->GetTransform().SetEulerAngles({0, -90, 0});
    h.Step();
    EXPECT_EQ(light->GetTransform().Position(), glm::vec3(0, 0, 4.3f));
    EXPECT_NEAR(own->GetVector("_LightDir").x, -1.0f, 1e-4f);
}

TEST_F(PlanetBehavioursTest, TheNightSideWaitsForItsLightAndNeedsARenderer) {
    auto shared = std::make_shared<engine::Material>("Custom/NightEarth");
    SceneObject* globe = NightGlobe(h, shared);
    h.Step(3);
    EXPECT_EQ(globe->GetComponent<RevealNightEarthTexture>()->tfLight.Get(), nullptr);
    EXPECT_EQ(globe->GetComponent<engine::MeshRenderer>()->GetMaterial()->GetVector("_LightDir"),
              glm::vec4(0.0f));

    // The background scene with the light arrives after the model: found within half a second.
    SceneObject* light = h.CreateObject("RevealingLight");
    h.StepSeconds(0.6);
    EXPECT_EQ(globe->GetComponent<RevealNightEarthTexture>()->tfLight.Get(),
              &light->GetTransform());
    EXPECT_NE(globe->GetComponent<engine::MeshRenderer>()->GetMaterial()->GetVector("_LightDir"),
              glm::vec4(0.0f));

    SceneObject* bare = h.CreateObject("bare");
    bare->AddComponent<RevealNightEarthTexture>();
    h.Step(3);
    EXPECT_EQ(h.Log().Count("has no material for the night side"), 1u) << "logged once";
}

TEST_F(PlanetBehavioursTest, TheRevealingLightKeepsItsOrientationWhileItsParentTurns) {
    SceneObject* parent = h.CreateObject("sunLight");
    SceneObject* light = h.CreateObject("RevealingLight", parent);
    light->GetTransform().SetEulerAngles({10, 40, 0});
    const glm::quat start = light->GetTransform().Rotation();
    light->AddComponent<RevealingLightRotation>();
    auto* spin = parent->AddComponent<RotateAround>();
    spin->planetSpeedRotation = 100.0f;
    h.Step(20);
    EXPECT_GT(AngleBetween(parent->GetTransform().Rotation(), glm::quat(1, 0, 0, 0)), 100.0f);
    EXPECT_LT(AngleBetween(light->GetTransform().Rotation(), start), 1e-3f);
}

TEST_F(PlanetBehavioursTest, ABodyThatAimsTheRevealingLightStartsBeforeItsOrientationIsKept) {
    SceneObject* light = h.CreateObject("RevealingLight");
    light->AddComponent<RevealingLightRotation>();  // added first, still started last
    SceneObject* earth = h.CreateObject("earth");
    earth->GetTransform().SetPosition({-5, 0, 0});
    auto* r = earth->AddComponent<RotateAround>();
    r->revealingLight = &light->GetTransform();
    r->bAutoRoundSelf = false;
    h.Step(3);
    EXPECT_NEAR(light->GetTransform().Forward().x, -1.0f, 1e-4f);
}

class OrbitCameraTest : public PlanetBehavioursTest {
protected:
    void SetUp() override {
        planet = h.CreateObject("planet");
        planet->GetTransform().SetPosition({1, 2, 3});
        planet->AddComponent<engine::SphereCollider>()->radius = 1.0f;
        cameraObject = h.CreateObject("camera");
        cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->fieldOfView = 40.0f;
        orbit = cameraObject->AddComponent<RotationAroundPlanet>();
        orbit->target = &planet->GetTransform();
        orbit->distance = 8.0f;
    }
    SceneObject* planet = nullptr;
    SceneObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
    RotationAroundPlanet* orbit = nullptr;
};

TEST_F(OrbitCameraTest, TheCameraKeepsItsDistanceAndEasesTowardsTheGoalAngles) {
    h.Step();  // started: the goal is where it looks (no turn)
    EXPECT_NEAR(orbit->x, 0.0, 1e-3);
    EXPECT_NEAR(orbit->y, 0.0, 1e-3);
    orbit->x = 90.0;
    orbit->y = 20.0;
    const glm::quat goal = engine::QuatFromEuler({20, 90, 0});
    float previous = AngleBetween(cameraObject->GetTransform().Rotation(), goal);
    for (int i = 0; i < 5; ++i) {
        h.Step(10);
        const float now = AngleBetween(cameraObject->GetTransform().Rotation(), goal);
        EXPECT_LT(now, previous) << "gradually";
        previous = now;
        EXPECT_NEAR(glm::distance(cameraObject->GetTransform().Position(), glm::vec3(1, 2, 3)),
                    8.0f, 1e-3f);
    }
    h.StepSeconds(20.0);
    EXPECT_LT(AngleBetween(cameraObject->GetTransform().Rotation(), goal), 0.5f);
    // It looks at the planet from behind its own forward axis.
    const glm::vec3 towards =
        glm::normalize(glm::vec3(1, 2, 3) - cameraObject->GetTransform().Position());
    EXPECT_GT(glm::dot(towards, cameraObject->GetTransform().Forward()), 0.999f);
}

TEST_F(OrbitCameraTest, PinchZoomStaysWithinItsLimitsAndTheWheelOnlyOverTheBody) {
    orbit->minFov = 20.0f;
    orbit->maxFov = 60.0f;
    h.Step();
    // Fingers 100 px apart close to 60 px: the field of view widens by 40 × 0.5.
    h.TouchBegin(0, {600, 360});
    h.TouchBegin(1, {700, 360});
    h.Step();
    h.TouchMove(1, {660, 360});
    h.Step();
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-3f);  // 40 + 20, at the limit
    h.TouchMove(1, {900, 360});                      // far apart: narrows, but not below 20
    h.Step();
    EXPECT_NEAR(camera->fieldOfView, 20.0f, 1e-3f);
    h.TouchEnd(0, {600, 360});
    h.TouchEnd(1, {900, 360});
    h.Step();

    // The wheel zooms only with a collider under the pointer, and within the limits too.
    camera->fieldOfView = 40.0f;
    h.MouseMove({0, 0});  // off the planet
    h.MouseWheel({0, 5});
    h.Step();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    const glm::vec3 onScreen = camera->WorldToScreenPoint({1, 2, 3});
    h.MouseMove({onScreen.x, onScreen.y});
    h.MouseWheel({0, 100});
    h.Step();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 20.0f);
}

TEST_F(OrbitCameraTest, DraggingOverTheBodyTurnsTheGoalUntilTheButtonIsReleased) {
    h.Step();
    const glm::vec3 onScreen = camera->WorldToScreenPoint({1, 2, 3});
    h.MouseMove({onScreen.x, onScreen.y});
    h.MouseButton(0, true);
    h.Step();
    h.MouseMove({onScreen.x + 10, onScreen.y});
    h.Step();
    EXPECT_TRUE(orbit->isRotating);
    const double yaw = orbit->x;
    // 10 px × the mouse axis scale 0.1 × xSpeed 40 = 40° more than the camera's own yaw.
    const float cameraYaw = cameraObject->GetTransform().EulerAngles().y;
    EXPECT_NEAR(yaw, cameraYaw + 40.0, 1.0);
    // Off the body the drag goes on while the button is held, and stops when it is released.
    h.MouseMove({0, 0});
    h.Step();
    EXPECT_TRUE(orbit->isRotating);
    h.MouseButton(0, false);
    h.Step();
    EXPECT_FALSE(orbit->isRotating);
}

}  // namespace
}  // namespace orvella
