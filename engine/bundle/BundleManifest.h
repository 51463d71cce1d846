#pragma once
// The dependency manifest: for every bundle file name, the bundle files it depends on directly.
// Read from the text asset "AssetBundleManifest" of the bundle file "StreamingAssets".

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetBundle;

class BundleManifest {
public:
    // Parses the manifest JSON; false (with a reason) when it is not a manifest.
    bool Parse(std::string_view json, std::string* error);
    // Takes the manifest from its bundle; false when the asset is absent or does not parse.
    bool LoadFrom(AssetBundle& bundle, std::string* error);

    std::vector<std::string> GetAllAssetBundles() const;
    // Direct dependencies of a bundle file name; empty for an unknown name.
    const std::vector<std::string>& GetDirectDependencies(std::string_view bundle) const;
    // Every bundle reached through dependencies, each once, nearest first; cycles are cut.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> _deps;
};

}  // namespace engine
