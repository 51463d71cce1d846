// Load generator for orvella-server on loopback: N concurrent clients, each on its own kept-alive
// connection, sending requests signed exactly as the app signs them, for a bounded time. Reports
// requests per second, errors and latency percentiles per endpoint.
//
//   orvella-bench-server-load [--scenario session|list] [--clients N] [--seconds S]
//                             [--port P [--tls CERT]] [--server-threads T]
//                             [--sqlite-sync full|normal]
//
// session: every client repeats tourist login -> course list -> save grade.
// list:    every client logs in once, then sends "content/list" as fast as it can.
// Without --port a server runs in this process (plain HTTP, SQLite in a temporary folder, full
// synchronous writes as in production). With --port the clients talk to a running server
// (started with the demo signing constants), over TLS when --tls names the certificate to trust.
//
// Each request carries a counter field "n" that the server ignores: the replay guard refuses a
// signed text it has seen within the window, and a client sending the same request twice in one
// second would otherwise be refused (the app itself waits for the next second instead).
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/HttpServer.h"
#include "src/signing/RequestEncryption.h"

namespace {

using namespace orvella;
using SteadyClock = std::chrono::steady_clock;

struct Options {
    std::string scenario = "session";
    int clients = 200;
    int seconds = 60;
    int port = 0;
    std::string tlsCert;
    int serverThreads = 0;  // 0: clients + 16
    std::string sqliteSync = "full";
};

const char* const ENDPOINTS[] = {"login/tourist", "content/list", "content/saveGrade"};
constexpr int ENDPOINT_COUNT = 3;

struct ClientStats {
    std::vector<std::uint32_t> micros[ENDPOINT_COUNT];
    long errors = 0;
    std::string firstError;
};

class Client {
public:
    Client(const Options& options, int port, int index) : _index(index) {
        if (options.tlsCert.empty()) {
            _http = std::make_unique<httplib::ClientImpl>("127.0.0.1", port);
        } else {
            auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
            tls->set_ca_cert_path(options.tlsCert.c_str());
            tls->enable_server_certificate_verification(true);
            _http = std::move(tls);
        }
        _http->set_keep_alive(true);
        _http->set_tcp_nodelay(true);  // as libcurl does; else Nagle adds 40 ms per request
        _http->set_connection_timeout(10);
        _http->set_read_timeout(30);
    }

    // Sends one signed request; answers the decoded reply (null on any failure).
    nlohmann::json Send(int endpoint, FieldMap fields, ClientStats& stats) {
        fields["n"] = std::to_string(++_counter);
        const std::string body = _signer.Encrypt(fields);
        const auto start = SteadyClock::now();
        auto res = _http->Post((std::string("/api/") + ENDPOINTS[endpoint]).c_str(), body,
                               "application/x-www-form-urlencoded;charset=utf-8");
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start)
                .count();
        stats.micros[endpoint].push_back(static_cast<std::uint32_t>(micros));
        nlohmann::json reply;
        std::string error;
        if (!res) {
            error = "transport: " + httplib::to_string(res.error());
        } else {
            reply = nlohmann::json::parse(_signer.Decrypt(res->body), nullptr, false);
            // "1038" is a login that also suggests registering: the app treats it as signed in.
            const std::string code = reply.is_object() ? reply.value("code", "") : "";
            const bool ok = code == "1000" || (endpoint == 0 && code == "1038");
            if (res->status != 200 || !ok) {
                error = std::string(ENDPOINTS[endpoint]) + ": HTTP " + std::to_string(res->status) +
                        " " + (reply.is_object() ? reply.dump() : std::string("(undecodable)"));
                reply = nullptr;
            }
        }
        if (!error.empty()) {
            if (stats.errors++ == 0) stats.firstError = error;
        }
        return reply;
    }

    std::string Login(ClientStats& stats) {
        auto reply = Send(0,
                          {{"deviceId", "load-" + std::to_string(_index)},
                           {"deviceModel", "LoadPad"},
                           {"sig", "tarv"}},
                          stats);
        return reply.is_object() ? reply["data"].value("token", "") : "";
    }

private:
    int _index;
    long _counter = 0;
    RequestEncryption _signer;
    std::unique_ptr<httplib::ClientImpl> _http;
};

