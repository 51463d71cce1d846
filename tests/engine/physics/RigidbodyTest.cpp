/*
 * Checks how a Rigidbody moves its transform. The first test lets the harness run the fixed steps,
 * while the second calls Step() itself to get exact results from a single step of 0.5 s.
 */
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

TEST(RigidbodyTest, FallsUnderGravityAtTheFixedStep) {
    HeadlessHarness h;
    auto* rb = h.CreateWith<Rigidbody>("ball");
    h.StepSeconds(1.0);
    // About one second of fixed steps: v ≈ g·t, y ≈ -g·t²/2 (semi-implicit Euler runs a bit ahead).
    EXPECT_NEAR(rb->velocity.y, -9.81f, 0.4f);
    EXPECT_NEAR(rb->GetTransform().Position().y, -4.9f, 0.4f);
    // The body still has its falling speed here, so staying in place shows that kinematic bodies
    // ignore velocity.
    rb->bIsKinematic = true;
    const glm::vec3 p = rb->GetTransform().Position();
    h.StepSeconds(0.5);
    EXPECT_EQ(rb->GetTransform().Position(), p);
}

TEST(RigidbodyTest, FrozenRotationAndPositionAxesStay) {
    HeadlessHarness h;
    auto* rb = h.CreateWith<Rigidbody>("spinner");
    rb->bUseGravity = false;
    rb->angularDrag = 0.0f;
    rb->angularVelocity = {0, 1, 0};
    rb->velocity = {1, 2, 0};
    rb->constraints = RIGIDBODY_FREEZE_POSITION_Y;
    rb->Step(0.5f);
    // 1 rad/s for 0.5 s is 0.5 rad, about 28.65°.
    EXPECT_NEAR(rb->GetTransform().EulerAngles().y, glm::degrees(0.5f), 1e-3f);
    // x moves by 1 × 0.5, while the speed of 2 along y is held back by the constraint.
    EXPECT_EQ(rb->GetTransform().Position(), glm::vec3(0.5f, 0, 0));

    rb->SetFreezeRotation(true);
    EXPECT_TRUE(rb->FreezeRotation());
    // Both the earlier spin and this new torque must have no effect while rotation is frozen.
    rb->AddTorque({5, 5, 5});
    const glm::quat before = rb->GetTransform().Rotation();
    rb->Step(0.5f);
    EXPECT_EQ(rb->GetTransform().Rotation(), before);
    rb->SetFreezeRotation(false);
    EXPECT_FALSE(rb->FreezeRotation());
}

}  // namespace
}  // namespace engine
