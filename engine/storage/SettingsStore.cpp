/*
 * Keeps typed key-value pairs in one SQLite table, each value as text beside a number for its
 * type. The constructor tries the file, then a fresh file after moving the old one aside, then a
 * database in memory. Setters format their value and go through write, typed getters go through
 * read and parse the text back, and each call prepares its own short-lived Statement. When open
 * fails it leaves _db null, and these calls then answer false or the default.
 */
#include "engine/storage/SettingsStore.h"

#include <charconv>
#include <system_error>

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // A null database or SQL that does not prepare leaves the statement null, so callers test
        // it before they bind.
        if (db != nullptr && sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            _stmt = nullptr;
        }
    }
    // Statements must be finalized before the database closes, because sqlite3_close refuses while
    // one is open; as locals they end in time.
    ~Statement() { sqlite3_finalize(_stmt); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return _stmt != nullptr; }
    sqlite3_stmt* get() const { return _stmt; }
    void BindText(int index, std::string_view text) {
        // Indexes count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the view need not
        // outlive this call.
        sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        Log::Warn("SETTINGS: '{}' failed: {}", sql, error != nullptr ? error : "?");
        // SQLite allocates the message, so it has to be freed with sqlite3_free, which accepts
        // null.
        sqlite3_free(error);
        return false;
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(const std::filesystem::path& dataDir, std::string_view fileName)
    : _path(dataDir / std::string(fileName)) {
    std::error_code ec;
    // The error is not checked here: without a folder, open fails and the steps below take over.
    std::filesystem::create_directories(dataDir, ec);
    if (open(_path)) {
        _bPersistent = true;
        return;
    }
    // Keep the unreadable file for inspection instead of overwriting it, then start afresh.
    std::filesystem::path aside = _path;
    aside += ".corrupt";
    // An earlier ".corrupt" file is replaced, so only the latest one is kept.
    std::filesystem::rename(_path, aside, ec);
    // These side files belong to the old database; a leftover journal could be played back into
    // the fresh one of the same name.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = _path;
        side += suffix;
        std::filesystem::remove(side, ec);
    }
    Log::Error("SETTINGS: {} was unreadable, moved aside as {}", _path.string(), aside.string());
    if (open(_path)) {
        _bPersistent = true;
        return;
    }
    Log::Error("SETTINGS: cannot open {}, settings last for this run only", _path.string());
    // _bPersistent stays false on this path, which is how callers can tell.
    open(":memory:");
}

SettingsStore::~SettingsStore() { sqlite3_close(_db); }

bool SettingsStore::open(const std::filesystem::path& path) {
    if (_db != nullptr) {
        sqlite3_close(_db);
        _db = nullptr;
    }
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, and it still has to be closed.
        sqlite3_close(_db);
        _db = nullptr;
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(_db, 2000);
    // Rollback journal with full sync: a commit is durable when it returns and a kill at any
    // point rolls back to the last commit on the next open. The schema check also proves that
    // the file is a database at all.
    bool ok = exec(_db, "PRAGMA journal_mode=DELETE") && exec(_db, "PRAGMA synchronous=FULL") &&
              exec(_db,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                   "kind INTEGER NOT NULL, value TEXT NOT NULL)") &&
              exec(_db, "SELECT count(*) FROM prefs");
    // Closing here lets the constructor rename the file and try again.
    if (!ok) {
        sqlite3_close(_db);
        _db = nullptr;
    }
    return ok;
}

bool SettingsStore::write(std::string_view key, Kind kind, std::string_view text) {
    // An existing key gets both the new value and the new type, so SetInt over a string turns the
    // entry into an int.
    Statement st(_db,
                 "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!st) {
        return false;
    }
    st.BindText(1, key);
    // These numbers are kept in the file; renumbering Kind would make stored values read as
    // another type.
    sqlite3_bind_int(st.get(), 2, static_cast<int>(kind));
    st.BindText(3, text);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        Log::Warn("SETTINGS: write of '{}' failed: {}", key, sqlite3_errmsg(_db));
        return false;
    }
    return true;
}

std::optional<std::string> SettingsStore::read(std::string_view key, Kind kind) const {
    Statement st(_db, "SELECT kind, value FROM prefs WHERE key = ?1");
    if (!st) {
        return std::nullopt;
    }
    st.BindText(1, key);
    // A missing key and a type mismatch look the same to callers: after SetInt, GetString finds
    // kind 0 where it wants 2 and answers its default.
    if (sqlite3_step(st.get()) != SQLITE_ROW ||
        sqlite3_column_int(st.get(), 0) != static_cast<int>(kind)) {
        return std::nullopt;
    }
    // Text is fetched before its size so that the size counts the same UTF-8 bytes. The pointer
    // dies with the statement, hence the copy.
    const unsigned char* text = sqlite3_column_text(st.get(), 1);
    int size = sqlite3_column_bytes(st.get(), 1);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto text = read(key, Kind::Int);
    int value = defaultValue;
    // Text that does not start with a number, or one too large for int, gives an error and so the
    // default.
    if (text &&
        std::from_chars(text->data(), text->data() + text->size(), value).ec == std::errc{}) {
        return value;
    }
    return defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto text = read(key, Kind::Float);
    float value = defaultValue;
    if (text &&
        std::from_chars(text->data(), text->data() + text->size(), value).ec == std::errc{}) {
        return value;
    }
    return defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto text = read(key, Kind::String);
    return text ? *text : std::string(defaultValue);
}

// Ignores the type: true here does not mean that a given getter will find the value.
bool SettingsStore::HasKey(std::string_view key) const {
    Statement st(_db, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!st) {
        return false;
    }
    st.BindText(1, key);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

bool SettingsStore::SetInt(std::string_view key, int value) {
    return write(key, Kind::Int, std::to_string(value));
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same float, whatever the locale:
    // 0.1f becomes "0.1". It adds no terminator, so the length comes from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return write(key, Kind::Float, std::string_view(buffer, result.ptr - buffer));
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
    return write(key, Kind::String, value);
}

bool SettingsStore::DeleteKey(std::string_view key) {
    Statement st(_db, "DELETE FROM prefs WHERE key = ?1");
    if (!st) {
        return false;
    }
    st.BindText(1, key);
    // Deleting a key that is not there also ends in SQLITE_DONE and answers true.
    return sqlite3_step(st.get()) == SQLITE_DONE;
}

}  // namespace engine
