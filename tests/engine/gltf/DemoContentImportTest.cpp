// The generated demo models import cleanly: the conventions of tools/demo-content's GlbWriter
// (idle clip "daiji", body colliders tagged "ModelBody", behaviour components, inactive
// alternatives, lights) come through.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/gltf/GltfImport.h"
#include "engine/physics/Collider.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"

namespace engine {
namespace {

// Receives the field value from the model file. The speed starts at 0, so a positive value after
// the import can only have been written by it.
class ObjectRotation : public Component {
    ORVELLA_COMPONENT(ObjectRotation)
public:
    float planetSpeedRotation = 0.0f;
};

// The model gives access to the warnings, while the root points into the harness's scene and must
// not be used after the harness is gone. Both are null when parsing failed.
struct ImportedModel {
    std::shared_ptr<const GltfModel> model;
    SceneObject* root = nullptr;
};

// Writes the model to GLB bytes in memory, parses them and puts the built tree into the harness's
// scene. It returns a value, which rules out the ASSERT macros, so a failed parse is recorded and
// a null root comes back for the caller to check.
ImportedModel Import(HeadlessHarness& h, const orvella::Model& m, const std::string& name,
                     const ComponentRegistry& registry) {
    const std::vector<std::uint8_t> bytes = orvella::WriteGlb(m);
    GltfParseResult parsed = ParseGlb(bytes, name);
    EXPECT_TRUE(parsed) << parsed.error;
    if (!parsed) {
        return {};
    }
    return {parsed.model, &h.GetScene().AddRoot(BuildGltfHierarchy(*parsed.model, name, registry))};
}

TEST(DemoContentImportTest, AnimalsHaveAnIdleAnimatorATaggedBodyAndLitMaterials) {
    HeadlessHarness h;
    ComponentRegistry registry;
    for (const char* kind : {"panda", "penguin"}) {
        SCOPED_TRACE(kind);
        ImportedModel m = Import(h, orvella::BuildAnimal(kind, kind), kind, registry);
        ASSERT_NE(m.root, nullptr);
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(m.model->warnings.empty()) << m.model->warnings.front();
        auto* animator = Animator::FindInHierarchy(*m.root);
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->DefaultState(), "daiji");
        EXPECT_TRUE(animator->HasState("a1"));
        // A failed ASSERT leaves the test here, before the next line takes the first clip.
        ASSERT_FALSE(animator->CurrentClips().empty());
        EXPECT_TRUE(animator->CurrentClips().front()->IsIdleClip());
        // Every curve reached its object.
        for (const AnimatorState& s : animator->States()) {
            for (const AnimationCurve& c : s.clip->curves) {
                // Curve paths are looked up from the model's root. A null result would mean a
                // curve with no object to move.
                EXPECT_NE(m.root->Find(c.path), nullptr) << s.name << ": " << c.path;
            }
        }
        // One tagged collider is enough; others may carry different tags.
        bool bBody = false;
        for (Collider* c : m.root->GetComponentsInChildren<Collider>(true)) {
            bBody = bBody || c->GetSceneObject().CompareTag("ModelBody");
        }
        EXPECT_TRUE(bBody);
        const auto renderers = m.root->GetComponentsInChildren<MeshRenderer>(true);
        ASSERT_FALSE(renderers.empty());
        for (MeshRenderer* r : renderers) {
            EXPECT_TRUE(r->mesh->IsValid());
            ASSERT_NE(r->GetSharedMaterial(), nullptr);
        }
        // Reading the first renderer relies on the non-empty check above.
        EXPECT_EQ(renderers.front()->GetSharedMaterial()->Shader(), "Standard");
    }
}

TEST(DemoContentImportTest, PlanetsAttachTheirBehavioursWithFields) {
    HeadlessHarness h;
    ComponentRegistry registry;
    // Registration must come before the import, because the hierarchy is built with this registry.
    // The field's text name has to match the key in the file, whatever the C++ member is called.
    registry.Register<ObjectRotation>().Field("planetSpeedRotation",
                                              &ObjectRotation::planetSpeedRotation);
    ImportedModel m = Import(h, orvella::BuildBody("earth", "3"), "3", registry);
    ASSERT_NE(m.root, nullptr);
    const auto spins = m.root->GetComponentsInChildren<ObjectRotation>(true);
    ASSERT_FALSE(spins.empty());
    EXPECT_GT(spins.front()->planetSpeedRotation, 0.0f);
}

TEST(DemoContentImportTest, BackgroundScenesBringLightsAndLayers) {
    HeadlessHarness h;
    ComponentRegistry registry;
    ImportedModel m = Import(h, orvella::BuildScene("meadow"), "BgScenes", registry);
    ASSERT_NE(m.root, nullptr);
    EXPECT_FALSE(m.root->GetComponentsInChildren<Light>(true).empty());
    // One renderer off layer 0 is enough, since the rest of the scene may stay on the default
    // layer.
    bool bLayered = false;
    for (MeshRenderer* r : m.root->GetComponentsInChildren<MeshRenderer>(true)) {
        bLayered = bLayered || r->GetSceneObject().Layer() != 0;
    }
    EXPECT_TRUE(bLayered);
}

}  // namespace
}  // namespace engine
