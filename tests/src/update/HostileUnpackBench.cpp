// What hostile archives cost: for each one, the extraction result, the bytes it left on disk and
// the peak resident memory the extraction added, with the default limits the app uses. Each
// archive is extracted in a child process so that every figure is its own.
//
//   build/<dir>/tests/src/update/update_hostile_bench --benchmark_counters_tabular=true
//
// ORVELLA_HOSTILE_SCALE (default 1) divides the sizes of the zip bomb and the overlapping
// archive, so that an extractor without limits can be measured without writing gigabytes.
//
// Counters: result (1 success, -1 cannot open, -2 refused or failed), written_MB (bytes in the
// target folder afterwards), peak_MB (high-water mark of resident memory minus the resident
// memory just before the extraction), archive_MB.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "src/update/ZipExtractor.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

size_t scale() {
    const char* text = std::getenv("ORVELLA_HOSTILE_SCALE");
    long value = text != nullptr ? std::atol(text) : 1;
    return value > 0 ? static_cast<size_t>(value) : 1;
}

// "VmRSS" or "VmHWM" of this process, in bytes.
uint64_t statusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::strtoull(line.c_str() + std::strlen(key) + 1, nullptr, 10) * 1024;
        }
    }
    return 0;
}

uint64_t bytesUnder(const fs::path& root) {
    uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            total += it->file_size(ec);
        }
    }
    return total;
}

struct Outcome {
    int result = 0;
    uint64_t written = 0;
    uint64_t peak = 0;
};

// Extracts `zip` into a fresh folder in a child process.
Outcome extractInChild(const fs::path& zip, const fs::path& target) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {};
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Reset the high-water mark so that it measures the extraction alone.
        std::ofstream("/proc/self/clear_refs") << "5";
        uint64_t before = statusBytes("VmRSS:");
        ZipProgress progress;
        Outcome outcome;
        outcome.result = static_cast<int>(ExtractZip(zip, target, progress));
        uint64_t peak = statusBytes("VmHWM:");
        outcome.peak = peak > before ? peak - before : 0;
        outcome.written = bytesUnder(target);
        (void)!::write(pipeFds[1], &outcome, sizeof outcome);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Outcome outcome;
    if (child < 0 || ::read(pipeFds[0], &outcome, sizeof outcome) != sizeof outcome) {
        outcome = {};
    }
    ::close(pipeFds[0]);
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return outcome;
}

void runCase(benchmark::State& state, const ZipBuilder& archive) {
    engine::testing::TempDir dir;
    fs::path zip = dir.path() / "hostile.zip";
    archive.Write(zip.string());
    Outcome outcome;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir.path() / "out");
        state.ResumeTiming();
        outcome = extractInChild(zip, dir.path() / "out" / "pkg");
    }
    constexpr double MB = 1024.0 * 1024.0;
    state.counters["result"] = outcome.result;
    state.counters["written_MB"] = static_cast<double>(outcome.written) / MB;
    state.counters["peak_MB"] = static_cast<double>(outcome.peak) / MB;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(zip)) / MB;
}

// 8,192 entries of 1 MiB of zeros: 8 GiB from about 9 MB.
void BM_ZipBomb(benchmark::State& state) {
    ZipBuilder archive;
    const std::string zeros(1u << 20, '\0');
    for (size_t i = 0; i < 8192 / scale(); ++i) {
        archive.File("bomb/" + std::to_string(i) + ".bin", zeros);
    }
    runCase(state, archive);
}
BENCHMARK(BM_ZipBomb)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 64 directory records pointing at one 64 MiB entry compressed about 30:1.
void BM_OverlappingEntries(benchmark::State& state) {
    std::string data((64u << 20) / scale(), '\0');
    uint32_t seed = 7;
    for (size_t i = 0; i < data.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = i % 64 == 0 ? static_cast<char>(seed >> 24) : static_cast<char>('a' + i % 26);
    }
    ZipBuilder archive;
    archive.File("shared.bin", data);
    for (int i = 1; i < 64; ++i) {
        archive.Alias("copy" + std::to_string(i) + ".bin", 0);
    }
    runCase(state, archive);
}
BENCHMARK(BM_OverlappingEntries)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two different 16 MiB entries under one name, and the version file twice.
void BM_DuplicateNames(benchmark::State& state) {
    ZipBuilder archive;
    archive.Add({"config.assetbundle", std::string(16u << 20, 'a'), false})
        .Add({"config.assetbundle", std::string(16u << 20, 'b'), false})
        .File("version.txt", "course/x/x.zip|1|1")
        .File("version.txt", "course/x/x.zip|2|1");
    runCase(state, archive);
}
BENCHMARK(BM_DuplicateNames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200,000 one-byte entries on every core: the directory's cost in memory.
void BM_ManyEntries(benchmark::State& state) {
    ZipBuilder archive;
    for (int i = 0; i < 200000; ++i) {
        archive.Add(
            {"files/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".txt", "x", false});
    }
    runCase(state, archive);
}
BENCHMARK(BM_ManyEntries)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvella::testing

BENCHMARK_MAIN();
