/*
 * Wires the login flow to the app's singletons. AttachLogin registers MakeAppLoginHost as the host
 * factory, makes sure the component exists and gives the settings window a way to sign in again.
 * The host's flags, version and device values are read once, when it is built, while the callbacks
 * that use a singleton fetch it each time they run.
 */
#include "src/net/LoginAppHost.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "src/app/AppUserPrompts.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/net/ServerReply.h"
#include "src/platform/AndroidManager.h"
#include "src/settings/SettingPanel.h"
#include "src/update/NetServices.h"
#include "src/update/UpdatePanel.h"

namespace orvella {

Login::Host MakeAppLoginHost() {
    // Static because the host holds only a pointer to it, which must stay valid after this
    // function returns.
    static AppUserPrompts prompts;
    Login::Host host;
    // With no NetServices instance the three service pointers stay as Login::Host initialises
    // them.
    if (NetServices* services = NetServices::Instance()) {
        host.web = &services->Web();
        host.user = &services->User();
        host.res = &services->Res();
    }
    host.prompts = &prompts;
    GameManager& game = GameManager::Instance();
    host.signal = game.Signal;
    host.remoteControl = game.RemoteControl;
    host.debugMode = game.DebugMode;
    host.bundleDebugMode = ResourceManager::Instance().DebugMode;
    host.appVersion = engine::Application::VersionText();
    host.deviceId = MyUtils::GetDeviceId();
    host.deviceModel = MyUtils::GetDeviceModel();
    host.platform = MyUtils::CurrentPlatform();
    host.netAvailable = [] { return MyUtils::NetAvailable(); };
    host.schedule = [](const std::string& name, float seconds, std::function<void()> action) {
        Timing::Instance().AddTimingEvent(name, seconds, std::move(action),
                                          std::string(Login::kTypeName));
    };
    host.initAllCourseData = [](std::function<void()> done) {
        ConfigManager::Instance().InitAllCourseData(std::move(done));
    };
    host.initSpellDataConfig = [] { ConfigManager::Instance().InitSpellDataConfig(); };
    host.callMenu = [](std::string_view method) {
        // The menu is looked up for each message; while there is none, the message is dropped.
        if (engine::SceneObject* menu = GameManager::Instance().GetMenuPanelObject()) {
            menu->SendMessage(method);
        }
    };
    host.goDirectPanel = [] { GameManager::Instance().GoDirectPanel(""); };
    host.showSettings = [] { WindowManager::Instance().Show<SettingPanel>(); };
    host.showAppUpdate = [] { WindowManager::Instance().Show<UpdatePanel>(); };
    host.requestVoiceUserId = [](std::function<void(const std::string&)> done) {
        // A reply that lacks userId, or has null there, still calls done, with an empty text; a
        // numeric 42 arrives as "42".
        AndroidManager::Instance().GetDuzodSDKVipInfo(
            [done](const nlohmann::json& info) { done(ReplyText(info, "userId").value_or("")); });
    };
    host.keepScreenOn = [] { engine::Application::SetSleepTimeout(engine::SLEEP_TIMEOUT_NEVER); };
    return host;
}

Login* AttachLogin(engine::SceneObject& gameManagerObject) {
    // Set before the component can be added, so that a login starting from here on finds its
    // factory.
    Login::SetHostFactory(MakeAppLoginHost);
    Login* login = gameManagerObject.GetComponent<Login>();
    if (login == nullptr) {
        login = gameManagerObject.AddComponent<Login>();
    }
    // The settings' logout signs in again as a tourist through this flow.
    engine::Ref<Login> flow(login);
    SettingPanel::SetSignIn([flow](std::function<void()> done) {
        // The reference is checked at each sign-in; when it yields no login, done is not called.
        if (Login* l = flow.Get()) {
            l->UserLogin(std::move(done));
        }
    });
    return login;
}

}  // namespace orvella
