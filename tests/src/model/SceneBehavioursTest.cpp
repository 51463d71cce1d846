// The scene behaviours of model and background content: each made from a template by its type
// name with its fields, the pulse of the fireflies, the light cookie's frames, the picture
// animation, the backdrop that covers the screen, the sky box's lifetime, the rocket's flames
// and tilt by its animation events, and the splash that ignores requests while it runs.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Image.h"
#include "src/model/Fireflies.h"
#include "src/model/FlyAnimEvent.h"
#include "src/model/FpsAnimation.h"
#include "src/model/InitSkyBox.h"
#include "src/model/LandCloudRotate.h"
#include "src/model/LightCookie.h"
#include "src/model/ModelComponents.h"
#include "src/model/PlayWaterSplash.h"
#include "src/model/RocketAnim.h"
#include "src/model/TextureAutoScale.h"

namespace orvella {
namespace {

// Every test gets its own harness, and with it its own scene and log, while the component types go
// into the registry's Default(). SetUp runs before each test, so the registration is repeated many
// times in one process.
class SceneBehavioursTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterModelComponents(engine::ComponentRegistry::Default()); }
    // Null means that the JSON did not parse, so a test has to assert on the result before using
    // it. The object returned is a root of the harness's scene.
    engine::SceneObject* Make(const std::string& json) {
        auto tpl = engine::Template::Parse(json, "test");
        if (!tpl) return nullptr;
        return &h.GetScene().AddRoot(tpl->Instantiate());
    }
    engine::HeadlessHarness h;
};

TEST_F(SceneBehavioursTest, TemplatesAndModelExtrasCreateEveryBehaviourByTypeName) {
    for (const char* type : {"FlyAnimEvent", "RocketAnim", "OceanAnimEvent", "PlayWaterSplash",
                             "WaterSplash", "Fireflies", "LandCloudRotate", "LightCookie",
                             "FpsAnimation", "InitSkyBox", "TextureAutoScale", "ObjectRotation"}) {
        EXPECT_NE(engine::ComponentRegistry::Default().Find(type), nullptr) << type;
    }
    // A "ref" path starts at the object that holds the component: "../hand" goes up to "model" and
    // down to its child "hand". The rocket's refs name f0 and f1, which stand later in the JSON,
    // so refs must resolve whatever the order of the siblings.
    engine::SceneObject* o = Make(R"({"name": "model", "children": [
        {"name": "hand"},
        {"name": "fx", "components": [{"type": "FlyAnimEvent", "daojuTarget": {"ref": "../hand"},
          "needDeleyDissmissFish": false, "daojuPos": [1, 2, 3], "daoJuScale": 0.5}]},
        {"name": "rocket", "components": [{"type": "RocketAnim",
          "FireParticle": [{"ref": "../f0"}, {"ref": "../f1"}]}]},
        {"name": "f0"}, {"name": "f1"},
        {"name": "cloud", "components": [{"type": "LandCloudRotate", "Speed": 30}]}]})");
    ASSERT_NE(o, nullptr);
    auto* fly = o->Find("fx")->GetComponent<FlyAnimEvent>();
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->daojuTarget.Get(), o->Find("hand"));
    EXPECT_FALSE(fly->needDeleyDissmissFish);
    EXPECT_EQ(fly->daojuPos, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(fly->daoJuScale, 0.5f);
    auto* rocket = o->Find("rocket")->GetComponent<RocketAnim>();
    // The size is asserted, not just expected, because the next line indexes the second entry.
    ASSERT_EQ(rocket->FireParticle.size(), 2u);
    EXPECT_EQ(rocket->FireParticle[1].Get(), o->Find("f1"));
    EXPECT_EQ(o->Find("cloud")->GetComponent<LandCloudRotate>()->Speed, 30);
    EXPECT_FALSE(h.Log().Contains("is not registered"));
    // The animation clips call the prop and sound events by name.
    for (const char* m : {"onAnimalChi", "onAnimalDaiji", "fishDown", "daojuPlay", "OnPlayAudio",
                          "onPlayZhuomuniao", "onPlayFeng", "onPlayFeng1", "onPlayQIanShui"}) {
        EXPECT_TRUE(fly->HasMethod(m)) << m;
    }
    for (const char* m : {"startFire", "fire_1", "fire_2", "noFire"}) {
        EXPECT_TRUE(rocket->HasMethod(m)) << m;
    }
}

