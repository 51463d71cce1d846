// The model screen's speed: from choosing a model in the selection window to the model on screen
// with its narration started (packages on the device; goal under 150 ms), and the CPU time of one
// frame on the model screen with a model (goal under 4 ms). Runs the real shell on the headless
// harness with bundles written to a data folder (a generated glTF model, short clips), or, with
// ORVELLA_BENCH_DATA set to the data folder of a device that has a demo course (after
// scripts/demo, build/demo/app/data holds the course "Animal"), on that course's model "1" as
// the child meets it: the generated figure with its textures, its spoken clips and its
// background scene. ORVELLA_BENCH_COURSE names the course (default "1").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/assets/ComponentRegistry.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/model/ModelComponents.h"
#include "src/model/ModelPanel.h"
#include "src/model/ModelSelectPanel.h"
#include "tests/src/app/BenchShell.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Mesh.h"

namespace orvella {
namespace {

using testing::BenchShell;
using testing::SilentWav;

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "5,Animal,动物,i,,4;1,1,1.0.0\n";
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,1,,,0|3|-8.24,20|0|0,0|0|0,0|0|0,0,0,1\n";

std::vector<uint8_t> Ball() {
    Model m("1");
    const int body = m.AddNode(m.Root(), "body");
    m.AddMesh(body, Sphere(1.0f, 24, 32), m.AddMaterial("skin", glm::vec4(0.9f, 0.6f, 0.3f, 1)));
    m.nodes[body].extras["tag"] = "ModelBody";
    m.nodes[body].extras["collider"] = {
        {"type", "box"}, {"center", {0, 0, 0}}, {"size", {2, 2, 2}}};
    m.animations.push_back(
        {"daiji", {ScaleKeys(body, {0, 1}, {glm::vec3(1), glm::vec3(1.05f)})}, {}});
    m.animations.push_back(
        {"a1", {ScaleKeys(body, {0, 0.5f}, {glm::vec3(1), glm::vec3(1.2f)})}, {}});
    return WriteGlb(m);
}

std::string Env(const char* name, const char* otherwise) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : otherwise;
}

// The shell with one course of one model, its packages on the device.
struct Shell : BenchShell {
    // A device's data folder with the demo content, or empty for the bundles written here.
    std::string demo = Env("ORVELLA_BENCH_DATA", "");
    std::string course = demo.empty() ? "5" : Env("ORVELLA_BENCH_COURSE", "1");

    Shell() {
        RegisterModelComponents(engine::ComponentRegistry::Default());
        Start(demo);
        if (demo.empty()) writeBundles();
        LoadTables();
        bool tables = false;
        GameManager::Instance().LoadCourseData(course, [&](bool ok) { tables = ok; });
        h.RunUntil([&] { return tables; });
        if (!tables) {
            std::fprintf(stderr, "bench: the tables of course %s did not load\n%s", course.c_str(),
                         h.Log().Text().c_str());
        }
    }
    void writeBundles() {
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteTextBundle("course/animal/config.assetbundle", "ModelData", MODELS);
        WriteTextBundle("course/animal/atlas/selectmodels.assetbundle", "readme", "cards");
        const std::string scene = R"({"name": "BgScenes"})";
        WriteAssetBundle("course/animal/scenes/bgscenes.assetbundle", "BgScenes",
                         engine::AssetKind::Template,
                         std::vector<uint8_t>(scene.begin(), scene.end()), ".json");
        WriteAssetBundle("course/animal/models/1.assetbundle", "1", engine::AssetKind::Model,
                         Ball(), ".glb");
        WriteAssetBundle("course/animal/sounds/name/name_1.assetbundle", "name_1",
                         engine::AssetKind::Audio, SilentWav(1.0), ".wav");
        WriteAssetBundle("course/animal/sounds/intro/intro_1.assetbundle", "intro_1",
                         engine::AssetKind::Audio, SilentWav(1.0), ".wav");
    }
    // Chooses model "1" in a fresh selection window; answers the frames until the narration.
    int ChooseAndWait() {
        auto* select = WindowManager::Instance().Show<ModelSelectPanel>();
        h.Step();
        select->ChooseModel("1");
        int frames = 0;
        auto narrating = [] {
            auto* p = dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
            return p != nullptr && p->GetCurModel() != nullptr && p->IsPlayingIntro();
        };
        // Bundles open and decode on worker threads, in wall time: frames are stepped until the
        // narration starts, for at most five seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!narrating() && std::chrono::steady_clock::now() < end) {
            h.Step();
            ++frames;
        }
        if (!narrating()) {
            auto* p = dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
            std::fprintf(stderr, "bench: no narration (screen %d, model %d, sound '%s')\n",
                         p != nullptr, p != nullptr && p->GetCurModel() != nullptr,
                         AudioManager::Instance().GetSoundName().c_str());
        }
        return frames;
    }
};

void BM_ChooseModelToNarration(benchmark::State& state) {
    Shell shell;
    int frames = 0;
    for (auto _ : state) {
        frames = shell.ChooseAndWait();
        state.PauseTiming();
        // Close the screen so that its bundles close: the next choice reads them from disk.
        if (auto* p = GameManager::Instance().GetModelPanel()) p->GetSceneObject().Destroy();
        WindowManager::Instance().CloseAllWindow();
        shell.h.Step(2);
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ChooseModelToNarration)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ModelScreenFrame(benchmark::State& state) {
    Shell shell;
    shell.ChooseAndWait();
    auto* panel = dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
    for (auto _ : state) {
        shell.h.Step();
        if (panel != nullptr && panel->IsAnimIdle()) panel->PlayAnim();  // a model that moves
    }
}
BENCHMARK(BM_ModelScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvella

BENCHMARK_MAIN();
