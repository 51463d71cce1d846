// The narrow driver interface under the server's store: parameterised statements only, so no value
// ever becomes part of SQL text. Two drivers: SQLite (one file, WAL) and PostgreSQL (libpqxx),
// which lets several stateless server instances share one database.
//
// Statements are written once with "?" placeholders; the PostgreSQL driver numbers them ($1, $2..).
// Errors are thrown as StorageError inside the store and turned into a reply code by the API.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvella {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;

std::int64_t AsInt(const SqlValue& value);
std::string AsText(const SqlValue& value);
bool IsNull(const SqlValue& value);

enum class SqlDialect { Sqlite, Postgres };

// One connection, used by one thread at a time.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual std::vector<SqlRow> Query(std::string_view sql,
                                      const std::vector<SqlValue>& params) = 0;
    // Write transactions take the write lock up front (SQLite: BEGIN IMMEDIATE) so that two
    // writers never deadlock on a lock upgrade.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual SqlDialect Dialect() const = 0;

    class Lease {
    public:
        Lease(SqlDatabase& db, std::unique_ptr<SqlConnection> connection)
            : _db(&db), _connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (_connection) _db->Release(std::move(_connection));
        }
        SqlConnection* operator->() { return _connection.get(); }
        SqlConnection& operator*() { return *_connection; }

    private:
        SqlDatabase* _db;
        std::unique_ptr<SqlConnection> _connection;
    };

    // Waits for a free connection of the pool.
    virtual Lease Acquire() = 0;

protected:
    virtual void Release(std::unique_ptr<SqlConnection> connection) = 0;
};

// synchronousFull: every commit is flushed to disk before it is acknowledged.
std::unique_ptr<SqlDatabase> OpenSqliteDatabase(const std::string& file, int connections,
                                                bool synchronousFull);
std::unique_ptr<SqlDatabase> OpenPostgresDatabase(const std::string& connectionString,
                                                  int connections);

// Runs `work` inside a write transaction, rolling back when it throws.
template <typename F>
auto InTransaction(SqlConnection& connection, F&& work) {
    connection.Begin();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            connection.Commit();
        } else {
            auto result = work();
            connection.Commit();
            return result;
        }
    } catch (...) {
        try {
            connection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace orvella
