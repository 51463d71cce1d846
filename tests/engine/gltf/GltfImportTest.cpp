#include "engine/gltf/GltfImport.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "tests/engine/gltf/TestGlb.h"
#include "tools/demo-content/Image.h"

namespace engine {
namespace {

using nlohmann::json;
using testing::TestGlb;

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
        RegisterMethod("onStep", [this](std::string_view arg) { heard.emplace_back(arg); });
    }
};

// A small skinned critter: root "Critter" with "Body" (a skinned quad), the joints "Bone0" →
// "Bone1", a light-only node "Sun", three animations and extras.
TestGlb MakeCritter() {
    TestGlb g;
    const int pos = g.AddFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
    const int nrm = g.AddFloats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int uv = g.AddFloats({0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2);
    const int col = g.AddFloats({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}, "VEC4", 4);
    const int joints = g.AddUShort4({0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    const int weights =
        g.AddFloats({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 2, 2, 0, 0}, "VEC4", 4);
    const int idx = g.AddIndices({0, 1, 2, 0, 2, 3});
    g.gltf["meshes"] = json::array({{{"name", "quad"},
                                     {"primitives",
                                      {{{"attributes",
                                         {{"POSITION", pos},
                                          {"NORMAL", nrm},
                                          {"TEXCOORD_0", uv},
                                          {"COLOR_0", col},
                                          {"JOINTS_0", joints},
                                          {"WEIGHTS_0", weights}}},
                                        {"indices", idx},
                                        {"material", 0}}}}}});
    // A 2 × 2 picture: red top-left, green top-right, blue bottom-left, white bottom-right.
    orvella::Image img(2, 2);
    img.Set(0, 0, {1, 0, 0, 1});
    img.Set(1, 0, {0, 1, 0, 1});
    img.Set(0, 1, {0, 0, 1, 1});
    img.Set(1, 1, {1, 1, 1, 1});
    const auto png = orvella::EncodePng(img);
    g.gltf["images"] = json::array({{{"bufferView", g.AddView(png.data(), png.size())},
                                     {"mimeType", "image/png"},
                                     {"name", "skin"}}});
    g.gltf["samplers"] = json::array({{{"magFilter", 9728}}});
    g.gltf["textures"] = json::array({{{"source", 0}, {"sampler", 0}}});
    g.gltf["materials"] =
        json::array({{{"name", "fur"},
                      {"pbrMetallicRoughness",
                       {{"baseColorFactor", {0.5, 0.5, 0.5, 1}},
                        {"baseColorTexture", {{"index", 0}}},
                        {"metallicFactor", 0.25},
                        {"roughnessFactor", 0.75}}},
                      {"doubleSided", true}},
                     {{"name", "glass"}, {"alphaMode", "BLEND"}},
                     {{"name", "custom"}, {"extras", {{"shader", "Sample/TextureSample"}}}}});
    // IBMs: the joints sit at x = 0 and x = 1 (glTF space).
    g.gltf["skins"] = json::array(
        {{{"joints", {2, 3}},
          {"inverseBindMatrices", g.AddFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,  //
                                               1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                                              "MAT4", 16)}}});
    g.gltf["extensionsUsed"] = {"KHR_lights_punctual"};
    g.gltf["extensions"]["KHR_lights_punctual"]["lights"] =
        json::array({{{"type", "directional"}, {"color", {1, 0.5, 0.25}}, {"intensity", 2}}});
    g.AddNode({{"name", "Critter"}, {"children", {1, 2, 4}}});
    g.AddNode({{"name", "Body"},
               {"mesh", 0},
               {"skin", 0},
               {"translation", {2, 0, 0}},
               {"extras",
                {{"tag", "ModelBody"},
                 {"layer", 8},
                 {"collider", {{"type", "box"}, {"center", {0.5, 0.5, 0}}, {"size", {1, 1, 1}}}},
                 {"components",
                  {{{"type", "Spinner"},
                    {"fields", {{"speed", 3.5}, {"target", {{"ref", "/Bone0/Bone1"}}}}}}}}}}});
    g.AddNode({{"name", "Bone0"}, {"children", {3}}});
    g.AddNode({{"name", "Bone1"},
               {"translation", {1, 0, 0}},
               {"rotation", {0, 0.7071068, 0, 0.7071068}}});  // 90° about +Y in glTF
    g.AddNode({{"name", "Sun"},
               {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}},
               {"extras", {{"active", false}}}});
    g.gltf["scenes"] = json::array({{{"nodes", {0}}, {"extras", {{"background", {0, 0, 1}}}}}});
    g.gltf["scene"] = 0;

    const int t2 = g.AddFloats({0, 1}, "SCALAR", 1);
    const int t3 = g.AddFloats({0, 0.5f, 1}, "SCALAR", 1);
    g.gltf["animations"] = json::array(
        {{{"name", "a1"},
          {"samplers",
           {{{"input", t2},
             {"output", g.AddFloats({0, 0, 0, 0, 2, 0}, "VEC3", 3)},
             {"interpolation", "STEP"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}}}},
          {"extras",
           {{"events",
             {{{"time", 1.0}, {"function", "onStep"}, {"parameter", "end"}},
              {{"time", 0.25}, {"function", "onStep"}, {"parameter", "q"}}}}}}},
         {{"name", "idle"},
          {"samplers",
           {{{"input", t3},
             {"output",
              g.AddFloats({0, 0, 0, 1, 0, 0.3826834f, 0, 0.9238795f, 0, 0.7071068f, 0, 0.7071068f},
                          "VEC4", 4)}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 3}, {"path", "rotation"}}}}}}},
         {{"name", "grow"},
          {"samplers",
           {{{"input", t2},
             {"output", g.AddFloats({0, 0, 0, 1, 1, 1, 0, 0, 0,  //
                                     0, 0, 0, 3, 3, 3, 0, 0, 0},
                                    "VEC3", 3)},
             {"interpolation", "CUBICSPLINE"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "scale"}}}}}}}});
    return g;
}

