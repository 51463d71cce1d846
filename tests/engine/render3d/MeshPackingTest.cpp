/*
 * Checks two steps on the way from a Mesh to GPU buffers: PackMesh, which interleaves the vertices
 * and splits skinned sub-meshes into batches with small joint palettes, and GpuMeshCache, which
 * uploads a mesh when it is new or has changed. The packing tests look into the raw bytes through
 * Read and follow packed joint numbers back through the palette to the source mesh. The cache
 * tests run on NullRenderer and therefore need no GL context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/render/NullRenderer.h"
#include "engine/render3d/GpuMeshCache.h"
#include "engine/render3d/MeshPacking.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

// Copies one attribute out with memcpy, because the bytes at that address need not be aligned for
// T. The stride has to match the packed layout, so it follows `skinned`; `vertex` and `offset` are
// not checked against the buffer.
template <typename T>
T Read(const PackedMesh& packed, uint32_t vertex, size_t offset) {
    T value;
    const uint16_t stride = packed.skinned ? SKINNED_VERTEX_STRIDE : STATIC_VERTEX_STRIDE;
    std::memcpy(&value, packed.vertices.data() + vertex * stride + offset, sizeof(T));
    return value;
}

TEST(MeshPackingTest, MissingStreamsGetWhiteAndComputedNormals) {
    Mesh quad;
    quad.SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    quad.SetIndices({0, 1, 2, 0, 2, 3});
    const PackedMesh packed = PackMesh(quad, 64);
    ASSERT_EQ(packed.vertexCount, 4u);
    EXPECT_FALSE(packed.skinned);
    EXPECT_EQ(packed.vertices.size(), 4u * STATIC_VERTEX_STRIDE);
    const glm::u8vec4 colour = Read<glm::u8vec4>(packed, 2, 20);
    EXPECT_EQ(colour, glm::u8vec4(255));
    const glm::vec3 normal = Read<glm::vec3>(packed, 2, 24);
    // The quad lies in the plane z = 0, so its normal is one of the two Z directions; the sign is
    // left open.
    EXPECT_NEAR(std::abs(normal.z), 1.0f, 1e-5f);
    ASSERT_EQ(packed.subMeshes.size(), 1u);
    EXPECT_EQ(packed.subMeshes[0][0].indexCount, 6u);
    EXPECT_TRUE(packed.subMeshes[0][0].palette.empty());
}

// A strip of quads, quad q weighted to joints q and q + 1 (40 joints in all).
Mesh JointStrip(int quads) {
    Mesh mesh;
    std::vector<glm::vec3> positions;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<uint32_t> indices;
    // There is one more column than quads: 39 quads give 80 vertices and joints 0 to 39. The last
    // column has no next joint, so std::min names joint 39 twice.
    for (int q = 0; q <= quads; ++q) {
        for (int side = 0; side < 2; ++side) {
            positions.emplace_back(q, side, 0);
            joints.emplace_back(q, std::min(q + 1, quads), 0, 0);
            weights.emplace_back(0.75f, 0.25f, 0, 0);
        }
    }
    for (int q = 0; q < quads; ++q) {
        const uint32_t a = q * 2, b = a + 1, c = a + 2, d = a + 3;
        indices.insert(indices.end(), {a, c, b, b, c, d});
    }
    mesh.SetPositions(positions);
    mesh.SetSkin(joints, weights);
    mesh.SetIndices(indices);
    return mesh;
}

TEST(MeshPackingTest, ManyJointsSplitIntoPalettesThatKeepEveryVertexsJoints) {
    const Mesh mesh = JointStrip(39);
    const PackedMesh packed = PackMesh(mesh, 12);
    ASSERT_TRUE(packed.skinned);
    ASSERT_EQ(packed.subMeshes.size(), 1u);
    const auto& batches = packed.subMeshes[0];
    // A palette holds at most 12 of the 40 joints, and 3 × 12 = 36, so at least four batches are
    // needed.
    EXPECT_GT(batches.size(), 3u);
    size_t triangles = 0;
    uint32_t expectedFirst = 0;
    for (const GpuMeshBatch& batch : batches) {
        EXPECT_LE(batch.palette.size(), 12u);
        EXPECT_EQ(batch.firstIndex, expectedFirst);
        expectedFirst += batch.indexCount;
        triangles += batch.indexCount / 3;
        for (uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; ++i) {
            const uint32_t v = packed.indices[i];
            const glm::vec3 position = Read<glm::vec3>(packed, v, 0);
            // Packed joints are positions in the batch's palette, not joints of the mesh. Only x
            // and y are compared, as z and w have no weight.
            const glm::u16vec4 local = Read<glm::u16vec4>(packed, v, 36);
            // Find the source vertex by position and compare its joints through the palette.
            const auto& source = mesh.Positions();
            // Each source position occurs once, so the search finds the right vertex even if
            // packing has copied it for a second palette.
            const auto at = std::find(source.begin(), source.end(), position);
            ASSERT_NE(at, source.end());
            const glm::u16vec4 original = mesh.Joints()[at - source.begin()];
            ASSERT_LT(local.x, batch.palette.size());
            ASSERT_LT(local.y, batch.palette.size());
            EXPECT_EQ(batch.palette[local.x], original.x);
            EXPECT_EQ(batch.palette[local.y], original.y);
        }
    }
    EXPECT_EQ(triangles, mesh.TriangleCount());
    EXPECT_EQ(expectedFirst, packed.indices.size());
}

TEST(MeshPackingTest, FewJointsKeepTheMeshAsItIs) {
    const Mesh mesh = JointStrip(10);
    const PackedMesh packed = PackMesh(mesh, 64);
    // JointStrip(10) uses 11 joints, which fit the limit of 64, so nothing is split or renumbered.
    EXPECT_EQ(packed.vertexCount, mesh.VertexCount());
    EXPECT_EQ(packed.indices, mesh.Indices());
    EXPECT_TRUE(packed.subMeshes[0][0].palette.empty());
}

TEST(GpuMeshCacheTest, UploadsOnceRefreshesOnChangeAndFreesDeadMeshes) {
    NullRenderer renderer;
    GpuMeshCache cache(renderer);
    auto mesh = Mesh::CreateCube();
    const GpuMesh* first = cache.Resolve(*mesh);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.Resolve(*mesh), first);
    EXPECT_EQ(cache.UploadCount(), 1u);
    EXPECT_EQ(first->indexCount, mesh->Indices().size());
    EXPECT_FALSE(first->indices32);

    const BufferId vertices = first->vertices;
    std::vector<glm::vec3> moved = mesh->Positions();
    for (glm::vec3& p : moved) {
        p *= 2.0f;
    }
    mesh->SetPositions(moved);  // same size: refilled in place
    const GpuMesh* again = cache.Resolve(*mesh);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache.UploadCount(), 2u);
    EXPECT_EQ(again->vertices, vertices);

    auto other = Mesh::CreateSphere();
    ASSERT_NE(cache.Resolve(*other), nullptr);
    EXPECT_EQ(cache.LiveCount(), 2u);
    // This was the last owner; the count falls to one only because the cache does not keep meshes
    // alive itself.
    other.reset();
    cache.CollectGarbage();
    EXPECT_EQ(cache.LiveCount(), 1u);
}

TEST(GpuMeshCacheTest, InvalidMeshIsRefusedOnceAndDrawnWhenFixed) {
    LogCapture log;
    NullRenderer renderer;
    GpuMeshCache cache(renderer);
    Mesh mesh("broken");
    mesh.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetIndices({0, 1, 7});  // an index past the vertices
    EXPECT_EQ(cache.Resolve(mesh), nullptr);
    EXPECT_EQ(cache.Resolve(mesh), nullptr);
    // Two refusals leave one message, so a broken mesh drawn every frame does not flood the log.
    EXPECT_EQ(log.Count("not valid"), 1u);
    mesh.SetIndices({0, 1, 2});
    EXPECT_NE(cache.Resolve(mesh), nullptr);
}

}  // namespace
}  // namespace engine
