/*
 * Keeps a node's local position, rotation and scale, and derives world values from them through
 * the owner's parent chain. Local setters store the value, mark the cached world matrices of this
 * node and its descendants stale, then call OnTransformChanged. World setters convert into the
 * parent's space and end in the local setters, so they take the same path. The world matrix is
 * rebuilt on the next read, ancestors first. Hierarchy calls are forwarded to the owning
 * SceneObject, which holds the parent and child links.
 */
#include "engine/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/SceneObject.h"

namespace engine {
namespace {

// Maps an angle into 0 up to but not including 360. fmod keeps the sign of its input, so -450
// gives -90 and then 270.
float normalizeDegrees(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    // fmod can give 360 for tiny negative inputs after the add.
    return d >= 360.0f ? 0.0f : d;
}

}  // namespace

// The product applies roll about Z first, then pitch about X, then yaw about Y. EulerFromQuat
// relies on this exact order.
glm::quat QuatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// Inverts QuatFromEuler, but the angles may differ from those put in while meaning the same
// rotation: asin keeps pitch within 90 degrees of level, so (100, 0, 0) reads back as about (80,
// 180, 180).
glm::vec3 EulerFromQuat(const glm::quat& rotation) {
    // R = Ry * Rx * Rz; m(row, col) below, glm stores columns.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&](int row, int col) { return m[col][row]; };
    // In this product the element at row 1, column 2 is -sin(pitch). Near ±1 the cosine of pitch
    // vanishes, and both atan2 calls below would work on noise.
    const float sx = -at(1, 2);
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep it in yaw.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // With roll fixed at zero, yaw takes up the combined turn: (90, 50, 20) reads back as (90,
        // 30, 0).
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.0f;
    }
    return {normalizeDegrees(glm::degrees(x)), normalizeDegrees(glm::degrees(y)),
            normalizeDegrees(glm::degrees(z))};
}

// Copies only the local values. The cached world matrix is left out because it depends on the
// parent, which the copy need not share.
Transform::Transform(const Transform& other)
    : Component(other),
      _localPosition(other._localPosition),
      _localRotation(other._localRotation),
      _localScale(other._localScale) {}

void Transform::invalidateWorld() {
    if (_bWorldDirty) {
        // A stale transform's descendants are stale too: computing a world matrix cleans the
        // ancestors first.
        return;
    }
    _bWorldDirty = true;
    if (_owner != nullptr) {
        for (const auto& child : _owner->_children) {
            child->_transform->invalidateWorld();
        }
    }
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    _localPosition = position;
    hasChanged = true;
    invalidateWorld();
    // Runs after the invalidation, so an override that reads world values gets the new ones. The
    // other local setters keep this order too.
    OnTransformChanged();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    // Normalized on every write so that repeated multiplication, as in Rotate, does not let the
    // length drift and distort the matrices.
    _localRotation = glm::normalize(rotation);
    hasChanged = true;
    invalidateWorld();
    OnTransformChanged();
}

glm::vec3 Transform::LocalEulerAngles() const { return EulerFromQuat(_localRotation); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(QuatFromEuler(degrees));
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    _localScale = scale;
    hasChanged = true;
    invalidateWorld();
    OnTransformChanged();
}

void Transform::ResetLocal() {
    _localPosition = glm::vec3(0.0f);
    _localRotation = glm::quat(1, 0, 0, 0);
    _localScale = glm::vec3(1.0f);
    hasChanged = true;
    invalidateWorld();
    OnTransformChanged();
}

// Scale applies first, then rotation, then translation. With scale 2, 90 degrees about Y and
// position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), (0, 0, -2) and finally (5, 0, -2).
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

// The recursion cleans every stale ancestor before this flag is cleared, which is what lets
// invalidateWorld stop at a stale node. The reference points at the cache, so its contents change
// with later rebuilds.
const glm::mat4& Transform::LocalToWorldMatrix() const {
    if (_bWorldDirty) {
        const Transform* parent = Parent();
        _world = parent != nullptr ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
        _bWorldDirty = false;
    }
    return _world;
}

