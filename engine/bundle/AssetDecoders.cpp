/*
 * Keeps one decoder entry per asset kind behind a reader-writer lock, so lookups from several
 * threads can overlap while a change to the table runs alone.
 */
#include "engine/bundle/AssetDecoders.h"

namespace engine {

void AssetDecoderRegistry::Register(AssetKind kind, AssetDecoder decoder, bool bWorkerSafe) {
    std::unique_lock lock(_mutex);
    _entries[static_cast<size_t>(kind)] = Entry{std::move(decoder), bWorkerSafe};
}

void AssetDecoderRegistry::Unregister(AssetKind kind) {
    std::unique_lock lock(_mutex);
    _entries[static_cast<size_t>(kind)] = Entry{};
}

AssetDecoderRegistry::Entry AssetDecoderRegistry::Find(AssetKind kind) const {
    std::shared_lock lock(_mutex);
    return _entries[static_cast<size_t>(kind)];
}

AssetDecoderRegistry& DefaultAssetDecoders() {
    // Built on the first call; the language guarantees one initialisation even when threads race.
    static AssetDecoderRegistry registry;
    return registry;
}

}  // namespace engine
