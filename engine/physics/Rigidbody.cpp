/*
 * Integrates a body's motion one fixed step at a time. Forces and torques pile up between steps; a
 * step turns them into velocity, empties them, applies drag and constraints, and then moves the
 * transform. Velocity is updated before position, so the move already uses the new velocity.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace engine {

void Rigidbody::SetFreezeRotation(bool freeze) {
    if (freeze) {
        constraints |= RIGIDBODY_FREEZE_ROTATION;
        angularVelocity = glm::vec3(0.0f);
    } else {
        constraints &= ~static_cast<std::uint32_t>(RIGIDBODY_FREEZE_ROTATION);
    }
}

void Rigidbody::AddForce(const glm::vec3& force) { _force += force; }
void Rigidbody::AddVelocityChange(const glm::vec3& delta) { velocity += delta; }
void Rigidbody::AddTorque(const glm::vec3& torque) { _torque += torque; }

void Rigidbody::MovePosition(const glm::vec3& position) { GetTransform().SetPosition(position); }
void Rigidbody::MoveRotation(const glm::quat& rotation) { GetTransform().SetRotation(rotation); }

void Rigidbody::FixedUpdate() { Step(GetTime().FixedDeltaTime()); }

void Rigidbody::Step(float dt) {
    if (!(dt > 0.0f)) {
        return;
    }
    if (bIsKinematic) {
        // Pushes on a kinematic body are thrown away, so they cannot burst out together once it
        // becomes dynamic.
        _force = _torque = glm::vec3(0.0f);
        return;
    }
    // A mass of zero or less makes forces and torques count for nothing; gravity and existing
    // velocity still move the body.
    const float invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    if (bUseGravity) {
        velocity += Physics::Gravity() * dt;
    }
    velocity += _force * invMass * dt;
    angularVelocity += _torque * invMass * dt;
    _force = _torque = glm::vec3(0.0f);
    // With drag 0.5 and a step of 0.02 the factor is 0.99. The clamp at 0 stops a large drag from
    // reversing the motion.
    velocity *= std::max(0.0f, 1.0f - drag * dt);
    angularVelocity *= std::max(0.0f, 1.0f - angularDrag * dt);

    // Frozen axes keep their value: the velocity along them is dropped.
    const std::uint32_t posAxes[3] = {RIGIDBODY_FREEZE_POSITION_X, RIGIDBODY_FREEZE_POSITION_Y,
                                      RIGIDBODY_FREEZE_POSITION_Z};
    const std::uint32_t rotAxes[3] = {RIGIDBODY_FREEZE_ROTATION_X, RIGIDBODY_FREEZE_ROTATION_Y,
                                      RIGIDBODY_FREEZE_ROTATION_Z};
    for (int axis = 0; axis < 3; ++axis) {
        if ((constraints & posAxes[axis]) != 0) {
            velocity[axis] = 0.0f;
        }
        if ((constraints & rotAxes[axis]) != 0) {
            angularVelocity[axis] = 0.0f;
        }
    }

    Transform& t = GetTransform();
    if (velocity != glm::vec3(0.0f)) {
        t.SetPosition(t.Position() + velocity * dt);
    }
    const float speed = glm::length(angularVelocity);
    if (speed > 0.0f) {
        // Multiplying on the left turns about world axes. Normalising keeps rounding errors from
        // building up in the rotation, and the speed check above prevents a division by zero.
        const glm::quat turn = glm::angleAxis(speed * dt, angularVelocity / speed);
        t.SetRotation(glm::normalize(turn * t.Rotation()));
    }
}

}  // namespace engine
