/*
 * Tests glTF import end to end: a small GLB is built in memory, parsed into a model and turned
 * into scene objects. TestGlb holds the JSON, which a test may edit before Bytes() packs it;
 * ParseGlb reads those bytes, and BuildGltfHierarchy makes a tree that is added to the headless
 * harness's scene. The registry tells the builder how to fill a component named in node extras, so
 * it has to be filled before the build. Materials, warnings and scene extras are read from the
 * model, so those checks come after the import.
 */
#include "engine/gltf/GltfImport.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "tests/engine/gltf/CritterGlb.h"
#include "tests/engine/gltf/TestGlb.h"

namespace engine {
namespace {

using nlohmann::json;
using testing::MakeCritter;
using testing::TestGlb;

// Compares component by component with an absolute tolerance, so rounding from a rotation
// (-0.9999999 for -1) passes. Both vectors are printed because the glm expression alone would
// report just "false".
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

// A content behaviour as a model file would attach it.
class Spinner : public Component {
    ORVELLA_COMPONENT(Spinner)
public:
    float speed = 0.0f;
    Ref<SceneObject> target;
    std::vector<std::string> heard;
    void Awake() override {
        // The argument is a view that need not outlive the call, so its text is copied into a
        // string that can be compared after the events have fired.
        RegisterMethod("onStep", [this](std::string_view arg) { heard.emplace_back(arg); });
    }
};

class GltfImportTest : public ::testing::Test {
protected:
    HeadlessHarness h;
    ComponentRegistry registry;

    void SetUp() override {
        // The strings are the keys used in node extras. Field takes a plain value; Reference is
        // resolved to an object of the built tree, which is how "target" ends up pointing at
        // Bone0/Bone1.
        registry.Register<Spinner>()
            .Field("speed", &Spinner::speed)
            .Reference("target", &Spinner::target);
    }

    // Returns null after a failed parse, with the failure already recorded, and then leaves the
    // model member as it was. On success the model is kept before the build, and it outlives the
    // local byte buffer, so whatever tests read from it later cannot depend on those bytes.
    SceneObject* Import(const TestGlb& g, const char* name = "critter") {
        const auto bytes = g.Bytes();
        GltfParseResult parsed = ParseGlb(bytes, name);
        EXPECT_TRUE(parsed) << parsed.error;
        if (!parsed) {
            return nullptr;
        }
        model = parsed.model;
        return &h.GetScene().AddRoot(BuildGltfHierarchy(*parsed.model, name, registry));
    }

    // Null until an import succeeds. Shared ownership keeps the materials alive for checks that
    // don't go through the scene.
    std::shared_ptr<const GltfModel> model;
};

TEST_F(GltfImportTest, NodesBecomeObjectsInTheEngineHandedness) {
    SceneObject* root = Import(MakeCritter());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "critter");  // the single top node takes the given name
    // Find takes a path relative to the object it is called on, with "/" between parent and child.
    ASSERT_NE(root->Find("Bone0/Bone1"), nullptr);
    SceneObject* body = root->Find("Body");
    ASSERT_NE(body, nullptr);
    // glTF's +X is the engine's -X; the rest stays.
    ExpectNear(body->GetTransform().LocalPosition(), {-2, 0, 0});
    const Transform& bone1 = root->Find("Bone0/Bone1")->GetTransform();
    // A turn about Y keeps its axis and flips its sense in the mirrored world: glTF's +Y turn
    // takes +Z to +X; mirrored, +Z goes to -X.
    ExpectNear(bone1.TransformDirection({0, 0, 1}), {-1, 0, 0});
    // The streamed message is evaluated on failure alone, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(model->warnings.empty()) << model->warnings.front();
    EXPECT_EQ(model->sceneExtras["background"], json({0, 0, 1}));
}

TEST_F(GltfImportTest, MeshStreamsAndSubMeshesConvert) {
    SceneObject* root = Import(MakeCritter());
    auto* r = root->Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    const Mesh& m = *r->mesh;
    ASSERT_TRUE(m.IsValid());
    ASSERT_EQ(m.VertexCount(), 4u);
    // The mirror reaches vertex data as well as node positions: x changes sign, while the normal
    // along +Z in the next check has no x part to flip.
    ExpectNear(m.Positions()[1], {-1, 0, 0});
    ExpectNear(m.Normals()[0], {0, 0, 1});
    // glTF v runs down the picture, the engine's up.
    EXPECT_EQ(m.Uv0()[0], glm::vec2(0, 1));
    EXPECT_EQ(m.Uv0()[2], glm::vec2(1, 0));
    EXPECT_EQ(m.Colors()[1], glm::vec4(0, 1, 0, 1));
    // Two triangles share the edge 0-2, so four vertices are enough for the square.
    EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m.SubMeshCount(), 1u);
    // Weights come normalised.
    EXPECT_EQ(m.Weights()[3], glm::vec4(0.5f, 0.5f, 0, 0));
    // Joint values are indices into the renderer's bones list, so their order has to match the
    // skin's.
    EXPECT_EQ(m.Joints()[1], glm::u16vec4(0, 1, 0, 0));
}

