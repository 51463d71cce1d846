// BenchShell: the app's shell on the headless harness for the benchmarks that time a screen —
// the harness, the root scene, a data folder the resources are read from, the course tables
// read from it and a signed-out user. A benchmark's shell derives from it, registers its own
// components, calls Start, writes the bundles its screen needs and calls LoadTables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bundle/BundleFormat.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/net/UserInfoManager.h"

namespace orvella::testing {

struct BenchShell {
    engine::HeadlessHarness h;
    std::string root;  // the data folder, with a closing "/"
    engine::SettingsStore settings{h.DataDir()};
    ConfigCatalog catalog{ConfigManager::Instance()};
    UserInfoManager user{{&settings, nullptr, nullptr, &catalog, nullptr}};

    // Registers the app's components and the content decoders.
    BenchShell();
    ~BenchShell();
    BenchShell(const BenchShell&) = delete;
    BenchShell& operator=(const BenchShell&) = delete;

    // Loads the root scene and reads bundles from `dataFolder` (none: the harness's own).
    void Start(const std::string& dataFolder = {});
    // Reads the course tables from the data folder and makes `user` the app's; false when the
    // tables did not arrive.
    bool LoadTables();

    // Bundle file `file` under the data folder with one text or one asset named `name`.
    void WriteTextBundle(const std::string& file, const std::string& name, const std::string& text);
    void WriteAssetBundle(const std::string& file, const std::string& name, engine::AssetKind kind,
                          const std::vector<uint8_t>& bytes, const char* ext);
};

// A mono 16-bit 8 kHz WAVE file of `seconds` of silence (a clip the screens can play).
std::vector<uint8_t> SilentWav(double seconds);

}  // namespace orvella::testing
