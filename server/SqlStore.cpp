/*
 * Keeps accounts, login tokens, SMS codes, scan-login sessions, grades and counters in SQL tables,
 * with one set of statements for both SQLite and PostgreSQL. Opening the store first brings the
 * schema up to date; after that each call borrows a pooled connection, runs its statements and
 * gives the connection back on return. Rows arrive as plain value lists that small converters read
 * by column position, so a SELECT list and its converter must change together. Logins, code
 * checks, grade saves and analytics run in a transaction, while confirming or consuming a scan
 * session rests on one conditional UPDATE. Times come from the caller, and no statement reads the
 * database clock.
 */
#include <openssl/crypto.h>

#include "server/Store.h"

namespace orvella {
namespace {

// Numbered migrations. "{ID}" is the dialect's auto-increment key column. Append only: a released
// migration is never edited, a change is a new entry.
const std::vector<std::vector<std::string>>& Migrations() {
    // The position in the outer list is the version: entry 0 is recorded as version 1, entry 1
    // would be version 2. Inserting or reordering entries would therefore make existing databases
    // skip or repeat a step. Statements inside an entry run in order, so a table must come before
    // its indexes and before tables that reference it.
    static const std::vector<std::vector<std::string>> MIGRATIONS = {
        {
            "CREATE TABLE users (id {ID}, device_id TEXT UNIQUE, phone TEXT UNIQUE,"
            " user_name TEXT NOT NULL DEFAULT '', sex INTEGER NOT NULL DEFAULT 0,"
            " age TEXT NOT NULL DEFAULT '', face_img_type TEXT NOT NULL DEFAULT '1',"
            " device_model TEXT NOT NULL DEFAULT '', sig TEXT NOT NULL DEFAULT '',"
            " app_version TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL,"
            " register_prompt_at BIGINT NOT NULL DEFAULT 0)",
            "CREATE TABLE tokens (hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL REFERENCES "
            "users(id), expires_at BIGINT NOT NULL)",
            "CREATE INDEX tokens_expiry ON tokens(expires_at)",
            "CREATE TABLE secrets (hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL REFERENCES "
            "users(id), created_at BIGINT NOT NULL, last_used_at BIGINT NOT NULL)",
            "CREATE TABLE sms_codes (token_hash TEXT PRIMARY KEY, phone TEXT NOT NULL,"
            " device_key TEXT NOT NULL, code_hash TEXT NOT NULL, created_at BIGINT NOT NULL,"
            " expires_at BIGINT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
            " used INTEGER NOT NULL DEFAULT 0)",
            "CREATE INDEX sms_codes_phone ON sms_codes(phone, created_at)",
            "CREATE INDEX sms_codes_device ON sms_codes(device_key, created_at)",
            "CREATE TABLE qr_sessions (id_hash TEXT PRIMARY KEY, tv_user_id BIGINT NOT NULL,"
            " created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, confirmed_user_id BIGINT,"
            " consumed INTEGER NOT NULL DEFAULT 0)",
            "CREATE INDEX qr_sessions_tv ON qr_sessions(tv_user_id, created_at)",
            "CREATE TABLE web_sessions (hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL REFERENCES "
            "users(id), expires_at BIGINT NOT NULL)",
            "CREATE TABLE grades (id {ID}, user_id BIGINT NOT NULL REFERENCES users(id),"
            " course_id TEXT NOT NULL, grade INTEGER NOT NULL, created_at BIGINT NOT NULL)",
            "CREATE INDEX grades_user ON grades(user_id, course_id)",
            "CREATE TABLE latest_grades (user_id BIGINT NOT NULL REFERENCES users(id),"
            " course_id TEXT NOT NULL, grade INTEGER NOT NULL, saved_at BIGINT NOT NULL,"
            " PRIMARY KEY (user_id, course_id))",
            "CREATE TABLE analytics_counts (day TEXT NOT NULL, event TEXT NOT NULL,"
            " count BIGINT NOT NULL, PRIMARY KEY (day, event))",
            "CREATE TABLE user_sources (user_id BIGINT PRIMARY KEY REFERENCES users(id),"
            " source TEXT NOT NULL, created_at BIGINT NOT NULL)",
            "CREATE TABLE server_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
            "CREATE TABLE seen_requests (hash TEXT PRIMARY KEY, expires_at BIGINT NOT NULL)",
            "CREATE INDEX seen_requests_expiry ON seen_requests(expires_at)",
        },
    };
    return MIGRATIONS;
}

// ToUser reads these by index, and the login methods take the account id from column 0, so a new
// column belongs at the end and needs a matching line in ToUser.
constexpr const char* USER_COLUMNS =
    "id, phone, user_name, sex, age, face_img_type, created_at, register_prompt_at";

// Expects a row in USER_COLUMNS order. A tourist account has a NULL phone, which AsText turns into
// an empty string.
UserRecord ToUser(const SqlRow& row) {
    UserRecord user;
    user.id = AsInt(row[0]);
    user.phone = AsText(row[1]);
    user.userName = AsText(row[2]);
    user.sex = static_cast<int>(AsInt(row[3]));
    user.age = AsText(row[4]);
    user.faceImgType = AsText(row[5]);
    user.createdAt = AsInt(row[6]);
    user.registerPromptAt = AsInt(row[7]);
    return user;
}

// Expects id_hash, tv_user_id, expires_at, confirmed_user_id, consumed, the order that both
// FindQrSession and LatestQrSession select.
QrSession ToQr(const SqlRow& row) {
    QrSession s;
    s.idHash = AsText(row[0]);
    s.tvUserId = AsInt(row[1]);
    s.expiresAt = AsInt(row[2]);
    // AsInt would turn NULL into 0, making an unconfirmed session look confirmed by user 0, so the
    // field keeps its default instead.
    if (!IsNull(row[3])) s.confirmedUserId = AsInt(row[3]);
    s.consumed = AsInt(row[4]) != 0;
    return s;
}

// CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not tell
// how much of a hash matched. The size test must come first because the comparison reads a.size()
// bytes from both strings.
bool SameHash(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Public methods must not call each other while holding a lease. The inner call would wait for a
// second connection of the pool, and inside a SQLite transaction an inner write would block on the
// writer mutex its own thread already holds. Shared steps are therefore private helpers that take
// the connection.
class SqlStore : public Store {
public:
    // Migrate uses _db, so it runs in the body, after the member is set. If a migration throws,
    // construction fails and no store exists on a half-known schema.
    explicit SqlStore(std::unique_ptr<SqlDatabase> database) : _db(std::move(database)) {
        Migrate();
    }

    // Finds the account by device id or creates it, so repeated logins from one device return the
    // same user id. A known device also gets its model, signature and app version refreshed.
    UserRecord TouristLogin(const LoginClient& client, std::int64_t now) override {
        auto c = _db->Acquire();
        return InTransaction(*c, [&] {
            auto rows = Select(*c, "WHERE device_id = ?", {client.deviceId});
            if (rows.empty()) {
                c->Query(
                    "INSERT INTO users (device_id, device_model, sig, app_version, created_at)"
                    " VALUES (?, ?, ?, ?, ?) ON CONFLICT (device_id) DO NOTHING",
                    {client.deviceId, client.deviceModel, client.sig, client.version, now});
                // DO NOTHING leaves the insert without effect when another server instance has
                // just created the same device. Reading again gives the row in both cases, whoever
                // inserted it, along with the id and column defaults the database filled in.
                rows = Select(*c, "WHERE device_id = ?", {client.deviceId});
                if (rows.empty()) throw StorageError("tourist account was not created");
            } else {
                c->Query("UPDATE users SET device_model = ?, sig = ?, app_version = ? WHERE id = ?",
                         {client.deviceModel, client.sig, client.version, AsInt(rows[0][0])});
            }
            return ToUser(rows[0]);
        });
    }

    // Looks for an account in three steps: the one that already has this phone, else the device's
    // tourist account, else a new row. An existing phone account wins, and the device's tourist
    // account then stays as it is.
    UserRecord PhoneLogin(const std::string& phone, const LoginClient& client,
                          std::int64_t now) override {
        auto c = _db->Acquire();
        return InTransaction(*c, [&] {
            auto rows = Select(*c, "WHERE phone = ?", {phone});
            if (rows.empty()) {
                // No device (the scan-login web page): nothing to adopt.
                auto tourist =
                    client.deviceId.empty()
                        ? std::vector<SqlRow>{}
                        : Select(*c, "WHERE device_id = ? AND phone IS NULL", {client.deviceId});
                // Adopting the tourist row keeps its id, so grades and other rows keyed by user id
                // stay with the person. Clearing device_id frees the device: if user 7 on device D
                // logs in by phone, user 7 now belongs to the phone, and the next TouristLogin
                // from D inserts a new user.
                if (!tourist.empty()) {
                    c->Query("UPDATE users SET phone = ?, device_id = NULL WHERE id = ?",
                             {phone, AsInt(tourist[0][0])});
                } else {
                    c->Query(
                        "INSERT INTO users (phone, device_model, sig, app_version, created_at)"
                        " VALUES (?, ?, ?, ?, ?) ON CONFLICT (phone) DO NOTHING",
                        {phone, client.deviceModel, client.sig, client.version, now});
                }
                // Both branches end here because the adopted row has changed and the inserted one
                // has an id not yet known. The lookup also finds a row that a concurrent login
                // inserted first.
                rows = Select(*c, "WHERE phone = ?", {phone});
                if (rows.empty()) throw StorageError("phone account was not created");
            }
            c->Query("UPDATE users SET device_model = ?, sig = ?, app_version = ? WHERE id = ?",
                     {client.deviceModel, client.sig, client.version, AsInt(rows[0][0])});
            // The row was read before the last UPDATE but is still accurate, since the three
            // columns changed there are not in USER_COLUMNS. Adding one of them to that list would
            // make this result stale.
            return ToUser(rows[0]);
        });
    }

    std::optional<UserRecord> FindUser(std::int64_t id) override {
        auto c = _db->Acquire();
        auto rows = Select(*c, "WHERE id = ?", {id});
        if (rows.empty()) return std::nullopt;
        return ToUser(rows[0]);
    }

    // Overwrites all four fields at once, so the caller must pass the current value of any field
    // it wants to keep. An unknown id matches no row and raises no error.
    void UpdateProfile(std::int64_t id, const std::string& userName, int sex,
                       const std::string& age, const std::string& faceImgType) override {
        auto c = _db->Acquire();
        c->Query("UPDATE users SET user_name = ?, sex = ?, age = ?, face_img_type = ? WHERE id = ?",
                 {userName, std::int64_t{sex}, age, faceImgType, id});
    }

    // The column starts at 0, so a registerPromptAt of 0 in a UserRecord means this was not yet
    // called for the user.
    void SetRegisterPromptAt(std::int64_t id, std::int64_t now) override {
        auto c = _db->Acquire();
        c->Query("UPDATE users SET register_prompt_at = ? WHERE id = ?", {now, id});
    }

    // A plain INSERT: a hash that is already stored breaks the primary key and throws instead of
    // moving the token to another user.
    void AddToken(const std::string& hash, std::int64_t userId, std::int64_t expiresAt) override {
        auto c = _db->Acquire();
        c->Query("INSERT INTO tokens (hash, user_id, expires_at) VALUES (?, ?, ?)",
                 {hash, userId, expiresAt});
    }

    // Returns the user id and the expiry time. Expiry is not tested here: an expired token is
    // still found until Prune deletes it, so the caller has to compare the second value with its
    // clock.
    std::optional<std::pair<std::int64_t, std::int64_t>> FindToken(
        const std::string& hash) override {
        auto c = _db->Acquire();
        auto rows = c->Query("SELECT user_id, expires_at FROM tokens WHERE hash = ?", {hash});
        if (rows.empty()) return std::nullopt;
        return std::make_pair(AsInt(rows[0][0]), AsInt(rows[0][1]));
    }

    void AddSecret(const std::string& hash, std::int64_t userId, std::int64_t now) override {
        auto c = _db->Acquire();
        c->Query(
            "INSERT INTO secrets (hash, user_id, created_at, last_used_at) VALUES (?, ?, ?, ?)",
            {hash, userId, now, now});
    }

    // Returns the user id and the time of last use, which AddSecret sets to the creation time and
    // TouchSecret moves forward. Secrets have no expiry column and Prune leaves them alone; a row
    // goes away through DeleteSecret.
    std::optional<std::pair<std::int64_t, std::int64_t>> FindSecret(
        const std::string& hash) override {
        auto c = _db->Acquire();
        auto rows = c->Query("SELECT user_id, last_used_at FROM secrets WHERE hash = ?", {hash});
        if (rows.empty()) return std::nullopt;
        return std::make_pair(AsInt(rows[0][0]), AsInt(rows[0][1]));
    }

    void TouchSecret(const std::string& hash, std::int64_t now) override {
        auto c = _db->Acquire();
        c->Query("UPDATE secrets SET last_used_at = ? WHERE hash = ?", {now, hash});
    }

    void DeleteSecret(const std::string& hash) override {
        auto c = _db->Acquire();
        c->Query("DELETE FROM secrets WHERE hash = ?", {hash});
    }

    // Counts every code sent to the phone, including used and expired ones. The bound is
    // exclusive: with since = 1000, a code created at 1000 is left out and one created at 1001
    // counts. Prune limits how far back the count can reach.
    int CountSmsByPhoneSince(const std::string& phone, std::int64_t since) override {
        auto c = _db->Acquire();
        return Count(*c, "SELECT COUNT(*) FROM sms_codes WHERE phone = ? AND created_at > ?",
                     {phone, since});
    }

    int CountSmsByDeviceSince(const std::string& deviceKey, std::int64_t since) override {
        auto c = _db->Acquire();
        return Count(*c, "SELECT COUNT(*) FROM sms_codes WHERE device_key = ? AND created_at > ?",
                     {deviceKey, since});
    }

    // Only hashes of the token and the code are stored. The row starts with attempts = 0 and used
    // = 0 from the column defaults, and CheckSmsCode changes both.
    void AddSmsCode(const std::string& tokenHash, const std::string& phone,
                    const std::string& deviceKey, const std::string& codeHash, std::int64_t now,
                    std::int64_t expiresAt) override {
        auto c = _db->Acquire();
        c->Query(
            "INSERT INTO sms_codes (token_hash, phone, device_key, code_hash, created_at,"
            " expires_at) VALUES (?, ?, ?, ?, ?, ?)",
            {tokenHash, phone, deviceKey, codeHash, now, expiresAt});
    }

    // The checks run in a fixed order: the token must exist and belong to the phone, then be
    // unused and unexpired, then have attempts left, and only then is the code compared. Failures
    // are returned rather than thrown, because an exception would roll back the attempt counter.
    SmsCheck CheckSmsCode(const std::string& tokenHash, const std::string& phone,
                          const std::string& codeHash, int maxAttempts, std::int64_t now) override {
        auto c = _db->Acquire();
        return InTransaction(*c, [&] {
            auto rows = c->Query(
                "SELECT phone, code_hash, expires_at, attempts, used FROM sms_codes"
                " WHERE token_hash = ?",
                {tokenHash});
            // A wrong phone gives the same answer as an unknown token and uses up no attempt.
            if (rows.empty() || AsText(rows[0][0]) != phone) return SmsCheck::Unknown;
            const auto attempts = AsInt(rows[0][3]);
            if (AsInt(rows[0][4]) != 0 || AsInt(rows[0][2]) <= now) return SmsCheck::Expired;
            // Tested before the hash, so once the limit is reached even the right code is refused.
            if (attempts >= maxAttempts) return SmsCheck::Exhausted;
            if (!SameHash(AsText(rows[0][1]), codeHash)) {
                c->Query("UPDATE sms_codes SET attempts = attempts + 1 WHERE token_hash = ?",
                         {tokenHash});
                // attempts still holds the value read before the UPDATE, hence the + 1. With
                // maxAttempts = 3, the first two wrong codes see 0 and 1 and return Wrong; the
                // third sees 2, gets 3 >= 3 and returns Exhausted.
                return attempts + 1 >= maxAttempts ? SmsCheck::Exhausted : SmsCheck::Wrong;
            }
            // Marking the row instead of deleting it keeps it visible to the SMS counts, and a
            // second try with the same token ends as Expired.
            c->Query("UPDATE sms_codes SET used = 1 WHERE token_hash = ?", {tokenHash});
            return SmsCheck::Ok;
        });
    }

    void AddQrSession(const std::string& idHash, std::int64_t tvUserId, std::int64_t now,
                      std::int64_t expiresAt) override {
        auto c = _db->Acquire();
        c->Query(
            "INSERT INTO qr_sessions (id_hash, tv_user_id, created_at, expires_at)"
            " VALUES (?, ?, ?, ?)",
            {idHash, tvUserId, now, expiresAt});
    }

    std::optional<QrSession> FindQrSession(const std::string& idHash) override {
        auto c = _db->Acquire();
        auto rows = c->Query(
            "SELECT id_hash, tv_user_id, expires_at, confirmed_user_id, consumed FROM qr_sessions"
            " WHERE id_hash = ?",
            {idHash});
        if (rows.empty()) return std::nullopt;
        return ToQr(rows[0]);
    }

    // Returns the newest session whatever its state, so expired, confirmed or consumed ones come
    // back too. Ordering by id_hash as well makes the choice stable when two sessions share a
    // creation time.
    std::optional<QrSession> LatestQrSession(std::int64_t tvUserId) override {
        auto c = _db->Acquire();
        auto rows = c->Query(
            "SELECT id_hash, tv_user_id, expires_at, confirmed_user_id, consumed FROM qr_sessions"
            " WHERE tv_user_id = ? ORDER BY created_at DESC, id_hash LIMIT 1",
            {tvUserId});
        if (rows.empty()) return std::nullopt;
        return ToQr(rows[0]);
    }

    // Test and change are one UPDATE, so of two users confirming at once only the first gets a row
    // back from RETURNING. False covers an unknown, expired, already confirmed or consumed session
    // without telling them apart.
    bool ConfirmQrSession(const std::string& idHash, std::int64_t userId,
                          std::int64_t now) override {
        auto c = _db->Acquire();
        return !c->Query(
                     "UPDATE qr_sessions SET confirmed_user_id = ? WHERE id_hash = ?"
                     " AND confirmed_user_id IS NULL AND consumed = 0 AND expires_at > ?"
                     " RETURNING id_hash",
                     {userId, idHash, now})
                    .empty();
    }

    // Returns true once per session: the first call after confirmation sets consumed, and later
    // calls match no row. An unconfirmed session is left untouched, so it can still be consumed
    // after it is confirmed.
    bool ConsumeQrSession(const std::string& idHash) override {
        auto c = _db->Acquire();
        return !c->Query(
                     "UPDATE qr_sessions SET consumed = 1 WHERE id_hash = ? AND consumed = 0"
                     " AND confirmed_user_id IS NOT NULL RETURNING id_hash",
                     {idHash})
                    .empty();
    }

    void AddWebSession(const std::string& hash, std::int64_t userId,
                       std::int64_t expiresAt) override {
        auto c = _db->Acquire();
        c->Query("INSERT INTO web_sessions (hash, user_id, expires_at) VALUES (?, ?, ?)",
                 {hash, userId, expiresAt});
    }

    // Unlike FindToken, this filters by expiry itself, so an expired session looks the same as an
    // unknown one. A session whose expires_at equals now has already ended.
    std::optional<std::int64_t> FindWebSession(const std::string& hash, std::int64_t now) override {
        auto c = _db->Acquire();
        auto rows = c->Query("SELECT user_id FROM web_sessions WHERE hash = ? AND expires_at > ?",
                             {hash, now});
        if (rows.empty()) return std::nullopt;
        return AsInt(rows[0][0]);
    }

    // Adds to the history and replaces the latest grade in one transaction, so the two tables
    // cannot disagree after a failure. Latest means last saved, not best: saving 90 and then 70
    // leaves 70 in latest_grades and both in grades.
    void SaveGrade(std::int64_t userId, const std::string& courseId, int grade,
                   std::int64_t now) override {
        auto c = _db->Acquire();
        InTransaction(*c, [&] {
            c->Query(
                "INSERT INTO grades (user_id, course_id, grade, created_at) VALUES (?, ?, ?, ?)",
                {userId, courseId, std::int64_t{grade}, now});
            c->Query(
                "INSERT INTO latest_grades (user_id, course_id, grade, saved_at)"
                " VALUES (?, ?, ?, ?) ON CONFLICT (user_id, course_id) DO UPDATE"
                " SET grade = excluded.grade, saved_at = excluded.saved_at",
                {userId, courseId, std::int64_t{grade}, now});
        });
    }

    std::vector<GradeEntry> LatestGrades(std::int64_t userId) override {
        auto c = _db->Acquire();
        return Grades(
            c->Query("SELECT course_id, grade, saved_at FROM latest_grades"
                     " WHERE user_id = ? ORDER BY course_id",
                     {userId}));
    }

    // Sorting by id gives a definite order even when two grades have the same created_at.
    std::vector<GradeEntry> GradeHistory(std::int64_t userId,
                                         const std::string& courseId) override {
        auto c = _db->Acquire();
        return Grades(
            c->Query("SELECT course_id, grade, created_at FROM grades"
                     " WHERE user_id = ? AND course_id = ? ORDER BY id",
                     {userId, courseId}));
    }

    int CountGrades(std::int64_t userId) override {
        auto c = _db->Acquire();
        return Count(*c, "SELECT COUNT(*) FROM grades WHERE user_id = ?", {userId});
    }

    // Adds to the stored counts: 5 in the table plus 3 in the map gives 8. One transaction covers
    // the whole map, so an event that fails also undoes those before it. The map is sorted, so
    // callers writing the same day lock rows in the same order and do not deadlock each other on
    // PostgreSQL.
    void AddAnalytics(const std::string& day,
                      const std::map<std::string, std::int64_t>& counts) override {
        auto c = _db->Acquire();
        InTransaction(*c, [&] {
            for (const auto& [event, count] : counts) {
                // The table name before count is needed: in DO UPDATE, PostgreSQL sees the column
                // in both the table and excluded and rejects the bare name as ambiguous.
                c->Query(
                    "INSERT INTO analytics_counts (day, event, count) VALUES (?, ?, ?)"
                    " ON CONFLICT (day, event) DO UPDATE"
                    " SET count = analytics_counts.count + excluded.count",
                    {day, event, count});
            }
        });
    }

    std::map<std::string, std::int64_t> AnalyticsForDay(const std::string& day) override {
        auto c = _db->Acquire();
        std::map<std::string, std::int64_t> out;
        for (const auto& row :
             c->Query("SELECT event, count FROM analytics_counts WHERE day = ?", {day})) {
            out[AsText(row[0])] = AsInt(row[1]);
        }
        return out;
    }

    // The first source wins: once a user has a row, later calls change nothing and raise no error.
    // SetSetting does the opposite and keeps the last value.
    void SaveUserSource(std::int64_t userId, const std::string& source, std::int64_t now) override {
        auto c = _db->Acquire();
        c->Query(
            "INSERT INTO user_sources (user_id, source, created_at) VALUES (?, ?, ?)"
            " ON CONFLICT (user_id) DO NOTHING",
            {userId, source, now});
    }

    std::optional<std::string> UserSource(std::int64_t userId) override {
        auto c = _db->Acquire();
        auto rows = c->Query("SELECT source FROM user_sources WHERE user_id = ?", {userId});
        if (rows.empty()) return std::nullopt;
        return AsText(rows[0][0]);
    }

    std::optional<std::string> GetSetting(const std::string& key) override {
        auto c = _db->Acquire();
        auto rows = c->Query("SELECT value FROM server_settings WHERE key = ?", {key});
        if (rows.empty()) return std::nullopt;
        return AsText(rows[0][0]);
    }

    void SetSetting(const std::string& key, const std::string& value) override {
        auto c = _db->Acquire();
        c->Query(
            "INSERT INTO server_settings (key, value) VALUES (?, ?)"
            " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            {key, value});
    }

    // Returns true when the hash is new and false when it was already seen and has not expired.
    // The key on hash decides, so of two simultaneous calls only one gets a row back.
    bool RememberRequest(const std::string& hash, std::int64_t expiresAt,
                         std::int64_t now) override {
        auto c = _db->Acquire();
        // Drops an expired entry for this hash so that it can be remembered again without waiting
        // for Prune. For an entry expiring at 100, a call at 90 returns false, while a call at 100
        // deletes it, inserts a new one and returns true.
        c->Query("DELETE FROM seen_requests WHERE hash = ? AND expires_at <= ?", {hash, now});
        return !c->Query(
                     "INSERT INTO seen_requests (hash, expires_at) VALUES (?, ?)"
                     " ON CONFLICT (hash) DO NOTHING RETURNING hash",
                     {hash, expiresAt})
                    .empty();
    }

    // Uses <= where the lookups use >, so a row is deleted only once the lookups treat it as
    // expired. The deletes are separate statements, and if one throws, the earlier ones stay done.
    void Prune(std::int64_t now) override {
        auto c = _db->Acquire();
        c->Query("DELETE FROM tokens WHERE expires_at <= ?", {now});
        // Codes stay for a day after expiry because CountSmsByPhoneSince and CountSmsByDeviceSince
        // count these rows. A code that expired at 1300 goes once now reaches 1300 + 86400 =
        // 87700. A shorter delay would lower the counts for long windows.
        c->Query("DELETE FROM sms_codes WHERE expires_at <= ?", {now - 24 * 3600});
        // For one more hour an expired session can still be looked up, so a caller can tell it
        // from one that never existed.
        c->Query("DELETE FROM qr_sessions WHERE expires_at <= ?", {now - 3600});
        c->Query("DELETE FROM web_sessions WHERE expires_at <= ?", {now});
        c->Query("DELETE FROM seen_requests WHERE expires_at <= ?", {now});
    }

private:
    // The where text becomes part of the SQL, so it must be a fixed string with placeholders, and
    // values go in params. The SQLite driver also caches a prepared statement per distinct text
    // until the connection closes, so texts that vary would pile up.
    static std::vector<SqlRow> Select(SqlConnection& c, const std::string& where,
                                      const std::vector<SqlValue>& params) {
        return c.Query(std::string("SELECT ") + USER_COLUMNS + " FROM users " + where, params);
    }

    static int Count(SqlConnection& c, std::string_view sql, const std::vector<SqlValue>& params) {
        auto rows = c.Query(sql, params);
        return rows.empty() ? 0 : static_cast<int>(AsInt(rows[0][0]));
    }

    // Expects course id, grade and a time in that order. The time is saved_at for LatestGrades and
    // created_at for GradeHistory.
    static std::vector<GradeEntry> Grades(const std::vector<SqlRow>& rows) {
        std::vector<GradeEntry> out;
        out.reserve(rows.size());
        for (const auto& row : rows) {
            out.push_back({AsText(row[0]), static_cast<int>(AsInt(row[1])), AsInt(row[2])});
        }
        return out;
    }

    // Runs the entries above the highest recorded version, all in one transaction, so a failing
    // statement undoes the whole upgrade and the next start tries again. An up-to-date database
    // passes through with no schema change.
    void Migrate() {
        const bool pg = _db->Dialect() == SqlDialect::Postgres;
        const std::string idColumn = pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY";
        auto c = _db->Acquire();
        InTransaction(*c, [&] {
            // Several instances may start together against one PostgreSQL database.
            if (pg) c->Query("SELECT pg_advisory_xact_lock(715347)", {});
            c->Query("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)",
                     {});
            auto rows = c->Query("SELECT MAX(version) FROM schema_migrations", {});
            // On an empty table MAX still returns one row, holding NULL, which AsInt turns into 0.
            // The loop then starts at entry 0; with version 1 recorded and one entry, it does not
            // run.
            const std::int64_t done = rows.empty() ? 0 : AsInt(rows[0][0]);
            const auto& all = Migrations();
            for (std::size_t v = static_cast<std::size_t>(done); v < all.size(); ++v) {
                // Iterates by value because the placeholder is replaced in the text and the shared
                // list is const. Only the first {ID} of a statement is replaced, which is enough
                // for one key column per table.
                for (std::string sql : all[v]) {
                    if (auto at = sql.find("{ID}"); at != std::string::npos) {
                        sql.replace(at, 4, idColumn);
                    }
                    c->Query(sql, {});
                }
                c->Query("INSERT INTO schema_migrations (version) VALUES (?)",
                         {static_cast<std::int64_t>(v + 1)});
            }
        });
    }

    // Leases point back to this object to return their connection, so it must outlive them. Each
    // lease here is a local variable of a method, which ensures that.
    std::unique_ptr<SqlDatabase> _db;
};

}  // namespace

// Takes over the database and returns only after the migrations have committed; an error while
// migrating reaches the caller as an exception.
std::unique_ptr<Store> OpenSqlStore(std::unique_ptr<SqlDatabase> database) {
    return std::make_unique<SqlStore>(std::move(database));
}

}  // namespace orvella
