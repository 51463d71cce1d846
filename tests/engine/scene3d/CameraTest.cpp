/*
 * Checks the camera's projection maths and its bookkeeping on cameras created in a headless scene
 * with a 1280 × 720 screen. The parameterised test takes points from the screen to the world and
 * back under several placements, while the plain tests pin known pixels, ray origins, the target
 * size, the main camera lookup, the draw order and the copying of settings. Screen points count
 * pixels from the bottom left, with the depth in world units as z. Each test builds its own
 * harness and cameras.
 */
#include "engine/scene3d/Camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// Compares component by component with an absolute tolerance, so eps is in whatever unit the
// vectors use: pixels for screen points, world units for positions. Both vectors are printed,
// because a failed glm::all alone would only say "false".
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

// One camera set-up for the round trip. The rect is in fractions of the target, so {0.5, 0.25,
// 0.5, 0.5} on 1280 × 720 is 640 × 360 pixels starting at (640, 180); an empty one keeps the
// default.
struct Placement {
    const char* name;
    bool bOrthographic;
    glm::vec3 position;
    glm::vec3 euler;
    ViewportRect rect;
};

class CameraMathTest : public ::testing::TestWithParam<Placement> {
protected:
    HeadlessHarness h;  // 1280 × 720 screen
};

// Screen → world → screen and world → screen → world agree for points all over the view.
TEST_P(CameraMathTest, ScreenAndWorldPointsRoundTrip) {
    const Placement& p = GetParam();
    Camera* cam = h.CreateWith<Camera>("cam");
    cam->bOrthographic = p.bOrthographic;
    cam->fieldOfView = 50.0f;
    cam->orthographicSize = 3.0f;
    cam->rect = p.rect;
    cam->GetTransform().SetPosition(p.position);
    cam->GetTransform().SetEulerAngles(p.euler);

    // Sample points are fractions of the camera's own pixel rectangle (x, y, width, height), so
    // they stay inside the view for the placements with a partial viewport too.
    const glm::vec4 px = cam->PixelRect();
    for (float fx : {0.0f, 0.25f, 0.5f, 0.9f}) {
        for (float fy : {0.1f, 0.5f, 1.0f}) {
            for (float depth : {0.5f, 7.0f, 120.0f}) {
                const glm::vec3 screen(px.x + fx * px.z, px.y + fy * px.w, depth);
                const glm::vec3 world = cam->ScreenToWorldPoint(screen);
                // The tolerance is wider than the default because float error grows on the way
                // through both matrices, most at depth 120.
                ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f);
                // The depth is the distance along the forward axis.
                EXPECT_NEAR(glm::dot(world - p.position, cam->GetTransform().Forward()), depth,
                            1e-2f);
                // The ray through the point passes through the world point.
                const Ray ray = cam->ScreenPointToRay(glm::vec2(screen));
                // The ray does not start at the camera's position, so the depth can't serve as the
                // distance along it. Projecting onto the direction gives the nearest point of the
                // ray, which equals the world point only if the ray really passes through it; this
                // relies on a direction of unit length.
                const glm::vec3 toPoint = world - ray.origin;
                const float along = glm::dot(toPoint, ray.direction);
                ExpectNear(ray.GetPoint(along), world, 2e-2f);
            }
        }
    }
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// Turned placements use odd angles on several axes, to catch a wrong rotation order or sign that
// an unrotated camera would hide.
INSTANTIATE_TEST_SUITE_P(
    Projections, CameraMathTest,
    ::testing::Values(
        Placement{"PerspectiveAtOrigin", false, {0, 0, 0}, {0, 0, 0}, {}},
        Placement{"PerspectiveTurned", false, {3, -2, 10}, {19.6f, -89.4f, -11.7f}, {}},
        Placement{"PerspectiveViewport", false, {1, 1, 1}, {0, 45, 0}, {0.5f, 0.25f, 0.5f, 0.5f}},
        Placement{"OrthographicAtOrigin", true, {0, 0, -10}, {0, 0, 0}, {}},
        Placement{"OrthographicTurned", true, {5, 5, 5}, {30, 200, 10}, {0.1f, 0.0f, 0.8f, 1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, ProjectsKnownPointsOntoTheScreen) {
    HeadlessHarness h;
    Camera* cam = h.CreateWith<Camera>("cam");
    cam->fieldOfView = 90.0f;
    // Straight ahead is the centre; +X is right and +Y up.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {640, 360, 5});
    // With a 90° vertical view, y = z is the top edge.
    ExpectNear(cam->WorldToScreenPoint({0, 5, 5}), {640, 720, 5});
    // At depth 5 the half height of 5 units covers 360 pixels, so one unit is 72 pixels and the
    // point lands near x = 712; only the side is checked here.
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 640.0f);

    cam->bOrthographic = true;
    cam->orthographicSize = 2.0f;
    // The orthographic size is half the height; width follows the aspect (16:9).
    ExpectNear(cam->WorldToScreenPoint({0, 2, 30}), {640, 720, 30});
    // Half the width is 2 × 16 / 9 ≈ 3.56 units, so this is the lower left corner of the view and
    // must give pixel (0, 0). Depth 1 here and 30 above show that distance doesn't shift
    // orthographic points.
    ExpectNear(cam->WorldToScreenPoint({-2.0f * 16.0f / 9.0f, -2, 1}), {0, 0, 1});
    // A point behind the camera has a negative depth.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0.0f);
}

// In perspective the direction changes with the pixel; in orthographic mode the direction stays
// the same and the origin moves instead. Pixel (0, 0) is the lower left corner, so its perspective
// ray leans to negative x and y, and its orthographic ray starts half the view height below the
// camera, which sits at y = 0.
TEST(CameraTest, RaysLeaveFromTheNearPlaneAlongTheView) {
    HeadlessHarness h;
    Camera* cam = h.CreateWith<Camera>("cam");
    cam->GetTransform().SetPosition({0, 0, -10});
    const Ray centre = cam->ScreenPointToRay(glm::vec2(640, 360));
    ExpectNear(centre.origin, {0, 0, -10 + cam->nearClipPlane});
    ExpectNear(centre.direction, {0, 0, 1});
    const Ray corner = cam->ScreenPointToRay(glm::vec2(0, 0));
    EXPECT_LT(corner.direction.x, 0.0f);
    EXPECT_LT(corner.direction.y, 0.0f);

    cam->bOrthographic = true;
    const Ray ortho = cam->ScreenPointToRay(glm::vec2(0, 0));
    ExpectNear(ortho.direction, {0, 0, 1});
    EXPECT_NEAR(ortho.origin.y, -cam->orthographicSize, 1e-4f);
}

TEST(CameraTest, RenderTextureTargetSetsTheSize) {
    HeadlessHarness h;
    Camera* cam = h.CreateWith<Camera>("cam");
    EXPECT_EQ(cam->TargetSize(), glm::ivec2(1280, 720));
    // From here the texture replaces the screen in everything derived from the size: the aspect is
    // 256 / 512 = 0.5 and the centre moves to (128, 256). The -50 is the odd depth value checked
    // below; it becomes 24 bits, while an explicit 0 means no depth buffer.
    cam->targetTexture = std::make_shared<RenderTexture>(256, 512, -50);
    EXPECT_EQ(cam->TargetSize(), glm::ivec2(256, 512));
    EXPECT_FLOAT_EQ(cam->Aspect(), 0.5f);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 4}), {128, 256, 4});
    // An odd depth value still gives the capture a depth buffer.
    EXPECT_EQ(cam->targetTexture->DepthBits(), 24);
    EXPECT_EQ(RenderTexture(4, 4, 0).DepthBits(), 0);
}