TEST_F(GltfImportTest, MaterialsMapOntoEngineShaders) {
    Import(MakeCritter());
    // A fatal check, because the lines below index up to materials[2].
    ASSERT_EQ(model->materials.size(), 3u);
    const Material& fur = *model->materials[0];
    EXPECT_EQ(fur.Shader(), "Standard");
    EXPECT_EQ(fur.Name(), "fur");
    EXPECT_EQ(fur.Color(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(fur.GetFloat("_Metallic"), 0.25f);
    EXPECT_FLOAT_EQ(fur.GetFloat("_Glossiness"), 0.25f);
    // The fallback 2 differs from the expected 0, so a material on which "_Cull" was not set would
    // fail here instead of passing by default.
    EXPECT_FLOAT_EQ(fur.GetFloat("_Cull", 2.0f), 0.0f);
    TexturePtr tex = fur.MainTexture();
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->Width(), 2);
    EXPECT_FALSE(tex->bFilterLinear);  // nearest sampler
    // Rows top down, as stored in the file: red first.
    EXPECT_EQ(tex->Pixels()[0], 255);
    EXPECT_EQ(tex->Pixels()[1], 0);
    // Blended glTF materials stay lit, in Standard's transparent mode.
    EXPECT_EQ(model->materials[1]->Shader(), "Standard");
    // The mode and the render queue are separate values and both have to change: the queue is
    // checked next, against the opaque fur.
    EXPECT_FLOAT_EQ(model->materials[1]->GetFloat("_Mode"), 3.0f);
    EXPECT_EQ(model->materials[1]->RenderQueue(), RENDER_QUEUE_TRANSPARENT);
    EXPECT_EQ(fur.RenderQueue(), RENDER_QUEUE_OPAQUE);
    EXPECT_EQ(model->materials[2]->Shader(), "Sample/TextureSample");
}

TEST_F(GltfImportTest, MaterialExtrasGiveAShaderItsOtherPictures) {
    TestGlb g = MakeCritter();
    // Each inner pair starts with a string, so nlohmann json makes this list an object. The
    // entries are a usable texture index, a key that is no property name, an index with no texture
    // behind it and an index that is not whole.
    g.gltf["materials"][2]["extras"]["textures"] = {
        {"_NightTex", 0}, {"not a property", 0}, {"_Gone", 7}, {"_Half", 0.5}};
    Import(g);
    const Material& custom = *model->materials[2];
    ASSERT_NE(custom.GetTexture("_NightTex"), nullptr);
    // Both materials hold the same texture object; a second reference to index 0 does not make
    // another copy.
    EXPECT_EQ(custom.GetTexture("_NightTex"), model->materials[0]->MainTexture());
    EXPECT_EQ(custom.GetTexture("_Gone"), nullptr);
    EXPECT_EQ(custom.GetTexture("_Half"), nullptr);
    EXPECT_TRUE(h.Log().Contains("refers to missing texture 7"));
    // Bad entries are logged and skipped one by one, so the good "_NightTex" beside them still
    // arrives.
    EXPECT_EQ(h.Log().Count("ignored"), 2u);
}

TEST_F(GltfImportTest, SkinJointsFollowTheirBones) {
    SceneObject* root = Import(MakeCritter());
    auto* r = root->Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(r->bones.size(), 2u);
    EXPECT_EQ(r->bones[1].Get(), root->Find("Bone0/Bone1"));
    // No frame is stepped in this test, so the matrices are computed by an explicit call, and
    // again after the bone has moved.
    r->UpdateJointMatrices();
    ASSERT_EQ(r->JointMatrices().size(), 2u);
    // Bone0 is at the origin in its bind pose: its joint maps bind space to the renderer's.
    const glm::mat4 expected0 = r->GetTransform().WorldToLocalMatrix();
    // glm matrices are indexed by column, so [3] is the translation; the other columns are not
    // compared.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(r->JointMatrices()[0][3], expected0[3], 1e-4f)));
    // Moving a bone moves the vertices bound to it.
    const glm::vec3 before = glm::vec3(r->JointMatrices()[1] * glm::vec4(-1, 0, 0, 1));
    // The move is in world space but is measured in the renderer's space. The difference comes out
    // as (0, 1, 0) because the renderer's axes line up with the world's, and subtracting cancels
    // its own offset.
    root->Find("Bone0/Bone1")->GetTransform().Translate({0, 1, 0}, Space::World);
    r->UpdateJointMatrices();
    const glm::vec3 after = glm::vec3(r->JointMatrices()[1] * glm::vec4(-1, 0, 0, 1));
    ExpectNear(after - before, {0, 1, 0});
}

TEST_F(GltfImportTest, ExtrasGiveTagLayerColliderComponentsAndActiveFlags) {
    SceneObject* root = Import(MakeCritter());
    SceneObject* body = root->Find("Body");
    EXPECT_EQ(body->Tag(), "ModelBody");
    EXPECT_EQ(body->Layer(), 8);
    auto* box = body->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    ExpectNear(box->center, {-0.5f, 0.5f, 0});
    auto* spinner = body->GetComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->speed, 3.5f);
    EXPECT_EQ(spinner->target.Get(), root->Find("Bone0/Bone1"));
    // Find reaches the inactive Sun too; a null result here would be dereferenced.
    EXPECT_FALSE(root->Find("Sun")->ActiveSelf());

    // The collider answers ray casts with its tag: straight down through the box centre.
    body->GetTransform().SetLocalPosition({0, 0, 0});
    // With the body at the origin the box centre is at world (-0.5, 0.5, 0), right under this ray.
    // The mask has bit 8 set to match the body's layer 8. No frame runs in between, so the ray
    // cast has to see the new position at once.
    auto hit = Physics::Raycast(Ray({-0.5f, 5, 0}, {0, -1, 0}), {.layerMask = 1u << 8});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "ModelBody");
    // The same ray on the other side of x = 0 misses, which would fail if the box centre had the
    // wrong sign in x.
    EXPECT_FALSE(Physics::Raycast(Ray({0.5f, 5, 0}, {0, -1, 0}), {.layerMask = 1u << 8}));
}

