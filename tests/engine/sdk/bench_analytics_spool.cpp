// Cost of one analytics record at the spool's default bound, including the amortised rewrite
// that drops the oldest half whenever the file is full.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/sdk/AnalyticsSpool.h"

namespace {

void BM_SpoolAppend(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "orvella-bench-spool";
    std::filesystem::remove_all(dir);
    engine::AnalyticsSpool spool(dir / "records.jsonl");
    const nlohmann::json record = {{"kind", "event"},
                                   {"id", "ENTER_COURSE"},
                                   {"label", "恐龙世界"},
                                   {"channel", "tarv"},
                                   {"time", 1700000000123}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(spool.Append(record));
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SpoolAppend);

}  // namespace

BENCHMARK_MAIN();
