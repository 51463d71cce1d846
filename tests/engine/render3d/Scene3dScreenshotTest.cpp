// The GL backend drawing 3D scenes offscreen (Mesa llvmpipe): a lit, textured, skinned glTF model
// mid-animation with a sky box and sparks at 1280×720; an orthographic sphere; the painting and the
// night-side surfaces. Pictures are saved under the build's artifacts folder for people to look
// at and compared with their references (tests/reference-images); the probes check what a person
// would.
#include <filesystem>
#include <iterator>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "Scene3dKit.h"
#include "TailGlb.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gltf/GltfImport.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/render3d/ShaderLibrary.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/ReferenceImage.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"

namespace engine {
namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

class Scene3dScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = testing::SharedGlContext();
        ASSERT_NE(context.renderer, nullptr) << "no GL context on the offscreen driver";
        RenderSettings::Reset();
        // Has to follow the assertion, which leaves SetUp when there is no context; GoogleTest
        // then skips the test body but still calls TearDown, where resetting an empty pointer does
        // nothing.
        scenes = std::make_unique<SceneRenderer>(*context.renderer);
    }
    void TearDown() override {
        scenes.reset();
        RenderSettings::Reset();
    }

    // Draws the scene once with `camera` rendering into a 1280×720 texture, reads it back, saves
    // it as `name` and compares it with the reference of that name.
    const Texture& Shoot(Camera& camera, const std::string& name) {
        if (!camera.targetTexture) {
            camera.targetTexture = std::make_shared<RenderTexture>(WIDTH, HEIGHT);
        }
        camera.targetTexture->RequestReadBack();
        GlRenderer& r = *context.renderer;
        r.BeginFrame(context.window->DrawableWidth(), context.window->DrawableHeight());
        scenes->Render(harness.GetScene());
        r.EndFrame();
        const Texture& picture = camera.targetTexture->ReadBackPixels();
        EXPECT_EQ(picture.Width(), WIDTH);
        SaveImage(picture, testing::ArtifactPath(name));
        EXPECT_TRUE(MatchesReference(picture, std::filesystem::path(name).stem().string()));
        return picture;
    }

    // A camera of the test's scene clearing to black.
    Camera* BlackCamera(const glm::vec3& position, const glm::vec3& lookAt) {
        Camera* camera = testing::AddCamera(harness.GetScene(), position, lookAt);
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        return camera;
    }

    // The colour where `world` lands in the camera's picture.
    static Rgba8 At(const Texture& picture, const Camera& camera, const glm::vec3& world) {
        // Screen y counts from the bottom and picture rows from the top, hence the flip: y = 0
        // becomes row 719. Nothing is clamped, so the point has to be in the camera's view. The
        // pixel shows whatever is nearest along that line, not necessarily the point itself.
        const glm::vec3 s = camera.WorldToScreenPoint(world);
        return GetPixel(picture, static_cast<int>(s.x),
                        picture.Height() - 1 - static_cast<int>(s.y));
    }

    testing::GlTestContext context;
    HeadlessHarness harness;
    std::unique_ptr<SceneRenderer> scenes;
};

