/*
 * Turns a signed form body into a reply JSON. Handle finds the endpoint in a table, decodes and
 * verifies the body, checks its age, passes a hash of it to the replay guard and then calls the
 * handler with the fields, the remote address and the time. Handlers that need a login resolve the
 * token through a cache in front of the store, and refuse before they read their other fields. The
 * three ways to a phone user's login (SMS code, stored secret, confirmed scan) meet in LoginData.
 * Codes, tokens, secrets and scan ids reach the store as SHA-256 hashes.
 */
#include "server/ContentApi.h"

#include <chrono>
#include <ctime>

#include "server/Crypto.h"
#include "server/RedactingLog.h"
#include "server/ReplyCodes.h"
#include "server/Validation.h"
#include "src/account/NicknameRule.h"
#include "src/signing/SignedRequest.h"

namespace orvella {
namespace {

// Key of the stored version code. CurrentVersionCode and SetVersionCode must use the same one, or
// a published version would not be read back.
constexpr const char* VERSION_CODE_SETTING = "module.versionCode";

// Null means the field was not sent, which is different from a field sent empty; callers use this
// to choose between Missing and Invalid. The pointer leads into `fields`, so it lasts as long as
// that map entry.
const std::string* Field(const FieldMap& fields, const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
}

// The UTC calendar day, used as the key for analytics: 86399 gives 1970-01-01 and 86400 gives
// 1970-01-02. gmtime_r fills a local struct, where gmtime would share one buffer between the
// threads that run Handle.
std::string Day(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

}  // namespace

// Follows the system's wall clock, so a change of the device time moves the timestamp window and
// the expiry checks with it.
std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The HTTP status stays 200, so an ordinary refusal differs from a success in `code` alone.
// Callers that want 404, 413 or 500 set httpStatus on the result afterwards.
ApiResult ContentApi::Reply(const char* code, std::string desc, nlohmann::json data) {
    ApiResult result;
    result.reply = {{"code", code}, {"desc", std::move(desc)}, {"data", std::move(data)}};
    return result;
}

// The config, store, replay guard and SMS sender are held by reference and must outlive this
// object. The clock is moved in and owned.
ContentApi::ContentApi(const ServerConfig& config, Store& store, ReplayGuard& replay,
                       SmsSender& sms, Clock clock)
    : _config(config),
      _store(store),
      _replay(replay),
      _sms(sms),
      _clock(std::move(clock)),
      _encryption(config.signing) {
    // The table is filled here and only read later, so concurrent Handle calls look it up without
    // a lock. HasEndpoint and Handle both use it, so a new endpoint needs a row here. SecretLogin
    // has none because LoginByPhone calls it.
    _handlers = {
        {"login/tourist", &ContentApi::TouristLogin},
        {"login/LoginByPhone", &ContentApi::LoginByPhone},
        {"code/sms", &ContentApi::SendSms},
        {"login/getQrcode", &ContentApi::GetQrcode},
        {"login/getLoginStatus", &ContentApi::GetLoginStatus},
        {"content/module", &ContentApi::GetModule},
        {"content/list", &ContentApi::GetCourseList},
        {"user/getUserInfo", &ContentApi::GetUserInfo},
        {"user/saveUserInfo", &ContentApi::SaveUserInfo},
        {"content/saveGrade", &ContentApi::SaveGrade},
        {"notice/get", &ContentApi::GetActivity},
        {"statistics/saveData", &ContentApi::SaveAnalytics},
        {"statistics/saveUserSource", &ContentApi::SaveUserSource},
    };
}

bool ContentApi::HasEndpoint(std::string_view path) const {
    return _handlers.count(std::string(path)) != 0;
}

ApiResult ContentApi::Handle(std::string_view path, std::string_view formBody,
                             const std::string& remoteAddress) {
    // The path and the body size are checked before any decoding, so an unknown endpoint or an
    // oversized body costs no decryption.
    auto handler = _handlers.find(std::string(path));
    if (handler == _handlers.end()) {
        ApiResult r = Reply(reply::BAD_REQUEST, "接口不存在");
        r.httpStatus = 404;
        return r;
    }
    if (formBody.size() > _config.maxBodyBytes) {
        ApiResult r = Reply(reply::BODY_TOO_LARGE, "请求内容过大");
        r.httpStatus = 413;
        return r;
    }

    const SignedRequest request = DecodeSignedRequest(_encryption, formBody);
    // A body that can't be read as a request is logged at info and answered as a bad request. One
    // that was read but carries the wrong app id, timestamp or signature is logged as a warning
    // and answered as a signature error. The exact reason goes to the log and not to the client.
    switch (request.status) {
        case SignedRequestStatus::Ok:
            break;
        case SignedRequestStatus::NotEncoded:
        case SignedRequestStatus::Malformed:
        case SignedRequestStatus::MissingSignature:
            ServerLog()->info("{}: refused ({})", path, SignedRequestStatusName(request.status));
            return Reply(reply::BAD_REQUEST, "请求格式错误");
        case SignedRequestStatus::WrongAppId:
        case SignedRequestStatus::BadTimestamp:
        case SignedRequestStatus::WrongSignature:
            ServerLog()->warn("{}: refused ({})", path, SignedRequestStatusName(request.status));
            return Reply(reply::BAD_SIGNATURE, "请求签名错误");
    }

    // Read once, so the window check, the replay guard and the handler's call.now agree on the
    // same second.
    const std::int64_t now = _clock();
    // Milliseconds are cut to whole seconds, and both ends of the window are accepted. With a
    // window of 300 and now = 1000, a request sent at 700 or 1300 passes, while 699 and 1301 are
    // refused.
    const std::int64_t sentAt = request.timestampMs / 1000;
    if (sentAt < now - _config.timestampWindowSeconds ||
        sentAt > now + _config.timestampWindowSeconds) {
        ServerLog()->info("{}: refused (timestamp outside the window)", path);
        return Reply(reply::STALE_TIMESTAMP, "请求已过期，请检查设备时间后重试");
    }
    // The endpoint and the whole signed string identify the request. The signature does not
    // cover the path and timestamps change once a second, so the app's equal field sets sent to
    // two endpoints in one second (a token alone) are two requests; sending one to another
    // endpoint gains nothing its holder could not sign with the token it already holds.
    const std::string key =
        Sha256Hex(std::string(path) + "\n" + RequestEncryption::getParamSrc(request.fields) +
                  "&ssig=" + request.signature);
    // Covers the replay guard and the handler, so an exception from the store or from JSON access
    // becomes a 500 reply. The exception's text is logged and not sent to the client.
    try {
        // The key must be remembered for as long as the window would accept the request. Sent at
        // 1000 with a window of 300, it still passes at 1300, so the expiry is 1301; without the
        // extra second it could expire while the request is still acceptable. This runs before the
        // handler, so a client whose request failed should sign a new one instead of resending the
        // same bytes.
        if (!_replay.FirstSeen(key, sentAt + _config.timestampWindowSeconds + 1, now)) {
            ServerLog()->warn("{}: refused (replayed request)", path);
            return Reply(reply::REPLAYED, "重复的请求");
        }
        // Call holds references to the local `request` and to the caller's address, so a handler
        // must not keep them after it returns.
        return (this->*(handler->second))(Call{request.fields, remoteAddress, now});
    } catch (const std::exception& e) {
        ServerLog()->error("{}: failed: {}", path, e.what());
        ApiResult r = Reply(reply::SERVER_ERROR, "服务器繁忙，请稍后再试");
        r.httpStatus = 500;
        return r;
    }
}

// Checks the token's form first, so malformed text is neither hashed nor looked up. A cache hit
// answers without a store query; otherwise the store's token must expire strictly later than now,
// and is then remembered with that expiry. Missing, malformed, unknown and expired tokens all get
// the same reply.
std::optional<std::int64_t> ContentApi::RequireUserId(const Call& call, ApiResult& refusal) {
    const std::string* token = Field(call.fields, "token");
    if (token && IsLowerHex(*token, 64)) {
        const std::string hash = Sha256Hex(*token);
        if (auto cached = _tokens.Find(hash, call.now)) return cached;
        if (auto found = _store.FindToken(hash); found && found->second > call.now) {
            _tokens.Remember(hash, found->first, found->second);
            return found->first;
        }
    }
    refusal = Reply(reply::TOKEN_INVALID, "登录已过期，请重新登录");
    return std::nullopt;
}

// Adds a user query to RequireUserId, and runs it on a cache hit too. A token whose user no longer
// exists is answered like an expired one, which sends the client back to login.
std::optional<UserRecord> ContentApi::RequireUser(const Call& call, ApiResult& refusal) {
    const auto id = RequireUserId(call, refusal);
    if (!id) return std::nullopt;
    if (auto user = _store.FindUser(*id)) return user;
    refusal = Reply(reply::TOKEN_INVALID, "登录已过期，请重新登录");
    return std::nullopt;
}

// Starts as an array, so a user without grades gets [] and not null. Grades are sent as text: 85
// becomes "85".
nlohmann::json ContentApi::GradeList(std::int64_t userId) {
    nlohmann::json grades = nlohmann::json::array();
    for (const auto& g : _store.LatestGrades(userId)) {
        grades.push_back({{"id", g.courseId}, {"grade", std::to_string(g.grade)}});
    }
    return grades;
}

// The plain token exists only in the returned value, since the store is given its hash. The expiry
// counts from the clock at this moment and not from call.now: issued at 1000 with a lifetime of
// 3600, it is refused from 4600 on.
std::string ContentApi::IssueToken(std::int64_t userId) {
    const std::string token = RandomHex(32);
    _store.AddToken(Sha256Hex(token), userId, _clock() + _config.tokenLifetimeSeconds);
    return token;
}

// Runs a grade query on each call. `sex` is a number in the record and text in the reply, while
// age and faceImgType are passed on as the record holds them.
nlohmann::json ContentApi::UserData(const UserRecord& user) {
    return {{"userName", user.userName},
            {"sex", std::to_string(user.sex)},
            {"age", user.age},
            {"faceImgType", user.faceImgType},
            {"phoneNum", user.phone},
            {"appList", _config.appList},
            {"gradeList", GradeList(user.id)}};
}

// Each call issues a new token. A secret is added for SMS and scan logins, and its plain text
// leaves the server just this once, because the store keeps the hash.
nlohmann::json ContentApi::LoginData(const UserRecord& user, bool withSecret) {
    nlohmann::json data = {{"token", IssueToken(user.id)}};
    if (withSecret) {
        const std::string secret = RandomHex(32);
        _store.AddSecret(Sha256Hex(secret), user.id, _clock());
        data["secret"] = secret;
    }
    data["userData"] = UserData(user);
    return data;
}

// Decides whether to prompt a user who has no phone number. A registerPromptAt of 0 means not
// prompted yet; otherwise intervalDays must have passed, so with 3 days a prompt is held back
// until 259200 seconds have gone by. After that, either the account's age or its number of grades
// is enough, and the grades are counted only when the account is still too young. The 64-bit
// factor keeps the day-to-second product from overflowing int.
bool ContentApi::ShouldSuggestRegistration(const UserRecord& user, std::int64_t now) {
    const auto& rule = _config.registerPrompt;
    if (!user.phone.empty()) return false;
    if (user.registerPromptAt != 0 &&
        now - user.registerPromptAt < std::int64_t{rule.intervalDays} * 86400) {
        return false;
    }
    const bool oldEnough = now - user.createdAt >= std::int64_t{rule.afterDays} * 86400;
    return oldEnough || _store.CountGrades(user.id) >= rule.afterGrades;
}

namespace {

// A login's device fields; false (with `bad` naming the field) when one is missing or unclean.
bool ReadClient(const FieldMap& fields, LoginClient& client, std::string& bad) {
    // The device id is the one required field: absent, empty and unclean values all fail with the
    // same name in `bad`, and the caller checks whether the field was sent to tell them apart.
    const std::string* deviceId = Field(fields, "deviceId");
    if (!deviceId || deviceId->empty() || !IsCleanText(*deviceId, 128)) {
        bad = "deviceId";
        return false;
    }
    client.deviceId = *deviceId;
    // Pairs each optional field with the member it fills. An absent one leaves its member
    // unchanged, but one that is sent and unclean refuses the whole login.
    const std::pair<const char*, std::string*> optional[] = {
        {"deviceModel", &client.deviceModel}, {"sig", &client.sig}, {"version", &client.version}};
    for (const auto& [key, out] : optional) {
        if (const std::string* value = Field(fields, key)) {
            if (!IsCleanText(*value, 128)) {
                bad = key;
                return false;
            }
            *out = *value;
        }
    }
    return true;
}

ApiResult Missing(const char* field) {
    return ContentApi::Reply(reply::MISSING_FIELD, std::string("缺少参数：") + field);
}

// Without a `desc` the reply names the field; callers pass one where the user should read a
// specific message.
ApiResult Invalid(const std::string& field, std::string desc = {}) {
    return ContentApi::Reply(reply::INVALID_FIELD,
                             desc.empty() ? "参数错误：" + field : std::move(desc));
}

}  // namespace

// The token is issued before the prompt is considered and is part of both replies, so
// REGISTER_SUGGESTED is a completed login too. Storing the prompt time starts the interval that
// ShouldSuggestRegistration checks.
ApiResult ContentApi::TouristLogin(const Call& call) {
    LoginClient client;
    std::string bad;
    if (!ReadClient(call.fields, client, bad)) {
        return Field(call.fields, bad.c_str()) ? Invalid(bad) : Missing(bad.c_str());
    }
    const UserRecord user = _store.TouristLogin(client, call.now);
    const nlohmann::json data = {{"token", IssueToken(user.id)}};
    if (ShouldSuggestRegistration(user, call.now)) {
        _store.SetRegisterPromptAt(user.id, call.now);
        return Reply(reply::REGISTER_SUGGESTED, "登录手机号，学习记录永不丢失，快去登录吧！", data);
    }
    return Reply(reply::SUCCESS, "成功", data);
}

ApiResult ContentApi::LoginByPhone(const Call& call) {
    // The mere presence of `secret` selects the other login, even if it is empty or phone fields
    // were sent along with it.
    if (Field(call.fields, "secret")) return SecretLogin(call);

    const std::string* phone = Field(call.fields, "phoneNumber");
    const std::string* code = Field(call.fields, "code");
    const std::string* smsToken = Field(call.fields, "smsToken");
    if (!phone) return Missing("phoneNumber");
    if (!code) return Missing("code");
    if (!smsToken) return Missing("smsToken");
    LoginClient client;
    std::string bad;
    if (!ReadClient(call.fields, client, bad)) {
        return Field(call.fields, bad.c_str()) ? Invalid(bad) : Missing(bad.c_str());
    }
    ApiResult refusal;
    const auto user = VerifyPhone(*phone, *code, *smsToken, client, refusal);
    if (!user) return refusal;
    ServerLog()->info("login/LoginByPhone: user {} signed in by SMS code", user->id);
    return Reply(reply::SUCCESS, "登录成功", LoginData(*user, true));
}

// Shared by LoginByPhone and the scan page. The forms of phone, code and token are checked first,
// so malformed input never reaches CheckSmsCode. A malformed token is answered as an expired code,
// since the user's remedy is the same: request a new one.
std::optional<UserRecord> ContentApi::VerifyPhone(const std::string& phone, const std::string& code,
                                                  const std::string& smsToken,
                                                  const LoginClient& client, ApiResult& refusal) {
    if (!IsPhoneNumber(phone)) {
        refusal = Invalid("phoneNumber", "请输入正确的手机号码！");
        return std::nullopt;
    }
    if (!IsDigits(code, 4)) {
        refusal = Invalid("code", "请输入正确的验证码！");
        return std::nullopt;
    }
    if (!IsLowerHex(smsToken, 64)) {
        refusal = Reply(reply::SMS_CODE_EXPIRED, "验证码已失效，请重新获取");
        return std::nullopt;
    }
    const std::int64_t now = _clock();
    // The code is hashed together with the token because four digits alone have just 10,000
    // possible hashes. The order, token then code, must match the one in RequestSmsCode, or no
    // code would ever be accepted.
    switch (_store.CheckSmsCode(Sha256Hex(smsToken), phone, Sha256Hex(smsToken + code),
                                _config.sms.maxAttempts, now)) {
        case SmsCheck::Ok:
            return _store.PhoneLogin(phone, client, now);
        case SmsCheck::Wrong:
            refusal = Reply(reply::SMS_CODE_WRONG, "验证码错误，请重新输入");
            break;
        case SmsCheck::Exhausted:
            refusal = Reply(reply::SMS_CODE_EXHAUSTED, "验证码错误次数过多，请重新获取");
            break;
        case SmsCheck::Expired:
        case SmsCheck::Unknown:
            refusal = Reply(reply::SMS_CODE_EXPIRED, "验证码已失效，请重新获取");
    }
    return std::nullopt;
}

// Relies on LoginByPhone having found the field; at() would throw without it.
ApiResult ContentApi::SecretLogin(const Call& call) {
    const std::string& secret = call.fields.at("secret");
    if (!IsLowerHex(secret, 64)) return Reply(reply::SECRET_MALFORMED, "登录信息无效");
    const std::string hash = Sha256Hex(secret);
    const auto found = _store.FindSecret(hash);
    if (!found) return Reply(reply::SECRET_UNKNOWN, "登录信息已失效");
    // A secret exactly at its lifetime still works: with 30 days the limit is 2592000 seconds, and
    // one second more expires it. The expired entry is deleted, so trying it again is answered as
    // unknown.
    if (call.now - found->second > _config.secretLifetimeDays * 86400) {
        _store.DeleteSecret(hash);
        return Reply(reply::SECRET_EXPIRED, "登录已过期，请重新登录");
    }
    const auto user = _store.FindUser(found->first);
    if (!user) return Reply(reply::SECRET_UNKNOWN, "登录信息已失效");
    // Reached only once the user has been found, so a refused login does not touch the secret.
    _store.TouchSecret(hash, call.now);
    // The secret stays what the device holds (only its hash is kept), so none is sent back.
    return Reply(reply::SUCCESS, "登录成功", LoginData(*user, false));
}

ApiResult ContentApi::SendSms(const Call& call) {
    const std::string* type = Field(call.fields, "type");
    const std::string* phone = Field(call.fields, "phoneNumber");
    if (!type) return Missing("type");
    if (!phone) return Missing("phoneNumber");
    if (*type != "1") return Invalid("type");
    // The request names no device, so the client's address stands for it.
    return RequestSmsCode(*phone, "addr:" + call.remoteAddress);
}

// Also called by the scan page, with a device key of its own choosing. The limits are sliding
// windows ending now, not calendar days or hours: any code to this number within the resend
// interval, the number's count over 86400 seconds, and the device key's count over 3600 seconds.
// Reaching one of them is enough to refuse.
ApiResult ContentApi::RequestSmsCode(const std::string& phone, const std::string& deviceKey) {
    if (!IsPhoneNumber(phone)) return Invalid("phoneNumber", "请输入正确的手机号码！");
    const std::int64_t now = _clock();
    const auto& limits = _config.sms;
    if (_store.CountSmsByPhoneSince(phone, now - limits.resendIntervalSeconds) > 0 ||
        _store.CountSmsByPhoneSince(phone, now - 86400) >= limits.maxPerNumberPerDay ||
        _store.CountSmsByDeviceSince(deviceKey, now - 3600) >= limits.maxPerDevicePerHour) {
        return Reply(reply::RATE_LIMITED, "验证码发送过于频繁，请稍后再试");
    }
    const std::string smsToken = RandomHex(32);
    const std::string code = RandomDigits(4);
    // Rounds up to whole minutes, so a short lifetime is not announced as 0: 300 seconds give 5,
    // 301 give 6 and 30 give 1.
    const int minutes = (limits.codeLifetimeSeconds + 59) / 60;
    // Sending comes before storing, so a failed SMS leaves no code behind and the client gets no
    // token for it.
    if (!_sms.Send(phone, "【Orvella】您的验证码是" + code + "，" + std::to_string(minutes) +
                              "分钟内有效。")) {
        ServerLog()->error("code/sms: the SMS could not be sent");
        ApiResult r = Reply(reply::SERVER_ERROR, "短信发送失败，请稍后再试");
        r.httpStatus = 500;
        return r;
    }
    _store.AddSmsCode(Sha256Hex(smsToken), phone, deviceKey, Sha256Hex(smsToken + code), now,
                      now + limits.codeLifetimeSeconds);
    // `data` is the bare token string, not an object. The client has to send it back as smsToken
    // with the code the user types.
    return Reply(reply::SUCCESS, "验证码已发送", smsToken);
}

// Ties the session to the user who shows the code, which is how GetLoginStatus finds it later
// without being sent an id. The plain id appears in the link alone.
ApiResult ContentApi::GetQrcode(const Call& call) {
    ApiResult refusal;
    const auto user = RequireUser(call, refusal);
    if (!user) return refusal;
    const std::string id = RandomHex(32);
    _store.AddQrSession(Sha256Hex(id), user->id, call.now, call.now + _config.qrLifetimeSeconds);
    return Reply(reply::SUCCESS, "成功", {{"link", _config.publicBaseUrl + "scan?s=" + id}});
}

// Polled by the device that shows the code. It looks at the caller's latest session, so after a
// refresh an earlier code no longer signs this device in. An unconfirmed session answers
// SCAN_PENDING and remains usable.
ApiResult ContentApi::GetLoginStatus(const Call& call) {
    ApiResult refusal;
    const auto user = RequireUser(call, refusal);
    if (!user) return refusal;
    const auto session = _store.LatestQrSession(user->id);
    if (!session || session->consumed || session->expiresAt <= call.now) {
        return Reply(reply::SCAN_EXPIRED, "二维码已失效，请刷新");
    }
    if (!session->confirmedUserId) return Reply(reply::SCAN_PENDING, "等待手机确认登录");
    // The store's answer decides, not the session read above: another poll may have consumed it in
    // between, and going on regardless would hand out a second token and secret for one
    // confirmation.
    if (!_store.ConsumeQrSession(session->idHash)) {
        return Reply(reply::SCAN_EXPIRED, "二维码已失效，请刷新");
    }
    // The login is for the user who confirmed on the phone, not for the caller whose token was
    // used to poll.
    const auto phoneUser = _store.FindUser(*session->confirmedUserId);
    if (!phoneUser) return Reply(reply::SCAN_EXPIRED, "二维码已失效，请刷新");
    ServerLog()->info("login/getLoginStatus: user {} signed in by scan", phoneUser->id);
    return Reply(reply::SUCCESS, "登录成功", LoginData(*phoneUser, true));
}

// A look without changes: malformed, unknown, consumed, already confirmed and expired sessions all
// give nothing. A session expiring at this very second counts as expired, as in GetLoginStatus.
std::optional<QrSession> ContentApi::PendingScan(const std::string& sessionId) {
    if (!IsLowerHex(sessionId, 64)) return std::nullopt;
    auto session = _store.FindQrSession(Sha256Hex(sessionId));
    if (!session || session->consumed || session->confirmedUserId ||
        session->expiresAt <= _clock()) {
        return std::nullopt;
    }
    return session;
}

// Does not depend on an earlier PendingScan, whose result may be outdated by now. The store gets
// the current time and its answer is returned as it is.
bool ContentApi::ConfirmScan(const std::string& sessionId, std::int64_t userId) {
    if (!IsLowerHex(sessionId, 64)) return false;
    return _store.ConfirmQrSession(Sha256Hex(sessionId), userId, _clock());
}

// Tries the stored setting, then the configured value as an integer or as text, and ends at 0.
// std::stoll throws on text that is no number or is out of range; the empty catch blocks let the
// search go on to the next source.
std::int64_t CurrentVersionCode(Store& store, const ServerConfig& config) {
    if (auto stored = store.GetSetting(VERSION_CODE_SETTING)) {
        try {
            return std::stoll(*stored);
        } catch (...) {
        }
    }
    if (auto it = config.module.find("versionCode"); it != config.module.end()) {
        if (it->is_number_integer()) return it->get<std::int64_t>();
        if (it->is_string()) {
            try {
                return std::stoll(it->get<std::string>());
            } catch (...) {
            }
        }
    }
    return 0;
}

void SetVersionCode(Store& store, std::int64_t versionCode) {
    store.SetSetting(VERSION_CODE_SETTING, std::to_string(versionCode));
}

std::int64_t ContentApi::VersionCode() { return CurrentVersionCode(_store, _config); }

ApiResult ContentApi::GetModule(const Call& call) {
    ApiResult refusal;
    if (!RequireUserId(call, refusal)) return refusal;
    // A copy, because the configuration is shared by all requests. The two assignments below
    // replace any configured resUrl and versionCode, and the version goes out as text.
    nlohmann::json data = _config.module;
    data["resUrl"] = _config.ResUrl();
    data["versionCode"] = std::to_string(VersionCode());
    return Reply(reply::SUCCESS, "成功", std::move(data));
}

ApiResult ContentApi::GetCourseList(const Call& call) {
    ApiResult refusal;
    const auto userId = RequireUserId(call, refusal);
    if (!userId) return refusal;
    return Reply(reply::SUCCESS, "成功",
                 {{"appList", _config.appList}, {"gradeList", GradeList(*userId)}});
}

ApiResult ContentApi::GetUserInfo(const Call& call) {
    ApiResult refusal;
    const auto user = RequireUser(call, refusal);
    if (!user) return refusal;
    return Reply(reply::SUCCESS, "成功", {{"userData", UserData(*user)}});
}

ApiResult ContentApi::SaveUserInfo(const Call& call) {
    ApiResult refusal;
    const auto user = RequireUser(call, refusal);
    if (!user) return refusal;
    // All four must be present before the at() calls below, which would throw and turn a missing
    // field into a 500 reply.
    const char* required[] = {"userName", "sex", "age", "faceImgType"};
    for (const char* key : required) {
        if (!Field(call.fields, key)) return Missing(key);
    }
    const std::string& name = call.fields.at("userName");
    const std::string& sex = call.fields.at("sex");
    const std::string& age = call.fields.at("age");
    const std::string& face = call.fields.at("faceImgType");
    // The app checks the same rule before sending, so a refusal here says the same thing.
    if (const NicknameProblem problem = CheckNickname(name); problem != NicknameProblem::None) {
        return Invalid("userName", NicknameRefusal(problem));
    }
    if (sex != "0" && sex != "1") return Invalid("sex");
    if (!IsIntegerIn(age, 1, _config.maxAge)) return Invalid("age", "请输入正确的年龄!");
    if (!IsIntegerIn(face, 1, _config.avatarCount)) return Invalid("faceImgType");

    _store.UpdateProfile(user->id, name, sex == "1" ? 1 : 0, age, face);
    // Read again so the reply shows the profile as stored. If the user can't be found any more,
    // the record from before the update is answered.
    const auto updated = _store.FindUser(user->id);
    return Reply(reply::SUCCESS, "修改成功", {{"userData", UserData(updated ? *updated : *user)}});
}

ApiResult ContentApi::SaveGrade(const Call& call) {
    ApiResult refusal;
    const auto user = RequireUser(call, refusal);
    if (!user) return refusal;
    const std::string* course = Field(call.fields, "appId");
    const std::string* grade = Field(call.fields, "grade");
    if (!course) return Missing("appId");
    if (!grade) return Missing("grade");
    if (!IsIdentifier(*course)) return Invalid("appId");
    if (!IsIntegerIn(*grade, 0, 100)) return Invalid("grade");
    // The range check above keeps the value within 0 to 100, so std::stoi can't overflow.
    const int value = std::stoi(*grade);
    _store.SaveGrade(user->id, *course, value, call.now);
    return Reply(reply::SUCCESS, "成绩已保存", {{"id", *course}, {"grade", std::to_string(value)}});
}

ApiResult ContentApi::GetActivity(const Call& call) {
    ApiResult refusal;
    if (!RequireUserId(call, refusal)) return refusal;
    const auto& a = _config.activity;
    if (!a.is_object()) return Reply(reply::NO_ACTIVITY, "暂无活动");
    // A missing or zero bound leaves that side open. The start is included and the end is not:
    // with 1000 and 2000, the activity shows from 1000 to 1999.
    const auto start = a.value("start", std::int64_t{0});
    const auto end = a.value("end", std::int64_t{0});
    if ((start != 0 && call.now < start) || (end != 0 && call.now >= end)) {
        return Reply(reply::NO_ACTIVITY, "暂无活动");
    }
    return Reply(
        reply::SUCCESS, "成功",
        {{"notice", {{"imgUrl", a.value("imgUrl", "")}, {"jumpPanel", a.value("jumpPanel", "")}}}});
}

ApiResult ContentApi::SaveAnalytics(const Call& call) {
    ApiResult refusal;
    if (!RequireUserId(call, refusal)) return refusal;
    const std::string* value = Field(call.fields, "value");
    if (!value) return Missing("value");
    // With exceptions turned off, bad JSON comes back as a discarded value and is refused as an
    // invalid field instead of ending in a 500 reply.
    const auto json = nlohmann::json::parse(*value, nullptr, false);
    if (json.is_discarded() || !json.is_object() || json.empty() || json.size() > 200) {
        return Invalid("value");
    }
    // Collected first and stored after the loop, so one bad entry refuses the whole batch and
    // nothing of it is counted.
    std::map<std::string, std::int64_t> counts;
    for (const auto& [event, count] : json.items()) {
        if (!IsIdentifier(event, 64) || !count.is_number_integer()) return Invalid("value");
        // An unsigned number above the signed 64-bit range turns negative here and is caught by
        // the check below. Fractions such as 1.5 were already refused as non-integers.
        const auto n = count.get<std::int64_t>();
        if (n < 0 || n > 1'000'000) return Invalid("value");
        counts[event] = n;
    }
    // The counts are filed under the server's UTC day, and the user's id is not passed along.
    _store.AddAnalytics(Day(call.now), counts);
    return Reply(reply::SUCCESS, "成功");
}

ApiResult ContentApi::SaveUserSource(const Call& call) {
    ApiResult refusal;
    const auto user = RequireUser(call, refusal);
    if (!user) return refusal;
    const std::string* source = Field(call.fields, "userSource");
    if (!source) return Missing("userSource");
    if (source->empty() || !IsCleanText(*source, 64)) return Invalid("userSource");
    _store.SaveUserSource(user->id, *source, call.now);
    return Reply(reply::SUCCESS, "成功");
}

}  // namespace orvella
