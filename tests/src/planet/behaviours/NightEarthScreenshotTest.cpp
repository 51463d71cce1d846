// The demo's solar-system bodies drawn by the GL renderer (Mesa llvmpipe offscreen) as the idle
// view shows them: orthographic from (0, 0, −500), the sun light where the planet camera puts
// it, the course's background scene around them. The Earth shows its day side and, round to the
// right, its night side with the city lights; the comet streams its tail; the sun glows; Saturn
// wears its rings. Pictures are kept under the build's artifacts folder for people to look at and
// compared with their references (tests/reference-images).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "GlTestContext.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gltf/GltfImport.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/scene3d/RenderTexture.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/ReferenceImage.h"
#include "src/model/ModelComponents.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Pictures.h"

namespace orvella {
namespace {

using engine::Camera;
using engine::Rgba8;
using engine::SceneObject;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

class NightEarthScreenshotTest : public ::testing::Test {
protected:
    NightEarthScreenshotTest() : h(Config()) {}
    static engine::HarnessConfig Config() {
        engine::HarnessConfig c;
        c.frameDelta = 1.0 / 50.0;
        c.screenWidth = WIDTH;
        c.screenHeight = HEIGHT;
        return c;
    }
    void SetUp() override {
        context = engine::testing::SharedGlContext();
        ASSERT_NE(context.renderer, nullptr) << "no GL context on the offscreen driver";
        engine::RenderSettings::Reset();
        scenes = std::make_unique<engine::SceneRenderer>(*context.renderer);
        engine::RegisterScene3dComponentsOnce();
        engine::RegisterPhysicsComponentsOnce();
        RegisterModelComponents(engine::ComponentRegistry::Default());
    }
    void TearDown() override {
        scenes.reset();
        engine::RenderSettings::Reset();
    }

    static const CourseEntry& Course() { return *FindCourse("4"); }
    static const ModelEntry& Entry(const std::string& id) {
        for (const ModelEntry& m : Course().models)
            if (m.id == id) return m;
        return Course().models.front();
    }

    // The course's scene and one body at its table scale, in the idle view, `seconds` in.
    SceneObject* ShowBody(const std::string& id, double seconds = 1.0) {
        std::string error;
        auto scene = engine::ImportGlb(WriteGlb(BuildScene("space")), "BgScenes", &error);
        EXPECT_NE(scene, nullptr) << error;
        SceneObject& bg = h.GetScene().AddRoot(std::move(scene));
        // Where the planet camera puts the sun light for every body.
        SceneObject* sunLight = bg.Find("sunLight");
        sunLight->GetTransform().SetPosition({5.8f, 50.0f, -1.2f});
        sunLight->GetTransform().SetEulerAngles({5.613f, 8.463f, 4.443f});

        const ModelEntry& entry = Entry(id);
        auto model = engine::ImportGlb(WriteGlb(BuildEntryModel(Course(), entry)), id, &error);
        EXPECT_NE(model, nullptr) << error;
        SceneObject& body = h.GetScene().AddRoot(std::move(model));
        body.GetTransform().SetLocalScale(glm::vec3(entry.scale));

        SceneObject* eye = h.CreateObject("Main Camera");
        eye->SetTag(Camera::MAIN_CAMERA_TAG);
        eye->GetTransform().SetPosition({0.0f, 0.0f, -500.0f});
        camera = eye->AddComponent<Camera>();
        camera->bOrthographic = true;
        camera->orthographicSize = entry.planet.idleSize;
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = {0.02f, 0.02f, 0.06f, 1.0f};
        h.StepSeconds(seconds);
        EXPECT_FALSE(h.Log().Contains("not registered"));
        return &body;
    }

    const engine::Texture& Shoot(const std::string& name) {
        camera->targetTexture = std::make_shared<engine::RenderTexture>(WIDTH, HEIGHT);
        camera->targetTexture->RequestReadBack();
        engine::GlRenderer& r = *context.renderer;
        r.BeginFrame(context.window->DrawableWidth(), context.window->DrawableHeight());
        scenes->Render(h.GetScene());
        r.EndFrame();
        const engine::Texture& picture = camera->targetTexture->ReadBackPixels();
        EXPECT_EQ(picture.Width(), WIDTH);
        engine::SaveImage(picture, engine::testing::ArtifactPath(name));
        EXPECT_TRUE(engine::MatchesReference(picture, std::filesystem::path(name).stem().string()));
        return picture;
    }

    Rgba8 At(const engine::Texture& picture, const glm::vec3& world) const {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return engine::GetPixel(picture, static_cast<int>(s.x),
                                picture.Height() - 1 - static_cast<int>(s.y));
    }

    // Pixels of a disc of `radius` (world) round the centre within x in [x0, x1] × radius.
    struct Half {
        int pixels = 0, cityLights = 0;
        double brightness = 0;
    };
    Half Survey(const engine::Texture& picture, float radius, float x0, float x1) const {
        Half half;
        for (float y = -0.9f; y <= 0.9f; y += 0.02f) {
            for (float x = x0; x <= x1; x += 0.02f) {
                if (x * x + y * y > 0.85f) continue;
                const Rgba8 c = At(picture, glm::vec3(x, y, 0) * radius);
                ++half.pixels;
                half.brightness += (c.r + c.g + c.b) / 3.0;
                // Warm lamp light: bright, red and green well above blue.
                if (c.r > 120 && c.g > 80 && c.r > c.b + 60) ++half.cityLights;
            }
        }
        half.brightness /= std::max(1, half.pixels);
        return half;
    }

