/*
 * Ties the text names of collider and rigid body fields to the C++ members behind them. The names
 * are separate from the identifiers, so renaming a member leaves its text name alone.
 */
#include "engine/physics/PhysicsRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    // bIsTrigger is inherited, so this pointer has the type bool Collider::*, not one of
    // BoxCollider.
    registry.Register<BoxCollider>()
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size)
        .Field("isTrigger", &BoxCollider::bIsTrigger);
    registry.Register<SphereCollider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius)
        .Field("isTrigger", &SphereCollider::bIsTrigger);
    // The mesh has no entry; left null, it means the mesh of the object's renderer.
    registry.Register<MeshCollider>().Field("isTrigger", &MeshCollider::bIsTrigger);
    // freezeRotation goes through a getter and setter, unlike the plain members.
    registry.Register<Rigidbody>()
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::bUseGravity)
        .Field("isKinematic", &Rigidbody::bIsKinematic)
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity)
        .Property("freezeRotation", &Rigidbody::FreezeRotation, &Rigidbody::SetFreezeRotation);
}

void RegisterPhysicsComponentsOnce() {
    ComponentRegistry::RegisterModule("physics", RegisterPhysicsComponents);
}

}  // namespace engine
