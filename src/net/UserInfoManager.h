// UserInfoManager: everything the app knows about the signed-in user and the current run (the
// record, token, channel, menu configuration values, selections screens hand to each other), and
// the owner of every key the app writes to the settings store.
//
// The login secret is a credential: it lives in protected storage (SecretStore) under
// "Login_secret". A value an earlier installation left in the plain settings store under that key
// is read once, moved to protected storage and removed from the plain store.
//
// Main thread only. The app creates one instance at start-up and publishes it via SetInstance.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "src/net/ContentCatalog.h"
#include "src/net/SignalType.h"
#include "src/net/UserInfo.h"

namespace engine {
class SecretStore;
class SettingsStore;
}  // namespace engine

namespace orvella {

class UserPrompts;
class WebRequest;

class UserInfoManager {
public:
    struct Services {
        engine::SettingsStore* settings = nullptr;
        engine::SecretStore* secrets = nullptr;
        WebRequest* web = nullptr;
        const ContentCatalog* catalog = nullptr;
        UserPrompts* prompts = nullptr;
    };

    explicit UserInfoManager(Services services);

    static UserInfoManager* Instance() { return _instance; }
    static void SetInstance(UserInfoManager* instance) { _instance = instance; }

    bool DirectlyOpen = false;
    bool IsFirstLogin = true;
    std::string SelectedMenuName = "class";
    std::string SelectedCourseId = "3";
    std::string SelectedARCourseId;
    std::map<std::string, std::string> SelectedModelIdDc;
    std::string SelectedTestId = "1";
    std::string BannerImg;
    std::string BannerUrl;
    std::string AppDownloadUrl;
    std::string AppShareUrl;

    UserInfo& GetUserInfo() { return _userInfo; }
    const std::string& GetToken() const { return _userInfo.Token; }

    void SetSigName(SignalType signal) { _sig = signal; }
    SignalType GetSigType() const { return _sig; }
    std::string GetSigName() const;

    int GetResourceVersionCode() const;
    void SetResourceVersionCode(int version);
    // The resource server's address of the last menu configuration, or empty.
    std::string GetResServerAddress() const;
    void SetResServerAddress(const std::string& address);

    void InitUserInfo(const nlohmann::json& data);
    void UpdateUserInfo();
    void SetUserAppList(const nlohmann::json& appList);
    void SetAppLocalData();
    // The course list and the grades kept on the device (for a start without the server).
    void GetAppLocalData();
    std::vector<std::string> GetUserAppList() const;
    std::vector<CatalogAR> GetUserARList() const;
    // The server's grade list is the whole truth about the user's grades: it replaces the
    // grades known here and the copy kept on the device (so a grade the server accepted just
    // before the app was killed, and never written here, comes back at the next sign-in).
    void SetUserGradeList(const nlohmann::json& gradeList);
    // A grade the server accepted: kept in the record and on the device.
    void SetTestScore(const std::string& courseId, const std::string& score);
    void ClearUserInfo();

    void SetUserSecret(const std::string& secret);
    std::string GetUserSecret();

    void SetCourseCreateTime(const std::string& courseId);
    int64_t GetCourseCreateTime(const std::string& courseId) const;

    std::string GetSelectedModelId(const std::string& courseId) const;
    void SetSelectModelId(const std::string& courseId, const std::string& modelId);

    bool UserFirstLogin() const;
    void SetUserFirstLogin();

    // Whether the content server has counted the AR entry this installation first came through.
    bool ARUserSourceRecorded() const;
    void SetARUserSourceRecorded();

private:
    static inline UserInfoManager* _instance = nullptr;

    void saveTestScores();
    void loadTestScores();

    Services _services;
    UserInfo _userInfo;
    SignalType _sig = SignalType::test;
};

}  // namespace orvella
