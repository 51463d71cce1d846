/*
 * Fires rays at colliders in a headless scene and checks which collider is hit, where, at what
 * distance and with what normal. Most tests place their objects through the fixture's Place() and
 * then query Physics, so the transform, layer, tag and active state of the objects all take part.
 * Expected distances follow from unit-sized default shapes: a box or sphere reaches 0.5 from its
 * centre. Several tests change one property at a time on the same objects, so the order of their
 * steps matters.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// Compares each component on its own against `eps`, and prints both vectors on failure.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

class RaycastTest : public ::testing::Test {
protected:
    HeadlessHarness h;

    // Sets tag and position before the component is added, and answers the component so that a
    // test can go on to shape it.
    template <typename C>
    C* Place(const char* name, const glm::vec3& position, const char* tag = "Untagged") {
        SceneObject* o = h.CreateObject(name);
        o->SetTag(tag);
        o->GetTransform().SetPosition(position);
        return o->AddComponent<C>();
    }
};

// The touch test of the model screen: a ray from the main camera through a screen point hits
// the collider tagged "ModelBody", and a point beside the body hits nothing.
TEST_F(RaycastTest, CameraRayHitsTheTaggedBodyAndMissesBesideIt) {
    Camera* cam = Place<Camera>("Main Camera", {0, 1, -10}, "MainCamera");
    auto* body = Place<BoxCollider>("body", {0, 1, 0}, "ModelBody");
    body->size = {2, 2, 2};
    // Projecting the body's centre and casting back through that pixel tests both directions of
    // the camera's mapping.
    const glm::vec3 onScreen = cam->WorldToScreenPoint({0, 1, 0});

    auto hit = Physics::Raycast(Camera::Main()->ScreenPointToRay(glm::vec2(onScreen)), 500.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "ModelBody");
    EXPECT_EQ(hit->object, &body->GetSceneObject());
    EXPECT_EQ(hit->collider, body);
    ExpectNear(hit->point, {0, 1, -1}, 1e-3f);
    // The ray starts on the near plane, not at the camera: from z = -10 to the front face at z =
    // -1 is 9, less the near distance.
    EXPECT_NEAR(hit->distance, 9.0f - cam->nearClipPlane, 1e-3f);
    ExpectNear(hit->normal, {0, 0, -1});

    // 1.5 lies outside the half width of 1 at the front face's depth, and the ray only spreads
    // further from the axis behind it.
    const glm::vec3 beside = cam->WorldToScreenPoint({1.5f, 1, -1});
    EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay(glm::vec2(beside)), 500.0f));
    // Too short a ray misses as well.
    EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay(glm::vec2(onScreen)), 5.0f));
}

TEST_F(RaycastTest, ClosestHitWinsWhateverTheSceneOrder) {
    // The farther sphere is created first, so taking the first collider found would fail.
    auto* far = Place<SphereCollider>("far", {0, 0, 10});
    auto* nearer = Place<SphereCollider>("near", {0, 0, 4});
    auto* beyond = Place<BoxCollider>("beyond", {0, 0, 20});
    const Ray ray({0, 0, 0}, {0, 0, 1});
    auto hit = Physics::Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, nearer);
    // The sphere at z = 4 has radius 0.5, so its surface is at 3.5.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-4f);
    auto all = Physics::RaycastAll(ray);
    ASSERT_EQ(all.size(), 3u);
    // RaycastAll sorts by distance: 3.5, 9.5, 19.5.
    EXPECT_EQ(all[1].collider, far);
    EXPECT_EQ(all[2].collider, beyond);
}

TEST_F(RaycastTest, LayerMaskTriggersAndInactiveCollidersFilterHits) {
    auto* first = Place<BoxCollider>("first", {0, 0, 2});
    auto* second = Place<BoxCollider>("second", {0, 0, 5});
    first->GetSceneObject().SetLayer(5);
    const Ray ray({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(Physics::Raycast(ray)->collider, first);
    // The mask has one bit per layer. Bit 0 leaves out `first` on layer 5, so the ray goes on to
    // `second`.
    EXPECT_EQ(Physics::Raycast(ray, RAYCAST_INFINITY, 1u << 0)->collider, second);
    EXPECT_EQ(Physics::Raycast(ray, RAYCAST_INFINITY, 1u << 5)->collider, first);

    first->GetSceneObject().SetLayer(IGNORE_RAYCAST_LAYER);  // left out by default
    EXPECT_EQ(Physics::Raycast(ray)->collider, second);
    // Back on a layer that is hit by default, so the next checks depend on the trigger flag alone.
    first->GetSceneObject().SetLayer(0);

    first->bIsTrigger = true;
    RaycastOptions noTriggers;
    noTriggers.bHitTriggers = false;
    EXPECT_EQ(Physics::Raycast(ray, noTriggers)->collider, second);
    // With triggers ignored and `second` disabled, nothing is left to hit.
    second->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, noTriggers));
    // This ray does count triggers, so only the inactive object can explain the miss, as `second`
    // is still disabled.
    first->GetSceneObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray));
}

TEST_F(RaycastTest, ShapesFollowTheirTransform) {
    // A rotated, scaled box: 1 × 1 × 1 scaled to 4 wide, turned 90° about Y so it is 4 deep.
    auto* box = Place<BoxCollider>("box", {0, 0, 10});
    box->GetTransform().SetLocalScale({4, 1, 1});
    box->GetTransform().SetEulerAngles({0, 90, 0});
    auto hit = Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    // The turned box is 4 deep, so its front is at 10 - 2 = 8; without the turn it would be at
    // 9.5.
    EXPECT_NEAR(hit->distance, 8.0f, 1e-4f);
    ExpectNear(hit->normal, {0, 0, -1});
    // Now only 0.5 wide to each side, the box is missed at x = 0.6. Unturned it would reach x = 2.
    EXPECT_FALSE(Physics::Raycast(Ray({0.6f, 0, 0}, {0, 0, 1})));

    // A sphere grows with the largest scale axis; its centre is local.
    auto* ball = Place<SphereCollider>("ball", {10, 0, 0});
    ball->center = {0, 1, 0};
    ball->GetTransform().SetLocalScale({1, 3, 1});
    hit = Physics::Raycast(Ray({10, 10, 0}, {0, -1, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ball);
    // The centre's y of 1 is scaled to 3 and the radius to 0.5 × 3 = 1.5, so the top is at 4.5 and
    // the ray from 10 travels 5.5.
    EXPECT_NEAR(hit->distance, 10.0f - 3.0f - 1.5f, 1e-4f);
    // A ray starting inside hits at distance 0.
    hit = Physics::Raycast(Ray({10, 3, 0}, {0, -1, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->distance, 0.0f);
}

TEST_F(RaycastTest, MeshColliderHitsTrianglesNotJustTheBox) {
    SceneObject* o = h.CreateObject("ball");
    o->GetTransform().SetPosition({0, 0, 5});
    o->AddComponent<MeshRenderer>(Mesh::CreateSphere(48, 24));
    // The collider is given no mesh; it has to use the one of the MeshRenderer on the same object.
    auto* mc = o->AddComponent<MeshCollider>();
    auto hit = Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, mc);
    // Flat triangles lie slightly inside the true sphere, hence the wider tolerance.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-2f);
    EXPECT_LT(hit->normal.z, -0.99f);
    // Through a corner of the bounding box but outside the sphere.
    EXPECT_FALSE(Physics::Raycast(Ray({0.45f, 0.45f, 0}, {0, 0, 1})));
    // Without a mesh there is nothing to hit.
    auto* empty = h.CreateObject("empty")->AddComponent<MeshCollider>();
    // Asks the collider directly, so the ball in the scene cannot answer for it.
    EXPECT_FALSE(empty->Raycast(Ray({0, 0, -1}, {0, 0, 1}), RAYCAST_INFINITY));
}

TEST_F(RaycastTest, DegenerateRaysAndScalesHitNothing) {
    auto* box = Place<BoxCollider>("box", {0, 0, 3});
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0})));
    box->GetTransform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1})));
    RaycastOptions negative;
    negative.maxDistance = -1.0f;
    // A normal scale again, so only the negative distance can cause the miss.
    box->GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), negative));
}

}  // namespace
}  // namespace engine
