// What checking a package costs. A package zip of about ORVELLA_BENCH_MB (default 50) comes from
// a loopback HTTPS server and is unpacked on every core (ExtractZip, as UnZip does), three ways:
//   BM_PlainDownloadUnpack: the bytes straight to a file, no hash (the unchecked baseline);
//   BM_CheckedDownloadUnpack: WebRequest::Download, which hashes while the bytes arrive, then
//     the digest compared (what ResUpdate does);
//   BM_RereadCheckUnpack: the unchecked download, then the file hashed again (FileSha256Hex, the
//     fallback UnZip::Verify when no digest came with the download).
// check_share_pct of the last two: the time they add to the baseline's download plus unpack
// (the baseline's own figures from its run before).
//
//   build/<dir>/tests/src/update/update_checked_package_bench --benchmark_counters_tabular=true
//
// The package is like a course package: a few large bundles and many small ones, half of the
// bytes compressible, deflated.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "src/net/HttpClient.h"
#include "src/net/WebRequest.h"
#include "src/update/PackageChecksum.h"
#include "src/update/ZipExtractor.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/net/support/TestHttpsServer.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string makePackage() {
    const char* mb = std::getenv("ORVELLA_BENCH_MB");
    // Half of the bytes deflate to almost nothing: twice the zip's size in content.
    const size_t total = static_cast<size_t>(mb != nullptr ? std::atoi(mb) : 50) << 21;
    ZipBuilder zip;
    size_t written = 0;
    uint32_t seed = 12345;
    for (int i = 0; written < total; ++i) {
        const size_t size = i < 6 ? total / 10 : 64 * 1024 + (i % 7) * 32 * 1024;
        std::string data(size, '\0');
        for (size_t j = 0; j < size; ++j) {
            seed = seed * 1103515245u + 12345u;
            data[j] = (j / 4096) % 2 == 0 ? static_cast<char>(seed >> 24)
                                          : static_cast<char>('a' + (j % 13));
        }
        zip.File("models/" + std::to_string(i) + ".assetbundle", std::move(data));
        written += size;
    }
    return zip.Bytes();
}

struct Fixture {
    Fixture()
        : identity(MakeSelfSigned()),
          server(identity.cert.get(), identity.key.get()),
          body(makePackage()) {
        server.Http().Get("/pkg.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body.size(), "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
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

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The bytes to a file and nothing else: what a download costs without any check.
class PlainFileSink final : public ResponseSink {
public:
    explicit PlainFileSink(const fs::path& path) : _file(std::fopen(path.c_str(), "wb")) {}
    ~PlainFileSink() override {
        if (_file != nullptr) std::fclose(_file);
    }
    bool ReceiveData(const char* chunk, size_t length) override {
        return _file != nullptr && std::fwrite(chunk, 1, length, _file) == length;
    }
    void CompleteContent() override {
        if (_file != nullptr) std::fclose(_file);
        _file = nullptr;
    }

private:
    std::FILE* _file;
};

struct Steps {
    double download = 0, check = 0, unpack = 0;
};
Steps baseline;  // the plain run's means, for the share of the others

enum class Mode { Plain, Checked, Reread };

void run(benchmark::State& state, Mode mode) {
    Fixture& f = fixture();
    HttpClient client;
    client.SetTls(HttpTlsSettings::WithPin(f.identity.PublicKeyHex()));
    RequestEncryption encryption;
    RecordingPrompts prompts;
    WebRequest web(client, encryption, prompts);
    const fs::path out = f.dir.path() / "course" / "pkg";
    const fs::path zip = f.dir.path() / "zips" / "pkg.zip";
    fs::create_directories(zip.parent_path());
    Steps sum;
    for (auto _ : state) {
        fs::remove_all(out);
        auto start = Clock::now();
        bool done = false;
        bool failed = false;
        if (mode == Mode::Checked) {
            web.Download(
                f.server.Url("/pkg.zip"), zip.string(), [&] { done = true; }, [](int) {});
        } else {
            HttpTransferRequest request;
            request.url = f.server.Url("/pkg.zip");
            request.sink = std::make_shared<PlainFileSink>(zip);
            request.onDone = [&](const HttpResult& result) {
                done = true;
                failed = result.IsError();
            };
            client.Start(std::move(request));
        }
        // A headless frame loop: each frame drives the transfers, then idles on the network.
        while (!done && prompts.dialogCount == 0) {
            web.Update();
            client.Poll(std::chrono::milliseconds(16));
        }
        sum.download += msSince(start);
        start = Clock::now();
        std::optional<std::string> digest;
        if (mode == Mode::Checked) digest = web.TakeFileSha256(zip.string());
        if (mode == Mode::Reread) digest = FileSha256Hex(zip.string());
        sum.check += msSince(start);
        start = Clock::now();
        ZipProgress progress;
        const bool unpacked = ExtractZip(zip, out, progress, {}, 0) == ZipResult::Success;
        sum.unpack += msSince(start);
        if (!done || failed || (mode != Mode::Plain && !digest) || !unpacked) {
            state.SkipWithError("download, check or unpack failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    const Steps mean{sum.download / n, sum.check / n, sum.unpack / n};
    state.counters["download_ms"] = mean.download;
    state.counters["check_ms"] = mean.check;
    state.counters["unpack_ms"] = mean.unpack;
    state.counters["zip_MB"] = static_cast<double>(f.body.size()) / (1 << 20);
    if (mode == Mode::Plain) {
        baseline = mean;
    } else if (baseline.download > 0) {
        const double added =
            (mean.download + mean.check + mean.unpack) - (baseline.download + baseline.unpack);
        state.counters["check_share_pct"] = 100.0 * added / (baseline.download + baseline.unpack);
    }
}

void BM_PlainDownloadUnpack(benchmark::State& state) { run(state, Mode::Plain); }
void BM_CheckedDownloadUnpack(benchmark::State& state) { run(state, Mode::Checked); }
void BM_RereadCheckUnpack(benchmark::State& state) { run(state, Mode::Reread); }
BENCHMARK(BM_PlainDownloadUnpack)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckedDownloadUnpack)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RereadCheckUnpack)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvella::testing

BENCHMARK_MAIN();
