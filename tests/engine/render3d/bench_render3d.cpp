// CPU time of one 3D frame: one 30,000-triangle skinned model (30 bones, bent every frame) and
// 50 static meshes under a camera with a sky box and a light. On the null backend the figure is
// the engine's own work (collecting, culling, sorting, joint matrices, uniforms); on GL
// (offscreen llvmpipe) it adds the driver's submission cost. The GPU's rasterising is outside
// the timed part (it runs on llvmpipe's threads and is waited for between iterations).
#include <benchmark/benchmark.h>

#include <cmath>

#include "GlTestContext.h"
#include "Scene3dKit.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/NullRenderer.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

struct FrameScene {
    HeadlessHarness harness;
    Camera* camera = nullptr;
    testing::Tail tail;

    FrameScene() {
        Scene& scene = harness.GetScene();
        RenderSettings::SetSkybox(testing::MakeSkyMaterial());
        camera = testing::AddCamera(scene, {0.0f, 3.0f, -12.0f}, {0.0f, 1.0f, 0.0f});
        camera->targetTexture = std::make_shared<RenderTexture>(1280, 720);
        scene.CreateObject("Sun")->AddComponent<Light>();
        auto skin = std::make_shared<Material>();
        skin->SetMainTexture(testing::MakeChecker(256, 8, {230, 60, 40, 255}, {250, 210, 60, 255}));
        // 250 rings × 60 sides × 2 = 30,000 triangles on 30 bones.
        tail = testing::AddTail(scene, {0.0f, 0.0f, 0.0f}, 30, 0.1f, 0.3f, 250, 60, skin);
        const MeshPtr sphere = Mesh::CreateSphere(24, 12);
        std::vector<MaterialPtr> materials;
        for (int m = 0; m < 5; ++m) {
            auto material = std::make_shared<Material>();
            material->SetColor(glm::vec4(0.2f * m, 0.5f, 1.0f - 0.2f * m, 1.0f));
            materials.push_back(material);
        }
        for (int i = 0; i < 50; ++i) {
            SceneObject* object = scene.CreateObject("Static" + std::to_string(i));
            object->GetTransform().SetPosition(
                {(i % 10) * 1.5f - 7.0f, 0.5f + (i / 10) * 0.2f, 2.0f + (i / 10) * 1.5f});
            object->AddComponent<MeshRenderer>(sphere)->SetSharedMaterial(materials[i % 5]);
        }
    }
    ~FrameScene() { RenderSettings::Reset(); }

    void Animate(int frame) { tail.Bend(std::sin(frame * 0.05f) * 4.0f); }
};

void BM_Frame3dNull(benchmark::State& state) {
    FrameScene scene;
    NullRenderer renderer;
    SceneRenderer scenes(renderer);
    int frame = 0;
    for (auto _ : state) {
        scene.Animate(frame++);
        renderer.BeginFrame(1280, 720);
        scenes.Render(scene.harness.GetScene());
        renderer.EndFrame();
    }
    state.counters["draws"] = scenes.Stats().meshDraws;
}
BENCHMARK(BM_Frame3dNull)->Unit(benchmark::kMicrosecond);

void BM_Frame3dGl(benchmark::State& state) {
    testing::GlTestContext& context = testing::SharedGlContext();
    if (context.renderer == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    FrameScene scene;
    // Arg 0: without the skinned model, to tell its (software-rasterised) vertex work apart.
    scene.tail.object->SetActive(state.range(0) != 0);
    GlRenderer& renderer = *context.renderer;
    SceneRenderer scenes(renderer);
    int frame = 0;
    auto once = [&] {
        scene.Animate(frame++);
        renderer.BeginFrame(256, 128);
        scenes.Render(scene.harness.GetScene());
        renderer.EndFrame();
    };
    once();  // uploads
    renderer.Finish();
    for (auto _ : state) {
        once();
        state.PauseTiming();
        renderer.Finish();
        state.ResumeTiming();
    }
    state.counters["draws"] = scenes.Stats().meshDraws;
}
BENCHMARK(BM_Frame3dGl)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
