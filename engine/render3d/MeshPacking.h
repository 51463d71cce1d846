// Packing a Mesh into the interleaved vertex format the 3D shaders read (see GpuMeshCache.h),
// with skinned meshes split into joint-palette batches of at most `maxJoints` joints each.
// Pure data, no GPU: the cache uploads the result, tests check it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render3d/GpuMeshCache.h"
#include "engine/scene3d/Mesh.h"

namespace engine {

struct PackedMesh {
    std::vector<std::byte> vertices;
    std::vector<uint32_t> indices;
    uint32_t vertexCount = 0;
    bool skinned = false;
    std::vector<std::vector<GpuMeshBatch>> subMeshes;
};

inline constexpr uint16_t STATIC_VERTEX_STRIDE = 36;
inline constexpr uint16_t SKINNED_VERTEX_STRIDE = 60;

// The mesh must be valid (Mesh::IsValid).
PackedMesh PackMesh(const Mesh& mesh, int maxJoints);

}  // namespace engine
