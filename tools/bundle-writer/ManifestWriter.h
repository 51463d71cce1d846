#pragma once
// Writes the dependency manifest (docs/content.md, "Dependency manifest"): the bundle file
// "StreamingAssets" holding the text asset "AssetBundleManifest", and its plain-text twin
// "StreamingAssets.manifest.".

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvella {

// Bundle file name (lower case, with suffix) → the bundle files it depends on directly.
using BundleDependencies = std::map<std::string, std::vector<std::string>>;

// The JSON text of the asset "AssetBundleManifest".
std::string BuildManifestJson(const BundleDependencies& deps);
// The bytes of the bundle file "StreamingAssets".
std::vector<uint8_t> BuildManifestBundle(const BundleDependencies& deps);
// The text of "StreamingAssets.manifest.".
std::string BuildManifestText(const BundleDependencies& deps);

}  // namespace orvella
