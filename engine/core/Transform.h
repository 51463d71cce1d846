// Transform: position, rotation and scale of a SceneObject relative to its parent, and the world
// queries built on them. Every object has exactly one; the hierarchy itself (parent, ordered
// children) belongs to the SceneObject and the Transform forwards to it.
//
// Conventions: +Y is up, Forward() is the local +Z axis, Right() +X. Euler angles are in degrees
// and applied Z first, then X, then Y (roll, pitch, yaw), matching the authored content.
//
// Subclasses: a UI object replaces its Transform by a subclass (RectTransform : Transform) with
// SceneObject::ReplaceTransform<RectTransform>(); the local values and the hierarchy stay. A
// subclass that adds its own notion of placement overrides OnTransformChanged() to hear about
// changes of the local values and of the parent, and is found by GetComponent<RectTransform>().
//
// The world matrix is cached and recomputed when the transform or one of its ancestors changes.
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
    ORVELLA_COMPONENT(Transform)

public:
    Transform() = default;
    Transform(const Transform& other);

    // Local values, relative to the parent.
    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& position);
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& rotation);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& scale);
    // Local position, rotation and scale back to identity.
    void ResetLocal();

    // World values.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // World scale as far as a matrix without shear can tell.
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    // Directions ignore scale; vectors include it.
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    void Translate(const glm::vec3& delta, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    // Turns so that Forward() points at `target` (world), with Up() as close to `worldUp` as it
    // can be.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy, forwarded to the SceneObject.
    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t ChildCount() const;
    Transform* GetChild(std::size_t index) const;
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;

    // Set whenever the local values change; users clear it.
    bool hasChanged = false;

protected:
    // The local values or the parent changed (after the change). Default: nothing.
    virtual void OnTransformChanged() {}

private:
    friend class SceneObject;
    friend class Scene;

    // Marks this transform and its descendants' world matrices stale.
    void invalidateWorld();

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable glm::mat4 _world{1.0f};
    mutable bool _bWorldDirty = true;
};

// Euler helpers in the transform's convention (degrees, Z then X then Y).
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& rotation);

}  // namespace engine
