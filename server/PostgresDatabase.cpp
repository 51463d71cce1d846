/*
 * Runs the store's SQL on PostgreSQL through libpqxx and fills a pool with the connections. Query
 * numbers the placeholders, binds the values as text and converts the result into rows. Between
 * Begin and Commit or Rollback it works inside the open transaction; otherwise each query gets its
 * own.
 */
#include <pqxx/pqxx>

#include "server/SqlDatabase.h"
#include "server/detail/ConnectionPool.h"

namespace orvella {
namespace {

// Statements are written with "?" placeholders; PostgreSQL numbers its own.
std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool inQuote = false;
    for (char c : sql) {
        // A doubled quote inside a literal flips the flag twice, so the literal stays quoted. For
        // example, "a = ? AND b = '?'" becomes "a = $1 AND b = '?'".
        if (c == '\'') inQuote = !inQuote;
        if (c == '?' && !inQuote) {
            out.push_back('$');
            out.append(std::to_string(++n));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Columns of these integer types come back from Query as std::int64_t, other non-null values as
// text.
constexpr pqxx::oid INT2_OID = 21, INT4_OID = 23, INT8_OID = 20;

class PostgresConnection : public SqlConnection {
public:
    // The try covers the member initializer too, which is where the connection opens; a try inside
    // the body would miss its failure.
    explicit PostgresConnection(const std::string& connectionString) try
        : _connection(connectionString) {
    } catch (const std::exception& e) {
        throw StorageError(std::string("cannot connect to PostgreSQL: ") + e.what());
    }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        std::vector<const char*> pointers;
        pointers.reserve(params.size());
        for (const auto& p : params) {
            if (IsNull(p)) {
                // An empty entry keeps texts in step with params; the loop below passes a null
                // pointer for it, so NULL and empty text stay distinct.
                texts.emplace_back();
            } else {
                texts.push_back(AsText(p));
                // Values are handed over as C strings, so anything after a NUL byte would be cut
                // off silently.
                if (texts.back().find('\0') != std::string::npos) {
                    throw StorageError("text with a NUL byte cannot be stored");
                }
            }
        }
        // Pointers are taken once texts is complete, since a reallocation would leave earlier ones
        // dangling.
        for (std::size_t i = 0; i < params.size(); ++i) {
            pointers.push_back(IsNull(params[i]) ? nullptr : texts[i].c_str());
        }
        try {
            const std::string numbered = NumberPlaceholders(sql);
            pqxx::result result;
            if (_work) {
                result = _work->exec_params(numbered, pqxx::prepare::make_dynamic_params(pointers));
            } else {
                // If the statement throws, this transaction is destroyed uncommitted and rolls
                // back.
                pqxx::work autocommit(_connection);
                result =
                    autocommit.exec_params(numbered, pqxx::prepare::make_dynamic_params(pointers));
                autocommit.commit();
            }
            std::vector<SqlRow> rows;
            rows.reserve(result.size());
            for (const auto& r : result) {
                SqlRow row;
                row.reserve(r.size());
                for (const auto& field : r) {
                    if (field.is_null()) {
                        row.emplace_back(nullptr);
                    } else if (const auto type = field.type();
                               type == INT8_OID || type == INT4_OID || type == INT2_OID) {
                        row.emplace_back(field.as<std::int64_t>());
                    } else {
                        row.emplace_back(std::string(field.c_str(), field.size()));
                    }
                }
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const StorageError&) {
            throw;
        } catch (const std::exception& e) {
            throw StorageError(std::string("query failed: ") + e.what());
        }
    }

    void Begin() override {
        try {
            // The new transaction is built before _work is replaced, so a Begin inside an open
            // transaction fails and leaves that one in place.
            _work = std::make_unique<pqxx::work>(_connection);
        } catch (const std::exception& e) {
            throw StorageError(std::string("begin failed: ") + e.what());
        }
    }
    void Commit() override {
        // Taking the transaction out first leaves _work empty even when the commit throws, so
        // later queries run on their own and Begin can start afresh.
        auto work = std::move(_work);
        try {
            if (work) work->commit();
        } catch (const std::exception& e) {
            throw StorageError(std::string("commit failed: ") + e.what());
        }
    }
    void Rollback() override {
        auto work = std::move(_work);
        // Does nothing when no transaction is open, for instance after a failed Commit.
        if (work) work->abort();
    }

private:
    // Declared before _work so that it is destroyed after it; a transaction needs its connection
    // alive.
    pqxx::connection _connection;
    std::unique_ptr<pqxx::work> _work;
};

class PostgresDatabase : public detail::PooledDatabase {
public:
    PostgresDatabase(const std::string& connectionString, int connections) {
        // Connections open up front, so one that fails throws StorageError out of the constructor
        // and no partly filled pool remains.
        for (int i = 0; i < connections; ++i) {
            Add(std::make_unique<PostgresConnection>(connectionString));
        }
    }
    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenPostgresDatabase(const std::string& connectionString,
                                                  int connections) {
    return std::make_unique<PostgresDatabase>(connectionString, connections);
}

}  // namespace orvella