    engine::testing::GlTestContext context;
    engine::HeadlessHarness h;
    std::unique_ptr<engine::SceneRenderer> scenes;
    Camera* camera = nullptr;
};

std::string Text(Rgba8 c) { return fmt::format("({}, {}, {})", c.r, c.g, c.b); }

TEST_F(NightEarthScreenshotTest, TheEarthsNightSideShowsItsCityLights) {
    ShowBody("3");
    const engine::Texture& picture = Shoot("solar-earth-night.png");
    const Half day = Survey(picture, 1.0f, -0.9f, -0.3f);
    const Half night = Survey(picture, 1.0f, 0.45f, 0.9f);
    EXPECT_GT(day.brightness, night.brightness + 40) << day.brightness << " " << night.brightness;
    EXPECT_GT(night.cityLights, 8) << "of " << night.pixels;
    EXPECT_LT(day.cityLights, night.cityLights / 4 + 1) << "the day side drowns them";
    // Beyond the globe (and its thin air) it is space.
    const Rgba8 space = At(picture, {1.6f, 0.0f, 0.0f});
    EXPECT_LT(space.r + space.g + space.b, 60) << Text(space);
}

TEST_F(NightEarthScreenshotTest, TheCometStreamsItsTail) {
    SceneObject* comet = ShowBody("11", 4.0);  // the first particles have reached the tail's end
    const engine::Texture& cometPicture = Shoot("solar-comet.png");
    // The tail streams from the nucleus the way its emitter faces, far beyond it, and shines.
    const float s = comet->GetTransform().LossyScale().x;
    const glm::vec3 away = comet->Find("tailParticles")->GetTransform().Forward();
    EXPECT_GT(std::abs(away.x), 0.99f) << "sideways in the idle view";
    for (float along : {4.0f, 8.0f}) {
        const Rgba8 tail = At(cometPicture, away * along * s);
        EXPECT_GT(tail.b, 90) << along << " " << Text(tail);
    }
    // The other side of the nucleus is dark.
    const Rgba8 ahead = At(cometPicture, -away * 6.0f * s);
    EXPECT_LT(ahead.b, 40) << Text(ahead);
}

TEST_F(NightEarthScreenshotTest, TheSunGlowsBeyondItsDisc) {
    SceneObject* sun = ShowBody("1", 4.0);  // the glow has filled up
    const engine::Texture& picture = Shoot("solar-sun.png");
    const float r = sun->GetTransform().LossyScale().x;
    const Rgba8 centre = At(picture, {0.0f, 0.0f, 0.0f});
    EXPECT_GT(centre.r, 230) << Text(centre);
    EXPECT_GT(centre.r, centre.b + 80) << Text(centre);
    // Just outside the disc the glow still lights the dark.
    const Rgba8 rim = At(picture, {1.18f * r, 0.0f, 0.0f});
    EXPECT_GT(rim.r, 60) << Text(rim);
}

TEST_F(NightEarthScreenshotTest, SaturnWearsItsRings) {
    SceneObject* saturn = ShowBody("8");
    const engine::Texture& picture = Shoot("solar-saturn.png");
    const float r = saturn->GetTransform().LossyScale().x;
    // The rings reach well beyond the globe on both sides.
    for (float side : {-1.0f, 1.0f}) {
        const Rgba8 ring = At(picture, {side * 1.6f * r, 0.0f, 0.0f});
        EXPECT_GT(ring.r, 80) << side << " " << Text(ring);
    }
}

TEST_F(NightEarthScreenshotTest, TheSolarSystemGroupShowsItsBodiesOnTheirOrbits) {
    std::string error;
    auto scene = engine::ImportGlb(WriteGlb(BuildScene("space")), "BgScenes", &error);
    ASSERT_NE(scene, nullptr) << error;
    SceneObject& bg = h.GetScene().AddRoot(std::move(scene));
    SceneObject* group = &bg.GetTransform().GetChild(0)->GetSceneObject();
    group->SetActive(true);
    // Where the relation view puts the sun light and its overview camera.
    SceneObject* sunLight = bg.Find("sunLight");
    sunLight->GetTransform().SetPosition({-42.0f, 44.9f, -342.3f});
    sunLight->GetTransform().SetEulerAngles({1.049f, -31.36f, -7.077f});
    SceneObject* eye = h.CreateObject("Main Camera");
    eye->SetTag(Camera::MAIN_CAMERA_TAG);
    eye->GetTransform().SetPosition({91.6f, 33.0f, -2.0f});
    eye->GetTransform().SetEulerAngles({19.6f, -89.4f, -11.7f});
    camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 45.0f;
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.02f, 0.02f, 0.06f, 1.0f};
    h.StepSeconds(4.0);
    EXPECT_FALSE(h.Log().Contains("not registered"));

    const engine::Texture& picture = Shoot("solar-system-group.png");
    const Rgba8 sun = At(picture, group->Find("1")->GetTransform().Position());
    EXPECT_GT(sun.r, 180) << Text(sun);
    for (const char* body : {"3", "7", "8"}) {
        const glm::vec3 at = group->Find(body)->GetTransform().Position();
        const glm::vec3 onScreen = camera->WorldToScreenPoint(at);
        EXPECT_GT(onScreen.x, 0.0f) << body;
        EXPECT_LT(onScreen.x, static_cast<float>(WIDTH)) << body;
        const Rgba8 c = At(picture, at);
        EXPECT_GT(c.r + c.g + c.b, 120) << body << " " << Text(c);
    }
}

}  // namespace
}  // namespace orvella
