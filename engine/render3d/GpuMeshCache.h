// GpuMeshCache: mirrors CPU meshes (engine/scene3d Mesh) on one renderer as a vertex and an
// index buffer. The first use uploads; a changed Version() uploads again (into the same buffers
// when the sizes match, so a mesh edited every frame costs no allocations); a mesh that is
// destroyed frees its buffers at the next CollectGarbage() — on the main thread, even when the
// last owner let go elsewhere. The mesh's `gpu` slot holds this cache's serial in its upper half,
// so two caches (two renderers in tests) never take each other's uploads.
//
// Vertex format, interleaved: position (3 floats), uv0 (2 floats), colour (4 normalised bytes,
// white when the mesh has none), normal (3 floats; smooth normals are computed when the mesh
// has none) and, for skinned meshes, joints (4 ushort) and weights (4 floats).
//
// Skinned meshes whose joints do not fit one draw's uniform array (MAX_GPU_JOINTS) are split
// into batches per sub-mesh, each with its own joint palette: palette[k] is the mesh joint that
// the batch's local joint k stands for. Vertices shared by two batches are duplicated.
//
// Invalid meshes (Mesh::IsValid false) are not drawn; the cache logs that once per version.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render3d/detail/SlotReaper.h"
#include "engine/scene3d/Mesh.h"

namespace engine {

struct GpuMeshBatch {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // Empty: the mesh's joint indices are used as they are.
    std::vector<uint16_t> palette;
};

struct GpuMesh {
    BufferId vertices;
    BufferId indices;
    bool indices32 = false;
    VertexLayout layout;
    bool skinned = false;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // One list of batches per sub-mesh (material slot).
    std::vector<std::vector<GpuMeshBatch>> subMeshes;
};

class GpuMeshCache {
public:
    explicit GpuMeshCache(Renderer& renderer);
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The GPU copy of `mesh`, uploaded or refreshed as needed; nullptr for an empty or invalid
    // mesh. The pointer stays valid until the next Resolve of the same mesh or CollectGarbage.
    const GpuMesh* Resolve(const Mesh& mesh);
    // Frees GPU copies of meshes that were destroyed since the last call.
    void CollectGarbage();

    size_t LiveCount() const { return _entries.size(); }
    // Uploads done by this cache so far (first uploads and refreshes).
    uint64_t UploadCount() const { return _uploads; }

    static const VertexLayout& StaticLayout();
    static const VertexLayout& SkinnedLayout();

private:
    struct Entry {
        GpuMesh mesh;
        size_t vertexBytes = 0;
        size_t indexBytes = 0;
    };
    void Upload(const Mesh& mesh, Entry& entry);
    void Release(Entry& entry);

    Renderer& _renderer;
    detail::SlotReaper _slots;
    std::unordered_map<uint32_t, Entry> _entries;
    uint32_t _nextEntry = 1;
    uint64_t _uploads = 0;
};

}  // namespace engine
