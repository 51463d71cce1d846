#pragma once
// The index of a bundle file, "bundle.json": asset name → kind and zip entry.

#include <map>
#include <string>
#include <string_view>

#include "engine/bundle/BundleFormat.h"

namespace engine {

struct BundleIndexEntry {
    AssetKind kind = AssetKind::Text;
    std::string file;  // zip entry path, checked with IsSafeEntryPath
};

struct BundleIndex {
    int format = BUNDLE_FORMAT_VERSION;
    std::string name;
    std::map<std::string, BundleIndexEntry, std::less<>> assets;
};

// Parses bundle.json. Any fault (not JSON, missing or mistyped fields, a newer format, an unknown
// kind, an unsafe entry path) fails with a one-line reason; nothing throws.
bool ParseBundleIndex(std::string_view json, BundleIndex& out, std::string* error);

}  // namespace engine
