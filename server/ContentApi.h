// The content API behind the HTTP server: decodes and verifies a signed request, refuses stale or
// replayed ones, runs the endpoint and answers the reply JSON {code, desc, data}. It knows nothing
// of HTTP, so tests and benchmarks can drive it directly; the HTTP layer encodes the reply.
//
// Threads: Handle may run on many threads at once; all state lives in the store and the replay
// guard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "server/ReplayGuard.h"
#include "server/ServerConfig.h"
#include "server/SmsSender.h"
#include "server/Store.h"
#include "server/detail/TokenCache.h"
#include "src/signing/RequestEncryption.h"

namespace orvella {

struct ApiResult {
    int httpStatus = 200;
    nlohmann::json reply;  // {code, desc, data}
};

// Seconds since 1970-01-01 UTC; tests replace it to move time.
using Clock = std::function<std::int64_t()>;
std::int64_t SystemSeconds();

// The bundle manifest's version code that "content/module" answers: the configured
// module.versionCode until publish raises it (kept in the store, so every instance agrees).
std::int64_t CurrentVersionCode(Store& store, const ServerConfig& config);
void SetVersionCode(Store& store, std::int64_t versionCode);

class ContentApi {
public:
    ContentApi(const ServerConfig& config, Store& store, ReplayGuard& replay, SmsSender& sms,
               Clock clock = SystemSeconds);

    // Paths without the API prefix: "login/tourist", "content/list", ...
    bool HasEndpoint(std::string_view path) const;
    ApiResult Handle(std::string_view path, std::string_view formBody,
                     const std::string& remoteAddress);

    const RequestEncryption& Encryption() const { return _encryption; }

    // The version code "content/module" answers: the configured one, raised by publish.
    std::int64_t VersionCode();

    // Used by the scan-login web page (not signed API calls): send a code to a phone, sign a
    // phone in with its code (the user, or the refusal), and confirm a waiting scan session.
    ApiResult RequestSmsCode(const std::string& phone, const std::string& deviceKey);
    std::optional<UserRecord> VerifyPhone(const std::string& phone, const std::string& code,
                                          const std::string& smsToken, const LoginClient& client,
                                          ApiResult& refusal);
    std::optional<QrSession> PendingScan(const std::string& sessionId);
    bool ConfirmScan(const std::string& sessionId, std::int64_t userId);
    Store& GetStore() { return _store; }
    std::int64_t Now() const { return _clock(); }
    // Issues a token for `user` (hashed in the store) and answers it.
    std::string IssueToken(std::int64_t userId);
    nlohmann::json UserData(const UserRecord& user);

    static ApiResult Reply(const char* code, std::string desc, nlohmann::json data = "");

private:
    struct Call {
        const FieldMap& fields;
        const std::string& remoteAddress;
        std::int64_t now;
    };
    using Handler = ApiResult (ContentApi::*)(const Call&);

    ApiResult TouristLogin(const Call& call);
    ApiResult LoginByPhone(const Call& call);
    ApiResult SecretLogin(const Call& call);
    ApiResult SendSms(const Call& call);
    ApiResult GetQrcode(const Call& call);
    ApiResult GetLoginStatus(const Call& call);
    ApiResult GetModule(const Call& call);
    ApiResult GetCourseList(const Call& call);
    ApiResult GetUserInfo(const Call& call);
    ApiResult SaveUserInfo(const Call& call);
    ApiResult SaveGrade(const Call& call);
    ApiResult GetActivity(const Call& call);
    ApiResult SaveAnalytics(const Call& call);
    ApiResult SaveUserSource(const Call& call);

    // The token's user, or the "1003" reply in `refusal`.
    std::optional<UserRecord> RequireUser(const Call& call, ApiResult& refusal);
    // The same when only the user's id is needed (no user query).
    std::optional<std::int64_t> RequireUserId(const Call& call, ApiResult& refusal);
    nlohmann::json GradeList(std::int64_t userId);
    nlohmann::json LoginData(const UserRecord& user, bool withSecret);
    bool ShouldSuggestRegistration(const UserRecord& user, std::int64_t now);

    const ServerConfig& _config;
    Store& _store;
    ReplayGuard& _replay;
    SmsSender& _sms;
    Clock _clock;
    RequestEncryption _encryption;
    std::unordered_map<std::string, Handler> _handlers;
    detail::TokenCache _tokens;
};

}  // namespace orvella