bool Near(Rgba8 c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

std::string Text(Rgba8 c) { return fmt::format("({}, {}, {})", c.r, c.g, c.b); }

TEST_F(Scene3dScreenshotTest, SkinnedModelWithSkyAndSparks) {
    Scene& scene = harness.GetScene();
    RenderSettings::SetSkybox(testing::MakeSkyMaterial());
    RenderSettings::SetAmbientLight(glm::vec4(0.25f, 0.25f, 0.3f, 1.0f));
    Camera* camera = testing::AddCamera(scene, {0.0f, 1.6f, -5.0f}, {0.0f, 1.1f, 0.0f});
    camera->fieldOfView = 50.0f;

    SceneObject* sun = scene.CreateObject("Sun");
    // With +Z forward and positive pitch downwards, these angles send the light along about (0.32,
    // -0.77, 0.56). It comes from the upper left on the camera's side, so the model's -X side is
    // the lit one.
    sun->GetTransform().SetEulerAngles({50.0f, 30.0f, 0.0f});
    auto* light = sun->AddComponent<Light>();
    light->intensity = 1.1f;

    auto ground = std::make_shared<Material>();
    ground->SetMainTexture(testing::MakeChecker(256, 8, {200, 200, 200, 255}, {90, 110, 90, 255}));
    ground->SetTextureScale("_MainTex", glm::vec2(4.0f));
    SceneObject* floor = scene.CreateObject("Floor");
    floor->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // the quad faces up
    floor->GetTransform().SetLocalScale({12.0f, 12.0f, 1.0f});
    floor->AddComponent<MeshRenderer>(Mesh::CreateQuad())->SetSharedMaterial(ground);

    // The model: the tail as a .glb (red and yellow bands, so the bend is easy to see) with its
    // idle animation curling it; one second in it is curled the most.
    testing::TailGlbDesc desc;
    // Bands are 8 pixels high, 8 of them from top to bottom, starting with yellow. Both colours
    // have a blue of 60, which is what lets the probes tell the tail from the sky.
    desc.textures = {testing::MakeTexture(64, 64, [](int, int y) {
        return (y / 8) % 2 ? glm::u8vec4(230, 60, 40, 255) : glm::u8vec4(250, 210, 60, 255);
    })};
    std::string error;
    std::unique_ptr<SceneObject> imported = ImportGlb(testing::WriteTailGlb(desc), "Tail", &error);
    ASSERT_NE(imported, nullptr) << error;
    SceneObject& model = scene.AddRoot(std::move(imported));
    model.GetTransform().SetPosition({0.3f, 0.0f, 0.0f});
    auto* animator = model.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(model.GetComponentInChildren<SkinnedMeshRenderer>(), nullptr);
    // A Tail filled by hand from the imported bones, so that Tip() works on the model; `object`
    // and `renderer` stay null.
    testing::Tail tail;
    tail.segment = desc.segment;
    for (int b = 0; b < desc.bones; ++b) {
        tail.bones.push_back(model.FindInDescendants("bone" + std::to_string(b)));
        ASSERT_NE(tail.bones.back(), nullptr);
    }
    // One step starts the idle state while the tail is still almost straight, so the tip measured
    // next is the reference for the bend.
    harness.Step();
    EXPECT_TRUE(animator->IsInState("daiji"));
    const glm::vec3 straightTip = tail.Tip();

    ParticleSystem* sparks = testing::AddSparks(scene, {-1.6f, 0.2f, -0.5f});
    harness.StepSeconds(1.0);
    EXPECT_TRUE(animator->IsPlaying());
    ASSERT_GT(sparks->ParticleCount(), 20u);
    const glm::vec3 bentTip = tail.Tip();

    const Texture& picture = Shoot(*camera, "scene3d-skinned-1280x720.png");

    // Sky: blue at the top of the picture, warm at the horizon (just above the ground's edge).
    const Rgba8 top = GetPixel(picture, 20, 4);
    EXPECT_GT(top.b, top.r + 10) << Text(top);
    // This point is about 121 units away and 4.4 above the camera, some 2° over the horizon, where
    // the sky picture is still close to its warm colour.
    const Rgba8 horizon = At(picture, *camera, {-60.0f, 6.0f, 100.0f});
    EXPECT_GT(horizon.r, horizon.b + 40) << Text(horizon);
    // The ground is lit: neither sky nor black.
    const Rgba8 floorPixel = At(picture, *camera, {2.5f, 0.0f, -1.5f});
    EXPECT_GT(floorPixel.g, 60) << Text(floorPixel);
    // In the checker's two colours red and green differ by at most 20, so the limit leaves room
    // for the tint of the lighting.
    EXPECT_LT(std::abs(floorPixel.r - floorPixel.g), 60) << Text(floorPixel);
    // The bent tail's tip region shows its red or yellow bands; where the straight tail would
    // have ended there is only sky, so the vertices followed the bones.
    const glm::vec3 nearTip = tail.bones.back()->GetTransform().TransformPoint({0.0f, 0.2f, 0.0f});
    const Rgba8 tip = At(picture, *camera, nearTip);
    EXPECT_GT(tip.r, 120) << Text(tip);
    EXPECT_LT(tip.b, 110) << Text(tip);
    const Rgba8 empty = At(picture, *camera, straightTip + glm::vec3(0.0f, -0.1f, 0.0f));
    EXPECT_GT(empty.b, 90) << "straight tip " << Text(empty);  // the bands have little blue
    EXPECT_LT(bentTip.x, straightTip.x - 0.5f);
    // The lit side (towards the sun) is brighter than the side facing away.
    const glm::vec3 base = tail.bones[0]->GetTransform().TransformPoint({0.0f, 0.35f, 0.0f});
    // Both probes share height and depth, so they meet the same band and the difference comes from
    // the light. The sum of red and green serves for either band colour.
    const Rgba8 litSide = At(picture, *camera, base + glm::vec3(-0.2f, 0.0f, -0.15f));
    const Rgba8 darkSide = At(picture, *camera, base + glm::vec3(0.2f, 0.0f, -0.15f));
    EXPECT_GT(litSide.r + litSide.g, darkSide.r + darkSide.g)
        << Text(litSide) << " vs " << Text(darkSide);
    // Sparks add orange light over the ground near the emitter.
    int bright = 0;
    const glm::vec3 emitter = sparks->GetTransform().Position() + glm::vec3(0.0f, 0.6f, 0.0f);
    const glm::vec3 s = camera->WorldToScreenPoint(emitter);
    for (int dy = -40; dy <= 40; dy += 4) {
        for (int dx = -40; dx <= 40; dx += 4) {
            const Rgba8 c = GetPixel(picture, static_cast<int>(s.x) + dx,
                                     HEIGHT - 1 - static_cast<int>(s.y) + dy);
            // Adds 1 for each orange pixel. Both ground colours have equal red and blue in the
            // texture, so the last condition keeps bright floor cells out of the count.
            bright += c.r > 200 && c.g > 110 && c.r > c.b + 60;
        }
    }
    EXPECT_GT(bright, 10);
}

TEST_F(Scene3dScreenshotTest, OrthographicSphereIsRound) {
    Scene& scene = harness.GetScene();
    Camera* camera = testing::AddCamera(scene, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    camera->bOrthographic = true;
    camera->orthographicSize = 1.0f;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    SceneObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({0.0f, 0.0f, 0.0f});  // shining along +Z, at the sphere
    sun->AddComponent<Light>();
    auto red = std::make_shared<Material>();
    red->SetColor(glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
    scene.CreateObject("Sphere")
        ->AddComponent<MeshRenderer>(Mesh::CreateSphere(48, 24))
        ->SetSharedMaterial(red);

    const Texture& picture = Shoot(*camera, "scene3d-ortho-sphere.png");
    // Height 2 units over 720 px: the radius 0.5 is 180 px, whatever the aspect.
    const int cx = WIDTH / 2, cy = HEIGHT / 2;
    // The outer points lie 10 px inside the edge. There the surface is turned about 71° away from
    // the light, so red is dim and its limit is low.
    for (auto [dx, dy] : {std::pair{0, 0}, {170, 0}, {-170, 0}, {0, 170}, {0, -170}}) {
        const Rgba8 inside = GetPixel(picture, cx + dx, cy + dy);
        EXPECT_GT(inside.r, 40) << dx << "," << dy << " " << Text(inside);
        EXPECT_LT(inside.g, inside.r) << dx << "," << dy;
    }
    // Just outside the edge on both axes. The diagonal point is what proves roundness: its
    // distance is √(140² + 140²) ≈ 198 px, past a circle of 180 but inside a square of that half
    // width.
    for (auto [dx, dy] : {std::pair{192, 0}, {-192, 0}, {0, 192}, {0, -192}, {140, 140}}) {
        EXPECT_TRUE(Near(GetPixel(picture, cx + dx, cy + dy), 0, 0, 0, 2)) << dx << "," << dy;
    }
    // Facing the light, the centre is the brightest.
    EXPECT_GT(GetPixel(picture, cx, cy).r, GetPixel(picture, cx + 160, cy).r);
}

TEST_F(Scene3dScreenshotTest, EveryProgramCompilesAndLinks) {
    EXPECT_TRUE(LoadShaders3d(*context.renderer));
    for (int s = 0; s < SURFACE_COUNT; ++s) {
        for (bool skinned : {false, true}) {
            EXPECT_TRUE(context.renderer->HasShader(ProgramName(static_cast<Surface>(s), skinned)));
        }
    }
}

// Four colours, one per quarter: left-near red, right-near green, left-far blue, right-far white.
TexturePtr Quarters() {
    return testing::MakeTexture(64, 64, [](int x, int y) {
        const bool right = x >= 32, far = y < 32;  // rows run from the top (v = 1) down
        if (far) {
            return right ? glm::u8vec4(255, 255, 255, 255) : glm::u8vec4(0, 0, 255, 255);
        }
        return right ? glm::u8vec4(0, 255, 0, 255) : glm::u8vec4(255, 0, 0, 255);
    });
}

TEST_F(Scene3dScreenshotTest, PaintingSurfaceTakesItsColoursFromThePageInThePicture) {
    Scene& scene = harness.GetScene();
    // The page: 2 × 2 units lying on the ground, its picture's left edge at -X, far edge at +Z.
    auto page = std::make_shared<Material>(std::string(SHADER_UNLIT));
    page->SetMainTexture(Quarters());
    SceneObject* pageObject = scene.CreateObject("Page");
    pageObject->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    pageObject->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
    pageObject->AddComponent<MeshRenderer>(Mesh::CreateQuad())->SetSharedMaterial(page);

    // The capture camera sees the page at a slant, so a plain screen mapping would be wrong.
    Camera* capture = testing::AddCamera(scene, {0.6f, 2.5f, -2.2f}, {0.0f, 0.0f, 0.0f});
    // AddCamera gives out the main camera tag each time; this camera hands it back so that the one
    // added later is the only holder.
    capture->GetSceneObject().SetTag("Untagged");
    // 31 is binary 11111, layers 0 to 4, so the model on layer 5 stays out of the captured
    // picture.
    capture->cullingMask = 31;
    capture->clearFlags = CameraClearFlags::SolidColor;
    capture->backgroundColor = {0, 0, 0, 1};
    capture->targetTexture = std::make_shared<RenderTexture>(WIDTH, HEIGHT, -50);
    // A disabled camera is drawn only on request. Render() places the request, the frame inside
    // Shoot serves it, and the last check of the test confirms that it is not left pending.
    capture->SetEnabled(false);
    capture->Render();

    // The model: a quad on layer 5 (not captured) facing the main camera, away from the page.
    auto painting = std::make_shared<Material>("Sample/TextureSample");
    painting->SetTexture("_MainTex", capture->targetTexture);
    // The page's corners in world space, in the order left-far, left-near, right-far, right-near.
    // The quad is scaled to 2 × 2 around the origin, so they lie at ±1; moving or scaling the page
    // means changing these too.
    painting->SetVector("_Uvpoint1", {-1.0f, 0.0f, 1.0f, 1.0f});
    painting->SetVector("_Uvpoint2", {-1.0f, 0.0f, -1.0f, 1.0f});
    painting->SetVector("_Uvpoint3", {1.0f, 0.0f, 1.0f, 1.0f});
    painting->SetVector("_Uvpoint4", {1.0f, 0.0f, -1.0f, 1.0f});
    SceneObject* model = scene.CreateObject("Model");
    model->SetLayer(5);
    model->GetTransform().SetPosition({6.0f, 1.0f, 0.0f});
    model->AddComponent<MeshRenderer>(Mesh::CreateQuad())->SetSharedMaterial(painting);
    Camera* camera = testing::AddCamera(scene, {6.0f, 1.0f, -2.0f}, {6.0f, 1.0f, 0.0f});
    // Puts this camera after the capture camera, so the picture it samples has already been drawn
    // in the same frame.
    camera->depth = 1.0f;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.3f, 0.3f, 0.3f, 1.0f};

    const Texture& picture = Shoot(*camera, "scene3d-painting.png");
    struct Probe {
        glm::vec2 local;
        int r, g, b;
    };
    // Each probe is the middle of one quarter of the model's quad. Its lower half shows the page's
    // near half, so the lower left is red and the upper right white.
    const Probe probes[] = {{{-0.25f, -0.25f}, 255, 0, 0},
                            {{0.25f, -0.25f}, 0, 255, 0},
                            {{-0.25f, 0.25f}, 0, 0, 255},
                            {{0.25f, 0.25f}, 255, 255, 255}};
    for (const Probe& p : probes) {
        const Rgba8 c = At(picture, *camera, model->GetTransform().TransformPoint({p.local, 0.0f}));
        EXPECT_TRUE(Near(c, p.r, p.g, p.b, 40)) << p.local.x << "," << p.local.y << " " << Text(c);
    }
    EXPECT_FALSE(capture->RenderRequested());
}

TEST_F(Scene3dScreenshotTest, NightEarthShowsCityLightsOnItsDarkSide) {
    Scene& scene = harness.GetScene();
    Camera* camera = BlackCamera({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    auto earth = std::make_shared<Material>("Custom/NightEarth");
    earth->SetMainTexture(
        testing::MakeTexture(8, 8, [](int, int) { return glm::u8vec4(60, 120, 255, 255); }));
    earth->SetTexture("_NightTex", testing::MakeTexture(8, 8, [](int, int) {
                          return glm::u8vec4(255, 200, 0, 255);
                      }));
    earth->SetVector("_LightDir", {1.0f, 0.0f, 0.0f, 0.0f});  // shining towards +X
    scene.CreateObject("Earth")
        ->AddComponent<MeshRenderer>(Mesh::CreateSphere(48, 24))
        ->SetSharedMaterial(earth);

    const Texture& picture = Shoot(*camera, "scene3d-night-earth.png");
    // Both points are 0.46 from the centre, just below the surface and on the camera's side, so
    // the pixels show the sphere's front to the left and right of the border between day and
    // night.
    const Rgba8 day = At(picture, *camera, {-0.3f, 0.0f, -0.35f});
    const Rgba8 night = At(picture, *camera, {0.3f, 0.0f, -0.35f});
    EXPECT_GT(day.b, day.r + 80) << Text(day);
    // Red above 200 with blue below 60 fits the night texture (255, 200, 0) and not the day
    // texture (60, 120, 255).
    EXPECT_GT(night.r, 200) << Text(night);
    EXPECT_LT(night.b, 60) << Text(night);
}

TEST_F(Scene3dScreenshotTest, DirectionalCookieMasksTheLight) {
    Scene& scene = harness.GetScene();
    // The small step back in Z gives the camera a heading: it looks down at a pitch of about 89.9°
    // with yaw 0, so world +X is to the right in the picture.
    Camera* camera = BlackCamera({0.0f, 4.0f, -0.01f}, {0.0f, 0.0f, 0.0f});
    SceneObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // straight down
    auto* light = sun->AddComponent<Light>();
    // Two pixels across a cookieSize of 2 make each cell one unit wide, which is the distance
    // between the probes below.
    light->cookie = testing::MakeChecker(2, 2, {255, 255, 255, 255}, {0, 0, 0, 255});
    light->cookieSize = 2.0f;
    auto white = std::make_shared<Material>();
    SceneObject* floor = scene.CreateObject("Floor");
    floor->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    floor->GetTransform().SetLocalScale({4.0f, 4.0f, 1.0f});
    floor->AddComponent<MeshRenderer>(Mesh::CreateQuad())->SetSharedMaterial(white);

    const Texture& picture = Shoot(*camera, "scene3d-cookie.png");
    // Neighbouring cells of the cookie, one unit apart.
    const Rgba8 a = At(picture, *camera, {0.5f, 0.0f, 0.5f});
    const Rgba8 b = At(picture, *camera, {-0.5f, 0.0f, 0.5f});
    const Rgba8 c = At(picture, *camera, {-0.5f, 0.0f, -0.5f});
    // Absolute differences, since it does not matter which cells are lit: a and b are neighbours
    // and must differ, a and c are diagonal and must match.
    EXPECT_GT(std::abs(a.r - b.r), 120) << Text(a) << " " << Text(b);
    EXPECT_LT(std::abs(a.r - c.r), 20) << Text(a) << " " << Text(c);
}

TEST_F(Scene3dScreenshotTest, DemoLionWalksInTheMiddleOfItsClip) {
    Scene& scene = harness.GetScene();
    std::string error;
    std::unique_ptr<SceneObject> imported =
        ImportGlb(orvella::WriteGlb(orvella::BuildAnimal("lion", "lion")), "lion", &error);
    ASSERT_NE(imported, nullptr) << error;
    SceneObject& lion = scene.AddRoot(std::move(imported));
    lion.GetTransform().SetEulerAngles({0.0f, 150.0f, 0.0f});
    auto* animator = lion.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->Play("a1"));
    harness.StepSeconds(0.4);

    Bounds bounds;
    bool first = true;
    int renderers = 0;
    for (MeshRenderer* r : lion.GetComponentsInChildren<MeshRenderer>()) {
        // Grows the box around all renderers. The first one replaces the default box, which would
        // otherwise be part of the union; for later ones Encapsulate runs first, and the comma
        // operator then yields the grown box, which is assigned to itself.
        bounds = first ? r->WorldBounds() : (bounds.Encapsulate(r->WorldBounds()), bounds);
        first = false;
        ++renderers;
    }
    ASSERT_GT(renderers, 5);
    // The offset is scaled by the box's diagonal, so the framing stays the same whatever the size
    // of the model. The box was measured after the animation step and fits the pose that is drawn.
    Camera* camera = testing::AddCamera(
        scene, bounds.center + glm::vec3(0.0f, 0.25f, -1.1f) * glm::length(bounds.Size()),
        bounds.center);
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    SceneObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({40.0f, 20.0f, 0.0f});
    sun->AddComponent<Light>();
    RenderSettings::SetAmbientLight(glm::vec4(0.3f));

    const Texture& picture = Shoot(*camera, "scene3d-demo-lion.png");
    const Rgba8 body = At(picture, *camera, bounds.center);
    EXPECT_GT(body.r + body.g, 120) << Text(body);  // a warm, lit body, not the background
    EXPECT_EQ(scenes->Stats().cameras, 1u);
    EXPECT_GE(scenes->Stats().meshDraws, static_cast<uint32_t>(renderers));
}

TEST_F(Scene3dScreenshotTest, SideBySideCamerasClearOnlyTheirHalves) {
    Scene& scene = harness.GetScene();
    auto target = std::make_shared<RenderTexture>(WIDTH, HEIGHT);
    Camera* left = testing::AddCamera(scene, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    left->rect = {0.0f, 0.0f, 0.5f, 1.0f};
    left->clearFlags = CameraClearFlags::SolidColor;
    left->backgroundColor = {1.0f, 0.0f, 0.0f, 1.0f};
    left->targetTexture = target;
    Camera* right = testing::AddCamera(scene, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    right->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    right->clearFlags = CameraClearFlags::SolidColor;
    right->backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
    right->targetTexture = target;
    // The right camera draws second. If its clear ignored `rect`, it would wipe the left half, and
    // the red probe would fail.
    right->depth = 1.0f;
    auto white = std::make_shared<Material>(std::string(SHADER_UNLIT));
    scene.CreateObject("Ball")
        ->AddComponent<MeshRenderer>(Mesh::CreateSphere())
        ->SetSharedMaterial(white);

    const Texture& picture = Shoot(*right, "scene3d-side-by-side.png");
    EXPECT_TRUE(Near(GetPixel(picture, 20, 20), 255, 0, 0, 2));
    EXPECT_TRUE(Near(GetPixel(picture, WIDTH - 20, 20), 0, 0, 255, 2));
    // Each half shows the ball in its own middle (its own aspect: half as wide).
    EXPECT_TRUE(Near(GetPixel(picture, WIDTH / 4, HEIGHT / 2), 255, 255, 255, 2));
    EXPECT_TRUE(Near(GetPixel(picture, 3 * WIDTH / 4, HEIGHT / 2), 255, 255, 255, 2));
    // The column on the border may belong to either half, but it has to show a plain background,
    // neither the ball nor a blend.
    EXPECT_TRUE(Near(GetPixel(picture, WIDTH / 2, HEIGHT / 2), 255, 0, 0, 2) ||
                Near(GetPixel(picture, WIDTH / 2, HEIGHT / 2), 0, 0, 255, 2));
}

TEST_F(Scene3dScreenshotTest, ModelWithMoreJointsThanOneDrawTakesBendsAllOfThem) {
    Scene& scene = harness.GetScene();
    Camera* camera = BlackCamera({0.0f, 1.2f, -5.0f}, {0.0f, 1.2f, 0.0f});
    auto green = std::make_shared<Material>(std::string(SHADER_UNLIT));
    green->SetColor(glm::vec4(0.1f, 0.9f, 0.2f, 1.0f));
    // 100 bones of 0.025: the mesh needs two palettes or more.
    testing::Tail tail =
        testing::AddTail(scene, {0.0f, 0.0f, 0.0f}, 100, 0.025f, 0.12f, 200, 12, green);
    const glm::vec3 straightTip = tail.Tip();
    tail.Bend(1.2f);  // 120° over the length: the tip hangs far to the -X side
    const glm::vec3 bentTip = tail.Tip();
    // A tail 2.5 long, bent by about 119°, has its tip some 1.8 units to the side, so the limit of
    // 1 leaves room.
    ASSERT_LT(bentTip.x, straightTip.x - 1.0f);

    const Texture& picture = Shoot(*camera, "scene3d-many-joints.png");
    EXPECT_GT(scenes->Stats().meshDraws, 1u);  // one draw per palette
    const glm::vec3 nearTip = tail.bones.back()->GetTransform().TransformPoint({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Near(At(picture, *camera, nearTip), 25, 230, 51, 30));
    // A second probe halfway along, since a wrong palette could misplace one stretch of the tail
    // and leave the tip right.
    const glm::vec3 middle = tail.bones[50]->GetTransform().Position();
    EXPECT_TRUE(Near(At(picture, *camera, middle), 25, 230, 51, 30));
    EXPECT_TRUE(Near(At(picture, *camera, straightTip - glm::vec3(0.0f, 0.05f, 0.0f)), 0, 0, 0, 2));
}

TEST_F(Scene3dScreenshotTest, LightsShineOnlyOnTheLayersOfTheirMask) {
    Scene& scene = harness.GetScene();
    Camera* camera = BlackCamera({0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
    SceneObject* sun = scene.CreateObject("Sun");
    auto* light = sun->AddComponent<Light>();  // shining along +Z, at the spheres
    // Every bit except 4, the layer of the right sphere.
    light->cullingMask = ~(1u << 4);
    light->intensity = 0.5f;  // room for the lamp's blue
    SceneObject* point = scene.CreateObject("Lamp");
    point->GetTransform().SetPosition({-1.0f, 0.0f, -1.5f});
    auto* lamp = point->AddComponent<Light>();
    lamp->type = LightType::Point;
    lamp->color = {0.0f, 0.0f, 1.0f, 1.0f};
    lamp->intensity = 3.0f;
    // The left sphere's front is 1.0 from the lamp; the nearest point of the right one is about
    // 2.0 away, beyond the range.
    lamp->range = 1.5f;  // reaches the left sphere only
    RenderSettings::SetAmbientLight(glm::vec4(0.1f));
    auto white = std::make_shared<Material>();
    for (auto [name, x, layer] : {std::tuple{"Left", -1.0f, 0}, {"Right", 1.0f, 4}}) {
        SceneObject* ball = scene.CreateObject(name);
        ball->SetLayer(layer);
        ball->GetTransform().SetPosition({x, 0.0f, 0.0f});
        ball->AddComponent<MeshRenderer>(Mesh::CreateSphere())->SetSharedMaterial(white);
    }

    const Texture& picture = Shoot(*camera, "scene3d-light-layers.png");
    const Rgba8 lit = At(picture, *camera, {-1.0f, 0.0f, -0.5f});
    const Rgba8 unlit = At(picture, *camera, {1.0f, 0.0f, -0.5f});
    EXPECT_GT(lit.r, 80) << Text(lit);
    EXPECT_GT(lit.b, lit.r + 10) << Text(lit);  // plus the blue lamp nearby
    EXPECT_LT(unlit.r, 40) << Text(unlit);      // ambient only
    // White times the ambient 0.1 gives about 25, so the value has to lie between 10 and 40; zero
    // would mean that the ambient light was lost too.
    EXPECT_GT(unlit.r, 10) << Text(unlit);
}

TEST_F(Scene3dScreenshotTest, NormalMapsTiltTheSurfaceAlongUAndV) {
    Scene& scene = harness.GetScene();
    Camera* camera = BlackCamera({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f});
    auto* light = scene.CreateObject("Sun")->AddComponent<Light>();
    RenderSettings::SetAmbientLight(glm::vec4(0.1f));
    auto material = std::make_shared<Material>();
    material->SetFloat("_Glossiness", 0.0f);
    scene.CreateObject("Wall")
        ->AddComponent<MeshRenderer>(Mesh::CreateQuad())
        ->SetSharedMaterial(material);
    struct Case {
        glm::u8vec4 normal;  // tangent space: +X along u (world +X here), +Y along v (world +Y)
        glm::vec3 lightEuler;
        bool lit;
    };
    const Case cases[] = {
        {{217, 128, 217, 255}, {0.0f, -90.0f, 0.0f}, true},   // light from +X
        {{217, 128, 217, 255}, {0.0f, 90.0f, 0.0f}, false},   // light from -X
        {{128, 217, 217, 255}, {90.0f, 0.0f, 0.0f}, true},    // light from +Y
        {{128, 217, 217, 255}, {-90.0f, 0.0f, 0.0f}, false},  // light from -Y
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        material->SetTexture("_BumpMap",
                             testing::MakeTexture(4, 4, [&](int, int) { return c.normal; }));
        light->GetTransform().SetEulerAngles(c.lightEuler);
        const Texture& picture = Shoot(*camera, fmt::format("scene3d-normal-map-{}.png", i + 1));
        const Rgba8 centre = GetPixel(picture, WIDTH / 2, HEIGHT / 2);
        if (c.lit) {
            EXPECT_GT(centre.r, 120) << Text(centre);
        } else {
            EXPECT_LT(centre.r, 40) << Text(centre);  // ambient only
        }
    }
}

}  // namespace
}  // namespace engine
