// orvella-server: the reference content and resource server.
//
//   orvella-server [--config FILE] [--demo]             serve (default config:
//                                                       ./orvella-server.json)
//   orvella-server publish DIR [--config FILE] [--bump-version-code | --keep-version-code]
//
// --demo (or "demo": true in the configuration) allows serving with the public demo signing
// values and the demo certificate (DemoGuard.h); without it such a server refuses to start.
//
// publish installs what orvella-pack wrote to DIR as the served resource tree, in one atomic
// switch. When the bundle manifest changed (or with --bump-version-code) it raises the menu
// configuration's versionCode so that devices fetch the new manifest.
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "server/DemoGuard.h"
#include "server/HttpServer.h"
#include "server/RedactingLog.h"
#include "server/ResourceTree.h"

namespace {

// The one thing the signal handler touches; this type may be written from a handler and is read by
// the loop in Serve.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

int Usage() {
    std::cerr << "usage: orvella-server [--config FILE] [--demo]\n"
                 "       orvella-server publish DIR [--config FILE] [--bump-version-code | "
                 "--keep-version-code]\n";
    return 2;
}

int Serve(const orvella::ServerConfig& config) {
    if (const std::string refusal = orvella::DemoUseRefusal(config); !refusal.empty()) {
        orvella::ServerLog()->error("cannot start: {}", refusal);
        return 1;
    }
    orvella::HttpServer server(config);
    if (!server.Error().empty()) {
        orvella::ServerLog()->error("cannot start: {}", server.Error());
        return 1;
    }
    if (server.Start() < 0) {
        orvella::ServerLog()->error("cannot start: {}", server.Error());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const auto pruneEvery = std::chrono::minutes(10);
    auto nextPrune = std::chrono::steady_clock::now();
    while (!g_stop) {
        if (std::chrono::steady_clock::now() >= nextPrune) {
            try {
                server.GetStore().Prune(orvella::SystemSeconds());
            } catch (const std::exception& e) {
                orvella::ServerLog()->warn("pruning expired records failed: {}", e.what());
            }
            nextPrune += pruneEvery;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    orvella::ServerLog()->info("stopping");
    server.Stop();
    return 0;
}

int Publish(const orvella::ServerConfig& config, const std::string& dir, int bump) {
    const auto result = orvella::PublishTree(dir, config.resourceDir);
    if (!result.ok) {
        orvella::ServerLog()->error("publish failed: {}", result.error);
        return 1;
    }
    std::cout << "published release " << result.releaseId << "\n";
    // With `bump` 1 the code is raised even for an unchanged manifest, with -1 it isn't even for a
    // changed one, and with 0 the manifest decides.
    const bool raise = bump > 0 || (bump == 0 && result.manifestChanged);
    if (raise) {
        std::string error;
        auto store = orvella::OpenConfiguredStore(config, &error);
        if (!store) {
            orvella::ServerLog()->error("cannot open the store to raise versionCode: {}", error);
            return 1;
        }
        // Runs after the tree has been switched, so the raised code is not stored before the new
        // manifest is in place. A current code of 7 becomes 8.
        const auto next = orvella::CurrentVersionCode(*store, config) + 1;
        orvella::SetVersionCode(*store, next);
        std::cout << "versionCode " << next << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string configPath = "orvella-server.json";
    std::string command = "serve";
    std::string publishDir;
    int bump = 0;  // 1 force, -1 never, 0 when the manifest changed
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            configPath = argv[++i];
        } else if (arg == "publish" && command == "serve" && i + 1 < argc) {
            command = "publish";
            publishDir = argv[++i];
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--bump-version-code") {
            bump = 1;
        } else if (arg == "--keep-version-code") {
            bump = -1;
        } else {
            return Usage();
        }
    }
    std::string error;
    auto config = orvella::LoadServerConfig(configPath, &error);
    if (!config) {
        orvella::ServerLog()->error("configuration: {}", error);
        return 1;
    }
    config->demo = config->demo || demo;
    // The file holds the signing salt (and perhaps a database password).
    struct stat st {};
    if (::stat(configPath.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        orvella::ServerLog()->warn(
            "configuration: {} can be read by other users; it holds the signing salt (chmod 600)",
            configPath);
    }
    return command == "publish" ? Publish(*config, publishDir, bump) : Serve(*config);
}
