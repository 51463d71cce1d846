/*
 * Keeps each secret in its own file, sealed with AES-256-GCM. Store and Load find the file through
 * entryPath and get the sealing key from loadKey, which checks the folder, reads or makes the
 * master key and caches the derived key in the object. A sealed file is one version byte, the
 * nonce, the ciphertext and the tag, in that order, and both methods compute their offsets from
 * that layout. Entries and master key alike are written through writeFileAtomically.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "engine/core/Log.h"
#include "engine/storage/SecretStore.h"

namespace engine {

namespace {

// First byte of each entry. Load refuses any other value, so a change of layout needs a new number
// and a way to read the old one.
constexpr unsigned char FORMAT_VERSION = 1;
constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;

using Bytes = std::vector<unsigned char>;

// Nothing means that the file could not be opened; an empty file gives an empty vector, so callers
// check the size themselves.
std::optional<Bytes> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes through a temporary file, fsync and rename, so a kill leaves the old or the new file.
bool writeFileAtomically(const std::filesystem::path& path, const Bytes& data) {
    std::filesystem::path temp = path;
    // The temporary file sits in the same folder because rename is atomic only within one file
    // system.
    temp += ".tmp";
    // O_TRUNC clears what a killed write may have left, O_NOFOLLOW refuses a symbolic link under
    // this name, and the mode makes a new file owner-only from the start.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a power loss could leave the final name on an
    // incomplete file.
    bool ok = ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when fsync
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. Its result is not used, since the new
    // file is already in place.
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first: byte 0xAF gives 'a' (10) and then 'f' (15).
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

class EncryptedFileSecretStore final : public SecretStore {
public:
    explicit EncryptedFileSecretStore(std::filesystem::path dir) : _dir(std::move(dir)) {}

    bool Store(std::string_view key, std::string_view value) override {
        // Only Store passes true, so the master key is made at the first store and not by a mere
        // read.
        auto fileKey = loadKey(true);
        if (!fileKey) {
            return false;
        }
        // GCM ciphertext is as long as the plain text: a 5-byte value gives 1 + 12 + 5 + 16 = 34
        // bytes.
        Bytes sealed(1 + NONCE_SIZE + value.size() + TAG_SIZE);
        sealed[0] = FORMAT_VERSION;
        unsigned char* nonce = sealed.data() + 1;
        // Each store needs a fresh nonce; using one twice under the same key breaks GCM's
        // protection.
        if (RAND_bytes(nonce, NONCE_SIZE) != 1) {
            return false;
        }
        bool ok = false;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        // The update with a null output feeds in the key name as authenticated data: it is not
        // stored, but an entry file copied over another key's file then fails to open. The tag can
        // be fetched only after the final call.
        if (ctx != nullptr &&
            EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, fileKey->data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx, nullptr, &len,
                              reinterpret_cast<const unsigned char*>(key.data()),
                              static_cast<int>(key.size())) == 1 &&
            EVP_EncryptUpdate(ctx, sealed.data() + 1 + NONCE_SIZE, &len,
                              reinterpret_cast<const unsigned char*>(value.data()),
                              static_cast<int>(value.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, sealed.data() + 1 + NONCE_SIZE + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TAG_SIZE,
                                sealed.data() + 1 + NONCE_SIZE + value.size()) == 1) {
            ok = true;
        }
        EVP_CIPHER_CTX_free(ctx);
        if (!ok || !writeFileAtomically(entryPath(key), sealed)) {
            Log::Error("SECRETS: could not store a secret in {}", _dir.string());
            return false;
        }
        return true;
    }

    std::optional<std::string> Load(std::string_view key) override {
        // A missing entry is an ordinary answer, so it returns before the key is loaded and logs
        // nothing.
        auto sealed = readFile(entryPath(key));
        if (!sealed) {
            return std::nullopt;
        }
        auto fileKey = loadKey(false);
        // The shortest valid entry is 29 bytes, an empty value. Checking this first keeps the
        // subtraction below from wrapping around.
        if (!fileKey || sealed->size() < 1 + NONCE_SIZE + TAG_SIZE ||
            (*sealed)[0] != FORMAT_VERSION) {
            Log::Warn("SECRETS: a stored secret is unreadable and was ignored");
            return std::nullopt;
        }
        size_t textSize = sealed->size() - 1 - NONCE_SIZE - TAG_SIZE;
        std::string plain(textSize, '\0');
        const unsigned char* nonce = sealed->data() + 1;
        const unsigned char* cipher = nonce + NONCE_SIZE;
        Bytes tag(cipher + textSize, cipher + textSize + TAG_SIZE);
        bool ok = false;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        // These steps mirror Store, with the same key name as authenticated data. The tag has to
        // be set before the final call, which does the comparison; until that succeeds `plain`
        // holds unverified bytes and must not be returned.
        if (ctx != nullptr &&
            EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, fileKey->data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len,
                              reinterpret_cast<const unsigned char*>(key.data()),
                              static_cast<int>(key.size())) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                              static_cast<int>(textSize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) ==
                1) {
            ok = true;
        }
        EVP_CIPHER_CTX_free(ctx);
        if (!ok) {
            Log::Warn("SECRETS: a stored secret failed its integrity check and was ignored");
            return std::nullopt;
        }
        return plain;
    }

    bool Erase(std::string_view key) override {
        std::error_code ec;
        // remove sets no error for a missing file, so erasing an unknown key counts as success.
        std::filesystem::remove(entryPath(key), ec);
        return !ec;
    }

    const char* BackendName() const override { return "encrypted-file"; }

private:
    // Entry files are named by a digest of the key so that key names never shape a path.
    std::filesystem::path entryPath(std::string_view key) const {
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
        // The first 16 digest bytes give a name of 32 hex digits. Changing this rule would orphan
        // the entries already stored.
        return _dir / (hex(digest, 16) + ".sec");
    }

    bool ensureDir() const {
        std::error_code ec;
        std::filesystem::create_directories(_dir, ec);
        // The error from create_directories needs no check of its own: chmod fails when the folder
        // is missing.
        if (::chmod(_dir.c_str(), 0700) != 0) {
            return false;
        }
        struct stat st {};
        // lstat looks at the path itself, so a symbolic link in place of the folder is refused, as
        // is a folder owned by another user.
        return ::lstat(_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    }

    // The sealing key: SHA-256 over the master key and the machine id.
    std::optional<std::array<unsigned char, KEY_SIZE>> loadKey(bool create) {
        // Once derived, the key is reused for the life of the object, and the folder and master
        // file are not looked at again.
        if (_key) {
            return _key;
        }
        if (!ensureDir()) {
            Log::Error("SECRETS: {} is not a private folder of this user", _dir.string());
            return std::nullopt;
        }
        std::filesystem::path masterPath = _dir / "master.key";
        auto master = readFile(masterPath);
        // A master file of the wrong size counts as missing. A new one cannot open entries sealed
        // under the old, which is why Load stops here instead of creating it.
        if (!master || master->size() != KEY_SIZE) {
            if (!create) {
                return std::nullopt;
            }
            master = Bytes(KEY_SIZE);
            if (RAND_bytes(master->data(), KEY_SIZE) != 1 ||
                !writeFileAtomically(masterPath, *master)) {
                return std::nullopt;
            }
        }
        Bytes material = *master;
        // Without a readable machine id the key comes from the master bytes alone. Any later
        // change in this file's content gives another key, and older entries then fail their
        // check.
        if (auto machine = readFile("/etc/machine-id")) {
            material.insert(material.end(), machine->begin(), machine->end());
        }
        std::array<unsigned char, KEY_SIZE> key{};
        SHA256(material.data(), material.size(), key.data());
        // OPENSSL_cleanse is used because the compiler may drop an ordinary overwrite of memory
        // that is about to be freed.
        OPENSSL_cleanse(material.data(), material.size());
        OPENSSL_cleanse(master->data(), master->size());
        _key = key;
        return _key;
    }

    std::filesystem::path _dir;
    std::optional<std::array<unsigned char, KEY_SIZE>> _key;
};

}  // namespace

std::unique_ptr<SecretStore> MakeEncryptedFileSecretStore(const std::filesystem::path& dataDir) {
    // Nothing touches the disk yet; the folder is made when a key is first loaded.
    return std::make_unique<EncryptedFileSecretStore>(dataDir / "secure");
}

}  // namespace engine
