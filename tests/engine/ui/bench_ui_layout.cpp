// Layout plus hit testing of a busy screen: N widgets (100 to 10,000; 500 is a busy real screen)
// whose labels hold 4 CJK glyphs per widget (2,000 at 500), so the figures show how the cost
// grows with the screen.
//
// - BM_FrameLayoutAndHitTest: what every frame costs once the texts are laid out — the canvas's
//   layout pass (layout groups, rect placement, draw-order collection) and ray casts of ten
//   pointer positions.
// - BM_FullRelayout: the same with every text laid out again (a language switch, a resize).
//
// Each benchmark builds its own screen, so they run in any order
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=3).
#include <benchmark/benchmark.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace {

constexpr int GLYPHS_PER_WIDGET = 4;

// The widget counts each benchmark runs at.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int widgets : {100, 500, 1000, 10000}) {
        b->Arg(widgets);
    }
}

struct BusyScreen {
    engine::HeadlessHarness harness;
    engine::Canvas* canvas = nullptr;
    engine::EventSystem* events = nullptr;
    std::vector<engine::Text*> texts;

    explicit BusyScreen(int widgets) {
        engine::SceneObject* root = engine::uitest::BuildBusyScreen(harness.GetScene(), widgets,
                                                                    widgets * GLYPHS_PER_WIDGET);
        canvas = root->GetComponent<engine::Canvas>();
        events = harness.CreateWith<engine::EventSystem>("EventSystem");
        texts = root->GetComponentsInChildren<engine::Text>();
        harness.Step(2);  // fonts loaded, glyphs cached, first layout done
    }

    void Frame(benchmark::State& state) {
        canvas->UpdateLayout(1280, 720);
        int hits = 0;
        for (int i = 0; i < 10; ++i) {
            const glm::vec2 p(37.0f + 123.0f * static_cast<float>(i), 19.0f + 70.0f * i);
            hits += static_cast<int>(events->RaycastAll(p).size());
        }
        benchmark::DoNotOptimize(hits);
        if (hits == 0) {
            state.SkipWithError("no widget was hit");
        }
    }
};

void BM_FrameLayoutAndHitTest(benchmark::State& state) {
    BusyScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen.Frame(state);
    }
    state.counters["glyphs"] = static_cast<double>(state.range(0) * GLYPHS_PER_WIDGET);
    state.counters["draw_items"] = static_cast<double>(screen.canvas->DrawItems().size());
}
BENCHMARK(BM_FrameLayoutAndHitTest)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_FullRelayout(benchmark::State& state) {
    BusyScreen screen(static_cast<int>(state.range(0)));
    int flip = 0;
    for (auto _ : state) {
        // A changed line spacing invalidates every cached text layout.
        const float spacing = (flip++ % 2 == 0) ? 1.0f : 1.01f;
        for (engine::Text* t : screen.texts) {
            t->lineSpacing = spacing;
            benchmark::DoNotOptimize(t->Layout().glyphs.size());
        }
        screen.Frame(state);
    }
}
BENCHMARK(BM_FullRelayout)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
