// MeshRenderer: draws a Mesh with the renderer's materials (material slot i for sub-mesh i; a
// missing slot uses the last material) at its object's world placement.
//
// Main thread only.
#pragma once

#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Renderer.h"

namespace engine {

class MeshRenderer : public RendererComponent {
    ORVELLA_COMPONENT(MeshRenderer)

public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshPtr mesh) : mesh(std::move(mesh)) {}

    const MeshPtr& GetMesh() const { return mesh; }
    void SetMesh(MeshPtr m) { mesh = std::move(m); }

    Bounds WorldBounds() const override;

    MeshPtr mesh;
};

}  // namespace engine
