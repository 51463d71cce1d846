#include "ModelShellFixture.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/app/GameManager.h"
#include "src/app/Window.h"
#include "src/content/ContentDecoders.h"
#include "src/model/ModelComponents.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Mesh.h"

namespace orvella::testing {
namespace {

class StandInSelect : public Window {
    ORVELLA_COMPONENT(StandInSelect)
};

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "5,Animal,动物,i,,4;1,1,1.0.0\n"
    "7,Animal,动物,i,,3;5,1,1.0.0\n"   // the same models with growth changes and a story
    "9,Animal,动物,i,,6;7,1,1.0.0\n";  // and with the planet views, whose panels live elsewhere
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,3,1|熊猫爱吃竹子;2|熊猫会爬树;3|熊猫是国宝,,0|3|-8.24,20|0|0,0|0|0,0|0|0,"
    "0,0,1\n"
    "2,大象,Elephant,i,3,1|大象的鼻子很长,,0|3|-8.24,20|0|0,0|0|0,0|0|0,0,0,1\n";

std::vector<std::uint8_t> BallGlb(const std::string& id) {
    Model m(id);
    const int body = m.AddNode(m.Root(), "body");
    m.AddMesh(body, Sphere(1.0f), m.AddMaterial("skin", glm::vec4(0.9f, 0.6f, 0.3f, 1.0f)));
    m.nodes[body].extras["tag"] = "ModelBody";
    m.nodes[body].extras["collider"] = {
        {"type", "box"}, {"center", {0, 0, 0}}, {"size", {2, 2, 2}}};
    m.animations.push_back({"daiji", {ScaleKeys(body, {0, 1}, {glm::vec3(1), glm::vec3(1)})}, {}});
    for (int i = 1; i <= 3; ++i) {
        m.animations.push_back({"a" + std::to_string(i),
                                {ScaleKeys(body, {0, 0.5f}, {glm::vec3(1), glm::vec3(1.2f)})},
                                {}});
    }
    return WriteGlb(m);
}

}  // namespace

void ModelShellFixture::SetUp() {
    auto& r = engine::ComponentRegistry::Default();
    RegisterModelComponents(r);
    r.Register<StandInSelect>("ModelSelectPanel");
    RegisterContentDecoders();
    ContentShellFixture::SetUp();
    WriteWindowTemplate("ModelSelectPanel");
    WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
    WriteTextBundle("course/animal/config.assetbundle", "ModelData", MODELS);
    const std::string scene = R"({"name": "BgScenes"})";
    WriteAssetBundle("course/animal/scenes/bgscenes.assetbundle", {"BgScenes"},
                     engine::AssetKind::Template, std::vector<uint8_t>(scene.begin(), scene.end()),
                     ".json");
    const std::vector<uint8_t> clip = WavBytes(0.3);
    for (const std::string id : {"1", "2"}) {
        WriteAssetBundle("course/animal/models/" + id + ".assetbundle", {id},
                         engine::AssetKind::Model, BallGlb(id), ".glb");
        WriteAssetBundle("course/animal/sounds/name/name_" + id + ".assetbundle", {"name_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle("course/animal/sounds/intro/intro_" + id + ".assetbundle", {"intro_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
    }
    WriteTextBundle("course/animal/atlas/knowpoint/1.assetbundle", "readme", "pictures");
    WriteAssetBundle("course/animal/sounds/knowpoint/1.assetbundle", {"1", "2", "3"},
                     engine::AssetKind::Audio, clip, ".wav");
    LoadCourseTables();
    bool tables = false;
    GameManager::Instance().LoadCourseData("5", [&](bool ok) { tables = ok; });
    ASSERT_TRUE(harness.RunUntilDone([&] { return tables; }));
}

ModelPanel* ModelShellFixture::Open(const std::string& modelId, const std::string& courseId) {
    bool ready = false;
    GameManager::Instance().GoModelPanel(courseId, modelId, [&] { ready = true; });
    if (!harness.RunUntilDone([&] { return ready; })) {
        ADD_FAILURE() << harness.Log().Text();
        return nullptr;
    }
    auto* panel = dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
    if (panel != nullptr &&
        !harness.RunUntilDone([&] { return panel->GetCurModel() != nullptr; })) {
        ADD_FAILURE() << "no model\n" << harness.Log().Text();
    }
    harness.Step();
    return panel;
}

bool ModelShellFixture::Active(const std::string& path) {
    engine::SceneObject* o = Find(path);
    return o != nullptr && o->ActiveInHierarchy();
}

}  // namespace orvella::testing
