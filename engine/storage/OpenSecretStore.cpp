/*
 * Chooses the secret store backend at run time. Each candidate is tried by calling its factory,
 * and a null result passes control to the next, ending with the file store, whose result is
 * returned as it comes.
 */
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/SecretStore.h"

namespace engine {

namespace {

// Being a function-local static, it is built on first use, so registration works even during
// another file's static initialisation.
SecretStoreFactory& PlatformFactory() {
    static SecretStoreFactory factory;
    return factory;
}

}  // namespace

void SetPlatformSecretStore(SecretStoreFactory factory) { PlatformFactory() = std::move(factory); }

std::unique_ptr<SecretStore> OpenSecretStore(const std::filesystem::path& dataDir) {
    if (PlatformFactory()) {
        if (auto platform = PlatformFactory()()) {
            Log::Info("SECRETS: using the platform's protected storage");
            return platform;
        }
    }
#ifndef ORVELLA_NO_SECRET_SERVICE
    const char* skip = std::getenv("ORVELLA_NO_SECRET_SERVICE");
    // Only the exact value 1 skips the service; 0 or true still tries it.
    if (skip == nullptr || std::strcmp(skip, "1") != 0) {
        if (auto service = MakeSecretServiceStore()) {
            Log::Info("SECRETS: using the Secret Service");
            return service;
        }
    }
#endif
    Log::Info("SECRETS: no Secret Service, using the encrypted file store");
    return MakeEncryptedFileSecretStore(dataDir);
}

}  // namespace engine
