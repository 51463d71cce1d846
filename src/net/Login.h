// Login: the start-up sequence that follows the first screen. It signs the device in to the
// content server (tourist login, or the secret of an earlier phone login), fetches the user's
// course list and the menu configuration, offers an app update or shows the server's notice,
// replaces the bundle manifest when its version changed, brings the main packages "atlas",
// "sounds" and "config" up to date and finally lets the menu load the content tables (or carries
// out a direct launch). Without a network it starts from what is already on the device; a first
// start without a network can only quit.
//
// It lives on the application controller's object and also serves later sign-ins: WebRequest's
// relogin after an expired token (requests refused at once share one sign-in), and the settings'
// logout (UserLogin).
//
// Start-up never ends without a usable menu: when the sign-in or the menu configuration is
// refused (an error code, also after WebRequest's relogin and resend), it signs in afresh as a
// tourist up to START_RETRIES times, RETRY_SECONDS apart, without a message; then it shows the
// server's text and goes on from what is on the device, as an offline start does, or (a first
// start with nothing on the device) asks to retry.
//
// Everything it needs from the rest of the app comes in through Host, so the flow runs the same
// against the app's shell (MakeAppLoginHost, LoginAppHost.h) and in tests. The host is taken at
// Start, so the controller's flags set during start-up are the ones read.
//
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "src/net/SignalType.h"

namespace orvella {

class ResUpdate;
class UserInfoManager;
class UserPrompts;
class WebRequest;

class Login : public engine::Component {
    ORVELLA_COMPONENT(Login)

public:
    // Timers (owner "Login").
    static constexpr const char* NEED_REGISTER_TIMER = "needRegister";
    static constexpr float NEED_REGISTER_SECONDS = 6.0f;
    static constexpr const char* SHOW_NOTICE_TIMER = "shownotice";
    static constexpr float SHOW_NOTICE_SECONDS = 5.0f;
    static constexpr const char* RETRY_TIMER = "loginRetry";
    static constexpr const char* COURSE_LIST_RETRY_TIMER = "courseListRetry";
    static constexpr float RETRY_SECONDS = 0.3f;
    static constexpr int START_RETRIES = 2;
    static constexpr const char* START_FAILED = "网络错误,请连接网络后重试！";

    static constexpr const char* NO_NET_SOUND = "sounds/other/noNet";
    static constexpr const char* FIRST_START_NEEDS_NET = "首次登陆需要连接网络哦!";
    static constexpr const char* UPDATE_CONFIRM_TEXT = "去更新";
    static constexpr const char* CONFIG_FAILED = "下载数据失败，请检查网络并重试！";
    static constexpr const char* RETRY_TEXT = "重试";
    static constexpr const char* MANIFEST_FILE = "StreamingAssets";
    // The menu's named methods (SendMessage on the menu's object).
    static constexpr const char* MENU_INIT_DATA = "InitData";
    static constexpr const char* MENU_LOADED_DATA = "LoadedData";
    static constexpr const char* MENU_SET_VERSION_CODE = "SetVersionCode";

    struct Host {
        WebRequest* web = nullptr;
        UserInfoManager* user = nullptr;
        ResUpdate* res = nullptr;
        UserPrompts* prompts = nullptr;

        SignalType signal = SignalType::tarv;
        bool remoteControl = false;
        // The controller's debug mode: the tables come from the build, no package is updated.
        bool debugMode = false;
        // The bundle loader's debug mode: no bundle manifest is downloaded.
        bool bundleDebugMode = false;
        std::string appVersion;  // three integers joined by "."
        std::string deviceId;
        std::string deviceModel;
        std::string platform = "Android";

        std::function<bool()> netAvailable;
        // A named timer; a later one of the same name replaces the earlier.
        std::function<void(const std::string& name, float seconds, std::function<void()>)> schedule;
        std::function<void(std::function<void()> done)> initAllCourseData;
        std::function<void()> initSpellDataConfig;
        // Calls a named method of the main menu; nothing when there is no menu.
        std::function<void(std::string_view method)> callMenu;
        std::function<void()> goDirectPanel;
        std::function<void()> showSettings;
        std::function<void()> showAppUpdate;
        // duzodAudio: the voice assistant's user id, delivered later.
        std::function<void(std::function<void(const std::string& userId)>)> requestVoiceUserId;
        std::function<void()> keepScreenOn;
    };

    // Where Start takes the host from when none was set (the app's shell registers it).
    static void SetHostFactory(std::function<Host()> factory);
    void SetHost(Host host);

    // The start algorithm; Start runs it once. Tests call it directly.
    void Run();

    // completion (may be empty) runs when the sign-in succeeded — also after a refused stored
    // secret fell back to a tourist login, and on the voice assistant's channel — so a relogin
    // always resends its request; when empty the menu configuration is fetched instead. A
    // refused secret is forgotten.
    void UserLogin(std::function<void()> completion);

    void touristsLogin(std::function<void()> completion);
    void quickLogin(std::function<void()> completion);
    void getUserInfo();
    void getMenuInfoFromServer();
    void showNotice();
    void checkAppUpdate(const std::string& newVersion);
    void checkStreamingAssets(int versionCode);
    void checkMainUpdate();

    // The notice of the last menu configuration (set there; tests set it directly).
    const std::string& Notice() const { return _strNotice; }
    void SetNotice(std::string notice) { _strNotice = std::move(notice); }

protected:
    void Start() override;

private:
    // What happens when a sign-in is refused; receives the server's reply.
    using Refused = std::function<void(const nlohmann::json& reply)>;
    // The sign-in behind UserLogin.
    // bCourseList: a successful tourist login also asks for the course list (not in a relogin).
    void signIn(std::function<void()> completion, Refused refused, bool bCourseList = true);
    void tourist(std::function<void()> completion, Refused refused, bool bCourseList);
    void quick(std::function<void()> completion, Refused refused, bool bFallBack, bool bCourseList);
    void relogin(std::function<void()> done);
    void courseList(int run);
    // A start-up step was refused: sign in afresh, or go on without the server.
    void startUpRefused(const nlohmann::json& reply);
    void startWithoutServer(const nlohmann::json& reply);
    void startOffline();
    void prefetchAtLastAddress();
    void quitDialog();
    bool tablesOnDevice() const;
    void loadTablesThenDirect();
    void finishMainUpdate();
    void updateStep(std::size_t index);
    void toastDesc(const nlohmann::json& reply);
    void callMenu(std::string_view method);
    static std::string descOf(const nlohmann::json& reply);

    Host _host;
    bool _bHasHost = false;
    bool _bRan = false;
    std::string _strNotice;
    int _startRetries = 0;
    // Every sign-in asks for the course list; only the latest request retries or asks the user
    // when it is refused (a relogin's sign-in supersedes the request that needed it).
    int _courseListRun = 0;
    int _courseListRefusals = 0;  // of the latest request; the quiet retries end in a dialog
    // The menu configuration of this run arrived; before that a refused course list waits for
    // the start-up's next sign-in instead of asking the user.
    bool _bConfigured = false;
    bool _bCourseListOwed = false;
    std::vector<std::function<void()>> _reloginWaiters;
    std::chrono::steady_clock::time_point _reloginStarted;
    static constexpr std::chrono::seconds RELOGIN_PATIENCE{10};
};

// Compares two versions of three "."-separated integers, most significant first: <0, 0, >0.
// Nothing when either is not exactly three integers.
std::optional<int> CompareAppVersions(std::string_view a, std::string_view b);

}  // namespace orvella
