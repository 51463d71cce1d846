/*
 * Turns a mesh into one interleaved byte array plus 32-bit indices and per-sub-mesh batches.
 * PackMesh gets normals from NormalsOf, then takes one of two paths: a mesh whose joint indices
 * all fit the limit is copied vertex for vertex, while a larger skeleton is cut into batches that
 * renumber joints and vertices. Both paths write through VertexWriter, whose byte order must stay
 * in step with the vertex layouts in GpuMeshCache.cpp.
 */
#include "engine/render3d/MeshPacking.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/type_precision.hpp>

namespace engine {

namespace {

struct VertexWriter {
    const Mesh& mesh;
    const std::vector<glm::vec3>& normals;
    bool skinned;
    uint16_t stride;

    // Appends vertex v. The puts must add up to exactly `stride` bytes, or the write runs past the
    // resized end or leaves a gap. `joints` replaces the mesh's own joint indices with batch-local
    // ones; null keeps the mesh's.
    void Write(std::vector<std::byte>& out, uint32_t v, const glm::u16vec4* joints) const {
        const size_t at = out.size();
        out.resize(at + stride);
        std::byte* p = out.data() + at;
        auto put = [&p](const void* data, size_t bytes) {
            std::memcpy(p, data, bytes);
            p += bytes;
        };
        put(&mesh.Positions()[v], 12);
        const glm::vec2 uv = mesh.Uv0().empty() ? glm::vec2(0.0f) : mesh.Uv0()[v];
        put(&uv, 8);
        const glm::vec4 c =
            mesh.Colors().empty() ? glm::vec4(1.0f) : glm::clamp(mesh.Colors()[v], 0.0f, 1.0f);
        // Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128; the clamp above keeps the
        // result within 0 to 255.
        const glm::u8vec4 bytes(glm::round(c * 255.0f));
        put(&bytes, 4);
        put(&normals[v], 12);
        if (skinned) {
            const glm::u16vec4 j = joints ? *joints : mesh.Joints()[v];
            put(&j, 8);
            put(&mesh.Weights()[v], 16);
        }
    }
};

// Computes missing normals on a temporary mesh holding only positions and indices, so the caller's
// mesh and its version stay untouched.
std::vector<glm::vec3> NormalsOf(const Mesh& mesh) {
    if (mesh.Normals().size() == mesh.VertexCount()) {
        return mesh.Normals();
    }
    Mesh copy;
    copy.SetPositions(mesh.Positions());
    copy.SetIndices(mesh.Indices());
    copy.RecalculateNormals();
    return copy.Normals();
}

// Joints of vertex v that carry weight.
int UsedJoints(const Mesh& mesh, uint32_t v, uint16_t out[4]) {
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        if (mesh.Weights()[v][k] > 0.0f) {
            out[n++] = mesh.Joints()[v][k];
        }
    }
    return n;
}

}  // namespace

