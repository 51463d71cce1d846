// SettingPanel: the window for the account and the "about" page. The account tab shows exactly
// one of the login area ("register", RegisterPanel, for a user without a bound phone number),
// the profile ("info": avatar "atlas/face/" + number, phone number, nickname, sex, age) and the
// profile editor ("edit": avatar chooser, nickname, sex, age grid, save). The profile's "quit"
// asks, logs out through a new tourist sign-in and shows the login area only once that sign-in
// has completed. "share" shares the app's page, "storage" opens the parents' storage page behind
// the parents' gate (OpenStoragePage), "window/rightTip/privacy" opens the privacy policy.
//
// Saving checks the nickname with the rule the server also applies (NicknameRule.h), then the
// age; unchanged values send nothing. Replies that arrive after the window closed are dropped.
//
// Remote-control mode: the focus starts on the account tab, moving it between the two tab
// buttons switches the tab, and the profile shows only the avatar and the phone number.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "src/app/Window.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class RegisterPanel;

class SettingPanel : public Window {
    ORVELLA_COMPONENT(SettingPanel)

public:
    static constexpr const char* SCAN_PROMPT = "您还未登录，请扫描二维码登录！";
    static constexpr const char* QUIT_QUESTION = "你确定要退出该账户吗？";
    static constexpr const char* LOGGED_OUT = "已退出登陆！";
    static constexpr const char* ENTER_AGE = "请输入年龄!";
    static constexpr const char* SAVED = "修改成功！";
    static constexpr const char* NO_SHARE_PAGE = "分享暂不可用，请稍后再试！";
    static constexpr const char* FACE_PATH = "atlas/face/";
    // A logout's sign-in that has not completed after this long with nothing on its way (it was
    // refused, or the network is gone) still ends in the login area: the record is gone anyway.
    static constexpr float LOGOUT_GIVE_UP_SECONDS = 20.0f;

    // Signs in again after the record was cleared (the login flow's UserLogin); done runs when
    // the new sign-in completed. Set by the app's assembly.
    using SignIn = std::function<void(std::function<void()> done)>;
    static void SetSignIn(SignIn signIn);
    // Shares the app's page (the sharing service); unset, the page opens in the browser.
    using ShareApp = std::function<void(const std::string& url)>;
    static void SetShareApp(ShareApp share);

    // The login component inside "register" (a template reference).
    engine::Ref<RegisterPanel> Register;
    // Run after a login made in this window.
    std::function<void()> RefreshCallback;

    void Init() override;
    void Back() override;

    void showAccountOrAbout(bool account);
    void showPrivacy(bool show);
    void initUserInfoUI();
    void initEditUI();
    void saveInfo();
    void logout();

    // ---- Queries (tests, diagnostics) ----
    bool IsSaving() const { return _bSaving; }
    bool IsLoggingOut() const { return _bLoggingOut; }
    const std::string& ChosenFace() const { return _faceImgType; }

protected:
    void Update() override;

private:
    void logoutDone();
    void showRegister();
    void showOnly(const char* area);
    void wireEditor();
    void chooseFace(const std::string& number);
    void setFace(const char* imagePath, const std::string& number);
    void onTabFocus(engine::SceneObject* focused);

    engine::Ref<engine::SceneObject> _trButtons;
    engine::Ref<engine::SceneObject> _trAccount;
    engine::Ref<engine::SceneObject> _trAbout;
    engine::Ref<engine::SceneObject> _trInfo;
    engine::Ref<engine::SceneObject> _trEdit;
    engine::Ref<engine::SceneObject> _trRightPrivacy;
    std::string _faceImgType = "1";
    int _sex = 0;
    bool _bWired = false;
    bool _bEditWired = false;
    bool _bPrivacyWired = false;
    bool _bSaving = false;
    bool _bLoggingOut = false;
    float _logoutSeconds = 0.0f;
};

}  // namespace orvella
