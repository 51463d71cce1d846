// Opening and closing a confirmation dialog from its template on the root scene, with the frame
// that destroys it: what every retry prompt and question costs.
#include <benchmark/benchmark.h>

#include "engine/testing/HeadlessHarness.h"
#include "src/app/ConfirmPanel.h"
#include "src/app/RootScene.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"

namespace {

void BM_ConfirmOpenClose(benchmark::State& state) {
    engine::HeadlessHarness harness;
    orvella::LoadRootScene(harness.GetScene());
    harness.Step();
    for (auto _ : state) {
        orvella::ConfirmPanel* panel =
            orvella::WindowManager::Instance().ShowConfirm("要下载吗？", [](bool) {});
        panel->Back();
        harness.Step();
    }
}
BENCHMARK(BM_ConfirmOpenClose);

void BM_ToastLife(benchmark::State& state) {
    engine::HeadlessHarness harness;
    orvella::LoadRootScene(harness.GetScene());
    harness.Step();
    for (auto _ : state) {
        orvella::Toast::Show("再按一次返回键退出应用!");
        harness.StepSeconds(2.1);  // 126 frames: fade in, fade out, destroy
    }
}
BENCHMARK(BM_ToastLife)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
