/*
 * Turns the bytes of a bundle file into an AssetBundle. OpenBundleFile loads the file and passes
 * its bytes to ReadBundle, which works through the archive, its index entry, the raw bytes of each
 * listed asset and then the worker-safe decoders. A failure up to the raw bytes rejects the whole
 * bundle with a reason, while a decoder failure costs only that asset's decoded form. The
 * functions keep no state between calls.
 */
#include "engine/bundle/BundleReader.h"

#include <filesystem>
#include <fstream>

#include "engine/bundle/BundleIndex.h"
#include "engine/bundle/detail/BundleLog.h"
#include "engine/bundle/detail/ZipArchive.h"

namespace engine {

std::shared_ptr<AssetBundle> ReadBundle(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                        const std::string& bundleName,
                                        const AssetDecoderRegistry* decoders, std::string* error) {
    auto fail = [&](std::string msg) -> std::shared_ptr<AssetBundle> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    std::string err;
    std::unique_ptr<detail::ZipArchive> zip = detail::ZipArchive::Open(std::move(bytes), &err);
    if (!zip) return fail(err);
    AssetBytes indexBytes;
    if (!zip->Read(BUNDLE_INDEX_ENTRY, indexBytes, &err)) return fail(err);
    BundleIndex index;
    std::string_view indexText(reinterpret_cast<const char*>(indexBytes.data()), indexBytes.size());
    if (!ParseBundleIndex(indexText, index, &err)) return fail(err);

    std::map<std::string, AssetBundle::Slot, std::less<>> slots;
    uint64_t total = 0;
    for (auto& [name, entry] : index.assets) {
        AssetBytes data;
        if (!zip->Read(entry.file, data, &err)) return fail(err);
        total += data.size();
        // The sum is checked after each entry is inflated, and the limit itself is allowed: two
        // assets of 512 MiB make exactly 1 GiB and pass, and one more byte refuses the bundle.
        if (total > MAX_BUNDLE_CONTENT) return fail("bundle content too large");
        AssetBundle::Slot slot;
        slot.raw = std::make_shared<RawAsset>(name, entry.kind, std::move(data));
        slots.emplace(name, std::move(slot));
    }
    // The archive's bytes go before decoding: decoders allocate as much again, and a bundle
    // open should not hold the file, its entries and their decoded forms all at once.
    zip.reset();
    if (decoders) {
        for (auto& [name, slot] : slots) {
            AssetDecoderRegistry::Entry dec = decoders->Find(slot.raw->Kind());
            // A kind with no decoder, or with one that may not run on a worker, keeps just its raw
            // bytes here and is not marked as tried.
            if (!dec.decoder || !dec.bWorkerSafe) continue;
            slot.bDecodeTried = true;
            std::string decodeError;
            slot.decoded = dec.decoder(
                AssetDecodeInput{bundleName, name, slot.raw->Kind(), slot.raw->Bytes(), nullptr},
                &decodeError);
            if (!slot.decoded) {
                BUNDLE_LOG_WARN("{}: cannot decode {} '{}': {}", bundleName,
                                AssetKindName(slot.raw->Kind()), name, decodeError);
            }
        }
    }
    return std::make_shared<AssetBundle>(bundleName, std::move(slots), decoders);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at its end, so the position is the file size. An empty file succeeds
    // with no bytes, and ZipArchive::Open then refuses it.
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return false;
    return true;
}

std::shared_ptr<AssetBundle> OpenBundleFile(const std::string& path, const std::string& bundleName,
                                            const AssetDecoderRegistry* decoders) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadFileBytes(path, *bytes)) {
        BUNDLE_LOG_ERROR("cannot read bundle file {}", path);
        return nullptr;
    }
    std::string err;
    // Moving the pointer leaves the archive as the sole owner of the file bytes, so zip.reset() in
    // ReadBundle really frees them.
    auto bundle = ReadBundle(std::move(bytes), bundleName, decoders, &err);
    if (!bundle) BUNDLE_LOG_ERROR("cannot open bundle {}: {}", path, err);
    return bundle;
}

}  // namespace engine
