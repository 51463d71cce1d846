/*
 * Keeps one vertex and one index buffer per drawable mesh, found again through the slot stored in
 * the mesh itself. Resolve compares the slot's version with the mesh's and, when they differ, has
 * Upload pack the mesh and fill the buffers; CollectGarbage and the destructor give buffers back
 * through Release. The slot and the _entries map must agree, as the id that Claim writes into the
 * slot is the map key. Buffers of destroyed meshes stay allocated until CollectGarbage runs.
 */
#include "engine/render3d/GpuMeshCache.h"

#include <limits>
#include <span>

#include "engine/core/Log.h"
#include "engine/render3d/MeshPacking.h"
#include "engine/render3d/ShaderLibrary.h"

namespace engine {

namespace {

// Slot handles whose entry part is 0 mark a mesh version that could not be drawn.
constexpr uint32_t INVALID_ENTRY = 0;

// Each offset is the sum of the sizes before it and must match the byte order PackMesh writes: 12
// + 8 + 4 + 12 gives the static stride of 36, and joints (8) plus weights (16) bring the skinned
// one to 60.
VertexLayout MakeLayout(bool skinned) {
    VertexLayout layout;
    layout.stride = skinned ? SKINNED_VERTEX_STRIDE : STATIC_VERTEX_STRIDE;
    layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 3, 0};
    layout.attributes[1] = {VertexSemantic::TexCoord0, VertexAttribType::Float, 2, 12};
    layout.attributes[2] = {VertexSemantic::Color, VertexAttribType::UByteNormalized, 4, 20};
    layout.attributes[3] = {VertexSemantic::Normal, VertexAttribType::Float, 3, 24};
    if (skinned) {
        layout.attributes[4] = {VertexSemantic::Joints, VertexAttribType::UShort, 4, 36};
        layout.attributes[5] = {VertexSemantic::Weights, VertexAttribType::Float, 4, 44};
    }
    return layout;
}

}  // namespace

GpuMeshCache::GpuMeshCache(Renderer& renderer) : _renderer(renderer) {}

GpuMeshCache::~GpuMeshCache() {
    for (auto& [id, entry] : _entries) {
        Release(entry);
    }
}

const VertexLayout& GpuMeshCache::StaticLayout() {
    static const VertexLayout layout = MakeLayout(false);
    return layout;
}

const VertexLayout& GpuMeshCache::SkinnedLayout() {
    static const VertexLayout layout = MakeLayout(true);
    return layout;
}

// Clears the handles so that a second call does nothing, but leaves vertexBytes and indexBytes
// alone: Upload reads them after the release to tell a first upload from a later one.
void GpuMeshCache::Release(Entry& entry) {
    if (entry.mesh.vertices) {
        _renderer.DestroyBuffer(entry.mesh.vertices);
    }
    if (entry.mesh.indices) {
        _renderer.DestroyBuffer(entry.mesh.indices);
    }
    entry.mesh.vertices = {};
    entry.mesh.indices = {};
}

void GpuMeshCache::CollectGarbage() {
    for (uint32_t id : _slots.TakeDead()) {
        auto it = _entries.find(id);
        if (it != _entries.end()) {
            Release(it->second);
            _entries.erase(it);
        }
    }
}

const GpuMesh* GpuMeshCache::Resolve(const Mesh& mesh) {
    GpuSlot& slot = mesh.gpu;
    const bool ours = _slots.Owns(slot);
    // A slot this cache does not own reads as entry 0, which finds nothing because ids start at 1,
    // so the mesh is treated as new here.
    const uint32_t entryId = ours ? detail::SlotReaper::EntryOf(slot) : INVALID_ENTRY;
    auto found = _entries.find(entryId);
    Entry* entry = found == _entries.end() ? nullptr : &found->second;
    // This version was already dealt with. Missing buffers mean it was empty, invalid or refused
    // by the renderer, and it is not tried again until Version() changes.
    if (ours && slot.uploadedVersion == mesh.Version()) {
        return entry && entry->mesh.vertices ? &entry->mesh : nullptr;
    }
    if (mesh.VertexCount() == 0 || !mesh.IsValid()) {
        if (mesh.VertexCount() != 0) {
            Log::Warn("RENDER: mesh '{}' is not valid and is not drawn", mesh.Name());
        }
        // Remember the verdict for this version; an entry keeps its id for a later fix.
        if (entry != nullptr) {
            Release(*entry);
        } else {
            _slots.Claim(slot, INVALID_ENTRY, false);
        }
        slot.uploadedVersion = mesh.Version();
        return nullptr;
    }
    if (entry == nullptr) {
        const uint32_t id = _nextEntry++;
        entry = &_entries[id];
        _slots.Claim(slot, id);
    }
    Upload(mesh, *entry);
    slot.uploadedVersion = mesh.Version();
    return entry->mesh.vertices ? &entry->mesh : nullptr;
}

void GpuMeshCache::Upload(const Mesh& mesh, Entry& entry) {
    PackedMesh packed = PackMesh(mesh, MAX_GPU_JOINTS);
    // Indices arrive as 32 bits and are narrowed when they fit: 65,535 vertices have 65,534 as
    // their highest index and stay at 16 bits, while 65,536 vertices go wide.
    const bool wide = packed.vertexCount > std::numeric_limits<uint16_t>::max();
    // Declared outside the branch because indexBytes only views it and is read until the buffers
    // are filled.
    std::vector<uint16_t> narrow;
    std::span<const std::byte> indexBytes = std::as_bytes(std::span(packed.indices));
    if (!wide) {
        narrow.assign(packed.indices.begin(), packed.indices.end());
        indexBytes = std::as_bytes(std::span(narrow));
    }
    const std::span<const std::byte> vertexBytes(packed.vertices);

    GpuMesh& gpu = entry.mesh;
    // Same sizes: refill the buffers in place (meshes changed every frame allocate nothing).
    const bool reuse = gpu.vertices && gpu.indices && entry.vertexBytes == vertexBytes.size() &&
                       entry.indexBytes == indexBytes.size() && gpu.indices32 == wide;
    if (reuse) {
        _renderer.UpdateBuffer(gpu.vertices, 0, vertexBytes);
        _renderer.UpdateBuffer(gpu.indices, 0, indexBytes);
    } else {
        Release(entry);
        // A mesh that changes after its first upload will likely change again.
        const bool dynamic = entry.vertexBytes != 0;
        gpu.vertices = _renderer.CreateBuffer(BufferKind::Vertex, vertexBytes, dynamic);
        gpu.indices = _renderer.CreateBuffer(BufferKind::Index, indexBytes, dynamic);
        entry.vertexBytes = vertexBytes.size();
        entry.indexBytes = indexBytes.size();
    }
    gpu.indices32 = wide;
    gpu.skinned = packed.skinned;
    gpu.layout = packed.skinned ? SkinnedLayout() : StaticLayout();
    gpu.vertexCount = packed.vertexCount;
    gpu.indexCount = static_cast<uint32_t>(packed.indices.size());
    gpu.subMeshes = std::move(packed.subMeshes);
    ++_uploads;
}

}  // namespace engine
