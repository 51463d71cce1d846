// SkinnedMeshRenderer: draws a skinned Mesh whose vertices follow bone objects.
//
// Mesh joint index j refers to bones[j] and inverseBindMatrices[j]. Each frame the drawing side
// calls UpdateJointMatrices() just before it draws and uploads JointMatrices(); the matrices map
// a bind-pose vertex into the renderer object's own space, so the draw uses the renderer's
// LocalToWorldMatrix() as its model matrix like any mesh. A bone that is gone (or missing) holds
// its joint at the bind pose.
//
// Main thread only.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public RendererComponent {
    ORVELLA_COMPONENT(SkinnedMeshRenderer)

public:
    // The most joints one mesh may use (the GPU side's uniform array size).
    static constexpr std::size_t MAX_JOINTS = 128;

    SkinnedMeshRenderer() = default;

    const MeshPtr& GetMesh() const { return mesh; }
    void SetMesh(MeshPtr m) { mesh = std::move(m); }

    // Recomputes JointMatrices() from the bones' current world matrices.
    void UpdateJointMatrices();
    const std::vector<glm::mat4>& JointMatrices() const { return _jointMatrices; }

    // The mesh bounds grown to hold the skinned pose of the last UpdateJointMatrices(), in world
    // space.
    Bounds WorldBounds() const override;

    MeshPtr mesh;
    std::vector<Ref<SceneObject>> bones;
    std::vector<glm::mat4> inverseBindMatrices;
    // The skeleton's root (informational; joints use their own world matrices).
    Ref<SceneObject> rootBone;

protected:
    void OnCloned(const CloneMap& map) override;

private:
    std::vector<glm::mat4> _jointMatrices;
};

}  // namespace engine
