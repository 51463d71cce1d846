// RendererComponent: the base of components that draw (meshes, skinned meshes, particles). It
// holds the material slots: shared materials, and per-renderer instances made on first
// GetMaterial(). (Not "Renderer": that name is the GPU renderer interface of engine/render.)
//
//     renderer->GetMaterial()->SetFloat("_Metallic", 0.4f);       // this renderer only
//     renderer->GetSharedMaterial()->SetFloat("_Metallic", 0.4f); // every user of the material
//
// A copy of a renderer (Instantiate) shares the original's materials, instances included, and
// makes its own instance on its first GetMaterial(), so that it never changes the original's.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene3d/Bounds.h"
#include "engine/scene3d/Material.h"

namespace engine {

class RendererComponent : public Component {
    ORVELLA_COMPONENT(RendererComponent)

public:
    RendererComponent() = default;
    RendererComponent(const RendererComponent& other);

    // Slot 0's shared material (nullptr when there is none) and all slots.
    MaterialPtr GetSharedMaterial() const;
    void SetSharedMaterial(MaterialPtr material);
    const std::vector<MaterialPtr>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);

    // Slot 0's material as this renderer's own instance, cloned from the shared one on first use
    // (nullptr when the slot is empty); GetMaterials() does the same for every slot.
    MaterialPtr GetMaterial();
    std::vector<MaterialPtr> GetMaterials();
    // Replaces slot 0 by `material` as this renderer's own (no clone on later GetMaterial()).
    void SetMaterial(MaterialPtr material);

    // World-space box of what it draws.
    virtual Bounds WorldBounds() const;

    // Drawn only when enabled, active in the hierarchy and visible.
    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    std::vector<MaterialPtr> _materials;
    std::vector<bool> _bInstanced;  // per slot: the material is this renderer's own copy
};

}  // namespace engine