TEST_F(GltfImportTest, LightsShineAlongTheNodesMinusZ) {
    SceneObject* root = Import(MakeCritter());
    SceneObject* sun = root->Find("Sun");
    auto* light = sun->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, LightType::Directional);
    EXPECT_FLOAT_EQ(light->intensity, 2.0f);
    EXPECT_EQ(light->color, glm::vec4(1, 0.5f, 0.25f, 1));
    // Mirroring x leaves the Z axis alone, so the glTF direction -Z is still -Z in the engine.
    ExpectNear(light->Direction(), {0, 0, -1});
}

TEST_F(GltfImportTest, AnimationsBecomeAnimatorStatesWithEvents) {
    SceneObject* root = Import(MakeCritter());
    auto* animator = Animator::FindInHierarchy(*root);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->States().size(), 3u);
    EXPECT_EQ(animator->DefaultState(), "idle");
    EXPECT_EQ(animator->CurrentClips().front()->name, "idle");
    const Transform& bone1 = root->Find("Bone0/Bone1")->GetTransform();
    animator->Advance(0.5f);  // idle: 45° about Y (mirrored)
    // At 45 degrees sine and cosine are both 0.7071; the x part is negative because the turn's
    // sense is flipped.
    ExpectNear(bone1.LocalRotation() * glm::vec3(0, 0, 1), {-0.7071068f, 0, 0.7071068f}, 1e-3f);

    // Events go to the animated object's components (the root carries the animator).
    auto* listener = root->AddComponent<Spinner>();
    animator->Play("a1");
    animator->Advance(0.5f);
    ExpectNear(root->Find("Bone0")->GetTransform().LocalPosition(), {0, 0, 0});  // step holds
    // 0.5 + 0.6 = 1.1 s carries "a1" past its end: both events have been heard in order, and the
    // animator has gone back to "idle" by itself.
    animator->Advance(0.6f);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"q", "end"}));
    EXPECT_TRUE(animator->IsInState("idle"));

    animator->Play("grow");  // cubic spline with flat tangents: the middle is halfway
    // With zero tangents the Hermite weight of the second key is 3s² - 2s³; at s = 0.5 that is
    // 0.75 - 0.25 = 0.5, the plain mean of the two keys.
    animator->Advance(0.5f);
    ExpectNear(root->Find("Body")->GetTransform().LocalScale(), {2, 2, 2}, 1e-3f);
}

// Parses once and builds twice, which the Import helper cannot do.
TEST_F(GltfImportTest, TwoCopiesShareDataButNotObjects) {
    const auto bytes = MakeCritter().Bytes();
    GltfParseResult parsed = ParseGlb(bytes);
    ASSERT_TRUE(parsed);
    SceneObject& a = h.GetScene().AddRoot(BuildGltfHierarchy(*parsed.model, "a", registry));
    SceneObject& b = h.GetScene().AddRoot(BuildGltfHierarchy(*parsed.model, "b", registry));
    auto* ra = a.Find("Body")->GetComponent<SkinnedMeshRenderer>();
    auto* rb = b.Find("Body")->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(ra->mesh, rb->mesh);
    EXPECT_EQ(ra->GetSharedMaterial(), rb->GetSharedMaterial());
    EXPECT_EQ(rb->bones[0].Get(), b.Find("Bone0"));
    // GetMaterial gives this renderer a material of its own, so the write does not reach the
    // shared one that the other copy still uses at 0.25.
    ra->GetMaterial()->SetFloat("_Metallic", 0.4f);
    EXPECT_FLOAT_EQ(rb->GetSharedMaterial()->GetFloat("_Metallic"), 0.25f);
}

