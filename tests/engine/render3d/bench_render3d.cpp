// CPU time of one 3D frame: one 30,000-triangle skinned model (30 bones, bent every frame) and
// 50 static meshes under a camera with a sky box and a light. On the null backend the figure is
// the engine's own work (collecting, culling, sorting, joint matrices, uniforms); on GL
// (offscreen llvmpipe) it adds the driver's submission cost. The GPU's rasterising is outside
// the timed part (it runs on llvmpipe's threads and is waited for between iterations).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

#include "GlTestContext.h"
#include "Scene3dKit.h"
#include "TailGlb.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gltf/GltfImport.h"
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

// A 1024² picture of soft noise (it compresses about as badly as a painted texture).
TexturePtr NoisyTexture(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(0, 40);
    return testing::MakeTexture(1024, 1024, [&](int x, int y) {
        const int base = ((x / 64 + y / 64) % 2) ? 160 : 90;
        return glm::u8vec4(base + noise(random), base / 2 + noise(random), 60, 255);
    });
}

// Import of a ~5 MB .glb (a 30,000-triangle skinned model, two 1024² textures) and its first
// frame: meshes and textures (with mipmaps) uploaded and drawn, waited for with Finish.
void BM_GlbImportAndFirstDraw(benchmark::State& state) {
    testing::GlTestContext& context = testing::SharedGlContext();
    if (context.renderer == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    testing::TailGlbDesc desc;
    desc.bones = 30;
    desc.segment = 0.1f;
    desc.rings = 250;
    desc.sides = 60;
    desc.textures = {NoisyTexture(1), NoisyTexture(2)};
    const std::vector<uint8_t> bytes = testing::WriteTailGlb(desc);
    GlRenderer& renderer = *context.renderer;
    double importSeconds = 0.0, drawSeconds = 0.0;
    for (auto _ : state) {
        HeadlessHarness harness;
        Camera* camera =
            testing::AddCamera(harness.GetScene(), {0.0f, 1.5f, -6.0f}, {0.0f, 1.5f, 0.0f});
        camera->targetTexture = std::make_shared<RenderTexture>(1280, 720);
        SceneRenderer scenes(renderer);
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<SceneObject> model = ImportGlb(bytes, "Tail");
        const auto t1 = std::chrono::steady_clock::now();
        if (model == nullptr) {
            state.SkipWithError("import failed");
            return;
        }
        harness.GetScene().AddRoot(std::move(model));
        renderer.BeginFrame(256, 128);
        scenes.Render(harness.GetScene());
        renderer.EndFrame();
        renderer.Finish();
        const auto t2 = std::chrono::steady_clock::now();
        importSeconds += std::chrono::duration<double>(t1 - t0).count();
        drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["glb_MB"] = bytes.size() / 1e6;
    state.counters["import_ms"] = importSeconds / n * 1e3;
    state.counters["first_draw_ms"] = drawSeconds / n * 1e3;
}
BENCHMARK(BM_GlbImportAndFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
