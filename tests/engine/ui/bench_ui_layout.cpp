// Layout plus hit testing of a busy screen: 500 widgets whose labels hold 2,000 CJK glyphs.
//
// - BM_FrameLayoutAndHitTest: what every frame costs once the texts are laid out — the canvas's
//   layout pass (layout groups, rect placement, draw-order collection) and ray casts of ten
//   pointer positions.
// - BM_FullRelayout: the same with every text laid out again (a language switch, a resize).
#include <benchmark/benchmark.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace {

constexpr int WIDGETS = 500;
constexpr int GLYPHS = 2000;

struct BusyScreen {
    engine::HeadlessHarness harness;
    engine::Canvas* canvas = nullptr;
    engine::EventSystem* events = nullptr;
    std::vector<engine::Text*> texts;

    BusyScreen() {
        engine::SceneObject* root =
            engine::uitest::BuildBusyScreen(harness.GetScene(), WIDGETS, GLYPHS);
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
    BusyScreen screen;
    for (auto _ : state) {
        screen.Frame(state);
    }
    state.counters["glyphs"] = GLYPHS;
    state.counters["draw_items"] = static_cast<double>(screen.canvas->DrawItems().size());
}
BENCHMARK(BM_FrameLayoutAndHitTest)->Unit(benchmark::kMicrosecond);

void BM_FullRelayout(benchmark::State& state) {
    BusyScreen screen;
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
BENCHMARK(BM_FullRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
