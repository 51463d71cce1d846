/*
 * Checks the encrypted file store both through its calls and through what it leaves in the
 * "secure" folder: a master key and ".sec" entries. Stores are reopened on the same folder so that
 * values have to come from disk and not from an instance's memory. A damaged or foreign entry has
 * to give the same answer as a name that was not stored.
 */
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/storage/SecretStore.h"
#include "tests/engine/storage/TempDir.h"

namespace engine {
namespace {

using testing::TempDir;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the first ".sec" file found, so it is meaningful only for a store holding one entry;
// master.key is passed over by its extension. With no entry the path is empty.
std::filesystem::path onlyEntry(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".sec") {
            return entry.path();
        }
    }
    return {};
}

TEST(EncryptedFileSecretStore, RoundTripsOwnerOnlyAndNeverInTheClear) {
    TempDir dir;
    const std::string secret = "s3cr3t-login-value-0123456789";
    {
        auto store = MakeEncryptedFileSecretStore(dir.path());
        EXPECT_FALSE(store->Load("Login_secret").has_value());
        ASSERT_TRUE(store->Store("Login_secret", secret));
        ASSERT_TRUE(store->Store("other", ""));
    }
    auto store = MakeEncryptedFileSecretStore(dir.path());
    EXPECT_EQ(store->Load("Login_secret"), secret);
    // An empty value differs from a missing one: an optional without a value would not compare
    // equal to "".
    EXPECT_EQ(store->Load("other"), "");

    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "secure").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir.path() / "secure" / "master.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "secure")) {
        EXPECT_EQ(readAll(entry.path()).find("s3cr3t"), std::string::npos) << entry.path();
        // File names are checked as well, because a listing of the folder would otherwise reveal
        // which secrets exist.
        EXPECT_EQ(entry.path().filename().string().find("Login"), std::string::npos);
    }

    EXPECT_TRUE(store->Erase("Login_secret"));
    EXPECT_FALSE(store->Load("Login_secret").has_value());
    EXPECT_EQ(store->Load("other"), "");
}

TEST(EncryptedFileSecretStore, TamperedOrForeignFilesReadAsAbsent) {
    TempDir dir;
    auto store = MakeEncryptedFileSecretStore(dir.path());
    ASSERT_TRUE(store->Store("Login_secret", "value"));
    std::filesystem::path entry = onlyEntry(dir.path() / "secure");
    ASSERT_FALSE(entry.empty());

    // A sealed file copied into a store with another master key does not open.
    TempDir other;
    auto foreign = MakeEncryptedFileSecretStore(other.path());
    ASSERT_TRUE(foreign->Store("Login_secret", "mine"));
    // Both stores use the same secret name and the copy replaces the foreign entry in place, so
    // the master key is what differs.
    std::filesystem::copy_file(entry, onlyEntry(other.path() / "secure"),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(MakeEncryptedFileSecretStore(other.path())->Load("Login_secret").has_value());

    // Flipped bits, truncation and an empty file all fail the integrity check.
    std::string sealed = readAll(entry);
    // Three damaged forms, each made from the intact bytes: the last byte cut off, no bytes, and
    // the lowest bit of byte 15 flipped.
    for (std::string broken : {sealed.substr(0, sealed.size() - 1), std::string(),
                               std::string(sealed).replace(15, 1, 1, sealed[15] ^ 1)}) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the store opens.
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << broken;
        EXPECT_FALSE(MakeEncryptedFileSecretStore(dir.path())->Load("Login_secret").has_value());
    }
}

}  // namespace
}  // namespace engine
