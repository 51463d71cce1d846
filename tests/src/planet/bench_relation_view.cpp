// One frame of the relation view (goal: under 4 ms of CPU): the model screen of the planet
// fixture with the demo content's solar-system scene in place of its small one — every body with
// its textures, rings, moons and the comet, the orbit lines and the arrow. Arg 0: the camera
// orbiting Mercury 20 units away; arg 1: the overview of the whole group with the arrow over the
// Earth. A frame is the whole engine frame (updates, the orbit step, the UI's layout) and the 3D
// scene drawn: on the null backend the figure is our own CPU work; on GL (SDL's offscreen
// driver, Mesa's llvmpipe, 1280 × 720 render target) the submission on the main thread
// ("cpu"), and the wall time with the software rasteriser's finish ("frame").
#include <benchmark/benchmark.h>

#include <chrono>

#include "GlTestContext.h"
#include "PlanetFixture.h"
#include "engine/render/NullRenderer.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/RenderTexture.h"
#include "src/model/ModelPanel.h"
#include "src/planet/RelativePanel.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"

namespace orvella {
namespace {

// The fixture's shell, opened on body "2" (orbit) or "3" (overview) in its relation view.
class RelationView : public testing::PlanetFixture {
public:
    bool Open(bool overview) {
        const std::string body = overview ? "3" : "2";
        SetUp();
        WriteAssetBundle("course/animal/scenes/bgscenes.assetbundle", {"BgScenes"},
                         engine::AssetKind::Model, WriteGlb(BuildScene("space")), ".glb");
        if (::testing::Test::HasFailure()) return false;
        screen = OpenBody(body);
        if (screen == nullptr) return false;
        PressFunction("relative_bt");
        if (!AwaitLog("the relation view of " + body + " is open")) return false;
        harness.StepSeconds(2);
        engine::SceneObject* o = Find("ModelPanel/CenterPanel/PlanetRelativePanel");
        auto* view = o != nullptr ? o->GetComponent<RelativePanel>() : nullptr;
        return view != nullptr && view->IsOrbiting() != overview;
    }
    void Close() { TearDown(); }
    void TestBody() override {}
    engine::HeadlessHarness& Harness() { return harness; }

    ModelPanel* screen = nullptr;
};

void BM_RelationViewFrameNull(benchmark::State& state) {
    RelationView view;
    if (!view.Open(state.range(0) != 0)) {
        state.SkipWithError("the relation view did not open");
        return;
    }
    engine::NullRenderer renderer;
    engine::SceneRenderer scenes(renderer);
    for (auto _ : state) {
        view.Harness().Step();
        renderer.BeginFrame(1280, 720);
        scenes.Render(view.Harness().GetScene());
        renderer.EndFrame();
    }
    state.counters["draws"] = static_cast<double>(scenes.Stats().meshDraws);
    view.Close();
}
BENCHMARK(BM_RelationViewFrameNull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RelationViewFrameGl(benchmark::State& state) {
    engine::testing::GlTestContext& context = engine::testing::SharedGlContext();
    if (context.renderer == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    RelationView view;
    if (!view.Open(state.range(0) != 0)) {
        state.SkipWithError("the relation view did not open");
        return;
    }
    engine::Camera* cam = engine::Camera::Main();
    cam->targetTexture = std::make_shared<engine::RenderTexture>(1280, 720);
    engine::GlRenderer& renderer = *context.renderer;
    engine::SceneRenderer scenes(renderer);
    auto once = [&] {
        view.Harness().Step();
        renderer.BeginFrame(1280, 720);
        scenes.Render(view.Harness().GetScene());
        renderer.EndFrame();
    };
    once();  // uploads
    renderer.Finish();
    double frames = 0, frameSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        state.PauseTiming();
        renderer.Finish();
        frameSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += 1;
        state.ResumeTiming();
    }
    state.counters["frame_ms"] = frames > 0 ? 1000.0 * frameSeconds / frames : 0.0;
    state.counters["draws"] = static_cast<double>(scenes.Stats().meshDraws);
    cam->targetTexture.reset();
    view.Close();
}
BENCHMARK(BM_RelationViewFrameGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvella

BENCHMARK_MAIN();
