#pragma once
// Typed decoding of bundle assets, one decoder per asset kind, registered at start-up by the
// modules that own the types (textures and sprites by the UI/render modules, audio clips by the
// audio module, models by the 3D module, templates by the template loader). Without a decoder an
// asset is its RawAsset (bytes); text assets always decode to TextAsset.
//
// Decoders marked worker-safe run on the loader's worker threads while the bundle is read (PNG,
// OGG, glb parsing); the others run on the main thread the first time the asset is taken (GPU
// uploads, objects that touch the scene).

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>

#include "engine/bundle/AssetObject.h"

namespace engine {

class AssetBundle;

struct AssetDecodeInput {
    std::string_view bundleName;
    std::string_view assetName;
    AssetKind kind;
    std::span<const uint8_t> bytes;
    // The bundle itself, for decoders that refer to its other assets (a material's textures).
    // Only main-thread decoders get it; worker-safe ones run before the bundle exists.
    AssetBundle* bundle = nullptr;
};

// Answers the decoded object, or none with a reason in error (the asset then reads as absent).
using AssetDecoder =
    std::function<std::shared_ptr<AssetObject>(const AssetDecodeInput&, std::string* error)>;

class AssetDecoderRegistry {
public:
    // Replaces any decoder of the kind.
    void Register(AssetKind kind, AssetDecoder decoder, bool bWorkerSafe);
    void Unregister(AssetKind kind);

    struct Entry {
        AssetDecoder decoder;
        bool bWorkerSafe = false;
    };
    // A copy, so that a decoder can run without holding the registry's lock.
    Entry Find(AssetKind kind) const;

private:
    mutable std::shared_mutex _mutex;
    Entry _entries[ASSET_KIND_COUNT];
};

// The registry bundles use unless told otherwise.
AssetDecoderRegistry& DefaultAssetDecoders();

}  // namespace engine
