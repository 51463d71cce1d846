/*
 * Drives particle emitters by hand with Simulate and Emit, or through the harness's frame loop,
 * and checks particle counts, motion and size. The fixture's emitter is stopped first, so each
 * test decides when emission starts. Later tests cover the scale taken from parent objects,
 * repeatable random values, and the way from a JSON template to a live emitter and back.
 */
#include "engine/scene3d/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    HeadlessHarness h;
    ParticleSystem* ps = nullptr;

    void SetUp() override {
        SceneObject* o = h.CreateObject("fx");
        o->GetTransform().SetPosition({0, 10, 0});
        ps = o->AddComponent<ParticleSystem>();
        // A new emitter plays on its own in the frame loop. Stopping it here, before any time
        // passes, leaves the tests in control of its clock.
        ps->Stop(true);
        ps->rateOverTime = 20.0f;
        ps->startLifetime = 1.0f;
        ps->startSpeed = 2.0f;
        ps->duration = 2.0f;
    }
};

TEST_F(ParticleSystemTest, RateEmitsOverTimeAndParticlesDieAtTheirLifetime) {
    ps->bLooping = false;
    ps->Play();
    ps->Simulate(0.5f);
    // 20 per second for 0.5 s gives 10. The tolerance of one allows for rounding where a particle
    // is due right at the end of a step.
    EXPECT_NEAR(static_cast<int>(ps->ParticleCount()), 10, 1);
    ps->Simulate(0.5f);
    EXPECT_NEAR(static_cast<int>(ps->ParticleCount()), 20, 1);
    // Steady state: a second's worth alive.
    ps->Simulate(0.9f);
    EXPECT_NEAR(static_cast<int>(ps->ParticleCount()), 20, 1);
    // A non-looping emitter stops at the end of its duration; the last particles then die.
    ps->Simulate(0.2f);
    // The clock is at 2.1 s, past the duration of 2 s. The last particles were born by 2.0 s and
    // live 1 s, so at 3.1 s none is left.
    EXPECT_FALSE(ps->IsPlaying());
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, BurstsFireOncePerCycle) {
    ps->rateOverTime = 0.0f;
    // Longer than the whole test, so no particle dies and the counts are sums of bursts.
    ps->startLifetime = 10.0f;
    ps->bursts = {{0.0f, 5}, {1.5f, 3}};
    ps->Play();
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 5u);
    ps->Simulate(1.0f);
    // At 2.0 s, the end of the first cycle, the bursts at 0 and 1.5 s have fired once each: 5 + 3.
    // The next cycle's burst shows up with the following step, giving 13.
    EXPECT_EQ(ps->ParticleCount(), 8u);
    ps->Simulate(0.1f);  // the second cycle's first burst
    EXPECT_EQ(ps->ParticleCount(), 13u);
    ps->maxParticles = 13;
    // The limit is already reached, so Emit adds nothing and removes nothing.
    ps->Emit(4);
    EXPECT_EQ(ps->ParticleCount(), 13u);
}

