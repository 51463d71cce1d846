// The app shell (ShellFixture) with content: a data folder as the local resource root, bundles
// written there by the bundle writer, the course tables loaded and a user. The course and model
// screen tests build on it.
#pragma once

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/bundle/BundleFormat.h"
#include "engine/storage/SettingsStore.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/net/UserInfoManager.h"

namespace orvella::testing {

class ContentShellFixture : public ShellFixture {
protected:
    // The shell, a menu template, the data folder as the bundle root (also in debug mode).
    void SetUp() override;
    // Closes every bundle and withdraws the user.
    void TearDown() override;

    // Writes a bundle of one asset under the data folder ("course/animal/config.assetbundle").
    void WriteTextBundle(const std::string& file, const std::string& asset,
                         const std::string& text);
    void WriteAssetBundle(const std::string& file, const std::vector<std::string>& assets,
                          engine::AssetKind kind, const std::vector<uint8_t>& bytes,
                          const char* extension);
    // A silent WAVE file of `seconds`.
    std::vector<uint8_t> WavBytes(double seconds);
    // Reads "config/CourseData" (written before) and publishes the user.
    void LoadCourseTables();

    std::string root;
    engine::SettingsStore settings{harness.DataDir()};
    ConfigCatalog catalog{ConfigManager::Instance()};
    UserInfoManager user{{&settings, nullptr, nullptr, &catalog, nullptr}};
};

}  // namespace orvella::testing
