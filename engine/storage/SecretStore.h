// Protected storage for secrets (the login secret): never the plain settings store, never a log.
//
// OpenSecretStore picks the best backend the machine offers:
// - the desktop's Secret Service through libsecret, when a session bus and a keyring answer;
// - otherwise an owner-only encrypted file store in the persistent data folder.
//
// Key management of the file store, stated plainly: each value is sealed with AES-256-GCM under a
// key derived from a random 32-byte master key (file "secure/master.key", mode 0600, folder 0700)
// and the machine id. That keeps secrets out of the settings database, out of backups or copies
// taken to another machine, and away from other local users; it does not protect against someone
// who can already read this user's files on this machine. The Secret Service (or the Android
// keystore on devices) is the stronger home and is preferred whenever it is there.
//
// Threads: main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool Store(std::string_view key, std::string_view value) = 0;
    // The value, or nothing when the key has none or it cannot be read back.
    virtual std::optional<std::string> Load(std::string_view key) = 0;
    virtual bool Erase(std::string_view key) = 0;
    // Short name for logs: "secret-service" or "encrypted-file".
    virtual const char* BackendName() const = 0;
};

// Owner-only encrypted files under dataDir/"secure".
std::unique_ptr<SecretStore> MakeEncryptedFileSecretStore(const std::filesystem::path& dataDir);

// The desktop Secret Service, or nothing when no session bus or keyring answers.
std::unique_ptr<SecretStore> MakeSecretServiceStore();

// The Secret Service when available, else the encrypted file store. Setting the environment
// variable ORVELLA_NO_SECRET_SERVICE=1 skips the Secret Service (headless tests and CI).
std::unique_ptr<SecretStore> OpenSecretStore(const std::filesystem::path& dataDir);

// A platform's own protected storage (Android's keystore, through the host), tried first by
// OpenSecretStore while set; a factory answering none falls back as above. Empty: none.
using SecretStoreFactory = std::function<std::unique_ptr<SecretStore>()>;
void SetPlatformSecretStore(SecretStoreFactory factory);

}  // namespace engine
