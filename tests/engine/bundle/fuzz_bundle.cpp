// Fuzzes the bundle file reader: the input is a whole bundle file (zip + bundle.json), or, with a
// leading 'J', a bundle.json text or dependency manifest alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/bundle/BundleIndex.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/BundleReader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    if (size > 0 && data[0] == 'J') {
        std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
        engine::BundleIndex index;
        engine::ParseBundleIndex(json, index, nullptr);
        engine::BundleManifest manifest;
        if (manifest.Parse(json, nullptr)) {
            for (const auto& name : manifest.GetAllAssetBundles())
                manifest.GetAllDependencies(name);
        }
        return 0;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    auto bundle = engine::ReadBundle(bytes, "fuzz.assetbundle", nullptr, nullptr);
    if (bundle) {
        for (const auto& name : bundle->GetAllAssetNames()) {
            bundle->LoadAsset(name);
            bundle->LoadText(name);
        }
        bundle->Unload();
    }
    return 0;
}
