#pragma once
// An open bundle: its assets by exact name. Unload() frees every asset and invalidates every
// AssetRef taken from the bundle. Main thread only (the reader builds bundles on workers, but a
// finished bundle is handed to the main thread and used there).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/bundle/AssetDecoders.h"
#include "engine/bundle/AssetObject.h"

namespace engine {

class AssetBundle {
public:
    struct Slot {
        std::shared_ptr<RawAsset> raw;
        std::shared_ptr<TextAsset> text;       // made on first LoadText
        std::shared_ptr<AssetObject> decoded;  // by a decoder, on a worker or on first use
        bool bDecodeTried = false;
    };

    AssetBundle(std::string name, std::map<std::string, Slot, std::less<>> slots,
                const AssetDecoderRegistry* decoders);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The bundle file name it was opened under (for example "config/coursedata.assetbundle").
    const std::string& Name() const { return _name; }
    bool IsLoaded() const { return _bLoaded; }

    bool Contains(std::string_view assetName) const;
    std::vector<std::string> GetAllAssetNames() const;
    // The kind recorded in the index, or none for an absent asset.
    const AssetKind* KindOf(std::string_view assetName) const;

    // The asset decoded for its kind (a RawAsset when no decoder is registered, a TextAsset for
    // text), or an empty handle when absent or its decoding failed (logged).
    AssetRef<AssetObject> LoadAsset(std::string_view assetName);
    // As a type: an AssetObject subclass, or the value type of a DecodedAsset (Texture,
    // AudioClip …). Empty when the asset is absent or of another type.
    template <class T>
    AssetRef<T> LoadAsset(std::string_view assetName) {
        std::shared_ptr<AssetObject> object = LoadAsset(assetName).Lock();
        if constexpr (std::is_base_of_v<AssetObject, T>) {
            return AssetRef<T>(std::dynamic_pointer_cast<T>(object));
        } else {
            auto decoded = std::dynamic_pointer_cast<DecodedAsset<T>>(object);
            if (!decoded || !decoded->Value()) return {};
            // Shares the decoded asset's ownership, so the handle expires with the bundle.
            return AssetRef<T>(std::shared_ptr<T>(decoded, decoded->Value().get()));
        }
    }
    AssetRef<RawAsset> LoadRaw(std::string_view assetName) const;
    // The bytes of any asset read as text (tables, JSON).
    AssetRef<TextAsset> LoadText(std::string_view assetName);

    // Frees every asset. Handles taken before read empty afterwards. Safe to call twice.
    void Unload();

private:
    std::string _name;
    std::map<std::string, Slot, std::less<>> _slots;
    const AssetDecoderRegistry* _decoders;
    bool _bLoaded = true;
};

}  // namespace engine
