// CPU time per frame of the UI drawn by the GL backend: the 500-widget, 2,000-glyph screen at
// 1280 × 720 on SDL's offscreen driver (Mesa llvmpipe), glyph atlas warm. BM_UiFrame is a
// screen that stands still (the UI layer is reused and composited); BM_UiFrameChanging redraws
// it every frame. Measured per frame: building the draw list from the laid-out canvases and
// submitting it (UiRenderer::Draw), plus glFinish so that frames do not pile up in the driver.
// "CPU" is this thread's time (our code and the GL driver's front end); llvmpipe rasterises on its
// own threads.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "UiTestScreens.h"
#include "engine/platform/GlWindow.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/UiDraw.h"

namespace {

using namespace engine;

struct Fixture {
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
};

Fixture& Gl() {
    static Fixture fixture;
    if (fixture.window == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowDesc desc;
        desc.width = 1280;  // the screen size below
        desc.height = 720;
        desc.vsync = false;
        fixture.window = GlWindow::Create(desc);
        if (fixture.window != nullptr) {
            fixture.renderer = GlRenderer::Create(&GlWindow::GetProcAddress);
            LoadBuiltinShaders(*fixture.renderer);
        }
    }
    return fixture;
}

constexpr int W = 1280;
constexpr int H = 720;

// The GL fixture's renderer, or nullptr with the benchmark marked skipped.
GlRenderer* RendererOrSkip(benchmark::State& state) {
    Fixture& gl = Gl();
    if (gl.renderer == nullptr) state.SkipWithError("no GL context");
    return gl.renderer.get();
}

HarnessConfig ScreenConfig() {
    HarnessConfig config;
    config.screenWidth = W;
    config.screenHeight = H;
    return config;
}

// The busy screen on a headless harness of the benchmark's size, laid out once (glyphs
// rasterised into the atlas).
struct BusyScreen {
    explicit BusyScreen(int widgets = 500, int glyphs = 2000) {
        testing::BuildBusyScreen(harness.GetScene(), widgets, glyphs);
        harness.Step();
    }
    // The draw list built again from the laid-out canvases.
    DrawList& Build() {
        list.Clear();
        BuildUiDrawList(harness.GetScene(), list, W, H);
        return list;
    }
    HeadlessHarness harness{ScreenConfig()};
    DrawList list;
};

// Submits `list` as one GL frame and waits for the driver, so that frames do not pile up.
void DrawGlFrame(GlRenderer& r, UiRenderer& ui, DrawList& list, bool clear) {
    r.BeginFrame(W, H);
    if (clear) r.Clear({glm::vec4(0, 0, 0, 1), 1.0f, uint8_t{0}});
    ui.Draw(list);
    r.EndFrame();
    r.Finish();
}

void CountGlyphs(const DrawList& list, benchmark::State& state) {
    size_t glyphIndices = 0;
    for (const DrawCommand& c : list.commands) {
        glyphIndices += c.bGlyphs ? c.indexCount : 0;
    }
    state.counters["glyphs"] = static_cast<double>(glyphIndices / 6);
    state.counters["quads"] = static_cast<double>(list.indices.size() / 6);
    state.counters["commands"] = static_cast<double>(list.commands.size());
}

void BM_UiFrame(benchmark::State& state) {
    GlRenderer* r = RendererOrSkip(state);
    if (r == nullptr) return;
    BusyScreen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    UiRenderer ui(*r);
    // Warm-up frame: atlas pages and sprites uploaded.
    r->BeginFrame(W, H);
    ui.Draw(screen.Build());
    r->Finish();
    CountGlyphs(screen.list, state);

    for (auto _ : state) {
        DrawGlFrame(*r, ui, screen.Build(), true);
        Gl().window->Swap();
    }
    state.counters["gl_draws"] = static_cast<double>(r->Stats().drawCalls);
}
BENCHMARK(BM_UiFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Args({500, 2000})
    ->Args({500, 0})
    ->Args({50, 2000})
    ->Args({50, 0});

// The same screen when something on it changes every frame (an animated widget): the layer is
// redrawn each time, so this is the full cost of drawing the screen, plus the composite.
void BM_UiFrameChanging(benchmark::State& state) {
    GlRenderer* r = RendererOrSkip(state);
    if (r == nullptr) return;
    BusyScreen screen;
    UiRenderer ui(*r);
    uint8_t shade = 0;
    for (auto _ : state) {
        DrawList& list = screen.Build();
        list.vertices.back().color.r = ++shade;  // one corner of one widget changes
        DrawGlFrame(*r, ui, list, true);
        Gl().window->Swap();
    }
    state.counters["gl_draws"] = static_cast<double>(r->Stats().drawCalls);
}
BENCHMARK(BM_UiFrameChanging)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Our side of the frame alone: the same list built and submitted to the null backend, which
// records draw calls but runs no GL driver. The difference to BM_UiFrame is the driver's work
// on this thread (with llvmpipe that includes vertex shading, triangle setup and binning, which
// a GPU does in hardware).
void BM_UiFrameNullBackend(benchmark::State& state) {
    BusyScreen screen;
    NullRenderer null;
    LoadBuiltinShaders(null);
    UiRenderer ui(null);
    for (auto _ : state) {
        null.BeginFrame(W, H);
        ui.Draw(screen.Build());
        null.EndFrame();
    }
    state.counters["gl_draws"] = static_cast<double>(null.Stats().drawCalls);
}
BENCHMARK(BM_UiFrameNullBackend)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole frame with the canvas's layout pass (the UI's own cost) for comparison.
void BM_UiFrameWithLayout(benchmark::State& state) {
    GlRenderer* r = RendererOrSkip(state);
    if (r == nullptr) return;
    BusyScreen screen;
    UiRenderer ui(*r);
    for (auto _ : state) {
        screen.harness.Step();
        DrawGlFrame(*r, ui, screen.Build(), false);
    }
}
BENCHMARK(BM_UiFrameWithLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
