/*
 * Keeps the user's record in memory and mirrors the course list and the grades to the settings
 * store, so that a start without the server can restore them. Server replies come in through
 * UpdateUserInfo or InitUserInfo, which hand each part to a setter; the setters for courses and
 * grades also write the device copy. GetAppLocalData goes the other way, from the store into the
 * record. The login secret takes its own route through protected storage. Flags, the version code
 * and course times are read from the store at each call, with no copy held here.
 */
#include "src/net/UserInfoManager.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/SecretStore.h"
#include "engine/storage/SettingsStore.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserPrompts.h"
#include "src/net/WebRequest.h"

namespace orvella {

using engine::Log;

namespace {

// Whole seconds since 1970-01-01 UTC, rounded to the nearest second.
int64_t nowSeconds() {
    using namespace std::chrono;
    double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    // With the default rounding mode a tie goes to the even second: 10.5 gives 10 and 11.5 gives
    // 12. A stamp can therefore lie up to half a second ahead of the clock.
    return static_cast<int64_t>(std::nearbyint(seconds));
}

}  // namespace

// The pointers are borrowed, not owned, so the services must outlive this object. The methods that
// work on the store need settings; web, secrets, catalog and prompts may stay null and are checked
// where they are used.
UserInfoManager::UserInfoManager(Services services) : _services(services) {}

std::string UserInfoManager::GetSigName() const { return std::string(SignalTypeName(_sig)); }

int UserInfoManager::GetResourceVersionCode() const {
    return _services.settings->GetInt(Constant::PLAYER_KEY_VERSION, 0);
}

void UserInfoManager::SetResourceVersionCode(int version) {
    _services.settings->SetInt(Constant::PLAYER_KEY_VERSION, version);
}

std::string UserInfoManager::GetResServerAddress() const {
    return _services.settings->GetString(Constant::PLAYER_KEY_RES_SERVER);
}

void UserInfoManager::SetResServerAddress(const std::string& address) {
    // An unchanged address causes no write to the store.
    if (GetResServerAddress() != address) {
        _services.settings->SetString(Constant::PLAYER_KEY_RES_SERVER, address);
    }
}

// Merges a reply into the record: a field the reply lacks keeps its old value, except the phone
// number. Token and secret sit beside "userData", not inside it, and are taken first, so they are
// kept even when "userData" is missing.
void UserInfoManager::InitUserInfo(const nlohmann::json& data) {
    if (auto token = ReplyText(data, "token")) {
        _userInfo.Token = *token;
    }
    if (auto secret = ReplyText(data, "secret")) {
        SetUserSecret(*secret);
    }
    const nlohmann::json* u = ReplyValue(data, "userData");
    if (u == nullptr || !u->is_object()) {
        return;
    }
    if (auto age = ReplyText(*u, "age")) {
        _userInfo.Age = *age;
    }
    if (auto face = ReplyText(*u, "faceImgType")) {
        _userInfo.ImgType = *face;
    }
    if (auto sex = ReplyText(*u, "sex")) {
        int value = 0;
        // Reads the leading number and ignores what follows, so "1x" gives 1. A number too large
        // for int reports an error as well and is not taken.
        auto result = std::from_chars(sex->data(), sex->data() + sex->size(), value);
        // A text that is no number leaves the value as it was instead of throwing.
        if (result.ec == std::errc{}) {
            _userInfo.Sex = value;
        }
    }
    if (auto name = ReplyText(*u, "userName")) {
        _userInfo.UserName = *name;
    }
    // Reset to empty when absent, unlike the fields above: an empty number marks a tourist, and
    // UpdateUserInfo chooses its address by it.
    _userInfo.PhoneNum = ReplyText(*u, "phoneNum").value_or("");
    if (const nlohmann::json* apps = ReplyValue(*u, "appList")) {
        SetUserAppList(*apps);
    }
    if (const nlohmann::json* grades = ReplyValue(*u, "gradeList")) {
        SetUserGradeList(*grades);
    }
}

void UserInfoManager::UpdateUserInfo() {
    if (_services.web == nullptr) {
        return;
    }
    // Fixed when the request is sent and captured by the callback, so the reply is read in the
    // form that was asked for, even if the record changes in between.
    bool tourist = _userInfo.PhoneNum.empty();
    const std::string& url =
        tourist ? Constant::HTTP_GET_TOURIST_INFO : Constant::HTTP_GET_USER_INFO;
    FieldMap fields{{"token", _userInfo.Token}};
    _services.web->HttpRequest(
        fields, url, [this, tourist](const std::string& code, const nlohmann::json& reply) {
            // Any code but "1000" leaves the record untouched; the user sees the server's "desc",
            // or an empty text when there is none.
            if (code != "1000") {
                if (_services.prompts != nullptr) {
                    _services.prompts->Toast(ReplyText(reply, "desc").value_or(""));
                }
                return;
            }
            const nlohmann::json* data = ReplyValue(reply, "data");
            if (data == nullptr) {
                return;
            }
            // A signed-in user's reply may refresh the whole record. A tourist's reply updates
            // courses and grades alone, so token, secret and phone number stay as they are.
            if (!tourist) {
                InitUserInfo(*data);
                return;
            }
            if (const nlohmann::json* apps = ReplyValue(*data, "appList")) {
                SetUserAppList(*apps);
            }
            if (const nlohmann::json* grades = ReplyValue(*data, "gradeList")) {
                SetUserGradeList(*grades);
            }
        });
}

void UserInfoManager::SetUserAppList(const nlohmann::json& appList) {
    if (!appList.is_array()) {
        Log::Warn("USER: appList is not a list, ignored");
        return;
    }
    // Replaces the list rather than adding to it. Entries that JsonText cannot turn into text are
    // skipped, and the order of the rest is kept.
    _userInfo.AppList.clear();
    for (const nlohmann::json& id : appList) {
        if (auto text = JsonText(id)) {
            _userInfo.AppList.push_back(*text);
        }
    }
    SetAppLocalData();
}

// Stores the ids as one comma-separated text: {"1", "3"} becomes "1,3". An id must not contain a
// comma, because GetAppLocalData splits at each one. An empty list leaves the stored text as it
// was.
void UserInfoManager::SetAppLocalData() {
    if (_userInfo.AppList.empty()) {
        return;
    }
    std::string joined;
    for (size_t i = 0; i < _userInfo.AppList.size(); ++i) {
        joined += (i == 0 ? "" : ",") + _userInfo.AppList[i];
    }
    _services.settings->SetString(Constant::PLAYER_KEY_APP_SHOW, joined);
}

void UserInfoManager::GetAppLocalData() {
    // Comes before the course list, because the early return for an empty list would otherwise
    // skip the grades.
    loadTestScores();
    std::string stored = _services.settings->GetString(Constant::PLAYER_KEY_APP_SHOW);
    if (stored.empty()) {
        return;
    }
    _userInfo.AppList.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = stored.find(',', start);
        // With "1,3" the first round takes "1" and moves start to 2. The second finds no comma;
        // npos - start is still far larger than the text, and substr cuts it to what is left, "3".
        _userInfo.AppList.push_back(stored.substr(start, comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
}

// The user's ids that the catalog knows, in the record's order. The record itself keeps unknown
// ids, so they reappear here once the catalog has them. Without a catalog the result is empty.
std::vector<std::string> UserInfoManager::GetUserAppList() const {
    std::vector<std::string> ids;
    for (const std::string& id : _userInfo.AppList) {
        if (_services.catalog != nullptr && _services.catalog->GetCourseInfoById(id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Depends on the catalog alone, not on the user's record, and returns copies the caller may keep.
std::vector<CatalogAR> UserInfoManager::GetUserARList() const {
    std::vector<CatalogAR> list;
    if (_services.catalog == nullptr) {
        return list;
    }
    for (const CatalogAR& ar : _services.catalog->ARs()) {
        if (ar.bSupported && ar.bEnable) {
            list.push_back(ar);
        }
    }
    return list;
}

void UserInfoManager::SetUserGradeList(const nlohmann::json& gradeList) {
    if (!gradeList.is_array()) {
        return;
    }
    // Filled aside and then swapped in, so ids the server no longer lists disappear. An empty
    // array clears all grades, while a value that is no array changes nothing. If an id occurs
    // twice, the later grade wins.
    std::map<std::string, std::string> grades;
    for (const nlohmann::json& entry : gradeList) {
        auto grade = ReplyText(entry, "grade");
        auto id = ReplyText(entry, "id");
        if (grade && id) {
            grades[*id] = *grade;
        }
    }
    _userInfo.TestScoreDc = std::move(grades);
    saveTestScores();
}

void UserInfoManager::SetTestScore(const std::string& courseId, const std::string& score) {
    _userInfo.TestScoreDc[courseId] = score;
    saveTestScores();
}

void UserInfoManager::saveTestScores() {
    if (_services.settings == nullptr) {
        return;
    }
    // The whole map is written each time as one object such as {"3":"90"}, so a grade removed from
    // the map also leaves the device.
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [id, grade] : _userInfo.TestScoreDc) stored[id] = grade;
    _services.settings->SetString(Constant::PLAYER_KEY_TEST_SCORES, stored.dump());
}

// Merges into the record: a stored grade overwrites the one with the same id, and other ids in
// memory stay.
void UserInfoManager::loadTestScores() {
    if (_services.settings == nullptr) {
        return;
    }
    const std::string text = _services.settings->GetString(Constant::PLAYER_KEY_TEST_SCORES);
    if (text.empty()) {
        return;
    }
    // The last argument turns exceptions off: broken text yields a discarded value, which fails
    // the is_object test below.
    const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
    if (!stored.is_object()) {
        Log::Warn("USER: the grades kept on the device are unreadable, ignored");
        return;
    }
    for (const auto& [id, grade] : stored.items()) {
        if (grade.is_string()) _userInfo.TestScoreDc[id] = grade.get<std::string>();
    }
}

// Puts the record back to its defaults, so AppList holds the five built-in ids again. The copies
// in the settings store and in protected storage are not touched.
void UserInfoManager::ClearUserInfo() { _userInfo = UserInfo(); }

void UserInfoManager::SetUserSecret(const std::string& secret) {
    _userInfo.Secret = secret;
    if (_services.secrets == nullptr ||
        !_services.secrets->Store(Constant::PLAYER_KEY_LOGIN_SECRET, secret)) {
        // Never fall back to the plain store: the next start signs in as a tourist instead.
        Log::Error("USER: the login secret could not be kept in protected storage");
        return;
    }
    // GetUserSecret looks at the plain key first, so an old value left there would win over the
    // secret just stored and then overwrite it.
    _services.settings->DeleteKey(Constant::PLAYER_KEY_LOGIN_SECRET);
}

// Returns the stored secret without copying it into the record; empty when there is none.
std::string UserInfoManager::GetUserSecret() {
    engine::SettingsStore& settings = *_services.settings;
    if (settings.HasKey(Constant::PLAYER_KEY_LOGIN_SECRET)) {
        // Left by an earlier installation in the plain store: move it once.
        std::string legacy = settings.GetString(Constant::PLAYER_KEY_LOGIN_SECRET);
        if (_services.secrets != nullptr &&
            _services.secrets->Store(Constant::PLAYER_KEY_LOGIN_SECRET, legacy)) {
            // Deleted only after the protected copy was written. If that fails, the plain value
            // stays and the move is tried again at the next call.
            settings.DeleteKey(Constant::PLAYER_KEY_LOGIN_SECRET);
            Log::Info("USER: moved the login secret to protected storage");
        }
        return legacy;
    }
    if (_services.secrets == nullptr) {
        return {};
    }
    return _services.secrets->Load(Constant::PLAYER_KEY_LOGIN_SECRET).value_or("");
}

void UserInfoManager::SetCourseCreateTime(const std::string& courseId) {
    _services.settings->SetString(Constant::PLAYER_CLICK_COURSE_TIME + courseId,
                                  std::to_string(nowSeconds()));
}

// Gives 0 both for a course with no stored time and for text that does not start with a number.
int64_t UserInfoManager::GetCourseCreateTime(const std::string& courseId) const {
    std::string text = _services.settings->GetString(Constant::PLAYER_CLICK_COURSE_TIME + courseId);
    int64_t value = 0;
    if (text.empty() ||
        std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
        return 0;
    }
    return value;
}

std::string UserInfoManager::GetSelectedModelId(const std::string& courseId) const {
    // Uses find, since operator[] would add an empty entry for each course asked about.
    auto it = SelectedModelIdDc.find(courseId);
    return it == SelectedModelIdDc.end() ? "1" : it->second;
}

void UserInfoManager::SetSelectModelId(const std::string& courseId, const std::string& modelId) {
    SelectedModelIdDc[courseId] = modelId;
}

bool UserInfoManager::UserFirstLogin() const {
    // A missing key counts as 1, so this holds until SetUserFirstLogin writes 0. The IsFirstLogin
    // field is separate and is not changed by either method.
    return _services.settings->GetInt(Constant::PLAYER_FIRST_LOGIN, 1) == 1;
}

void UserInfoManager::SetUserFirstLogin() {
    _services.settings->SetInt(Constant::PLAYER_FIRST_LOGIN, 0);
}

bool UserInfoManager::ARUserSourceRecorded() const {
    // Here a missing key means 0, not yet recorded.
    return _services.settings->GetInt(Constant::PLAYER_RECORD_AR_USER, 0) != 0;
}

void UserInfoManager::SetARUserSourceRecorded() {
    _services.settings->SetInt(Constant::PLAYER_RECORD_AR_USER, 1);
}

}  // namespace orvella