TEST_F(SceneBehavioursTest, ThePropOfModelNineIsOneAndOfEveryOtherModelTwo) {
    EXPECT_EQ(FlyAnimEvent::PropIdFor("9"), "1");
    // "19" and "90" contain the digit 9, so they fail if the id is ever matched by a part instead
    // of as a whole.
    for (const char* id : {"1", "2", "19", "90"}) EXPECT_EQ(FlyAnimEvent::PropIdFor(id), "2");
}

TEST_F(SceneBehavioursTest, FirefliesPulseWithTheirPeriod) {
    struct Case {
        double t;
        float period;
        float intensity;
    };
    // The intensity is 1 at the start of a period, 0 at its middle and 0.5 at a quarter: 0.25 s of
    // a 1 s period gives 0.5. A period of 0 gives full light, with no division by it.
    for (const Case& c : {Case{0, 2, 1}, Case{1, 2, 0}, Case{2, 2, 1}, Case{3, 2, 0}, Case{4, 2, 1},
                          Case{0.5, 2, 0.5f}, Case{0.25, 1, 0.5f}, Case{7, 0, 1}}) {
        EXPECT_NEAR(Fireflies::Intensity(c.t, c.period), c.intensity, 1e-5)
            << c.t << " s, period " << c.period;
    }
    auto* f = h.CreateWith<Fireflies>("fireflies");
    f->_duration = 2.0f;
    f->Light1 = h.CreateWith<engine::Light>("l1");
    f->Light2 = h.CreateWith<engine::Light>("l2");
    // One second is half of the 2 s period, the darkest point. The limit of 0.05 leaves room for
    // frames that do not land exactly on it.
    h.StepSeconds(1.0);
    EXPECT_LT(f->Light1->intensity, 0.05f);
    EXPECT_FLOAT_EQ(f->Light1->intensity, f->Light2->intensity);
}

TEST_F(SceneBehavioursTest, TheLightCookieShowsItsFramesRoundAndRound) {
    struct Case {
        double t;
        int fps;
        std::size_t n;
        int frame;
    };
    // The frame is the whole part of t * fps, wrapped at n: 0.39 s at 10 fps is 3.9, so frame 3,
    // and 0.41 s is 4.1, so frame 4, which wraps to 0. A rate of zero or less stays on frame 0,
    // and an empty list answers -1, as there is no frame to show.
    for (const Case& c :
         {Case{0, 10, 4, 0}, Case{0.15, 10, 4, 1}, Case{0.39, 10, 4, 3}, Case{0.41, 10, 4, 0},
          Case{5, 0, 4, 0}, Case{5, -3, 4, 0}, Case{1, 10, 0, -1}}) {
        EXPECT_EQ(LightCookie::FrameAt(c.t, c.fps, c.n), c.frame) << c.t << " s";
    }
}

TEST_F(SceneBehavioursTest, ThePictureAnimationStepsEveryPlaySpeedAndNeedsTwoSprites) {
    auto* image = h.CreateWith<engine::Image>("anim");
    auto* a = image->GetSceneObject().AddComponent<FpsAnimation>();
    auto sprite = [](int w) {
        auto s = std::make_shared<engine::Sprite>();
        s->rect = glm::vec4(0, 0, static_cast<float>(w), 10);
        return s;
    };
    // With a single sprite five play speeds pass, yet the frame stays 0 and the image is not even
    // given that sprite.
    a->SpriteList = {sprite(10)};
    a->PlaySpeed = 0.1f;
    h.StepSeconds(0.5);
    EXPECT_EQ(a->CurrentFrame(), 0);
    EXPECT_EQ(image->sprite, nullptr);
    // The list is swapped while the animation runs, and the time spent with one sprite must not
    // carry over: counting the earlier 0.5 s would make six steps, which is frame 0 of three, not
    // 1.
    a->SpriteList = {sprite(10), sprite(20), sprite(30)};
    h.StepSeconds(0.11);
    EXPECT_EQ(a->CurrentFrame(), 1);
    EXPECT_EQ(image->sprite, a->SpriteList[1]);
    // Two more steps of 0.1 s: frame 1 to 2, then round to 0.
    h.StepSeconds(0.22);
    EXPECT_EQ(a->CurrentFrame(), 0);  // after the last, the first
}

