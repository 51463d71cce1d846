// What the solar-system course's content costs a frame in the relation view's overview: every
// body orbiting and spinning (RotateAround), the comet's and the sun's particles, the Earth's
// night side, and drawing all of it — on the null renderer (engine CPU only) and on the GL
// renderer (this machine's software driver), 1280 × 720.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GlTestContext.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gltf/GltfImport.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/NullRenderer.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/scene3d/RenderTexture.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/model/ModelComponents.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"

namespace orvella {
namespace {

struct SolarSystemOverview {
    engine::HeadlessHarness harness;

    SolarSystemOverview() {
        engine::RenderSettings::Reset();
        engine::RegisterScene3dComponentsOnce();
        engine::RegisterPhysicsComponentsOnce();
        RegisterModelComponents(engine::ComponentRegistry::Default());
        auto tree = engine::ImportGlb(WriteGlb(BuildScene("space")), "BgScenes");
        engine::SceneObject& bg = harness.GetScene().AddRoot(std::move(tree));
        bg.GetTransform().GetChild(0)->GetSceneObject().SetActive(true);
        engine::SceneObject* eye = harness.CreateObject("Main Camera");
        eye->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        eye->GetTransform().SetPosition({91.6f, 33.0f, -2.0f});
        eye->GetTransform().SetEulerAngles({19.6f, -89.4f, -11.7f});
        eye->AddComponent<engine::Camera>()->fieldOfView = 45.0f;
        harness.StepSeconds(3.0);  // the tails and the glow have filled up
    }
    ~SolarSystemOverview() { engine::RenderSettings::Reset(); }
};

void BM_SolarSystemFrameNull(benchmark::State& state) {
    SolarSystemOverview overview;
    engine::NullRenderer renderer;
    engine::SceneRenderer scenes(renderer);
    for (auto _ : state) {
        overview.harness.Step();
        renderer.BeginFrame(1280, 720);
        scenes.Render(overview.harness.GetScene());
        renderer.EndFrame();
    }
    state.counters["draws"] = scenes.Stats().meshDraws;
}
BENCHMARK(BM_SolarSystemFrameNull)->Unit(benchmark::kMicrosecond);

void BM_SolarSystemFrameGl(benchmark::State& state) {
    engine::testing::GlTestContext& context = engine::testing::SharedGlContext();
    if (context.renderer == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    SolarSystemOverview overview;
    // Into a picture of the screen's size (the test window is small).
    engine::Camera::Main(&overview.harness.GetScene())->targetTexture =
        std::make_shared<engine::RenderTexture>(1280, 720);
    engine::GlRenderer& renderer = *context.renderer;
    engine::SceneRenderer scenes(renderer);
    auto once = [&] {
        overview.harness.Step();
        renderer.BeginFrame(1280, 720);
        scenes.Render(overview.harness.GetScene());
        renderer.EndFrame();
    };
    once();  // uploads and program compiles
    renderer.Finish();
    for (auto _ : state) {
        once();
        renderer.Finish();
    }
    state.counters["draws"] = scenes.Stats().meshDraws;
}
BENCHMARK(BM_SolarSystemFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvella

BENCHMARK_MAIN();
