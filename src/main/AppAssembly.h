// AppAssembly: the app put together on an engine — the resource roots, the network services and
// the prompts they ask through, the components the templates name, the root scene with the
// controller's services wired, the login flow and the controller's start-up. The orvella program
// builds one on its desktop platform; the end-to-end tests build one on a headless harness, so
// both run the same wiring.
//
// Lifetime: made after the engine and gone before it. Its end clears the scene first (the
// scene's drivers point into the services) and then closes every bundle.
#pragma once

#include <filesystem>

#include "src/app/AppUserPrompts.h"
#include "src/config/AppConfig.h"
#include "src/content/ConfigCatalog.h"
#include "src/update/HostUpdateBridge.h"
#include "src/update/NetServices.h"

namespace engine {
class Engine;
}

namespace orvella {

class AppAssembly {
public:
    struct Options {
        const AppConfig* config = nullptr;  // required
        std::filesystem::path dataFolder;   // the persistent data folder (exists)
        bool offline = false;               // the app sees no reachability
    };

    AppAssembly(engine::Engine& engine, const Options& options);
    ~AppAssembly();
    AppAssembly(const AppAssembly&) = delete;
    AppAssembly& operator=(const AppAssembly&) = delete;

    // Loads the root scene, wires the controller and starts it up; false when the root scene
    // cannot be loaded (logged).
    bool Start();

    NetServices& Services() { return _services; }

private:
    engine::Engine& _engine;
    const AppConfig& _config;
    AppUserPrompts _prompts;
    ConfigCatalog _catalog;
    HostUpdateBridge _updateHost;
    NetServices _services;
};

}  // namespace orvella
