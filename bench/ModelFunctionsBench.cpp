// The model screen's functions on a device with the demo courses: the time from a press of a
// function's button to its first frame on screen (goal under 100 ms), and the CPU time of one
// model-screen frame with that function open (goal under 4 ms). The real shell runs on the
// headless harness over a device's data folder: ORVELLA_BENCH_DATA names it (bench/
// functions-bench.sh fills one with the functions tour), ORVELLA_BENCH_COURSE the course
// (default "1", the animals: feeding, size, story, structure; "2" the insects' growth stages).
//
// Every opening is a first one: each iteration opens model "1" afresh (not timed), so the
// function's bundles are read from the device as when a child presses the button.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "src/app/AppComponents.h"
#include "src/app/GameManager.h"
#include "src/app/RootScene.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/KnowPointPanel.h"
#include "src/model/ModelChangePanel.h"
#include "src/model/ModelComponents.h"
#include "src/model/ModelFoodPanel.h"
#include "src/model/ModelPanel.h"
#include "src/model/ModelSizePanel.h"
#include "src/model/StoryPanel.h"
#include "src/model/StructurePanel.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"

namespace orvella {
namespace {

using Clock = std::chrono::steady_clock;

std::string Env(const char* name, const char* otherwise) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : otherwise;
}

template <typename T>
T* PanelAt(engine::SceneObject& screen, const char* path) {
    engine::SceneObject* o = path[0] == '\0' ? &screen : screen.Find(path);
    return o != nullptr ? o->GetComponent<T>() : nullptr;
}

bool HasPicture(engine::SceneObject* card, const char* picture) {
    engine::SceneObject* img = card != nullptr ? card->Find(picture) : nullptr;
    auto* image = img != nullptr ? img->GetComponent<engine::Image>() : nullptr;
    return image != nullptr && image->sprite != nullptr && img->ActiveInHierarchy();
}

// What the child sees once a function is open: the food strip with its pictures, the size
// figure, the growth cards with theirs, the story figure sliding in, the structure picture, the
// knowledge pages.
bool FunctionOnScreen(const std::string& code, ModelPanel& p) {
    engine::SceneObject& s = p.GetSceneObject();
    const std::string id = p.GetCurModelInfo() != nullptr ? p.GetCurModelInfo()->Id : "";
    if (code == "1") {
        auto* food = PanelAt<ModelFoodPanel>(s, "BottomPanel/ModelFoodPanel");
        return food != nullptr && food->IsShown() &&
               HasPicture(s.Find("BottomPanel/ModelFoodPanel/foodList/content/1"), "img");
    }
    if (code == "2") {
        auto* size = PanelAt<ModelSizePanel>(s, "");
        return size != nullptr && size->IsShown() && size->Figure() != nullptr &&
               size->Figure()->ActiveInHierarchy();
    }
    if (code == "3") {
        engine::SceneObject* grid =
            s.Find("CenterPanel/ModelChangePanel/Scroll View/Viewport/grid");
        if (grid == nullptr || !grid->ActiveInHierarchy()) return false;
        for (engine::SceneObject* card : grid->Children()) {
            if (card->ActiveInHierarchy() && HasPicture(card, "Image")) return true;
        }
        return false;
    }
    if (code == "5") {
        auto* story = PanelAt<StoryPanel>(s, "RightPanel/StoryPanel");
        return story != nullptr && story->FigureOut() && story->Figure() != nullptr;
    }
    if (code == "8") {
        auto* structure = PanelAt<StructurePanel>(s, "CenterPanel/StructurePanel");
        return structure != nullptr && structure->LoadedId() == id &&
               structure->GetSceneObject().ActiveInHierarchy();
    }
    if (code == "know") {
        auto* know = PanelAt<KnowPointPanel>(s, "CenterPanel/KnowPointPanel");
        return know != nullptr && know->PageCount() > 0 &&
               know->GetSceneObject().ActiveInHierarchy();
    }
    return false;
}

// The shell over the device's data folder with the course's tables loaded.
struct Shell {
    engine::HeadlessHarness h;
    engine::SettingsStore settings{h.DataDir()};
    ConfigCatalog catalog{ConfigManager::Instance()};
    UserInfoManager user{{&settings, nullptr, nullptr, &catalog, nullptr}};
    std::string data = Env("ORVELLA_BENCH_DATA", "");
    std::string course = Env("ORVELLA_BENCH_COURSE", "1");
    bool ready = false;

