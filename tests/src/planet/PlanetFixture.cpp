/*
 * Writes a course's tables, background scene, models, sounds and sky as asset bundles, then loads
 * the tables through GameManager, so that a test begins with the course ready to open. The ids tie
 * the pieces together: "1" to "4" name the table rows, the scene's nodes, the model bundles and
 * the clips alike. OpenBody brings up the screen that PressFunction then acts on, and AwaitLog
 * steps frames until work begun by a press shows in the log.
 */
#include "PlanetFixture.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/app/GameManager.h"
#include "src/planet/PlanetComponents.h"
#include "tools/bundle-writer/BundleWriter.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Mesh.h"

namespace orvella::testing {
namespace {

// The scales decide which wait a size show takes: body 1 against body 2 is 1.5 / 4 = 0.375, under
// half, while body 3 against body 1 is 1 / 1.5 = 0.67, over half. Body 1 alone has a position and
// turn other than zero, so a restore that merely reset them would be noticed.
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,木星,mu4|xing1,i,0,,,0|0|-500,0|0|0,0|1|2,10|20|30,0,0,1.5\n"
    "2,太阳,tai4|yang2,i,0,,,0|0|-500,0|0|0,0|0|0,0|0|0,0,0,4\n"
    "3,地球,di4|qiu2,i,0,,,0|0|-500,0|0|0,0|0|0,0|0|0,0,0,1\n"
    "4,月球,yue4|qiu2,i,0,,,0|0|-500,0|0|0,0|0|0,0|0|0,0,0,0.3\n";
// The z values of camPosList are the sizes of the comparison steps, 6 then 16 for body 1. Its
// timers 4|9 give a wait of 9 − 4 − 2.5 = 2.5 s after the first fly-in; body 3 has the same timers
// but waits 2 s.
const char* PLANETS =
    "Id,PlanetType,IsSatellites,AnimTypeList,SingleRoundSpeed,TotalRoundSpeed,RoundSunDay,"
    "RoundSelfDay,camPosList,AnimTimers,CamIdleSize,CamRelativePosZ\n"
    "1,1,0,2|3,10,1,1,1,0|0|6;0|0|16,4|9,10,8\n"
    "2,0,0,1,10,1,1,1,0|0|20;0|0|20,4|9,12,20\n"
    "3,1,0,1,10,1,1,1,0|0|5;0|0|5,4|9,3,6\n"
    "4,2,3,3,10,1,1,1,0|0|2;0|0|2,3|8,0.5,4\n";

// The group starts inactive, so a test can tell that the relation view switched it on. Body 4 is a
// child of body 3, which puts it at z = 10 + 3 = 13 in the world.
const char* SCENE = R"({"name": "BgScenes", "children": [
  {"name": "SolarSystem", "active": false, "children": [
    {"name": "2", "transform": {"position": [0, 0, -30]}},
    {"name": "1", "transform": {"position": [0, 0, -10]}},
    {"name": "3", "transform": {"position": [0, 0, 10]}, "children": [
      {"name": "4", "transform": {"position": [0, 0, 3]}}]},
    {"name": "arrow"}]},
  {"name": "sunLight", "transform": {"position": [0, 10, 0]}}]})";

std::vector<std::uint8_t> BodyGlb(const std::string& id) {
    Model m(id);
    const int move = m.AddNode(m.Root(), "MoveObj");
    m.AddMesh(m.AddNode(move, "Globe"), Sphere(1.0f),
              m.AddMaterial("globe", glm::vec4(0.3f, 0.5f, 0.9f, 1.0f)));
    m.AddNode(m.Root(), "circle");
    m.AddNode(m.Root(), "satellites");
    for (const auto& [name, x] : {std::pair{"zf1", 0.1f}, {"zf2", -0.1f}}) {
        const int n = m.AddNode(m.Root(), name, glm::vec3(x, 0.0f, -1.0f));
        // The markers start hidden, so finding them active proves that the show revealed them.
        m.nodes[n].extras["active"] = false;
    }
    return WriteGlb(m);
}

}  // namespace

void PlanetFixture::SetUp() {
    RegisterPlanetComponents(engine::ComponentRegistry::Default());
    ModelShellFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be checked
    // for here.
    if (HasFatalFailure()) return;
    const std::string c = "course/animal/";
    {
        BundleWriter config(c + "config.assetbundle");
        std::string err;
        for (const auto& [name, text] : {std::pair{"ModelData", MODELS}, {"PlanetData", PLANETS}}) {
            ASSERT_TRUE(config.AddText(name, text, &err)) << err;
        }
        ASSERT_TRUE(config.WriteFile(root + c + "config.assetbundle", &err)) << err;
    }
    WriteAssetBundle(c + "scenes/bgscenes.assetbundle", {"BgScenes"}, engine::AssetKind::Template,
                     std::vector<uint8_t>(SCENE, SCENE + std::string_view(SCENE).size()), ".json");
    const std::vector<uint8_t> clip = WavBytes(0.3);
    // Long enough to outlast body 3's show of about 4 + 2 + 2 s, so a second press still finds the
    // size narration playing.
    const std::vector<uint8_t> narration = WavBytes(12.0);
    for (const std::string id : {"1", "2", "3", "4"}) {
        WriteAssetBundle(c + "models/" + id + ".assetbundle", {id}, engine::AssetKind::Model,
                         BodyGlb(id), ".glb");
        WriteAssetBundle(c + "sounds/name/name_" + id + ".assetbundle", {"name_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle(c + "sounds/intro/intro_" + id + ".assetbundle", {"intro_" + id},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle(c + "sounds/size/size_" + id + ".assetbundle", {"size_" + id},
                         engine::AssetKind::Audio, narration, ".wav");
        WriteAssetBundle(c + "sounds/inter/inter_" + id + ".assetbundle", {"inter_" + id},
                         engine::AssetKind::Audio, narration, ".wav");
    }
    WriteAssetBundle(c + "sounds/other.assetbundle", {"planetSize", "planetRelative"},
                     engine::AssetKind::Audio, clip, ".wav");
    const std::string sky = R"({"shader": "Skybox"})";
    WriteAssetBundle(c + "skybox.assetbundle", {"skybox_solaysystem"}, engine::AssetKind::Material,
                     std::vector<uint8_t>(sky.begin(), sky.end()), ".json");
    bool tables = false;
    // A load that reports failure leaves the flag false, and the wait below then fails the setup.
    GameManager::Instance().LoadCourseData("9", [&](bool ok) { tables = ok; });
    ASSERT_TRUE(harness.RunUntilDone([&] { return tables; }));
}

ModelPanel* PlanetFixture::OpenBody(const std::string& bodyId) {
    ModelPanel* p = Open(bodyId, "9");
    // As a child hears it: the name and the introduction begun (their clips come from workers).
    if (p != nullptr && !harness.RunUntilDone([&] { return p->IsPlayingIntro(); })) {
        ADD_FAILURE() << "no introduction\n" << harness.Log().Text();
    }
    return p;
}

engine::Camera* PlanetFixture::MainCamera() { return engine::Camera::Main(); }

void PlanetFixture::PressFunction(const std::string& button) {
    Press("ModelPanel/RightPanel/functionBts/buttons/" + button);
    harness.Step();
}

bool PlanetFixture::AwaitLog(const std::string& text) {
    // The whole log is searched, so a line already there ends the wait at once.
    return harness.RunUntilDone([&] { return harness.Log().Contains(text); });
}

}  // namespace orvella::testing