// Each camera but the last misses one condition: "other" has no tag, "off" has the tag but is
// disabled. "off" is created before the right one, so a lookup that stopped at the first tag would
// fail.
TEST(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    HeadlessHarness h;
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* other = h.CreateWith<Camera>("other");
    Camera* off = h.CreateWith<Camera>("off");
    off->GetSceneObject().SetTag("MainCamera");
    off->SetEnabled(false);
    Camera* main = h.CreateWith<Camera>("main");
    main->GetSceneObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), main);
    // Deactivating the object has to count like disabling the component. The result is then null;
    // the enabled but untagged camera is no fallback.
    main->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    (void)other;
}

// The higher depth is drawn later. "back" is created first but has depth 5, so creation order
// can't pass for depth order.
TEST(CameraTest, DrawOrderFollowsDepthAndIncludesRequestedRenders) {
    HeadlessHarness h;
    Camera* back = h.CreateWith<Camera>("back");
    back->depth = 5;
    Camera* front = h.CreateWith<Camera>("front");
    front->depth = -1;
    Camera* capture = h.CreateWith<Camera>("capture");
    capture->SetEnabled(false);
    EXPECT_EQ(Camera::CamerasToDraw(h.GetScene()), (std::vector<Camera*>{front, back}));
    // On a disabled camera this leaves a request that puts it in the draw list, sorted by its
    // default depth between -1 and 5. The request stays until ClearRenderRequest, so whoever draws
    // the list has to clear it.
    capture->Render();
    EXPECT_EQ(Camera::CamerasToDraw(h.GetScene()), (std::vector<Camera*>{front, capture, back}));
    capture->ClearRenderRequest();
    EXPECT_EQ(Camera::CamerasToDraw(h.GetScene()).size(), 2u);
}

TEST(CameraTest, CopyFromTakesSettingsAndPlacement) {
    HeadlessHarness h;
    Camera* main = h.CreateWith<Camera>("main");
    main->bOrthographic = true;
    main->orthographicSize = 7;
    main->fieldOfView = 33;
    // Bits 0 and 2 are set, so after the copy layer 2 is drawn and layer 1 is not.
    main->cullingMask = 0x5;
    main->clearFlags = CameraClearFlags::SolidColor;
    main->GetTransform().SetPosition({1, 2, 3});
    main->GetTransform().SetEulerAngles({10, 20, 0});
    main->GetSceneObject().SetLayer(4);
    Camera* capture = h.CreateWith<Camera>("capture");
    // Disabled before the copy on purpose: CopyFrom takes the settings, the placement and the
    // object's layer, but must leave the enabled state alone, or a capture camera would start
    // drawing by itself.
    capture->SetEnabled(false);
    capture->CopyFrom(*main);
    EXPECT_TRUE(capture->bOrthographic);
    EXPECT_EQ(capture->orthographicSize, 7);
    EXPECT_EQ(capture->fieldOfView, 33);
    EXPECT_EQ(capture->cullingMask, 0x5u);
    EXPECT_EQ(capture->clearFlags, CameraClearFlags::SolidColor);
    ExpectNear(capture->GetTransform().Position(), {1, 2, 3});
    EXPECT_EQ(capture->GetSceneObject().Layer(), 4);
    EXPECT_FALSE(capture->Enabled());
    EXPECT_TRUE(capture->DrawsLayer(2));
    EXPECT_FALSE(capture->DrawsLayer(1));
}

}  // namespace
}  // namespace engine
