/*
 * Looks assets up by exact name in a map of slots and hands out weak handles, so the slots stay
 * the owners. LoadAsset makes an asset's typed form on first use and keeps it in the slot beside
 * the raw bytes, and later calls share that object. Unload drops the slots, after which lookups
 * find nothing.
 */
#include "engine/bundle/AssetBundle.h"

#include "engine/bundle/detail/BundleLog.h"
#include "engine/core/Assert.h"
#include "engine/core/MainThread.h"

namespace engine {

// The registry is borrowed and may be null; it must outlive the bundle, because LoadAsset asks it
// on demand.
AssetBundle::AssetBundle(std::string name, std::map<std::string, Slot, std::less<>> slots,
                         const AssetDecoderRegistry* decoders)
    : _name(std::move(name)), _slots(std::move(slots)), _decoders(decoders) {}

AssetBundle::~AssetBundle() = default;

bool AssetBundle::Contains(std::string_view assetName) const {
    return _slots.find(assetName) != _slots.end();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(_slots.size());
    for (const auto& [name, slot] : _slots) names.push_back(name);
    return names;
}

const AssetKind* AssetBundle::KindOf(std::string_view assetName) const {
    auto it = _slots.find(assetName);
    if (it == _slots.end()) return nullptr;
    // Points into the raw asset itself, so the pointer must not be kept past Unload().
    return &it->second.raw->_kind;
}

AssetRef<AssetObject> AssetBundle::LoadAsset(std::string_view assetName) {
    // Decoding on first use and the slots' cache are not guarded: the reader builds bundles on
    // workers, but reading one is the main thread's.
    ORVELLA_ASSERT(IsMainThread(), "AssetBundle::LoadAsset() off the main thread", return {});
    auto it = _slots.find(assetName);
    if (it == _slots.end()) return {};
    Slot& slot = it->second;
    if (slot.decoded) return AssetRef<AssetObject>(slot.decoded);
    AssetKind kind = slot.raw->Kind();
    if (!slot.bDecodeTried) {
        // Set before the decoder runs: a decoder that asks this bundle for the same asset again
        // gets an empty handle instead of recursing without end.
        slot.bDecodeTried = true;
        AssetDecoderRegistry::Entry entry =
            _decoders ? _decoders->Find(kind) : AssetDecoderRegistry::Entry{};
        if (entry.decoder) {
            std::string error;
            AssetDecodeInput in{_name, assetName, kind, slot.raw->Bytes(), this};
            slot.decoded = entry.decoder(in, &error);
            if (!slot.decoded) {
                BUNDLE_LOG_WARN("{}: cannot decode {} '{}': {}", _name, AssetKindName(kind),
                                assetName, error);
                return {};
            }
            return AssetRef<AssetObject>(slot.decoded);
        }
    } else if (_decoders && _decoders->Find(kind).decoder) {
        return {};  // decoding failed before and was logged then
    }
    // With no decoder for the kind, text goes through LoadText's cache and other kinds share the
    // raw object.
    if (kind == AssetKind::Text) return AssetRef<AssetObject>(LoadText(assetName).Lock());
    return AssetRef<AssetObject>(std::static_pointer_cast<AssetObject>(slot.raw));
}

AssetRef<RawAsset> AssetBundle::LoadRaw(std::string_view assetName) const {
    auto it = _slots.find(assetName);
    if (it == _slots.end()) return {};
    return AssetRef<RawAsset>(it->second.raw);
}

AssetRef<TextAsset> AssetBundle::LoadText(std::string_view assetName) {
    auto it = _slots.find(assetName);
    if (it == _slots.end()) return {};
    Slot& slot = it->second;
    if (!slot.text) {
        // The slot has to own the new object, since the returned handle is weak and would expire
        // at once.
        slot.text =
            std::make_shared<TextAsset>(std::string(assetName), std::string(slot.raw->Text()));
    }
    return AssetRef<TextAsset>(slot.text);
}

void AssetBundle::Unload() {
    _slots.clear();
    _bLoaded = false;
}

}  // namespace engine
