// Mesh: CPU-side triangle geometry that a renderer mirrors on the GPU.
//
// Vertex streams are separate arrays of equal length (positions decide the vertex count; the
// other streams are empty or as long). Indices are a triangle list split into sub-meshes, one
// per material slot of the renderer; a mesh without sub-meshes draws all indices with slot 0.
//
// Re-upload protocol (as with Texture): every change through a setter bumps Version(). The GPU
// side keeps the version it uploaded in `gpu` and uploads again when they differ.
//
// Meshes are shared with std::shared_ptr (an imported model's renderers and their clones share
// one). Building one on a worker is fine; main thread only once a renderer uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene3d/Bounds.h"
#include "engine/scene3d/GpuSlot.h"

namespace engine {

struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    std::size_t VertexCount() const { return _positions.size(); }
    const std::vector<glm::vec3>& Positions() const { return _positions; }
    const std::vector<glm::vec3>& Normals() const { return _normals; }
    const std::vector<glm::vec2>& Uv0() const { return _uv0; }
    const std::vector<glm::vec4>& Colors() const { return _colors; }  // linear RGBA 0..1
    // Skinning: up to four joints per vertex (indices into the renderer's bones) and weights.
    const std::vector<glm::u16vec4>& Joints() const { return _joints; }
    const std::vector<glm::vec4>& Weights() const { return _weights; }
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    const std::vector<SubMesh>& SubMeshes() const { return _subMeshes; }
    std::size_t SubMeshCount() const { return _subMeshes.empty() ? 1 : _subMeshes.size(); }
    // The sub-mesh for a material slot (the whole index list when there are no sub-meshes).
    SubMesh GetSubMesh(std::size_t index) const;
    bool HasSkin() const { return !_joints.empty() && _joints.size() == _positions.size(); }

    // Setting positions recomputes the bounds.
    void SetPositions(std::vector<glm::vec3> positions);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUv0(std::vector<glm::vec2> uv);
    void SetColors(std::vector<glm::vec4> colors);
    void SetSkin(std::vector<glm::u16vec4> joints, std::vector<glm::vec4> weights);
    // Replaces the index list with one sub-mesh covering it.
    void SetIndices(std::vector<std::uint32_t> indices);
    // Replaces the index list and the sub-meshes (each must lie inside the list).
    void SetIndices(std::vector<std::uint32_t> indices, std::vector<SubMesh> subMeshes);

    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    void RecalculateBounds();
    // Object-space box of the positions.
    const Bounds& GetBounds() const { return _bounds; }

    // Every stream empty or as long as the positions, every index below the vertex count, every
    // sub-mesh inside the index list, index count a multiple of three. The GPU side draws only
    // valid meshes.
    bool IsValid() const;
    std::size_t TriangleCount() const { return _indices.size() / 3; }

    std::uint64_t Version() const { return _version; }
    void MarkChanged() { ++_version; }

    // The GPU side's slot; only it reads or writes this.
    mutable GpuSlot gpu;

    // Ready-made shapes (unit size, centred on the origin, normals and UVs), for tests and
    // simple content: a cube of side 1, a UV sphere of radius 0.5, a quad of side 1 facing -Z.
    static std::shared_ptr<Mesh> CreateCube();
    static std::shared_ptr<Mesh> CreateSphere(int segments = 32, int rings = 16);
    static std::shared_ptr<Mesh> CreateQuad();

private:
    std::string _name;
    std::vector<glm::vec3> _positions;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec2> _uv0;
    std::vector<glm::vec4> _colors;
    std::vector<glm::u16vec4> _joints;
    std::vector<glm::vec4> _weights;
    std::vector<std::uint32_t> _indices;
    std::vector<SubMesh> _subMeshes;
    Bounds _bounds;
    std::uint64_t _version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