class GltfImportTest : public ::testing::Test {
protected:
    HeadlessHarness h;
    ComponentRegistry registry;

    void SetUp() override {
        registry.Register<Spinner>()
            .Field("speed", &Spinner::speed)
            .Reference("target", &Spinner::target);
    }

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

    std::shared_ptr<const GltfModel> model;
};

TEST_F(GltfImportTest, NodesBecomeObjectsInTheEngineHandedness) {
    SceneObject* root = Import(MakeCritter());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "critter");  // the single top node takes the given name
    ASSERT_NE(root->Find("Bone0/Bone1"), nullptr);
    SceneObject* body = root->Find("Body");
    ASSERT_NE(body, nullptr);
    // glTF's +X is the engine's -X; the rest stays.
    ExpectNear(body->GetTransform().LocalPosition(), {-2, 0, 0});
    const Transform& bone1 = root->Find("Bone0/Bone1")->GetTransform();
    // A turn about Y keeps its axis and flips its sense in the mirrored world: glTF's +Y turn
    // takes +Z to +X; mirrored, +Z goes to -X.
    ExpectNear(bone1.TransformDirection({0, 0, 1}), {-1, 0, 0});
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
    ExpectNear(m.Positions()[1], {-1, 0, 0});
    ExpectNear(m.Normals()[0], {0, 0, 1});
    // glTF v runs down the picture, the engine's up.
    EXPECT_EQ(m.Uv0()[0], glm::vec2(0, 1));
    EXPECT_EQ(m.Uv0()[2], glm::vec2(1, 0));
    EXPECT_EQ(m.Colors()[1], glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m.SubMeshCount(), 1u);
    // Weights come normalised.
    EXPECT_EQ(m.Weights()[3], glm::vec4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(m.Joints()[1], glm::u16vec4(0, 1, 0, 0));
}