// Inverted anew on each call. It needs a nonzero scale on every axis here and in the ancestors, or
// no inverse exists.
glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* parent = Parent();
    // Under an unrotated parent at (10, 0, 0) with scale 2, the world position (14, 0, 0) is
    // stored as local (2, 0, 0).
    SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(position) : position);
}

// Multiplies local rotations up to the root instead of reading the world matrix, whose axes also
// carry scale and shear.
glm::quat Transform::Rotation() const {
    glm::quat q = _localRotation;
    for (const Transform* p = Parent(); p != nullptr; p = p->Parent()) {
        q = p->_localRotation * q;
    }
    return q;
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* parent = Parent();
    SetLocalRotation(parent != nullptr ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

glm::vec3 Transform::EulerAngles() const { return EulerFromQuat(Rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

glm::vec3 Transform::LossyScale() const {
    // Remove the world rotation; what is left on the diagonal is the scale.
    const glm::mat3 rs = glm::mat3(LocalToWorldMatrix());
    // A rotated child of an unevenly scaled parent is sheared; the off-diagonal part is dropped,
    // so the result is then only approximate.
    const glm::mat3 s = glm::mat3_cast(glm::inverse(Rotation())) * rs;
    return {s[0][0], s[1][1], s[2][2]};
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Rotation only, so the length is kept; TransformVector also applies scale, and its w of 0 leaves
// out the translation.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 0.0f));
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::Translate(const glm::vec3& delta, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // The delta is turned but not scaled: (0, 0, 1) moves one world unit forward even at scale
        // 3.
        SetPosition(Position() + TransformDirection(delta));
    } else {
        SetPosition(Position() + delta);
    }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat q = QuatFromEuler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left to turn about the world's.
        SetLocalRotation(_localRotation * q);
    } else {
        SetRotation(q * Rotation());
    }
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::length(axis) <= 0.0f) {
        return;
    }
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // An object at (0, 0, 1) turned 90 degrees about Y around the origin lands at (1, 0, 0).
    // OnTransformChanged runs once here, still with the old rotation, and again after SetRotation.
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - Position();
    // A target at the object's own position gives no direction, so the rotation is left as it is.
    if (glm::length(dir) < 1e-6f) {
        return;
    }
    const glm::vec3 forward = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // A zero worldUp ends up here too, since its cross product is also zero.
    if (glm::length(glm::cross(up, forward)) < 1e-6f) {
        // Looking along the up vector: any perpendicular up will do.
        up = std::fabs(forward.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    }
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::vec3 realUp = glm::cross(forward, right);
    // The columns are the images of the X, Y and Z axes, so Forward() then points at the target.
    SetRotation(glm::quat_cast(glm::mat3(right, realUp, forward)));
}

Transform* Transform::Parent() const {
    if (_owner == nullptr || _owner->Parent() == nullptr) {
        return nullptr;
    }
    return &_owner->Parent()->GetTransform();
}

// A null parent makes the object a root of its scene. The owner's success result is not passed on,
// so callers must check Parent() to detect a refused move.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    _owner->SetParent(parent != nullptr ? &parent->GetSceneObject() : nullptr, worldPositionStays);
}

std::size_t Transform::ChildCount() const { return _owner->ChildCount(); }

Transform* Transform::GetChild(std::size_t index) const {
    SceneObject* child = _owner->Child(index);
    return child != nullptr ? &child->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = _owner->Find(path);
    return found != nullptr ? &found->GetTransform() : nullptr;
}

int Transform::SiblingIndex() const { return _owner->SiblingIndex(); }
void Transform::SetSiblingIndex(int index) { _owner->SetSiblingIndex(index); }
void Transform::SetAsFirstSibling() { _owner->SetAsFirstSibling(); }
void Transform::SetAsLastSibling() { _owner->SetAsLastSibling(); }

bool Transform::IsChildOf(const Transform& ancestor) const {
    return _owner->IsChildOf(ancestor.GetSceneObject());
}

}  // namespace engine
