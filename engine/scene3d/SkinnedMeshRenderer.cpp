/*
 * Turns the bones' world placements into one matrix per joint and derives the world bounds from
 * those matrices. UpdateJointMatrices() has to run before WorldBounds() for the box to follow the
 * current pose; while there are no joint matrices, the box is that of the unskinned mesh.
 */
#include "engine/scene3d/SkinnedMeshRenderer.h"

#include "engine/core/CloneMap.h"
#include "engine/core/Transform.h"

namespace engine {

void SkinnedMeshRenderer::UpdateJointMatrices() {
    const std::size_t count = std::min(bones.size(), MAX_JOINTS);
    _jointMatrices.resize(count);
    const glm::mat4 toRenderer = GetTransform().WorldToLocalMatrix();
    for (std::size_t j = 0; j < count; ++j) {
        SceneObject* bone = bones[j].Get();
        if (bone == nullptr) {
            _jointMatrices[j] = glm::mat4(1.0f);
            continue;
        }
        const glm::mat4 ibm =
            j < inverseBindMatrices.size() ? inverseBindMatrices[j] : glm::mat4(1.0f);
        // Read from right to left: bind pose to bone space, bone to world, world to renderer
        // space. The draw applies the renderer's world matrix again, so without toRenderer it
        // would count twice.
        _jointMatrices[j] = toRenderer * bone->GetTransform().LocalToWorldMatrix() * ibm;
    }
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    if (!mesh) {
        return RendererComponent::WorldBounds();
    }
    const Bounds local = mesh->GetBounds();
    const glm::mat4& world = GetTransform().LocalToWorldMatrix();
    if (_jointMatrices.empty()) {
        return local.Transformed(world);
    }
    // Every joint's placement of the whole mesh box: loose, but it holds the skinned pose.
    Bounds b = local.Transformed(world * _jointMatrices.front());
    for (std::size_t j = 1; j < _jointMatrices.size(); ++j) {
        b.Encapsulate(local.Transformed(world * _jointMatrices[j]));
    }
    return b;
}

// Passes each bone through the map so that a copy can follow its own cloned skeleton instead of
// the original's.
void SkinnedMeshRenderer::OnCloned(const CloneMap& map) {
    for (Ref<SceneObject>& bone : bones) {
        bone = map.Remap(bone);
    }
    rootBone = map.Remap(rootBone);
}

}  // namespace engine
