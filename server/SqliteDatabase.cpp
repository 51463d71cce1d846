#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/SqlDatabase.h"
#include "server/detail/ConnectionPool.h"
#include "server/detail/WalCheckpointer.h"
#include "server/detail/WalSync.h"

namespace orvella {

std::int64_t AsInt(const SqlValue& value) {
    if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (auto* s = std::get_if<std::string>(&value)) {
        try {
            return std::stoll(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::string AsText(const SqlValue& value) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    return {};
}

bool IsNull(const SqlValue& value) { return std::holds_alternative<std::nullptr_t>(value); }

namespace {

// SQLite lets one writer in at a time and makes the others sleep and retry with growing pauses,
// which under load turns into seconds of waiting for an unlucky request. Writers of this process
// therefore queue on one mutex and reach SQLite one after another; readers never take it (WAL
// readers do not block). Other processes on the same file (publish) still meet the busy timeout.
// With full durability a writer leaves the lock after its commit and then waits for the shared
// flush (WalSync), so the next writer commits while the disk works.
struct Writers {
    std::mutex lock;
    std::unique_ptr<detail::WalSync> sync;  // none: synchronous=NORMAL, nothing to wait for
    // Set once the connections are open (the first makes the file and switches it to WAL);
    // destroyed with the last connection, so no commit outlives it.
    std::unique_ptr<detail::WalCheckpointer> checkpointer;
};

// SQLite calls this after every commit, with the write lock still held by the committer.
int AfterCommit(void* context, sqlite3* db, const char* schema, int frames) {
    auto* writers = static_cast<Writers*>(context);
    if (writers->checkpointer) writers->checkpointer->AfterCommit(db, schema, frames);
    return SQLITE_OK;
}

bool IsRead(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    const std::string_view head = sql.substr(i, 6);
    if (head.size() < 6) return false;
    for (std::size_t k = 0; k < 6; ++k) {
        if (std::toupper(static_cast<unsigned char>(head[k])) != "SELECT"[k]) return false;
    }
    return true;
}

class SqliteConnection : public SqlConnection {
public:
    SqliteConnection(const std::string& file, std::shared_ptr<Writers> writers)
        : _writers(std::move(writers)) {
        if (sqlite3_open_v2(file.c_str(), &_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string why = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            _db = nullptr;
            throw StorageError("cannot open database: " + why);
        }
        sqlite3_busy_timeout(_db, 10000);
        Exec("PRAGMA journal_mode=WAL");
        // Full durability comes from the group flush, not from SQLite flushing every commit.
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        // The database's checkpointer copies the log into the file (see WalCheckpointer); this
        // replaces SQLite's own checkpoint inside every large enough commit, which stalled
        // every writer behind it for the copy and two flushes.
        Exec(("PRAGMA journal_size_limit=" +
              std::to_string(detail::WalCheckpointer::JOURNAL_SIZE_LIMIT))
                 .c_str());
        sqlite3_wal_hook(_db, AfterCommit, _writers.get());
    }
    ~SqliteConnection() override {
        for (auto& [sql, stmt] : _statements) sqlite3_finalize(stmt);
        sqlite3_close(_db);
    }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        std::unique_lock<std::mutex> writer;
        if (!_transaction.owns_lock() && !IsRead(sql)) writer = std::unique_lock(_writers->lock);
        sqlite3_stmt* stmt = Prepare(sql);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const SqlValue& p = params[i];
            int rc;
            if (auto* n = std::get_if<std::int64_t>(&p)) {
                rc = sqlite3_bind_int64(stmt, index, *n);
            } else if (auto* s = std::get_if<std::string>(&p)) {
                rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()),
                                       SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(stmt, index);
            }
            if (rc != SQLITE_OK) throw StorageError(std::string("bind: ") + sqlite3_errmsg(_db));
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                std::string why = sqlite3_errmsg(_db);
                sqlite3_reset(stmt);
                throw StorageError("query failed: " + why);
            }
            const int columns = sqlite3_column_count(stmt);
            SqlRow row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_NULL:
                        row.emplace_back(nullptr);
                        break;
                    case SQLITE_INTEGER:
                        row.emplace_back(sqlite3_column_int64(stmt, c));
                        break;
                    default: {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        row.emplace_back(
                            std::string(text ? text : "",
                                        static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        if (writer.owns_lock()) Durable(std::move(writer));
        return rows;
    }

    // A transaction holds the write lock from BEGIN to its end.
    void Begin() override {
        std::unique_lock lock(_writers->lock);
        Exec("BEGIN IMMEDIATE");
        _transaction = std::move(lock);
    }
    // A failed COMMIT keeps the lock until the rollback that follows it.
    void Commit() override {
        Exec("COMMIT");
        Durable(std::move(_transaction));
    }
    void Rollback() override {
        auto lock = std::move(_transaction);
        Exec("ROLLBACK");
    }

private:
    // After a commit: let the next writer in, then wait until this commit is on disk.
    void Durable(std::unique_lock<std::mutex> writer) {
        if (!_writers->sync) return;
        const std::uint64_t ticket = _writers->sync->Committed();
        writer.unlock();
        _writers->sync->WaitDurable(ticket);
    }

    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : "unknown error";
            sqlite3_free(message);
            throw StorageError(std::string(sql) + ": " + why);
        }
    }

    sqlite3_stmt* Prepare(std::string_view sql) {
        std::string key(sql);
        if (auto it = _statements.find(key); it != _statements.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            throw StorageError(std::string("prepare: ") + sqlite3_errmsg(_db));
        }
        _statements.emplace(std::move(key), stmt);
        return stmt;
    }

    sqlite3* _db = nullptr;
    std::shared_ptr<Writers> _writers;
    std::unique_lock<std::mutex> _transaction;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
};

// The database holds every account, and its log and shared-memory files hold the same rows, so
// they are the owner's only. SQLite gives the -wal and -shm files the database file's mode, so
// the file is made before the first connection opens it; files an earlier version left readable
// by others are tightened (a file of another owner is left as it is).
void MakeOwnerOnly(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    for (const char* sidecar : {"-wal", "-shm", "-journal"}) {
        ::chmod((file + sidecar).c_str(), 0600);
    }
}

class SqliteDatabase : public detail::PooledDatabase {
public:
    SqliteDatabase(const std::string& file, int connections, bool synchronousFull) {
        MakeOwnerOnly(file);
        auto writers = std::make_shared<Writers>();
        if (synchronousFull) writers->sync = std::make_unique<detail::WalSync>(file + "-wal");
        for (int i = 0; i < connections; ++i) {
            Add(std::make_unique<SqliteConnection>(file, writers));
        }
        writers->checkpointer = std::make_unique<detail::WalCheckpointer>(file, writers->lock);
    }
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqliteDatabase(const std::string& file, int connections,
                                                bool synchronousFull) {
    return std::make_unique<SqliteDatabase>(file, connections, synchronousFull);
}

}  // namespace orvella
