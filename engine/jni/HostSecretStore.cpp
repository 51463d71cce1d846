/*
 * Each operation is one static call on the host class through the bridge. A reply of another type
 * than expected, such as the nothing a failed call gives, counts as failure: false from Store and
 * Erase, no value from Load.
 */
#include "engine/jni/HostSecretStore.h"

namespace engine::jni {
namespace {

bool IsTrue(const HostValue& value) {
    return std::holds_alternative<bool>(value) && std::get<bool>(value);
}

}  // namespace

HostSecretStore::HostSecretStore(HostBridge& bridge, std::string hostClass)
    : _bridge(bridge), _hostClass(std::move(hostClass)) {}

bool HostSecretStore::Store(std::string_view key, std::string_view value) {
    return IsTrue(
        _bridge.CallStatic({_hostClass, "storeSecret", {std::string(key), std::string(value)}}));
}

std::optional<std::string> HostSecretStore::Load(std::string_view key) {
    HostValue value = _bridge.CallStatic({_hostClass, "loadSecret", {std::string(key)}});
    // An empty string is still a stored value; only a reply that is not text means none.
    if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
    return std::nullopt;
}

bool HostSecretStore::Erase(std::string_view key) {
    return IsTrue(_bridge.CallStatic({_hostClass, "eraseSecret", {std::string(key)}}));
}

}  // namespace engine::jni