std::uint32_t Percentile(std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

void PrintRow(const char* name, std::vector<std::uint32_t>& micros, double seconds) {
    std::sort(micros.begin(), micros.end());
    std::printf("%-20s %9zu %10.0f %8.2f %8.2f %8.2f %8.2f\n", name, micros.size(),
                static_cast<double>(micros.size()) / seconds, Percentile(micros, 0.50) / 1000.0,
                Percentile(micros, 0.90) / 1000.0, Percentile(micros, 0.99) / 1000.0,
                (micros.empty() ? 0 : micros.back()) / 1000.0);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](auto& out) {
            if (i + 1 >= argc) return false;
            if constexpr (std::is_same_v<std::decay_t<decltype(out)>, std::string>) {
                out = argv[++i];
            } else {
                out = std::atoi(argv[++i]);
            }
            return true;
        };
        bool ok = false;
        if (arg == "--scenario") ok = next(o.scenario);
        if (arg == "--clients") ok = next(o.clients);
        if (arg == "--seconds") ok = next(o.seconds);
        if (arg == "--port") ok = next(o.port);
        if (arg == "--tls") ok = next(o.tlsCert);
        if (arg == "--server-threads") ok = next(o.serverThreads);
        if (arg == "--sqlite-sync") ok = next(o.sqliteSync);
        if (!ok) return false;
    }
    return (o.scenario == "session" || o.scenario == "list") && o.clients > 0 &&
           o.clients <= 2000 && o.seconds > 0 && o.seconds <= 600 &&
           (o.tlsCert.empty() || o.port > 0) &&
           (o.sqliteSync == "full" || o.sqliteSync == "normal");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: orvella-bench-server-load [--scenario session|list] [--clients N] "
                     "[--seconds S] [--port P [--tls CERT]] [--server-threads T] "
                     "[--sqlite-sync full|normal]\n");
        return 2;
    }

    // The in-process server, unless one is named.
    std::filesystem::path tempDir;
    std::unique_ptr<HttpServer> server;
    int port = options.port;
    if (port == 0) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvella-load-XXXXXX").string();
        tempDir = ::mkdtemp(pattern.data());
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.port = 0;
        config.plainHttp = true;
        config.dataDir = tempDir / "data";
        config.resourceDir = tempDir / "resources";
        config.publicBaseUrl = "http://127.0.0.1/";
        // A kept-alive connection holds a worker, so every client needs one.
        config.workerThreads =
            options.serverThreads > 0 ? options.serverThreads : options.clients + 16;
        config.storage.connections = 16;
        config.storage.sqliteSynchronous = options.sqliteSync;
        server = std::make_unique<HttpServer>(config);
        if (!server->Error().empty() || (port = server->Start()) <= 0) {
            std::fprintf(stderr, "cannot start the server: %s\n", server->Error().c_str());
            return 1;
        }
    }

    std::vector<ClientStats> stats(static_cast<std::size_t>(options.clients));
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    const bool session = options.scenario == "session";
    for (int i = 0; i < options.clients; ++i) {
        threads.emplace_back([&, i] {
            ClientStats& s = stats[static_cast<std::size_t>(i)];
            Client client(options, port, i);
            std::string token;
            if (!session) {
                ClientStats warm;  // the one login of a list client is not part of the figures
                token = client.Login(warm);
                s.errors += warm.errors;
                if (warm.errors) s.firstError = warm.firstError;
            }
            ++ready;
            while (!stop.load(std::memory_order_relaxed)) {
                if (session) {
                    token = client.Login(s);
                    if (token.empty()) continue;
                    client.Send(1, {{"token", token}, {"version", "2.4.0"}}, s);
                    client.Send(2,
                                {{"token", token},
                                 {"appId", std::to_string(1 + i % 5)},
                                 {"grade", std::to_string(i % 101)}},
                                s);
                } else {
                    client.Send(1, {{"token", token}, {"version", "2.4.0"}}, s);
                }
            }
        });
    }
    while (ready.load() < options.clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    stop = true;
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

    std::printf("scenario %s, %d clients, %.1f s, server %s\n", options.scenario.c_str(),
                options.clients, seconds,
                options.port ? (options.tlsCert.empty() ? "external (HTTP)" : "external (HTTPS)")
                             : "in process (HTTP, SQLite)");
    std::printf("%-20s %9s %10s %8s %8s %8s %8s\n", "endpoint", "requests", "req/s", "p50 ms",
                "p90 ms", "p99 ms", "max ms");
    std::vector<std::uint32_t> all;
    long errors = 0;
    std::string firstError;
    for (int e = 0; e < ENDPOINT_COUNT; ++e) {
        std::vector<std::uint32_t> merged;
        for (auto& s : stats) merged.insert(merged.end(), s.micros[e].begin(), s.micros[e].end());
        all.insert(all.end(), merged.begin(), merged.end());
        if (!merged.empty()) PrintRow(ENDPOINTS[e], merged, seconds);
    }
    for (auto& s : stats) {
        if (s.errors && firstError.empty()) firstError = s.firstError;
        errors += s.errors;
    }
    PrintRow("all", all, seconds);
    std::printf("errors %ld%s%s\n", errors, errors ? ", first: " : "", firstError.c_str());

    server.reset();
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    return errors == 0 ? 0 : 1;
}