TEST_F(GltfImportTest, MaterialsMapOntoEngineShaders) {
    Import(MakeCritter());
    ASSERT_EQ(model->materials.size(), 3u);
    const Material& fur = *model->materials[0];
    EXPECT_EQ(fur.Shader(), "Standard");
    EXPECT_EQ(fur.Name(), "fur");
    EXPECT_EQ(fur.Color(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(fur.GetFloat("_Metallic"), 0.25f);
    EXPECT_FLOAT_EQ(fur.GetFloat("_Glossiness"), 0.25f);
    EXPECT_FLOAT_EQ(fur.GetFloat("_Cull", 2.0f), 0.0f);
    TexturePtr tex = fur.MainTexture();
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->Width(), 2);
    EXPECT_FALSE(tex->bFilterLinear);  // nearest sampler
    // Rows top down, as stored in the file: red first.
    EXPECT_EQ(tex->Pixels()[0], 255);
    EXPECT_EQ(tex->Pixels()[1], 0);
    EXPECT_EQ(model->materials[1]->Shader(), "Transparent");
    EXPECT_EQ(model->materials[2]->Shader(), "Sample/TextureSample");
}

TEST_F(GltfImportTest, SkinJointsFollowTheirBones) {
    SceneObject* root = Import(MakeCritter());
    auto* r = root->Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(r->bones.size(), 2u);
    EXPECT_EQ(r->bones[1].Get(), root->Find("Bone0/Bone1"));
    r->UpdateJointMatrices();
    ASSERT_EQ(r->JointMatrices().size(), 2u);
    // Bone0 is at the origin in its bind pose: its joint maps bind space to the renderer's.
    const glm::mat4 expected0 = r->GetTransform().WorldToLocalMatrix();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(r->JointMatrices()[0][3], expected0[3], 1e-4f)));
    // Moving a bone moves the vertices bound to it.
    const glm::vec3 before = glm::vec3(r->JointMatrices()[1] * glm::vec4(-1, 0, 0, 1));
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
    EXPECT_FALSE(root->Find("Sun")->ActiveSelf());

    // The collider answers ray casts with its tag: straight down through the box centre.
    body->GetTransform().SetLocalPosition({0, 0, 0});
    auto hit = Physics::Raycast(Ray({-0.5f, 5, 0}, {0, -1, 0}), {.layerMask = 1u << 8});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "ModelBody");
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
    ExpectNear(bone1.LocalRotation() * glm::vec3(0, 0, 1), {-0.7071068f, 0, 0.7071068f}, 1e-3f);

    // Events go to the animated object's components (the root carries the animator).
    auto* listener = root->AddComponent<Spinner>();
    animator->Play("a1");
    animator->Advance(0.5f);
    ExpectNear(root->Find("Bone0")->GetTransform().LocalPosition(), {0, 0, 0});  // step holds
    animator->Advance(0.6f);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"q", "end"}));
    EXPECT_TRUE(animator->IsInState("idle"));

    animator->Play("grow");  // cubic spline with flat tangents: the middle is halfway
    animator->Advance(0.5f);
    ExpectNear(root->Find("Body")->GetTransform().LocalScale(), {2, 2, 2}, 1e-3f);
}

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
    ra->GetMaterial()->SetFloat("_Metallic", 0.4f);
    EXPECT_FLOAT_EQ(rb->GetSharedMaterial()->GetFloat("_Metallic"), 0.25f);
}

TEST_F(GltfImportTest, SeveralTopNodesGetACommonRoot) {
    TestGlb g;
    g.AddNode({{"name", "left"}});
    g.AddNode({{"name", "right"}});
    g.gltf["scenes"] = json::array({{{"nodes", {0, 1}}}});
    SceneObject* root = Import(g, "pair");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "pair");
    EXPECT_NE(root->Find("left"), nullptr);
    EXPECT_NE(root->Find("right"), nullptr);
}

}  // namespace
}  // namespace engine
