/*
 * Checks material properties and how mesh renderers share or copy materials. A material stores
 * typed values by name and derives its render queue from the shader and mode. A renderer hands out
 * the shared material as it is through GetSharedMaterial, while GetMaterial puts a private copy in
 * the slot on first use. The fixture gives two renderers the same material, so a change made
 * through one shows whether it leaks to the other.
 */
#include "engine/scene3d/Material.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/RenderTexture.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

TEST(MaterialTest, PropertiesKeepTheirTypeAndFallBack) {
    Material m;
    EXPECT_EQ(m.Shader(), "Standard");
    m.SetFloat("_Metallic", 0.4f);
    m.SetVector("_Uvpoint1", {1, 2, 3, 1});
    m.SetColor({1, 0, 0, 1});
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.4f);
    EXPECT_EQ(m.GetVector("_Uvpoint1"), glm::vec4(1, 2, 3, 1));
    EXPECT_EQ(m.Color(), glm::vec4(1, 0, 0, 1));
    // Missing or of another type: the fallback.
    EXPECT_FLOAT_EQ(m.GetFloat("_Uvpoint1", -1.0f), -1.0f);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    // A texture property holds either a picture or a render texture.
    auto rt = std::make_shared<RenderTexture>(8, 8);
    // Both kinds of texture live under one property name, so setting a picture afterwards replaces
    // the render texture, and GetRenderTexture then answers null.
    m.SetTexture("_MainTex", rt);
    EXPECT_EQ(m.GetRenderTexture("_MainTex"), rt);
    m.SetMainTexture(std::make_shared<Texture>(2, 2));
    EXPECT_EQ(m.GetRenderTexture("_MainTex"), nullptr);
    EXPECT_NE(m.MainTexture(), nullptr);
    // Every change bumps the version.
    const auto v = m.Version();
    m.SetFloat("_Metallic", 0.5f);
    EXPECT_GT(m.Version(), v);
}

TEST(MaterialTest, RenderQueueFollowsTheShaderUnlessSet) {
    EXPECT_EQ(Material("Standard").RenderQueue(), RENDER_QUEUE_OPAQUE);
    EXPECT_EQ(Material("Transparent").RenderQueue(), RENDER_QUEUE_TRANSPARENT);
    EXPECT_EQ(Material("Particles/Additive").RenderQueue(), RENDER_QUEUE_TRANSPARENT);
    Material m("Standard");
    m.SetFloat("_Mode", 3.0f);  // Standard's transparent mode
    EXPECT_EQ(m.RenderQueue(), RENDER_QUEUE_TRANSPARENT);
    // A queue set by hand wins over the one derived from the shader and "_Mode".
    m.SetRenderQueue(2500);
    EXPECT_EQ(m.RenderQueue(), 2500);
}

class RendererMaterialTest : public ::testing::Test {
protected:
    HeadlessHarness h;
    MaterialPtr shared = std::make_shared<Material>("Standard");
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;

    // Both renderers hold the same pointer, and "_Metallic" starts at a known 0, so later reads
    // can tell a shared write from a private one.
    void SetUp() override {
        shared->SetFloat("_Metallic", 0.0f);
        a = h.CreateWith<MeshRenderer>("a", Mesh::CreateCube());
        b = h.CreateWith<MeshRenderer>("b", Mesh::CreateCube());
        a->SetSharedMaterial(shared);
        b->SetSharedMaterial(shared);
    }
};

TEST_F(RendererMaterialTest, InstanceChangesStayOnTheirRenderer) {
    // The first call copies the shared material, so the write below must reach neither the
    // original nor renderer b.
    MaterialPtr own = a->GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    own->SetFloat("_Metallic", 0.4f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Metallic"), 0.0f);
    EXPECT_FLOAT_EQ(b->GetSharedMaterial()->GetFloat("_Metallic"), 0.0f);
    // The instance is made once: later calls answer the same copy, which is now slot 0.
    EXPECT_EQ(a->GetMaterial(), own);
    EXPECT_EQ(a->GetSharedMaterial(), own);
}

TEST_F(RendererMaterialTest, SharedChangesReachEveryUser) {
    b->GetSharedMaterial()->SetFloat("_Metallic", 0.4f);
    EXPECT_FLOAT_EQ(a->GetSharedMaterial()->GetFloat("_Metallic"), 0.4f);
}

// A cloned renderer starts with the pointer to the original's instance but must not count it as
// its own. If it did, GetMaterial would skip the copy and the 1.0 written below would change the
// original as well.
TEST_F(RendererMaterialTest, ACloneMakesItsOwnInstanceInsteadOfSharingTheOriginals) {
    MaterialPtr original = a->GetMaterial();
    SceneObject* copy = h.GetScene().Instantiate(a->GetSceneObject());
    auto* c = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSharedMaterial(), original);  // shares until it asks for its own
    c->GetMaterial()->SetFloat("_Metallic", 1.0f);
    EXPECT_FLOAT_EQ(original->GetFloat("_Metallic"), 0.0f);
    EXPECT_EQ(c->mesh, a->mesh);
}

TEST_F(RendererMaterialTest, EmptySlotsGiveNoInstance) {
    MeshRenderer* none = h.CreateWith<MeshRenderer>("none");
    EXPECT_EQ(none->GetMaterial(), nullptr);
    EXPECT_EQ(none->GetSharedMaterial(), nullptr);
    // The same material sits in two slots around an empty one. The empty slot stays in the result
    // as null, so the indices of later slots don't shift, and the two filled ones get separate
    // copies.
    a->SetSharedMaterials({shared, nullptr, shared});
    auto mats = a->GetMaterials();
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_EQ(mats[1], nullptr);
    EXPECT_NE(mats[0], shared);
    EXPECT_NE(mats[0], mats[2]);  // each slot its own copy
}

}  // namespace
}  // namespace engine
