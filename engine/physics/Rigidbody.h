// Rigidbody: moves its object by velocity and gravity at each fixed step, and turns it by its
// angular velocity unless rotation is frozen. A kinematic body is moved by code only (velocity
// and gravity are ignored). No collision response: the app only needs bodies that fall, fly and
// spin, and ray casts against their colliders.
//
// Main thread only.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

enum RigidbodyConstraints : std::uint32_t {
    RIGIDBODY_FREEZE_NONE = 0,
    RIGIDBODY_FREEZE_POSITION_X = 1u << 1,
    RIGIDBODY_FREEZE_POSITION_Y = 1u << 2,
    RIGIDBODY_FREEZE_POSITION_Z = 1u << 3,
    RIGIDBODY_FREEZE_ROTATION_X = 1u << 4,
    RIGIDBODY_FREEZE_ROTATION_Y = 1u << 5,
    RIGIDBODY_FREEZE_ROTATION_Z = 1u << 6,
    RIGIDBODY_FREEZE_POSITION =
        RIGIDBODY_FREEZE_POSITION_X | RIGIDBODY_FREEZE_POSITION_Y | RIGIDBODY_FREEZE_POSITION_Z,
    RIGIDBODY_FREEZE_ROTATION =
        RIGIDBODY_FREEZE_ROTATION_X | RIGIDBODY_FREEZE_ROTATION_Y | RIGIDBODY_FREEZE_ROTATION_Z,
    RIGIDBODY_FREEZE_ALL = RIGIDBODY_FREEZE_POSITION | RIGIDBODY_FREEZE_ROTATION,
};

class Rigidbody : public Component {
    ORVELLA_COMPONENT(Rigidbody)

public:
    float mass = 1.0f;
    float drag = 0.0f;  // velocity lost per second, as a fraction
    float angularDrag = 0.05f;
    bool bUseGravity = true;
    bool bIsKinematic = false;
    glm::vec3 velocity{0.0f};         // world, m/s
    glm::vec3 angularVelocity{0.0f};  // world, radians/s
    std::uint32_t constraints = RIGIDBODY_FREEZE_NONE;

    bool FreezeRotation() const {
        return (constraints & RIGIDBODY_FREEZE_ROTATION) == RIGIDBODY_FREEZE_ROTATION;
    }
    // true freezes rotation on all three axes (and clears the angular velocity); false frees it.
    void SetFreezeRotation(bool freeze);

    // Impulse-free pushes: a force (mass-scaled) or a velocity change, both world space.
    void AddForce(const glm::vec3& force);
    void AddVelocityChange(const glm::vec3& delta);
    void AddTorque(const glm::vec3& torque);

    // Moves a kinematic (or any) body to a place / turning at once.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // One integration step (FixedUpdate calls it with the fixed step).
    void Step(float dt);

protected:
    void FixedUpdate() override;

private:
    glm::vec3 _force{0.0f};
    glm::vec3 _torque{0.0f};
};

}  // namespace engine
