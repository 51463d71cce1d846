// HostSecretStore: the secret store of Android, kept by the host in the Android keystore (the host
// class's static storeSecret(key, value)Z, loadSecret(key)String — null when it has none — and
// eraseSecret(key)Z). The values never touch the engine's files; the host seals each one with a
// key that lives in the keystore and cannot be read out of the device.
//
// Threads: as the bridge's.
#pragma once

#include <string>

#include "engine/platform/HostBridge.h"
#include "engine/storage/SecretStore.h"

namespace engine::jni {

class HostSecretStore final : public SecretStore {
public:
    HostSecretStore(HostBridge& bridge, std::string hostClass);
    bool Store(std::string_view key, std::string_view value) override;
    std::optional<std::string> Load(std::string_view key) override;
    bool Erase(std::string_view key) override;
    const char* BackendName() const override { return "android-keystore"; }

    // The entries the bridge's method table needs for this store.
    static constexpr const char* STORE_SIGNATURE = "(Ljava/lang/String;Ljava/lang/String;)Z";
    static constexpr const char* LOAD_SIGNATURE = "(Ljava/lang/String;)Ljava/lang/String;";
    static constexpr const char* ERASE_SIGNATURE = "(Ljava/lang/String;)Z";

private:
    HostBridge& _bridge;
    std::string _hostClass;
};

}  // namespace engine::jni
