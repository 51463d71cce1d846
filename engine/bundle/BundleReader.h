#pragma once
// Reads a bundle file: opens the zip, parses bundle.json, inflates every asset and runs the
// worker-safe decoders. Thread-safe: the loader runs it on worker threads. A corrupt, truncated or
// inconsistent file gives none and a reason, never a crash.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundle/AssetBundle.h"

namespace engine {

// A bundle's inflated assets may not exceed this in total.
inline constexpr uint64_t MAX_BUNDLE_CONTENT = 1ull << 30;

std::shared_ptr<AssetBundle> ReadBundle(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                        const std::string& bundleName,
                                        const AssetDecoderRegistry* decoders, std::string* error);

// Reads a whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);

// Reads and opens a bundle file on the calling thread; logs and answers none on failure.
std::shared_ptr<AssetBundle> OpenBundleFile(
    const std::string& path, const std::string& bundleName,
    const AssetDecoderRegistry* decoders = &DefaultAssetDecoders());

}  // namespace engine