// A scene with two animated parts: animations that move only a marked node's subtree go to that
// node's own animator or legacy animation; one that moves both stays on the root.
TEST_F(GltfImportTest, MarkedNodesCarryTheAnimationsOfTheirSubtree) {
    // Nodes are referred to by the order they are added: 0 Ocean, 1 Fish, 2 Tail, 3 Boat, 4 Hull.
    TestGlb g;
    g.AddNode({{"name", "Ocean"}, {"children", {1, 3}}});
    g.AddNode({{"name", "Fish"}, {"children", {2}}, {"extras", {{"animator", true}}}});
    g.AddNode({{"name", "Tail"}});
    g.AddNode(
        {{"name", "Boat"}, {"children", {4}}, {"extras", {{"legacyAnimation", {{"loop", true}}}}}});
    g.AddNode({{"name", "Hull"}});
    g.gltf["scenes"] = json::array({{{"nodes", {0}}}});
    // One second long: two key times, and below them two positions from the origin to (1, 0, 0).
    const int t = g.AddFloats({0, 1}, "SCALAR", 1);
    const int v = g.AddFloats({0, 0, 0, 1, 0, 0}, "VEC3", 3);
    // Adds a clip that moves each listed node with the same single sampler. The node list alone
    // decides which part of the tree the clip belongs to.
    auto anim = [&](const char* name, std::vector<int> nodes) {
        json channels = json::array();
        for (int n : nodes) {
            channels.push_back(
                {{"sampler", 0}, {"target", {{"node", n}, {"path", "translation"}}}});
        }
        g.gltf["animations"].push_back({{"name", name},
                                        {"samplers", {{{"input", t}, {"output", v}}}},
                                        {"channels", channels}});
    };
    // "daiji" stays below Fish and "bob" below Boat; "wave" touches both subtrees, so it has to go
    // to the root.
    anim("daiji", {2});
    anim("bob", {4});
    anim("wave", {2, 4});
    SceneObject* root = Import(g, "ocean");
    ASSERT_NE(root, nullptr);

    auto* fish = root->Find("Fish")->GetComponent<Animator>();
    ASSERT_NE(fish, nullptr);
    EXPECT_TRUE(fish->IsInState("daiji"));
    // The curve path is relative to the node with the animator: "Tail", not "Fish/Tail".
    EXPECT_EQ(fish->States().front().clip->curves.front().path, "Tail");
    auto* boat = root->Find("Boat")->GetComponent<Animation>();
    ASSERT_NE(boat, nullptr);
    EXPECT_TRUE(boat->IsPlaying("bob"));
    // 1.5 s is past the end of the one-second clip, so it can still be playing only by looping.
    h.StepSeconds(1.5);
    EXPECT_TRUE(boat->IsPlaying("bob"));  // it loops
    auto* whole = root->GetComponent<Animator>();
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->HasState("wave"));
    EXPECT_FALSE(whole->HasState("daiji"));
    // Fish has an animator too, but the search from the root yields the root's own.
    EXPECT_EQ(Animator::FindInHierarchy(*root), whole);
}

TEST_F(GltfImportTest, AnInstantiatedCopyMovesItsOwnBones) {
    SceneObject* root = Import(MakeCritter());
    SceneObject* copy = h.GetScene().Instantiate(*root);
    auto* r = copy->Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    // References that point inside the copied tree are redirected to the copy; otherwise the
    // copied mesh would follow the original's bones.
    EXPECT_EQ(r->bones[1].Get(), copy->Find("Bone0/Bone1"));
    EXPECT_NE(r->bones[1].Get(), root->Find("Bone0/Bone1"));
    EXPECT_TRUE(Animator::FindInHierarchy(*copy)->IsInState("idle"));
}

TEST_F(GltfImportTest, SeveralTopNodesGetACommonRoot) {
    TestGlb g;
    g.AddNode({{"name", "left"}});
    g.AddNode({{"name", "right"}});
    g.gltf["scenes"] = json::array({{{"nodes", {0, 1}}}});
    // With two top nodes neither can take the given name, so it goes to an added parent and both
    // keep their own.
    SceneObject* root = Import(g, "pair");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "pair");
    EXPECT_NE(root->Find("left"), nullptr);
    EXPECT_NE(root->Find("right"), nullptr);
}

}  // namespace
}  // namespace engine