PackedMesh PackMesh(const Mesh& mesh, int maxJoints) {
    // One triangle may use twelve joints; a smaller palette could never hold it.
    maxJoints = std::max(maxJoints, 12);
    PackedMesh out;
    const std::vector<glm::vec3> normals = NormalsOf(mesh);
    out.skinned = mesh.HasSkin() && mesh.Weights().size() == mesh.VertexCount();
    const VertexWriter writer{mesh, normals, out.skinned,
                              out.skinned ? SKINNED_VERTEX_STRIDE : STATIC_VERTEX_STRIDE};
    const auto& indices = mesh.Indices();
    uint16_t highestJoint = 0;
    if (out.skinned) {
        for (const glm::u16vec4& j : mesh.Joints()) {
            highestJoint = std::max({highestJoint, j.x, j.y, j.z, j.w});
        }
    }

    // Joint indices run from 0, so a highest index of maxJoints - 1 still fits. The test uses the
    // highest index, not the number of joints: a mesh using only joints 3 and 500 takes the batch
    // path when the limit is below 501.
    if (!out.skinned || highestJoint < maxJoints) {
        out.vertices.reserve(mesh.VertexCount() * writer.stride);
        for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
            writer.Write(out.vertices, v, nullptr);
        }
        out.indices = indices;
        out.vertexCount = static_cast<uint32_t>(mesh.VertexCount());
        for (size_t s = 0; s < mesh.SubMeshCount(); ++s) {
            const SubMesh sub = mesh.GetSubMesh(s);
            out.subMeshes.push_back({GpuMeshBatch{sub.indexStart, sub.indexCount, {}}});
        }
        return out;
    }

    // Palette batches: triangles in order, a new batch whenever the next triangle's joints do
    // not fit; each batch writes its own copies of the vertices it uses.
    std::vector<int> localJoint(static_cast<size_t>(highestJoint) + 1, -1);
    std::unordered_map<uint32_t, uint32_t> localVertex;
    for (size_t s = 0; s < mesh.SubMeshCount(); ++s) {
        const SubMesh sub = mesh.GetSubMesh(s);
        std::vector<GpuMeshBatch> batches;
        GpuMeshBatch batch;
        auto close = [&] {
            for (uint16_t j : batch.palette) {
                localJoint[j] = -1;
            }
            if (batch.indexCount > 0) {
                batches.push_back(std::move(batch));
            }
            batch = {};
            batch.firstIndex = static_cast<uint32_t>(out.indices.size());
            localVertex.clear();
        };
        // Nothing is stored yet; this sets firstIndex to where this sub-mesh starts, after the
        // indices of the earlier ones.
        close();
        for (uint32_t t = sub.indexStart; t + 2 < sub.indexStart + sub.indexCount + 0u; t += 3) {
            uint16_t needed[12];
            int count = 0;
            for (int c = 0; c < 3; ++c) {
                uint16_t used[4];
                const int n = UsedJoints(mesh, indices[t + c], used);
                for (int k = 0; k < n; ++k) {
                    if (localJoint[used[k]] < 0 &&
                        std::find(needed, needed + count, used[k]) == needed + count) {
                        needed[count++] = used[k];
                    }
                }
            }
            // Only joints new to the batch count: with a limit of 64, a palette of 62 takes a
            // triangle that adds two but closes for one that adds three. A fresh batch is empty
            // and the limit is at least 12, so the retried triangle fits and the loop moves on.
            if (batch.palette.size() + count > static_cast<size_t>(maxJoints)) {
                close();
                t -= 3;  // the same triangle again, into the fresh batch
                continue;
            }
            for (int k = 0; k < count; ++k) {
                // New joints take the next free places: 70 then 5 in an empty palette become local
                // 0 and 1, with palette {70, 5}.
                localJoint[needed[k]] = static_cast<int>(batch.palette.size());
                batch.palette.push_back(needed[k]);
            }
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = indices[t + c];
                // A vertex is written once per batch and reused through its output index. Its
                // local joints stay right because a palette only grows while its batch is open.
                auto [it, added] = localVertex.try_emplace(v, out.vertexCount);
                if (added) {
                    // Influences without weight keep local joint 0, since their mesh joint may not
                    // be in the palette and would map to -1.
                    glm::u16vec4 joints(0);
                    for (int k = 0; k < 4; ++k) {
                        if (mesh.Weights()[v][k] > 0.0f) {
                            joints[k] = static_cast<uint16_t>(localJoint[mesh.Joints()[v][k]]);
                        }
                    }
                    writer.Write(out.vertices, v, &joints);
                    ++out.vertexCount;
                }
                out.indices.push_back(it->second);
                ++batch.indexCount;
            }
        }
        close();
        // Pushed even when the list is empty, so that positions in subMeshes keep matching the
        // mesh's sub-mesh numbers.
        out.subMeshes.push_back(std::move(batches));
    }
    return out;
}

}  // namespace engine
