// The engine's key-value settings store: per-device state that survives restarts (resource
// version, first-start flags, course entry times …). One SQLite database in the persistent data
// folder; every write is its own transaction with a full sync, so a process killed at any moment
// leaves either the old or the new value, never a torn file.
//
// Values are typed like a game engine's player preferences: int, float and string. Reading a key
// with another type than it was written with answers the default.
//
// A database that cannot be opened or read (a corrupt file left by a broken disk or an outside
// tool) is moved aside as "<name>.corrupt" and a fresh one started: losing per-device state is
// better than an app that no longer starts.
//
// Threads: one instance per thread; the app uses it from the main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

class SettingsStore {
public:
    static constexpr const char* DEFAULT_FILE_NAME = "settings.db";

    // Opens (creating when missing) the store in dataDir. Never fails: without a usable file the
    // store keeps values in memory for this run and logs why.
    explicit SettingsStore(const std::filesystem::path& dataDir,
                           std::string_view fileName = DEFAULT_FILE_NAME);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    // Each setter commits before it returns; false when the write did not reach the disk.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);

    // Whether the store is backed by its file (false: memory only for this run).
    bool IsPersistent() const { return _bPersistent; }
    const std::filesystem::path& FilePath() const { return _path; }

private:
    enum class Kind : int { Int = 0, Float = 1, String = 2 };

    bool open(const std::filesystem::path& path);
    bool write(std::string_view key, Kind kind, std::string_view text);
    std::optional<std::string> read(std::string_view key, Kind kind) const;

    std::filesystem::path _path;
    sqlite3* _db = nullptr;
    bool _bPersistent = false;
};

}  // namespace engine