TEST_F(SceneBehavioursTest, TheBackdropCoversTheScreenKeepingItsProportions) {
    struct Case {
        glm::vec2 size, screen, cover;
    };
    // The larger of the two ratios scales both sides. For 2000x500 on 1280x720 they are 0.64 and
    // 1.44, so the result is 2880x720, wider than the screen but with no gap. A size with a zero
    // side comes back unchanged, since no ratio can be formed.
    for (const Case& c :
         {Case{{640, 360}, {1280, 720}, {1280, 720}}, Case{{100, 100}, {1280, 720}, {1280, 1280}},
          Case{{2000, 500}, {1280, 720}, {2880, 720}}, Case{{0, 100}, {1280, 720}, {0, 100}}}) {
        EXPECT_EQ(TextureAutoScale::CoverSize(c.size, c.screen), c.cover);
    }
}

TEST_F(SceneBehavioursTest, TheSkyBoxLastsAsLongAsItsObject) {
    auto tex = std::make_shared<engine::Texture>(4, 4);
    engine::SceneObject* o = h.CreateObject("sky");
    // The object is inactive while the component is added, so that the texture is already set when
    // the behaviour wakes.
    o->SetActive(false);
    o->AddComponent<InitSkyBox>()->_matSkyBox = tex;
    o->SetActive(true);
    h.Step();
    ASSERT_NE(engine::RenderSettings::Skybox(), nullptr);
    EXPECT_EQ(engine::RenderSettings::Skybox()->GetTexture("_Tex"), tex);
    // The sky box is reached through a static call, not through the object, so it would outlive
    // the object if the behaviour did not clear it. The step lets the destruction take effect.
    o->Destroy();
    h.Step();
    EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
}

// A rocket (parent) with its animated object: idle loop "daiji" and the launch "a1", whose
// events light the flames, move to the later stages and put them out.
struct Rocket {
    engine::SceneObject* body = nullptr;
    engine::Animator* anim = nullptr;
    RocketAnim* rocket = nullptr;
    // In the order of FireParticle: 0 to 3 burn from "startFire", 4 from "fire_1" and 5 from
    // "fire_2".
    std::vector<engine::SceneObject*> flames;
};

Rocket MakeRocket(engine::HeadlessHarness& h) {
    Rocket r;
    r.body = h.CreateObject("rocket");
    engine::SceneObject* animated = h.CreateObject("animated", r.body);
    auto idle = std::make_shared<engine::AnimationClip>("daiji");
    idle->length = 1.0f;
    auto launch = std::make_shared<engine::AnimationClip>("a1");
    launch->length = 6.0f;
    launch->events = {
        {0.1f, "startFire", ""}, {4.0f, "fire_1", ""}, {5.0f, "fire_2", ""}, {5.8f, "noFire", ""}};
    // RocketAnim must wake with its clips and all six flames in place, so the object stays
    // inactive until the list is filled.
    animated->SetActive(false);
    r.anim = animated->AddComponent<engine::Animator>();
    r.anim->AddClip(idle);
    r.anim->AddClip(launch);
    r.rocket = animated->AddComponent<RocketAnim>();
    for (int i = 0; i < 6; ++i) {
        // The flames hang on the body, beside the animated object, so they tilt with the rocket.
        r.flames.push_back(h.CreateObject("flame" + std::to_string(i), r.body));
        r.rocket->FireParticle.emplace_back(r.flames.back());
    }
    animated->SetActive(true);
    h.Step();
    return r;
}

