/*
 * Puts the app's root scene on a headless engine, points the resource loader at a data folder and
 * fills that folder with small bundles. Start sets the root that the bundle writers and the table
 * load depend on, so it comes first, and the tables' bundle must be there before LoadTables.
 */
#include "tests/src/app/BenchShell.h"

#include "src/app/AppComponents.h"
#include "src/app/RootScene.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/net/Constant.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella::testing {

BenchShell::BenchShell() {
    RegisterAppComponentsOnce();
    RegisterContentDecoders();
}

// The singletons outlive the shell, so the bundles and the pointer to the member `user` are
// dropped here, before the members are destroyed.
BenchShell::~BenchShell() {
    ResourceManager::Instance().UnloadAll();
    UserInfoManager::SetInstance(nullptr);
}

void BenchShell::Start(const std::string& dataFolder) {
    LoadRootScene(h.GetScene());
    h.Step();
    // File names are appended straight to the root, hence the closing "/".
    root = (dataFolder.empty() ? h.DataDir().string() : dataFolder) + "/";
    Constant::RES_LOCAL_ADDRESS = root;
    ResourceManager::Instance().SetLocalRoot(root);
    ResourceManager::Instance().AttachTo(h.GetEngine());
}

bool BenchShell::LoadTables() {
    bool loaded = false;
    ConfigManager::Instance().InitAllCourseData([&] { loaded = true; });
    // The tables are read on the loader's workers: bounded by the wall clock, not by frames.
    h.RunUntilDone([&] { return loaded; });
    // Set even when the tables did not arrive.
    UserInfoManager::SetInstance(&user);
    return loaded;
}

void BenchShell::WriteTextBundle(const std::string& file, const std::string& name,
                                 const std::string& text) {
    BundleWriter w(file);
    w.AddText(name, text, nullptr);
    w.WriteFile(root + file, nullptr);
}

void BenchShell::WriteAssetBundle(const std::string& file, const std::string& name,
                                  engine::AssetKind kind, const std::vector<uint8_t>& bytes,
                                  const char* ext) {
    BundleWriter w(file);
    w.AddAsset(name, kind, bytes, ext, nullptr);
    w.WriteFile(root + file, nullptr);
}

// For 0.5 seconds: 4000 frames, 8000 data bytes and a RIFF size of 8036.
std::vector<uint8_t> SilentWav(double seconds) {
    const std::uint32_t rate = 8000, frames = static_cast<std::uint32_t>(seconds * rate);
    std::string w = "RIFF";
    // Writes the low `n` bytes of `v`, lowest first, as WAVE needs.
    auto le = [&w](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le(36 + frames * 2, 4);
    w += "WAVEfmt ";
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate * 2, 4), le(2, 2), le(16, 2);
    w += "data";
    le(frames * 2, 4);
    w.append(frames * 2, '\0');
    return std::vector<uint8_t>(w.begin(), w.end());
}

}  // namespace orvella::testing
