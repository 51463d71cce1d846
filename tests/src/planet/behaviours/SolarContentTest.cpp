// The demo's solar-system course as the app loads it: its background scene and every body from
// their glTF files with the app's component registry. Nothing is "not registered"; the bodies of
// the solar-system group orbit and spin at their planet-table rates, the Moon goes round the
// Earth, the Earth's globe shows its night side by the revealing light, Saturn has its rings, the
// comet streams its tail and the sun glows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/gltf/GltfImport.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/model/ModelComponents.h"
#include "src/planet/behaviours/RevealNightEarthTexture.h"
#include "src/planet/behaviours/RevealingLightRotation.h"
#include "src/planet/behaviours/RotateAround.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Pictures.h"

namespace orvella {
namespace {

using engine::SceneObject;

class SolarContentTest : public ::testing::Test {
protected:
    // The registrations the app makes before its first bundle loads.
    SolarContentTest() : h(Config()) {
        engine::RegisterScene3dComponentsOnce();
        engine::RegisterPhysicsComponentsOnce();
        RegisterModelComponents(engine::ComponentRegistry::Default());
    }
    static engine::HarnessConfig Config() {
        engine::HarnessConfig c;
        c.frameDelta = 1.0 / 50.0;
        return c;
    }
    SceneObject* Load(const Model& model, const std::string& name) {
        std::string error;
        auto tree = engine::ImportGlb(WriteGlb(model), name, &error);
        EXPECT_NE(tree, nullptr) << error;
        return tree ? &h.GetScene().AddRoot(std::move(tree)) : nullptr;
    }
    static const CourseEntry& Course() {
        const CourseEntry* c = FindCourse("4");
        EXPECT_NE(c, nullptr);
        return *c;
    }
    static const ModelEntry& Entry(const std::string& id) {
        for (const ModelEntry& m : Course().models)
            if (m.id == id) return m;
        ADD_FAILURE() << "no body " << id;
        return Course().models.front();
    }
    engine::HeadlessHarness h;
};

// The rows the planet show and the relation view read: a show type, comparison bodies of the
// course that are bigger (type 1) or smaller (type 0) than the body, the two zoom sizes and
// timers, the idle and orbit sizes, the periods the orbits turn at, and both narrations.
TEST_F(SolarContentTest, EveryBodyHasItsShowRowsAndNarration) {
    for (const ModelEntry& m : Course().models) {
        const PlanetShow& show = m.planet;
        SCOPED_TRACE(m.id);
        ASSERT_TRUE(show.type == "0" || show.type == "1" || show.type == "2");
        ASSERT_FALSE(show.compare.empty());
        EXPECT_LE(show.compare.size(), 2u);
        for (const std::string& other : show.compare) {
            ASSERT_NE(other, m.id);
            const float theirs = Entry(other).scale;
            if (show.type == "1") {
                EXPECT_GT(theirs, m.scale) << other;
            } else if (show.type == "0") {
                EXPECT_LT(theirs, m.scale) << other;
            }
        }
        EXPECT_GT(show.c0, 0.0f);
        EXPECT_GE(show.c1, show.c0);
        EXPECT_GT(show.t0, 0.0f);
        // The bigger-bodies show waits T1 − T0 − 2.5 s after the first fly-in.
        EXPECT_GE(show.t1 - show.t0 - 2.5f, 0.0f);
        EXPECT_GT(show.idleSize, m.scale) << "the idle view holds the whole body";
        EXPECT_GT(show.orbitDistance, 0.0f);
        // The Sun goes round nothing: its year is 0.
        EXPECT_EQ(std::stof(show.sunDays) > 0.0f, m.kind != "sun");
        EXPECT_GT(std::stof(show.selfDays), 0.0f);
        EXPECT_FALSE(show.interText.empty());
        EXPECT_FALSE(show.sizeText.empty());
        if (show.satelliteOf != "0") {
            EXPECT_EQ(Entry(show.satelliteOf).id, show.satelliteOf);
        }
    }
    EXPECT_EQ(Entry("4").planet.satelliteOf, "3") << "the Moon is found under the Earth";
    EXPECT_EQ(Entry("4").planet.type, "2") << "the Moon's close-up with its two markers";
}

TEST_F(SolarContentTest, TheSceneAndEveryBodyLoadWithEveryBehaviourRegistered) {
    ASSERT_NE(Load(BuildScene("space"), "BgScenes"), nullptr);
    for (const ModelEntry& m : Course().models) {
        ASSERT_NE(Load(BuildEntryModel(Course(), m), m.id), nullptr) << m.id;
    }
    h.Step(3);
    EXPECT_FALSE(h.Log().Contains("not registered"));
    EXPECT_FALSE(h.Log().Contains("not found"));
    EXPECT_NE(h.GetScene().FindObject("BgScenes/sunLight")->GetComponent<RotateAround>(), nullptr);
}

TEST_F(SolarContentTest, TheGroupsBodiesOrbitAndSpinAtTheirPlanetTableRates) {
    SceneObject* scene = Load(BuildScene("space"), "BgScenes");
    ASSERT_NE(scene, nullptr);
    SceneObject* group = &scene->GetTransform().GetChild(0)->GetSceneObject();
    EXPECT_EQ(group->Name(), "SolarSystem");
    group->SetActive(true);
    struct Case {
        const char* path;
        const char* centre;
    };
    const Case cases[] = {{"2", "1"},  {"3", "1"},  {"8", "1"},
                          {"10", "1"}, {"11", "1"}, {"3/4", "3"}};
    for (const Case& c : cases) {
        SceneObject* body = group->Find(c.path);
        ASSERT_NE(body, nullptr) << c.path;
        auto* orbit = body->GetComponent<RotateAround>();
        ASSERT_NE(orbit, nullptr) << c.path;
        EXPECT_EQ(orbit->centerMass.Get(), &group->Find(c.centre)->GetTransform()) << c.path;
        const std::string id = std::string(c.path).substr(std::string(c.path).rfind('/') + 1);
        EXPECT_FLOAT_EQ(orbit->rotationAroundSunDays, std::stof(Entry(id).planet.sunDays)) << id;
        EXPECT_FALSE(orbit->bAutoRoundSelf) << "the globe spins, not the orbit" << id;
        auto* spin = body->Find("MoveObj")->GetComponent<RotateAround>();
        ASSERT_NE(spin, nullptr) << c.path;
        EXPECT_NEAR(spin->planetSpeedRotation, 1.0f / std::stof(Entry(id).planet.selfDays), 1e-6f);
        EXPECT_EQ(spin->centerMass.Get(), nullptr);
    }
    EXPECT_EQ(group->Find("1")->GetComponent<RotateAround>(), nullptr) << "the Sun stays put";

    // A second of frames at 50 a second: the Earth goes 3° round the Sun, Mercury about 12.5°.
    SceneObject* sun = group->Find("1");
    const auto heading = [&](const char* path) {
        const glm::vec3 d =
            group->Find(path)->GetTransform().Position() - sun->GetTransform().Position();
        return glm::degrees(std::atan2(d.z, d.x));
    };
    h.Step();
    const float earth0 = heading("3"), mercury0 = heading("2");
    h.Step(50);
    EXPECT_NEAR(std::abs(heading("3") - earth0), 50 * 0.06f * 365.25f / 365.0f, 0.01f);
    EXPECT_NEAR(std::abs(heading("2") - mercury0), 50 * 0.06f * 365.25f / 88.0f, 0.05f);
}

TEST_F(SolarContentTest, TheEarthShowsItsNightSideByTheRevealingLight) {
    SceneObject* scene = Load(BuildScene("space"), "BgScenes");
    SceneObject* earth = Load(BuildEntryModel(Course(), Entry("3")), "3");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(earth, nullptr);
    SceneObject* light = scene->Find("RevealingLight");
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->GetComponent<RevealingLightRotation>(), nullptr);
    SceneObject* globe = earth->Find("MoveObj/Globe");
    ASSERT_NE(globe, nullptr);
    ASSERT_NE(globe->GetComponent<RevealNightEarthTexture>(), nullptr);
    auto* renderer = globe->GetComponent<engine::MeshRenderer>();
    const engine::MaterialPtr shared = renderer->GetSharedMaterial();
    EXPECT_EQ(shared->Shader(), "Custom/NightEarth");
    ASSERT_NE(shared->GetTexture("_NightTex"), nullptr);
    EXPECT_NE(shared->GetTexture("_NightTex"), shared->MainTexture());
    h.Step(2);
    EXPECT_EQ(light->GetTransform().Position(),
              globe->GetTransform().Position() + glm::vec3(0, 0, 4.3f));
    const glm::vec4 dir = renderer->GetMaterial()->GetVector("_LightDir");
    EXPECT_NEAR(glm::length(glm::vec3(dir)), 1.0f, 1e-4f);
    EXPECT_EQ(dir.w, 0.0f);
}

TEST_F(SolarContentTest, RingsMoonsTailAndGlow) {
    SceneObject* saturn = Load(BuildEntryModel(Course(), Entry("8")), "8");
    ASSERT_NE(saturn, nullptr);
    EXPECT_NE(saturn->Find("circle"), nullptr);
    EXPECT_NE(saturn->Find("satellites/titan"), nullptr);
    SceneObject* earth = Load(BuildEntryModel(Course(), Entry("3")), "3");
    EXPECT_NE(earth->Find("satellites/moon"), nullptr);

    SceneObject* comet = Load(BuildEntryModel(Course(), Entry("11")), "11");
    SceneObject* sun = Load(BuildEntryModel(Course(), Entry("1")), "1");
    ASSERT_NE(comet, nullptr);
    ASSERT_NE(sun, nullptr);
    h.StepSeconds(3.0);
    for (SceneObject* fx : {comet->Find("tailParticles"), sun->Find("glow")}) {
        ASSERT_NE(fx, nullptr);
        auto* particles = fx->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(particles, nullptr) << fx->Name();
        EXPECT_TRUE(particles->IsPlaying()) << fx->Name();
        EXPECT_GT(particles->ParticleCount(), 40u) << fx->Name();
        EXPECT_TRUE(particles->bScaleWithHierarchy) << fx->Name();
    }
    // The tail streams away from the nucleus along the comet's −x.
    auto* tail = comet->Find("tailParticles")->GetComponent<engine::ParticleSystem>();
    const glm::vec3 centre = tail->WorldBounds().center;
    const glm::vec3 nucleus = comet->GetTransform().Position();
    EXPECT_GT(glm::length(centre - nucleus), 3.0f * comet->GetTransform().LossyScale().x);
}

}  // namespace
}  // namespace orvella