TEST_F(SceneBehavioursTest, TheRocketFlamesFollowItsEventsAndItTiltsOneSecondAfterLaunch) {
    Rocket r = MakeRocket(h);
    // MakeRocket does not switch the flames off, so this shows that the behaviour does so on
    // waking.
    EXPECT_FALSE(r.flames[0]->ActiveSelf());
    ASSERT_TRUE(r.anim->Play("a1"));
    h.StepSeconds(0.2);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.flames[i]->ActiveSelf()) << i;
    h.StepSeconds(0.7);
    EXPECT_NEAR(r.body->GetTransform().LocalEulerAngles().z, 0.0f, 1e-3);  // not yet
    h.StepSeconds(1.6);  // 1 s after the launch, then 1.5 s of a 3 s tilt to −30
    const float z = r.body->GetTransform().LocalEulerAngles().z;
    // Euler angles may be read back as 0 to 360, so 345 is turned into -15, the value expected
    // halfway through the tilt.
    const float tilt = z > 180.0f ? z - 360.0f : z;
    EXPECT_LT(tilt, -5.0f);
    EXPECT_GT(tilt, -25.0f);
    h.StepSeconds(1.6);  // past 4 s: the second stage
    EXPECT_FALSE(r.flames[0]->ActiveSelf());
    EXPECT_TRUE(r.flames[4]->ActiveSelf());
    h.StepSeconds(1.0);  // past 5 s
    EXPECT_FALSE(r.flames[4]->ActiveSelf());
    EXPECT_TRUE(r.flames[5]->ActiveSelf());
    // About 6.1 s after the launch: "noFire" came at 5.8 s and the clip of 6 s has ended.
    h.StepSeconds(1.0);  // out, and back at rest: upright at once
    EXPECT_FALSE(r.flames[5]->ActiveSelf());
    EXPECT_NEAR(r.body->GetTransform().LocalEulerAngles().z, 0.0f, 1e-3);
}

TEST_F(SceneBehavioursTest, ARocketBackAtRestMidLaunchPutsItsFlamesOutAtOnce) {
    Rocket r = MakeRocket(h);
    ASSERT_TRUE(r.anim->Play("a1"));
    h.StepSeconds(1.5);
    ASSERT_TRUE(r.flames[0]->ActiveSelf());
    // Leaving the launch at 1.5 s means that "noFire" at 5.8 s never comes, so the return to the
    // idle clip itself must put out the flames and undo the tilt begun 0.5 s before.
    ASSERT_TRUE(r.anim->Play("daiji"));
    h.Step();
    EXPECT_FALSE(r.flames[0]->ActiveSelf());
    EXPECT_NEAR(r.body->GetTransform().LocalEulerAngles().z, 0.0f, 1e-3);
}

TEST_F(SceneBehavioursTest, ASplashRunsOnceAtATimeAndAgainAfterItEnded) {
    engine::SceneObject* water = h.CreateObject("water");
    engine::SceneObject* drops = h.CreateObject("drops", water);
    // The behaviour sits on the parent and shows or hides the child, so its own object stays
    // active to time the splash.
    auto* splash = water->AddComponent<WaterSplash>();
    splash->duration = 0.5f;
    auto* trigger = h.CreateWith<PlayWaterSplash>("diver");
    trigger->SmallSplash = splash;
    h.Step();
    EXPECT_FALSE(drops->ActiveSelf());
    // The splash is started by method name, the way an animation event calls it.
    EXPECT_TRUE(trigger->GetSceneObject().SendMessage("PlaySplash"));
    EXPECT_TRUE(drops->ActiveSelf());
    EXPECT_FALSE(splash->Play());  // while it runs
    // Just past the 0.5 s duration, so the drops are hidden and the next Play is accepted again.
    h.StepSeconds(0.6);
    EXPECT_FALSE(drops->ActiveSelf());
    EXPECT_TRUE(splash->Play());
}

}  // namespace
}  // namespace orvella