    Shell() {
        if (data.empty()) return;
        RegisterAppComponentsOnce();
        RegisterModelComponents(engine::ComponentRegistry::Default());
        RegisterContentDecoders();
        LoadRootScene(h.GetScene());
        h.Step();
        Constant::RES_LOCAL_ADDRESS = data + "/";
        ResourceManager::Instance().SetLocalRoot(data + "/");
        ResourceManager::Instance().AttachTo(h.GetEngine());
        bool loaded = false;
        ConfigManager::Instance().InitAllCourseData([&] { loaded = true; });
        h.RunUntilDone([&] { return loaded; });
        UserInfoManager::SetInstance(&user);
        GameManager::Instance().LoadCourseData(course, [&](bool ok) { ready = ok; });
        h.RunUntilDone([&] { return ready; });
    }
    ~Shell() {
        Close();
        ResourceManager::Instance().UnloadAll();
        UserInfoManager::SetInstance(nullptr);
    }

    // Steps frames until `done`, for at most five seconds of wall time (bundles open on worker
    // threads).
    bool StepUntil(const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!done() && Clock::now() < end) h.Step();
        return done();
    }
    // Model "1" on a fresh screen, its narration begun.
    ModelPanel* OpenModel() {
        bool shown = false;
        GameManager::Instance().GoModelPanel(course, "1", [&] { shown = true; });
        ModelPanel* p = nullptr;
        StepUntil([&] {
            p = shown ? dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel())
                      : nullptr;
            return p != nullptr && p->GetCurModel() != nullptr && p->IsPlayingIntro();
        });
        return p != nullptr && p->GetCurModel() != nullptr ? p : nullptr;
    }
    // The screen closed so its bundles close: the next opening reads them from the device.
    void Close() {
        if (auto* p = GameManager::Instance().GetModelPanel()) p->GetSceneObject().Destroy();
        WindowManager::Instance().CloseAllWindow();
        h.Step(2);
    }
};

engine::Button* FunctionButton(ModelPanel& p, const std::string& code) {
    const ModelPanel::Function* f = ModelPanel::FindFunction(code);
    engine::SceneObject* b =
        f != nullptr
            ? p.GetSceneObject().Find(std::string("RightPanel/functionBts/buttons/") + f->button)
            : nullptr;
    return b != nullptr && b->ActiveInHierarchy() ? b->GetComponent<engine::Button>() : nullptr;
}

// Opens the model screen and presses the function's button; false (and the reason) when the
// course has no such function or it does not show within the wait.
bool OpenFunction(Shell& shell, benchmark::State& state, const std::string& code, bool timed) {
    ModelPanel* p = shell.OpenModel();
    if (p == nullptr) {
        state.SkipWithError("model 1 did not open");
        return false;
    }
    engine::Button* button = FunctionButton(*p, code);
    if (button == nullptr) {
        state.SkipWithError(("course " + shell.course + " has no function " + code).c_str());
        return false;
    }
    if (timed) state.ResumeTiming();
    button->Press();
    const bool shown = shell.StepUntil([&] { return FunctionOnScreen(code, *p); });
    if (timed) state.PauseTiming();
    if (!shown) state.SkipWithError(("function " + code + " did not show").c_str());
    return shown;
}

void BM_OpenFunction(benchmark::State& state, const std::string& code) {
    Shell shell;
    if (!shell.ready) {
        state.SkipWithError(shell.data.empty()
                                ? "set ORVELLA_BENCH_DATA to a data folder with the demo course"
                                : "the course's tables did not load from ORVELLA_BENCH_DATA");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool shown = OpenFunction(shell, state, code, true);
        shell.Close();
        if (!shown) break;  // skipped: the timer stays stopped
        state.ResumeTiming();
    }
}

void BM_FrameWithFunction(benchmark::State& state, const std::string& code) {
    Shell shell;
    if (!shell.ready) {
        state.SkipWithError(shell.data.empty()
                                ? "set ORVELLA_BENCH_DATA to a data folder with the demo course"
                                : "the course's tables did not load from ORVELLA_BENCH_DATA");
        return;
    }
    if (!OpenFunction(shell, state, code, false)) return;
    for (auto _ : state) shell.h.Step();
}

void Register() {
    // Codes: 1 feeding, 2 size, 3 growth stages, 5 story, 8 structure, know the knowledge pages.
    for (const char* code : {"1", "2", "3", "5", "8", "know"}) {
        const std::string c = code;
        benchmark::RegisterBenchmark(("BM_OpenFunction/" + c).c_str(),
                                     [c](benchmark::State& s) { BM_OpenFunction(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark(("BM_FrameWithFunction/" + c).c_str(),
                                     [c](benchmark::State& s) { BM_FrameWithFunction(s, c); })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace
}  // namespace orvella

int main(int argc, char** argv) {
    orvella::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
