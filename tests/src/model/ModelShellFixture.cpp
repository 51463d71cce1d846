/*
 * Writes the content the model screen's tests run on, then opens that screen on it. SetUp puts
 * course tables, models, sounds and pictures into bundles under the fixture's root, and loads the
 * tables only once the files they point to are written. The tables and the bundles are tied by ids
 * alone: a row for model 2 needs files named after "2". Open then drives the real GameManager path
 * frame by frame until the panel and its model are there.
 */
#include "ModelShellFixture.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/app/GameManager.h"
#include "src/app/Window.h"
#include "src/content/ContentDecoders.h"
#include "src/model/ModelComponents.h"
#include "tools/bundle-writer/BundleWriter.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Image.h"
#include "tools/demo-content/Mesh.h"

namespace orvella::testing {
namespace {

// A window with nothing of its own. SetUp registers it as "ModelSelectPanel" and writes a template
// of that name, so leaving the model screen for the selection needs no cards.
class StandInSelect : public Window {
    ORVELLA_COMPONENT(StandInSelect)
};

// The Animal rows share one Name and so the bundles under course/animal. They differ in id and
// Functions, so a test chooses the functions on offer by the course id it opens.
const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "5,Animal,动物,i,,4;1,1,1.0.0\n"
    "7,Animal,动物,i,,3;5,1,1.0.0\n"  // the same models with growth changes and a story
    "9,Animal,动物,i,,6;7,1,1.0.0\n"  // and with the planet views, whose panels live elsewhere
    "11,Animal,动物,i,,1;2;3;5;8;4,1,1.0.0\n"  // every function of the model screen
    "13,Sea,海洋,i,,4,1,1.0.0\n";  // models whose ids the scene behaviours know (WriteSeaCourse)
// AnimCount 3 goes with the states a1 to a3 in BallGlb. Model 1's KP cell holds three points,
// split at ";", each a number and a text split at "|", and SetUp writes clips "1" to "3" for them.
// Model 2 has a point too, but no knowpoint bundle.
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,3,1|熊猫爱吃竹子;2|熊猫会爬树;3|熊猫是国宝,,0|3|-8.24,20|0|0,0|0|0,0|0|0,"
    "0,0,1\n"
    "2,大象,Elephant,i,3,1|大象的鼻子很长,,0|3|-8.24,20|0|0,0|0|0,0|0|0,0,0,1\n";

// The function tables of course "11": panda (1) likes bamboo (1), not a fish (2); growth
// stages egg, nymph, pupa, adult; the size figure 2 m to the left, half size, facing the model.
const char* FOODS = "Id,Chinese\n1,竹子\n2,鱼\n";
const char* MODEL_FOODS = "Id,Chinese,Foods\n1,熊猫,1\n2,大象,1;2\n";
const char* SIZES =
    "Id,SizeAnimType,SizeModelPos,SizeModelScale,HasRotation,SizeModelRotation\n"
    "1,1,-2|0|0,0.5,1,0|90|0\n2,2,-3|0|1,0.8,1,0|45|0\n";
// Stages has one entry for each picture in atlas/change: four for model 1, two for model 2. Change
// the two together.
const char* CHANGES = "Id,Chinese,Stages\n1,熊猫,1|3|3|1\n2,大象,1|2\n";

std::vector<std::uint8_t> BallGlb(const std::string& id) {
    Model m(id);
    // No mesh hangs on this node: it only marks a place. At z = 1.2 it lies just outside the
    // body's box, which ends at z = 1.
    m.AddNode(m.Root(), "food", glm::vec3(0, 0.5f, 1.2f));
    const int body = m.AddNode(m.Root(), "body");
    m.AddMesh(body, Sphere(1.0f), m.AddMaterial("skin", glm::vec4(0.9f, 0.6f, 0.3f, 1.0f)));
    // glTF has no tag or box collider in its core format, so both travel in the node's extras. The
    // tag is the same "ModelBody" that the touch tests' scene gives its body.
    m.nodes[body].extras["tag"] = "ModelBody";
    m.nodes[body].extras["collider"] = {
        {"type", "box"}, {"center", {0, 0, 0}}, {"size", {2, 2, 2}}};
    // Both keys hold scale 1, so this state leaves the body at its size, while the states below
    // visibly shrink or grow it.
    m.animations.push_back({"daiji", {ScaleKeys(body, {0, 1}, {glm::vec3(1), glm::vec3(1)})}, {}});
    for (const char* state : {"eat", "noteat"}) {
        m.animations.push_back(
            {state, {ScaleKeys(body, {0, 0.5f}, {glm::vec3(1), glm::vec3(0.9f)})}, {}});
    }
    for (int i = 1; i <= 3; ++i) {
        m.animations.push_back({"a" + std::to_string(i),
                                {ScaleKeys(body, {0, 0.5f}, {glm::vec3(1), glm::vec3(1.2f)})},
                                {}});
    }
    return WriteGlb(m);
}

// A small figure with the states "a1", "a2" (the size figure) or a plain food ball.
std::vector<std::uint8_t> FigureGlb(const std::string& name, bool animated) {
    // Unlike the ball, the figure gets neither tag nor collider, so it does not count as a second
    // model body.
    Model m(name);
    const int body = m.AddNode(m.Root(), "body");
    m.AddMesh(body, Sphere(0.3f), m.AddMaterial("skin", glm::vec4(0.3f, 0.6f, 0.9f, 1.0f)));
    if (animated) {
        m.animations.push_back(
            {"daiji", {ScaleKeys(body, {0, 1}, {glm::vec3(1), glm::vec3(1)})}, {}});
        for (const char* a : {"a1", "a2"})
            m.animations.push_back(
                {a, {ScaleKeys(body, {0, 1}, {glm::vec3(1), glm::vec3(1.1f)})}, {}});
    }
    return WriteGlb(m);
}

std::vector<std::uint8_t> Png(glm::vec4 colour) { return EncodePng(Image(8, 8, colour)); }

}  // namespace

// A failed ASSERT leaves only this function: a derived SetUp carries on with its own lines after
// it.
void ModelShellFixture::SetUp() {
    auto& r = engine::ComponentRegistry::Default();
    RegisterModelComponents(r);
    r.Register<StandInSelect>("ModelSelectPanel");
    RegisterContentDecoders();
    ContentShellFixture::SetUp();
    WriteWindowTemplate("ModelSelectPanel");
    WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
    {
        BundleWriter config("course/animal/config.assetbundle");
        std::string err;
        // The first entry spells out std::pair because the loop's element type is deduced from it;
        // the bare braces after it could not supply one.
        for (const auto& [name, text] : {std::pair{"ModelData", MODELS},
                                         {"FoodData", FOODS},
                                         {"ModelFoodData", MODEL_FOODS},
                                         {"SizeData", SIZES},
                                         {"ChangeData", CHANGES}}) {
            ASSERT_TRUE(config.AddText(name, text, &err)) << err;
        }
        ASSERT_TRUE(config.WriteFile(root + "course/animal/config.assetbundle", &err)) << err;
    }
    WriteFunctionContent();
    const std::string scene = R"({"name": "BgScenes"})";
    WriteAssetBundle("course/animal/scenes/bgscenes.assetbundle", {"BgScenes"},
                     engine::AssetKind::Template, std::vector<uint8_t>(scene.begin(), scene.end()),
                     ".json");
    const std::vector<uint8_t> clip = WavBytes(0.3);
    // Each id must have a row in MODELS, and each asset is named like its file: name_1 inside
    // name_1.assetbundle.
    for (const std::string id : {"1", "2"}) {
        WriteAssetBundle("course/animal/models/" + id + ".assetbundle", {id},
                         engine::AssetKind::Model, BallGlb(id), ".glb");
        WriteAssetBundle("course/animal/sounds/name/name_" + id + ".assetbundle", {"name_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle("course/animal/sounds/intro/intro_" + id + ".assetbundle", {"intro_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
    }
    // Holds only a text, no picture. ModelScreenshotTest writes real pictures over this same file
    // after SetUp.
    WriteTextBundle("course/animal/atlas/knowpoint/1.assetbundle", "readme", "pictures");
    WriteAssetBundle("course/animal/sounds/knowpoint/1.assetbundle", {"1", "2", "3"},
                     engine::AssetKind::Audio, clip, ".wav");
    LoadCourseTables();
    bool tables = false;
    // The answer comes while the harness steps. A load that reports false leaves the flag unset
    // and fails the ASSERT, just like one that never answers.
    GameManager::Instance().LoadCourseData("5", [&](bool ok) { tables = ok; });
    ASSERT_TRUE(harness.RunUntilDone([&] { return tables; }));
}

void ModelShellFixture::WriteFunctionContent() {
    const std::vector<uint8_t> clip = WavBytes(0.3);
    const std::string c = "course/animal/";
    WriteAssetBundle(c + "size/model.assetbundle", {"model"}, engine::AssetKind::Model,
                     FigureGlb("model", true), ".glb");
    WriteAssetBundle(c + "atlas/change/1.assetbundle", {"1", "2", "3", "4"},
                     engine::AssetKind::Sprite, Png(glm::vec4(0.4f, 0.8f, 0.4f, 1)), ".png");
    WriteAssetBundle(c + "atlas/change/2.assetbundle", {"1", "2"}, engine::AssetKind::Sprite,
                     Png(glm::vec4(0.8f, 0.4f, 0.4f, 1)), ".png");
    WriteAssetBundle(c + "sounds/change.assetbundle", {"1_1", "2_3", "3_3", "3_1", "2_2"},
                     engine::AssetKind::Audio, clip, ".wav");
    WriteAssetBundle(c + "atlas/foods.assetbundle", {"1", "2"}, engine::AssetKind::Sprite,
                     Png(glm::vec4(0.9f, 0.7f, 0.2f, 1)), ".png");
    for (const std::string id : {"1", "2"}) {
        WriteAssetBundle(c + "foods/" + id + ".assetbundle", {id}, engine::AssetKind::Model,
                         FigureGlb(id, false), ".glb");
        WriteAssetBundle(c + "sounds/foods/food_" + id + ".assetbundle", {"food_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle(c + "atlas/structure/" + id + ".assetbundle", {id},
                         engine::AssetKind::Texture, Png(glm::vec4(0.5f, 0.5f, 0.9f, 1)), ".png");
        // At 2 s against 0.3 s, a story is still playing long after a short clip begun with it has
        // ended.
        WriteAssetBundle(c + "sounds/story/story_" + id + ".assetbundle", {"story_" + id},
                         engine::AssetKind::Audio, WavBytes(2.0), ".wav");
    }
    // These are plain files, not bundles, and their path names no course.
    for (const char* name : {"size_anim", "sizeIntro", "changeIntro", "feedIntro", "feedTip",
                             "like", "idlike", "structure", "nationStory"}) {
        WriteWav(std::string("sounds/game/") + name + ".wav", 0.3);
    }
    for (const char* effect : {"food", "size"}) {
        // For "food" the pieces join to {"name": "food"}, an object without components.
        WriteResource(std::string("prefabs/particle/") + effect + ".json",
                      std::string(R"({"name": ")") + effect + R"("})");
    }
}

// SetUp does not call this, though course 13 is already in COURSES: a test must call it before
// opening that course. Only ModelData is written, without the food, size and change tables of the
// Animal course.
void ModelShellFixture::WriteSeaCourse() {
    const std::string c = "course/sea/";
    WriteTextBundle(c + "config.assetbundle", "ModelData",
                    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,"
                    "Scale\n"
                    "1,海豚,hai3|tun2,i,3,,,0|3|-8.24,20|0|0,0|0|0,0|0|0,0,0,1\n"
                    "6,长颈鹿,chang2|jing3|lu4,i,3,,,0|3|-8.24,20|0|0,0|0|0,0|0|0,0,0,1\n"
                    "19,海獭,hai3|ta3,i,3,,,0|3|-8.24,20|0|0,0|0|0,0|0|0,0,0,1\n");
    const std::string scene = R"({"name": "BgScenes"})";
    WriteAssetBundle(c + "scenes/bgscenes.assetbundle", {"BgScenes"}, engine::AssetKind::Template,
                     std::vector<uint8_t>(scene.begin(), scene.end()), ".json");
    const std::vector<uint8_t> clip = WavBytes(0.3);
    for (const std::string id : {"1", "6", "19"}) {
        WriteAssetBundle(c + "models/" + id + ".assetbundle", {id}, engine::AssetKind::Model,
                         BallGlb(id), ".glb");
        WriteAssetBundle(c + "sounds/name/name_" + id + ".assetbundle", {"name_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle(c + "sounds/intro/intro_" + id + ".assetbundle", {"intro_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
    }
}

// Waits twice, since the panel reports ready before its model has to be in. Returns null if the
// panel never gets ready, or, with no failure recorded here, if it is not a ModelPanel. A model
// that never arrives is recorded as a failure but the panel is still returned, so check
// GetCurModel before using the model.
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

// An object under an inactive parent counts as inactive. So does a path that finds nothing, so
// expecting false also passes on a misspelt path.
bool ModelShellFixture::Active(const std::string& path) {
    engine::SceneObject* o = Find(path);
    return o != nullptr && o->ActiveInHierarchy();
}

}  // namespace orvella::testing
