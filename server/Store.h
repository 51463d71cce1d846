// What the API needs to keep: users, tokens, login secrets, SMS codes, scan-login sessions, grades,
// statistics, server settings and (for several instances) the replay window. Only hashes of
// tokens, secrets, SMS tokens/codes and scan-session ids are stored, never the values.
//
// One implementation (SqlStore) runs on either SQL driver. All operations are thread-safe; each
// is one statement or one transaction. Failures throw StorageError.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/SqlDatabase.h"

namespace orvella {

struct UserRecord {
    std::int64_t id = 0;
    std::string phone;  // empty for a tourist
    std::string userName;
    int sex = 0;
    std::string age;
    std::string faceImgType = "1";
    std::int64_t createdAt = 0;
    std::int64_t registerPromptAt = 0;
};

struct GradeEntry {
    std::string courseId;
    int grade = 0;
    std::int64_t savedAt = 0;
};

enum class SmsCheck { Ok, Wrong, Expired, Unknown, Exhausted };

struct QrSession {
    std::int64_t tvUserId = 0;
    std::int64_t expiresAt = 0;
    std::optional<std::int64_t> confirmedUserId;
    bool consumed = false;
    std::string idHash;
};

struct LoginClient {
    std::string deviceId;
    std::string deviceModel;
    std::string sig;
    std::string version;
};

class Store {
public:
    virtual ~Store() = default;

    // The device's tourist account, made on its first login.
    virtual UserRecord TouristLogin(const LoginClient& client, std::int64_t now) = 0;
    // The phone's account. On first use the device's tourist account (if it has no phone yet)
    // becomes the phone account, keeping its grades; the device then gets a fresh tourist account
    // at its next tourist login.
    virtual UserRecord PhoneLogin(const std::string& phone, const LoginClient& client,
                                  std::int64_t now) = 0;
    virtual std::optional<UserRecord> FindUser(std::int64_t id) = 0;
    virtual void UpdateProfile(std::int64_t id, const std::string& userName, int sex,
                               const std::string& age, const std::string& faceImgType) = 0;
    virtual void SetRegisterPromptAt(std::int64_t id, std::int64_t now) = 0;

    virtual void AddToken(const std::string& hash, std::int64_t userId, std::int64_t expiresAt) = 0;
    // (user id, expiry) of a token.
    virtual std::optional<std::pair<std::int64_t, std::int64_t>> FindToken(
        const std::string& hash) = 0;

    virtual void AddSecret(const std::string& hash, std::int64_t userId, std::int64_t now) = 0;
    // (user id, last use) of a login secret.
    virtual std::optional<std::pair<std::int64_t, std::int64_t>> FindSecret(
        const std::string& hash) = 0;
    virtual void TouchSecret(const std::string& hash, std::int64_t now) = 0;
    virtual void DeleteSecret(const std::string& hash) = 0;

    virtual int CountSmsByPhoneSince(const std::string& phone, std::int64_t since) = 0;
    virtual int CountSmsByDeviceSince(const std::string& deviceKey, std::int64_t since) = 0;
    virtual void AddSmsCode(const std::string& tokenHash, const std::string& phone,
                            const std::string& deviceKey, const std::string& codeHash,
                            std::int64_t now, std::int64_t expiresAt) = 0;
    // Checks a code against the SMS token's record and counts the attempt; a right code is used
    // up, and `maxAttempts` wrong ones void the record.
    virtual SmsCheck CheckSmsCode(const std::string& tokenHash, const std::string& phone,
                                  const std::string& codeHash, int maxAttempts,
                                  std::int64_t now) = 0;

    virtual void AddQrSession(const std::string& idHash, std::int64_t tvUserId, std::int64_t now,
                              std::int64_t expiresAt) = 0;
    virtual std::optional<QrSession> FindQrSession(const std::string& idHash) = 0;
    virtual std::optional<QrSession> LatestQrSession(std::int64_t tvUserId) = 0;
    // Only a pending, unexpired session can be confirmed; true when this call confirmed it.
    virtual bool ConfirmQrSession(const std::string& idHash, std::int64_t userId,
                                  std::int64_t now) = 0;
    // True for the one caller that hands the confirmed login out.
    virtual bool ConsumeQrSession(const std::string& idHash) = 0;

    virtual void AddWebSession(const std::string& hash, std::int64_t userId,
                               std::int64_t expiresAt) = 0;
    virtual std::optional<std::int64_t> FindWebSession(const std::string& hash,
                                                       std::int64_t now) = 0;

    // Keeps every grade; the latest per course is what the course list returns.
    virtual void SaveGrade(std::int64_t userId, const std::string& courseId, int grade,
                           std::int64_t now) = 0;
    virtual std::vector<GradeEntry> LatestGrades(std::int64_t userId) = 0;
    virtual std::vector<GradeEntry> GradeHistory(std::int64_t userId,
                                                 const std::string& courseId) = 0;
    virtual int CountGrades(std::int64_t userId) = 0;

    virtual void AddAnalytics(const std::string& day,
                              const std::map<std::string, std::int64_t>& counts) = 0;
    virtual std::map<std::string, std::int64_t> AnalyticsForDay(const std::string& day) = 0;
    // The first source a user came from is kept.
    virtual void SaveUserSource(std::int64_t userId, const std::string& source,
                                std::int64_t now) = 0;
    virtual std::optional<std::string> UserSource(std::int64_t userId) = 0;

    virtual std::optional<std::string> GetSetting(const std::string& key) = 0;
    virtual void SetSetting(const std::string& key, const std::string& value) = 0;

    // False when the request was seen before and its entry has not expired.
    virtual bool RememberRequest(const std::string& hash, std::int64_t expiresAt,
                                 std::int64_t now) = 0;
    // Drops expired tokens, codes, sessions and replay entries.
    virtual void Prune(std::int64_t now) = 0;
};

// Runs the migrations (a numbered list; the database remembers how far it got).
std::unique_ptr<Store> OpenSqlStore(std::unique_ptr<SqlDatabase> database);

}  // namespace orvella
