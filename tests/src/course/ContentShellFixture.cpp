/*
 * Points the app's content loading at the harness's data folder, so that bundles a test writes
 * there are the ones the app reads. SetUp has to run first, since it sets the root that the bundle
 * writers use. A test then writes its bundles, and LoadCourseTables reads the course table and
 * publishes the user. TearDown undoes the shared singleton state.
 */
#include "ContentShellFixture.h"

#include <fstream>
#include <iterator>

#include "src/content/ResourceManager.h"
#include "src/net/Constant.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella::testing {

void ContentShellFixture::SetUp() {
    ShellFixture::SetUp();
    WriteResource("prefabs/MenuPanel.json", R"({"name": "MenuPanel", "rect": {}})");
    // The trailing slash is needed because file names are appended to root by plain concatenation.
    root = harness.DataDir().string() + "/";
    Constant::RES_LOCAL_ADDRESS = root;
    ResourceManager& res = ResourceManager::Instance();
    res.SetLocalRoot(root);
    res.SetStreamingAssetsRoot(root);
    res.AttachTo(harness.GetEngine());
}

void ContentShellFixture::TearDown() {
    ResourceManager::Instance().DebugMode = false;
    ResourceManager::Instance().UnloadAll();
    // The user is a member of this fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    UserInfoManager::SetInstance(nullptr);
}

void ContentShellFixture::WriteTextBundle(const std::string& file, const std::string& asset,
                                          const std::string& text) {
    BundleWriter w(file);
    ASSERT_TRUE(w.AddText(asset, text, nullptr));
    std::string err;
    // A failed ASSERT leaves only this helper, not the calling test, which runs on with the
    // failure recorded.
    ASSERT_TRUE(w.WriteFile(root + file, &err)) << err;
}

void ContentShellFixture::WriteAssetBundle(const std::string& file,
                                           const std::vector<std::string>& assets,
                                           engine::AssetKind kind,
                                           const std::vector<uint8_t>& bytes,
                                           const char* extension) {
    BundleWriter w(file);
    for (const std::string& asset : assets) {
        ASSERT_TRUE(w.AddAsset(asset, kind, bytes, extension, nullptr)) << asset;
    }
    std::string err;
    ASSERT_TRUE(w.WriteFile(root + file, &err)) << err;
}

std::vector<uint8_t> ContentShellFixture::WavBytes(double seconds) {
    WriteWav("clip.wav", seconds);
    std::ifstream in(resourceDir / "clip.wav", std::ios::binary);
    // The empty braces make the end-of-stream iterator; a file that cannot be opened gives an
    // empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void ContentShellFixture::LoadCourseTables() {
    bool loaded = false;
    ConfigManager::Instance().InitAllCourseData([&] { loaded = true; });
    // Loading finishes through a callback, so frames are run until it fires; the user is published
    // only after that.
    ASSERT_TRUE(harness.RunUntilDone([&] { return loaded; }));
    UserInfoManager::SetInstance(&user);
}

}  // namespace orvella::testing
