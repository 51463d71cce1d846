// One headless frame of a scene with 10,000 objects, 1,000 of them with an updating component,
// and 1,000 pending timers. The components' own work is a counter increment, so the figure is
// the loop's cost: per frame, and per updating component ("per_component").
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#if ORVELLA_BENCH_WITH_TIMING
#include "src/app/Timing.h"
#endif

namespace {

struct Spinner : engine::Component {
    int updates = 0;
    int fixed = 0;
    int late = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }
};

// 100 roots of 99 children each, every tenth object with a Spinner.
void buildScene(engine::Scene& scene, int objects, int updating) {
    const int perRoot = 100;
    const int every = objects / updating;
    int made = 0;
    while (made < objects) {
        engine::SceneObject* root = scene.CreateObject(fmt::format("root{}", made));
        if (made % every == 0) {
            root->AddComponent<Spinner>();
        }
        ++made;
        for (int i = 1; i < perRoot && made < objects; ++i, ++made) {
            engine::SceneObject* child = scene.CreateObject(fmt::format("o{}", made), root);
            if (made % every == 0) {
                child->AddComponent<Spinner>();
            }
        }
    }
}

void BM_Frame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int updating = static_cast<int>(state.range(1));
    const int timers = static_cast<int>(state.range(2));
    engine::Log::SetConsoleEnabled(false);
    {
        engine::Engine engine;
        buildScene(engine.GetScene(), objects, updating);
#if ORVELLA_BENCH_WITH_TIMING
        for (int i = 0; i < timers; ++i) {
            // Far in the future: pending for the whole run, ticked every step.
            orvella::Timing::Instance().AddTimingEvent(
                fmt::format("t{}", i), 1.0e9f, [] {}, i % 2 ? "MenuPanel" : "");
        }
#else
        (void)timers;
        state.SetLabel("without timers (app_app not in this build)");
#endif
        // 0.02 s frames: exactly one fixed step per frame.
        engine.Frame(0.02);
        for (auto _ : state) {
            engine.Frame(0.02);
        }
        state.counters["per_component"] = benchmark::Counter(
            static_cast<double>(updating),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    engine::Log::SetConsoleEnabled(true);
}

}  // namespace

BENCHMARK(BM_Frame)
    ->Args({10000, 1000, 1000})
    ->Args({10000, 1000, 0})
    ->Args({10000, 10000, 0})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
