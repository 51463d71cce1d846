/*
 * Keeps the material slots and, in step with them, one flag per slot telling whether that material
 * is this renderer's own. The shared setters clear the flag; the first GetMaterial() on an
 * unflagged slot stores a clone and sets it, so later calls return the same clone. Both vectors
 * must keep the same length, because the flags are indexed by slot.
 */
#include "engine/scene3d/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// The copy shares every material, but none counts as its own: its first GetMaterial() clones,
// so it can never change the original renderer's instance.
RendererComponent::RendererComponent(const RendererComponent& other)
    : Component(other), _materials(other._materials), _bInstanced(other._materials.size(), false) {}

MaterialPtr RendererComponent::GetSharedMaterial() const {
    return _materials.empty() ? nullptr : _materials.front();
}

void RendererComponent::SetSharedMaterial(MaterialPtr material) {
    // With no slots yet, slot 0 has to be made in both vectors.
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
        _bInstanced.push_back(false);
        return;
    }
    _materials[0] = std::move(material);
    _bInstanced[0] = false;
}

void RendererComponent::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    _materials = std::move(materials);
    _bInstanced.assign(_materials.size(), false);
}

MaterialPtr RendererComponent::GetMaterial() {
    if (_materials.empty() || !_materials[0]) {
        return nullptr;
    }
    if (!_bInstanced[0]) {
        _materials[0] = _materials[0]->Clone();
        _bInstanced[0] = true;
    }
    return _materials[0];
}

std::vector<MaterialPtr> RendererComponent::GetMaterials() {
    for (std::size_t i = 0; i < _materials.size(); ++i) {
        if (_materials[i] && !_bInstanced[i]) {
            _materials[i] = _materials[i]->Clone();
            _bInstanced[i] = true;
        }
    }
    return _materials;
}

void RendererComponent::SetMaterial(MaterialPtr material) {
    SetSharedMaterial(std::move(material));
    // SetSharedMaterial() has made slot 0 by now, even for null, and cleared its flag; a null slot
    // stays unflagged.
    _bInstanced[0] = _materials[0] != nullptr;
}

Bounds RendererComponent::WorldBounds() const {
    Bounds b;
    // No geometry is known here, so the box keeps the default size of Bounds, placed at the
    // object's position.
    b.center = GetTransform().Position();
    return b;
}

}  // namespace engine
