/*
 * Transforms the mesh's object-space box into world space; without a mesh the base class answers.
 */
#include "engine/scene3d/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) {
        return RendererComponent::WorldBounds();
    }
    return mesh->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

}  // namespace engine
