// Unpacking a package: ExtractZip on every core and on one core, against `unzip -qq -o` of the
// same archive into a fresh folder.
//
//   build/<dir>/tests/src/update/update_unpack_bench --benchmark_counters_tabular=true
//
// The archive is made with the zip command line (deflate, as orvella-pack writes it) from a tree
// like a course package: a few large bundles and many small ones, ORVELLA_BENCH_MB in total
// (default 50), half of the bytes compressible.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <benchmark/benchmark.h>

#include "src/update/ZipExtractor.h"
#include "tests/engine/storage/TempDir.h"

extern char** environ;

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

int run(std::vector<std::string> args, const fs::path& cwd = {}) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

struct Package {
    Package() {
        const char* mb = std::getenv("ORVELLA_BENCH_MB");
        size_t total = static_cast<size_t>(mb != nullptr ? std::atoi(mb) : 50) << 20;
        fs::path tree = dir.path() / "tree";
        fs::create_directories(tree / "models");
        size_t written = 0;
        uint32_t seed = 12345;
        for (int i = 0; written < total; ++i) {
            size_t size = i < 6 ? total / 10 : 64 * 1024 + (i % 7) * 32 * 1024;
            std::string data(size, '\0');
            for (size_t j = 0; j < size; ++j) {
                seed = seed * 1103515245u + 12345u;
                // Half noise, half text-like runs: roughly how bundles of textures and tables mix.
                data[j] = (j / 4096) % 2 == 0 ? static_cast<char>(seed >> 24)
                                              : static_cast<char>('a' + (j % 13));
            }
            std::ofstream(tree / "models" / (std::to_string(i) + ".assetbundle"), std::ios::binary)
                << data;
            written += size;
        }
        zip = dir.path() / "pkg.zip";
        ok = run({"zip", "-q", "-r", "-6", zip.string(), "."}, tree) == 0;
    }
    engine::testing::TempDir dir;
    fs::path zip;
    bool ok = false;
};

Package& package() {
    static Package p;
    return p;
}

void BM_ExtractZip(benchmark::State& state) {
    Package& p = package();
    fs::path out = p.dir.path() / "ours";
    unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        ZipProgress progress;
        if (!p.ok || ExtractZip(p.zip, out, progress, {}, threads) != ZipResult::Success) {
            state.SkipWithError("extraction failed");
            break;
        }
    }
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}
BENCHMARK(BM_ExtractZip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipCommandLine(benchmark::State& state) {
    Package& p = package();
    fs::path out = p.dir.path() / "unzip";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (!p.ok || run({"unzip", "-qq", "-o", p.zip.string(), "-d", out.string()}) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
}
BENCHMARK(BM_UnzipCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvella::testing

BENCHMARK_MAIN();
