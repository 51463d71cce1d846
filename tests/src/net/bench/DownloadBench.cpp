// Download throughput: WebRequest::Download (libcurl multi, pinned-key TLS, 64 KiB chunks to disk)
// against the curl command line fetching the same URL from the same loopback HTTPS server.
//
//   build/<dir>/tests/src/net/bench/net_download_bench --benchmark_counters_tabular=true
//
// ORVELLA_BENCH_MB sets the package size (default 100). Each benchmark writes into a folder of its
// own that it makes itself, so they run in any order
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=3).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "src/net/HttpClient.h"
#include "src/net/WebRequest.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/net/support/TestHttpsServer.h"

// POSIX leaves this declaration to the program; posix_spawnp needs it to hand the environment on
// to curl.
extern char** environ;

namespace orvella::testing {
namespace {

// Shifting by 20 turns MiB into bytes: 100 becomes 104857600. Text that is not a number reads as 0
// and gives an empty body.
size_t packageBytes() {
    const char* mb = std::getenv("ORVELLA_BENCH_MB");
    return static_cast<size_t>(mb != nullptr ? std::atoi(mb) : 100) << 20;
}

// One server and one body serve both benchmarks. The server borrows the certificate and key from
// identity, so identity is declared first, built first and destroyed last. The handlers capture
// this, so the object must stay where it was built.
struct Fixture {
    Fixture() : identity(MakeSelfSigned()), server(identity.cert.get(), identity.key.get()) {
        body.resize(packageBytes());
        for (size_t i = 0; i < body.size(); ++i) {
            // Gives varied bytes that are the same on each run: i = 0 gives 0, and i = 1 gives
            // 1296111, whose low byte is 239.
            body[i] = static_cast<char>((i * 2654435761u) >> 11);
        }
        server.Http().Get("/pkg.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body.size(), "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // Sends at most 1 MiB per call; httplib calls again with
                                         // a higher offset until the whole body is out.
                                         size_t n = std::min<size_t>(length, 1u << 20);
                                         sink.write(body.data() + offset, n);
                                         return true;
                                     });
        });
        server.Start();
    }
    TestIdentity identity;
    TestHttpsServer server;
    std::string body;
    engine::testing::TempDir dir;
};

// Built on first use. Both benchmarks call it ahead of their loops, so filling the body and
// starting the server are not timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WebRequestDownload(benchmark::State& state) {
    Fixture& f = fixture();
    HttpClient client;
    client.SetTls(HttpTlsSettings::WithPin(f.identity.PublicKeyHex()));
    RequestEncryption encryption;
    RecordingPrompts prompts;
    WebRequest web(client, encryption, prompts);
    // The download's receiver makes its folder (and removes it when a download is stopped).
    std::string target = (f.dir.path() / "ours" / "pkg.zip").string();
    for (auto _ : state) {
        bool done = false;
        web.Download(
            f.server.Url("/pkg.zip"), target, [&] { done = true; }, [](int) {});
        // A headless frame loop: each frame drives the transfers and then idles on the network
        // for the rest of a 16 ms frame.
        while (!done && prompts.dialogCount == 0) {
            web.Update();
            client.Poll(std::chrono::milliseconds(state.range(0)));
        }
        if (!done || std::filesystem::file_size(target) != f.body.size()) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}
BENCHMARK(BM_WebRequestDownload)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommandLine(benchmark::State& state) {
    Fixture& f = fixture();
    const std::filesystem::path folder = f.dir.path() / "curl";
    std::filesystem::create_directories(folder);
    std::string target = (folder / "pkg.zip").string();
    std::string url = f.server.Url("/pkg.zip");
    for (auto _ : state) {
        const char* argv[] = {"curl", "-k", "-s", "-o", target.c_str(), url.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("curl not found");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (status != 0 || std::filesystem::file_size(target) != f.body.size()) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvella::testing

BENCHMARK_MAIN();
