#pragma once
// The bundle file format shared by the reader (this module) and the writer (tools/bundle-writer):
// a zip archive holding the index "bundle.json" and the asset files it names. docs/content.md
// describes the format and keeps its change log.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int BUNDLE_FORMAT_VERSION = 1;
inline constexpr std::string_view BUNDLE_INDEX_ENTRY = "bundle.json";
inline constexpr std::string_view BUNDLE_SUFFIX = ".assetbundle";
// The dependency manifest: a bundle file without suffix holding one text asset.
inline constexpr std::string_view MANIFEST_BUNDLE_NAME = "StreamingAssets";
inline constexpr std::string_view MANIFEST_ASSET_NAME = "AssetBundleManifest";
inline constexpr std::string_view MANIFEST_TEXT_NAME = "StreamingAssets.manifest.";

enum class AssetKind { Text, Texture, Sprite, Audio, Model, Template, Material };
inline constexpr int ASSET_KIND_COUNT = 7;

// "text", "texture", … as written in bundle.json.
std::string_view AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);

// Whether a zip entry path is safe to use: relative, '/'-separated, no empty, "." or ".."
// segments, no backslashes or NUL bytes.
bool IsSafeEntryPath(std::string_view path);

}  // namespace engine
