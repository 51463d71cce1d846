/*
 * Checks mesh data: the winding and normals of the built-in shapes, recalculated normals, validity
 * rules, and the version and bounds that follow changes. The winding test projects triangles
 * through a real camera, so it also depends on the screen's y axis pointing up. The last test
 * covers Bounds by itself, with transforms and ray hits.
 */
#include "engine/scene3d/Mesh.h"

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// Front faces of the built-in shapes wind counter-clockwise on screen, as imported models do,
// and their stored normals point the same way as the winding says.
TEST(MeshTest, BuiltInShapesWindFrontFacesCounterClockwiseOnScreen) {
    HeadlessHarness h;
    Camera* cam = h.CreateWith<Camera>("cam");
    cam->GetTransform().SetPosition({0.3f, 0.7f, -4.0f});
    cam->GetTransform().LookAt({0, 0, 0});
    for (const MeshPtr& mesh : {Mesh::CreateCube(), Mesh::CreateSphere(), Mesh::CreateQuad()}) {
        SCOPED_TRACE(mesh->Name());
        ASSERT_TRUE(mesh->IsValid());
        const auto& p = mesh->Positions();
        const auto& n = mesh->Normals();
        const auto& idx = mesh->Indices();
        int facing = 0;
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            const glm::vec3 a = cam->WorldToScreenPoint(p[idx[i]]);
            const glm::vec3 b = cam->WorldToScreenPoint(p[idx[i + 1]]);
            const glm::vec3 c = cam->WorldToScreenPoint(p[idx[i + 2]]);
            // Twice the signed area on screen. With y up, a positive value means
            // counter-clockwise: (0, 0), (1, 0), (0, 1) gives 1 × 1 - 0 × 0 = 1.
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            const glm::vec3 centre = (p[idx[i]] + p[idx[i + 1]] + p[idx[i + 2]]) / 3.0f;
            const glm::vec3 normal = n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]];
            const float towards = glm::dot(glm::normalize(normal),
                                           glm::normalize(cam->GetTransform().Position() - centre));
            // Near the outline smooth normals and flat faces disagree; pole triangles collapse.
            if (std::abs(area) < 1e-3f || std::abs(towards) < 0.2f) {
                // A dot product below 0.2 means the face is within about 12° of edge-on, where the
                // sign of either measure is unreliable.
                continue;
            }
            EXPECT_EQ(area > 0.0f, towards > 0.0f) << "triangle " << i / 3;
            facing += towards > 0.0f ? 1 : 0;
        }
        // Without this, a shape whose triangles were all skipped or turned away would pass.
        EXPECT_GT(facing, 0);
    }
}

TEST(MeshTest, RecalculatedNormalsMatchTheBuiltInOnes) {
    auto cube = Mesh::CreateCube();
    // A copy, not a reference: RecalculateNormals replaces the mesh's normals, and the comparison
    // needs the old ones.
    const auto given = cube->Normals();
    cube->RecalculateNormals();
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_NEAR(glm::dot(given[i], cube->Normals()[i]), 1.0f, 1e-5f) << i;
    }
}

TEST(MeshTest, ValidityCatchesBrokenStreamsAndIndices) {
    // Builds the smallest valid mesh, so each case below breaks exactly one rule: index 3 with
    // only three vertices, two indices that make no whole triangle, one normal for three
    // positions, and a submesh that starts at index 3 where the list already ends.
    auto make = [] {
        auto m = std::make_shared<Mesh>();
        m->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        m->SetIndices({0, 1, 2});
        return m;
    };
    EXPECT_TRUE(make()->IsValid());
    auto badIndex = make();
    badIndex->SetIndices({0, 1, 3});
    auto partial = make();
    partial->SetIndices({0, 1});
    auto shortNormals = make();
    shortNormals->SetNormals({{0, 0, 1}});
    auto badSub = make();
    badSub->SetIndices({0, 1, 2}, {SubMesh{3, 3}});
    for (const auto& m : {badIndex, partial, shortNormals, badSub}) {
        EXPECT_FALSE(m->IsValid());
    }
}

TEST(MeshTest, ChangesBumpTheVersionAndPositionsTheBounds) {
    Mesh m;
    const auto v = m.Version();
    m.SetPositions({{-1, 0, 2}, {3, 4, 2}});
    EXPECT_GT(m.Version(), v);
    EXPECT_EQ(m.GetBounds().Min(), glm::vec3(-1, 0, 2));
    EXPECT_EQ(m.GetBounds().Max(), glm::vec3(3, 4, 2));
    // With no indices set, submesh 0 can still be asked for and is simply empty.
    EXPECT_EQ(m.GetSubMesh(0).indexCount, 0u);
}

TEST(BoundsTest, TransformedAndRayHits) {
    // The arguments are centre and size, so the box reaches from -1 to 1. A ray from x = -5 enters
    // at -1, a distance of 4, and one at y = 2 passes above. The scale goes through a mat3 so that
    // w stays 1.
    const Bounds b(glm::vec3(0), glm::vec3(2));
    const Bounds moved = b.Transformed(glm::mat4(glm::mat3(2.0f)));
    EXPECT_EQ(moved.Size(), glm::vec3(4));
    EXPECT_FLOAT_EQ(*b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0})), 4.0f);
    EXPECT_FLOAT_EQ(*b.IntersectRay(Ray({0, 0, 0}, {1, 0, 0})), 0.0f);  // from inside
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 2, 0}, {1, 0, 0})));           // beside
    EXPECT_FALSE(b.IntersectRay(Ray({5, 0, 0}, {1, 0, 0})));            // behind
    // The origin is inside the box, yet a ray without a direction counts as a miss, unlike the
    // inside case above.
    EXPECT_FALSE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 0})));            // no direction
}

}  // namespace
}  // namespace engine