TEST_F(ParticleSystemTest, ParticlesStartAtTheEmitterAndChangeOverLife) {
    ps->shape = ParticleShape::Point;
    ps->rateOverTime = 0.0f;
    ps->startSize = 2.0f;
    ps->sizeOverLifetimeEnd = 0.0f;
    ps->colorOverLifetimeEnd = {1, 1, 1, 0};
    ps->Emit(1);
    ASSERT_EQ(ps->ParticleCount(), 1u);
    EXPECT_EQ(ps->Particles()[0].position, glm::vec3(0, 10, 0));
    ps->Simulate(0.5f);
    // Half of the 1 s lifetime has passed: 2 units per second give z = 1, the size is halfway from
    // 2 to 0, and alpha is halfway from 1 to 0.
    const Particle& p = ps->Particles()[0];
    // Flies along the emitter's forward axis at the start speed.
    EXPECT_NEAR(p.position.z, 1.0f, 1e-4f);
    EXPECT_NEAR(p.size, 1.0f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, SizesScaleWithTheHierarchyOnlyWhenAsked) {
    SceneObject* model = h.CreateObject("comet");
    model->GetTransform().SetLocalScale({0.05f, 0.05f, 0.05f});
    SceneObject* tail = h.CreateObject("tail", model);
    tail->GetTransform().SetLocalScale({1.0f, 4.0f, 2.0f});
    auto* fx = tail->AddComponent<ParticleSystem>();
    fx->Stop(true);
    fx->bSimulateInWorldSpace = false;
    fx->startSize = 1.0f;
    fx->Emit(1);
    EXPECT_FLOAT_EQ(fx->DrawnSizeScale(), 1.0f);  // world units by default
    // Measured before the flag is set, for comparison: the bounds must shrink by the same factor
    // as the drawn size, or culling would work with the wrong extent.
    const float worldSize = fx->WorldBounds().Size().x;
    fx->bScaleWithHierarchy = true;
    // The combined scale is 0.05 × (1, 4, 2) = (0.05, 0.2, 0.1), of which the largest is used.
    EXPECT_FLOAT_EQ(fx->DrawnSizeScale(), 0.2f);  // the largest axis: 0.05 × 4
    EXPECT_NEAR(fx->WorldBounds().Size().x, worldSize * 0.2f, 1e-5f);
}

TEST_F(ParticleSystemTest, PlaysOnAwakeInTheFrameLoopAndRepeatsWithTheSameSeed) {
    auto run = [this] {
        auto* fx = h.CreateObject("fx2")->AddComponent<ParticleSystem>();
        fx->rateOverTime = 30.0f;
        // No Play() call here: the frame loop itself has to start the emitter.
        h.StepSeconds(0.5);
        std::vector<glm::vec3> out;
        for (const Particle& p : fx->Particles()) {
            out.push_back(p.velocity);
        }
        // Removes the first emitter at once, so the second run starts from the same state. The
        // velocities were copied out before.
        h.GetScene().DestroyImmediate(&fx->GetSceneObject());
        return out;
    };
    const auto first = run();
    EXPECT_FALSE(first.empty());
    // Compares exactly, without a tolerance: the same seed and the same steps must give identical
    // velocities.
    EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ParticleTemplateTest, AnEmitterIsDescribedInATemplate) {
    HeadlessHarness h;
    ComponentRegistry registry;
    RegisterScene3dComponents(registry);
    const auto tree = Template::Build(
        nlohmann::json::parse(R"({"name": "sparks", "components": [{"type": "ParticleSystem",
            "rateOverTime": 0, "bursts": [{"time": 0, "count": 7}], "startColor": [1, 0.5, 0, 1],
            "shape": "Sphere", "additive": true, "randomSeed": 9, "looping": false,
            "scaleWithHierarchy": true}]})"),
        registry);
    ASSERT_NE(tree, nullptr);
    auto* ps = tree->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bAdditive);
    EXPECT_TRUE(ps->bScaleWithHierarchy);
    EXPECT_EQ(ps->shape, ParticleShape::Sphere);
    EXPECT_EQ(ps->randomSeed, 9u);
    EXPECT_EQ(ps->startColor, glm::vec4(1, 0.5f, 0, 1));
    h.GetScene()
        .AddRoot(SceneObject::CreateDetached("holder"))
        .AddChild(Scene::CloneDetached(*tree));
    h.Step(2);
    auto* live = h.GetScene().FindObject("holder/sparks")->GetComponent<ParticleSystem>();
    // The rate is 0 and looping is off, so the seven particles can only come from the burst at
    // time 0.
    EXPECT_EQ(live->ParticleCount(), 7u);
    // Written back the same way.
    const auto written = Template::Serialize(*tree, registry);
    EXPECT_EQ(written["components"][0]["bursts"][0]["count"], 7);
}

}  // namespace
}  // namespace engine
