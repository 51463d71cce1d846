// The login flow against orvella-server in process on loopback (HTTPS, pinned key), with the
// app's network services as start-up makes them and a recording host for the shell's side
// (menu, tables, timers, windows).
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/LogCapture.h"
#include "server/HttpServer.h"
#include "src/net/Constant.h"
#include "src/net/Login.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"
#include "tests/server/ServerFixture.h"
#include "tests/src/net/FakeCatalog.h"
#include "tests/src/net/support/FrameDriver.h"
#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/net/support/TestHttpsServer.h"
#include "tests/src/net/support/TestTls.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A missing file reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORVELLA_NO_SECRET_SERVICE", "1", 1);
        identity = MakeSelfSigned();
        config =
            HttpsTestConfig(dir.path(), FreeLoopbackPort(),
                            WritePem(identity.cert.get(), (dir.path() / "cert.pem").string()),
                            WriteKeyPem(identity.key.get(), (dir.path() / "key.pem").string()));
        base = config.publicBaseUrl;
        config.module.erase("resUrl");  // the server's own resource tree
        config.timestampWindowSeconds = 30 * 86400;
        Publish("atlas", "a.assetbundle", "atlas-1");
        Publish("sounds", "s.assetbundle", "sounds-1");
        Publish("config", "coursedata.assetbundle", "tables-1");
        std::ofstream(config.resourceDir / "StreamingAssets") << "manifest-12";
        std::ofstream(config.resourceDir / "StreamingAssets.manifest.") << "manifest-text";
    }

    // A main package on the server: version.txt and its zip of one file.
    void Publish(const std::string& name, const std::string& file, const std::string& content) {
        // For "atlas" this writes the line "atlas/atlas.zip|1|1" and a zip beside it. Publishing a
        // name again replaces both, or brings back a package that a test removed.
        fs::create_directories(config.resourceDir / name);
        std::ofstream(config.resourceDir / name / "version.txt")
            << name << "/" << name << ".zip|1|1";
        ZipBuilder()
            .File(file, content)
            .Write((config.resourceDir / name / (name + ".zip")).string());
    }

    void StartServer() {
        // The clock reads skew on every call, so a test can move the server's time while it is
        // running.
        server = std::make_unique<HttpServer>(config, [this] { return ::time(nullptr) + skew; });
        ASSERT_EQ(server->Error(), "");
        ASSERT_GT(server->Start(), 0);
    }

    // The device side: services on the device folder, a fresh login component and host.
    void StartApp() {
        login.reset();
        // A restarted app may send the same login again within the same second; the server
        // refuses it as a replay and the app signs it again a second later.
        services.reset();
        AppConfig appConfig;
        appConfig.server.apiBaseUrl = base + "api/";
        appConfig.tls.pinnedServerKey = identity.PublicKeyHex();
        NetServices::Options options;
        options.config = &appConfig;
        options.dataFolder = dir.path() / "device";
        options.prompts = &prompts;
        options.catalog = &catalog;
        options.signal = signal;
        services = std::make_unique<NetServices>(options);
        services->Web().SetReachability([this] { return online; });
        services->User().SetSigName(signal);
        menuCalls.clear();
        timers.clear();
        tableLoads = spellLoads = directs = settingsShown = updatesShown = 0;
        login = engine::SceneObject::CreateDetached("GameManager");
        host = {};
        host.web = &services->Web();
        host.user = &services->User();
        host.res = &services->Res();
        host.prompts = &prompts;
        host.signal = signal;
        host.appVersion = appVersion;
        host.deviceId = "device-1";
        host.deviceModel = "desktop";
        host.netAvailable = [this] { return online; };
        host.schedule = [this](const std::string& name, float seconds, std::function<void()> a) {
            timers.push_back({name, seconds, std::move(a)});
        };
        host.initAllCourseData = [this](std::function<void()> done) {
            ++tableLoads;
            if (done) done();
        };
        host.initSpellDataConfig = [this] { ++spellLoads; };
        host.callMenu = [this](std::string_view m) { menuCalls.emplace_back(m); };
        host.goDirectPanel = [this] { ++directs; };
        host.showSettings = [this] { ++settingsShown; };
        host.showAppUpdate = [this] { ++updatesShown; };
        host.keepScreenOn = [this] { screenOn = true; };
        flow()->SetHost(host);
    }

    // Adds the component on first use and finds it again later, so repeated calls within one start
    // reach the same Login.
    Login* flow() {
        if (Login* l = login->GetComponent<Login>()) return l;
        return login->AddComponent<Login>();
    }

    void Frames(const std::function<bool()>& until) {
        ASSERT_TRUE(RunFramesUntil(
            [this] {
                services->Web().Update();
                services->Unzipper().Update(0.1f);
                services->Res().Update(0.1f);
            },
            until));
    }
    bool MenuCalled(const std::string& m) const {
        return std::find(menuCalls.begin(), menuCalls.end(), m) != menuCalls.end();
    }
    // Runs the start and waits until the menu was told to load its tables.
    void RunUntilLoaded() {
        flow()->Run();
        Frames([this] {
            return MenuCalled("LoadedData") && MenuCalled("SetVersionCode") &&
                   services->Web().PendingRequests() == 0;
        });
    }
    std::string Local(const std::string& relative) {
        return ReadFile(dir.path() / "device" / relative);
    }
    void FireTimer(const std::string& name) {
        for (auto& t : timers) {
            if (t.name == name) t.action();
        }
    }
    // Runs the oldest pending timer of that name once (false when there is none).
    bool FireOnce(const std::string& name) {
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.name == name; });
        if (it == timers.end()) return false;
        std::function<void()> action = std::move(it->action);
        timers.erase(it);
        action();
        return true;
    }
    bool TimerPending(const std::string& name) const {
        return std::any_of(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.name == name; });
    }
    // The server as the next test step needs it (a restart keeps its database).
    void RestartServer() {
        server.reset();
        StartServer();
    }

    struct Timer {
        std::string name;
        float seconds;
        std::function<void()> action;
    };

    // The order of the members matters, as they are destroyed from last to first: login goes
    // before the services it uses, the services before the server, the server before the skew its
    // clock reads, and the folder last.
    TempDir dir;
    TestIdentity identity;
    std::string base;
    ServerConfig config;
    // Atomic because the server reads it from its own threads.
    std::atomic<std::int64_t> skew{0};
    std::unique_ptr<HttpServer> server;
    RecordingPrompts prompts;
    FakeCatalog catalog;
    std::unique_ptr<NetServices> services;
    std::unique_ptr<engine::SceneObject> login;
    Login::Host host;  // the recording host of the latest StartApp

    SignalType signal = SignalType::tarv;
    std::string appVersion = "2.3.9";
    bool online = true;
    std::vector<std::string> menuCalls;
    std::vector<Timer> timers;
    int tableLoads = 0, spellLoads = 0, directs = 0, settingsShown = 0, updatesShown = 0;
    bool screenOn = false;
};

TEST_F(LoginTest, FirstStartSignsInConfiguresAndUpdatesThenSecondStartKeepsManifest) {
    StartServer();
    StartApp();
    ASSERT_TRUE(services->User().UserFirstLogin());
    RunUntilLoaded();

    UserInfoManager& user = services->User();
    EXPECT_FALSE(user.UserFirstLogin());
    EXPECT_EQ(user.GetToken().size(), 64u);
    EXPECT_EQ(user.BannerImg, "http://127.0.0.1/banner.png");  // touch build: newBannerImg
    EXPECT_EQ(user.BannerUrl, "course_3");
    EXPECT_EQ(user.AppDownloadUrl, "http://127.0.0.1/orvella.apk");
    EXPECT_EQ(Constant::RES_SERVER_ADDRESS, base + "res/");
    EXPECT_EQ(user.GetUserInfo().AppList, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(menuCalls.front(), "InitData");
    EXPECT_EQ(menuCalls.back(), "LoadedData");
    EXPECT_EQ(Local("StreamingAssets"), "manifest-12");
    EXPECT_EQ(Local("StreamingAssets.manifest."), "manifest-text");
    EXPECT_EQ(user.GetResourceVersionCode(), 12);
    // Kept, so that the next start asks for the version files beside its sign-in.
    EXPECT_EQ(user.GetResServerAddress(), Constant::RES_SERVER_ADDRESS);
    EXPECT_FALSE(user.GetResServerAddress().empty());
    EXPECT_EQ(Local("atlas/a.assetbundle"), "atlas-1");
    EXPECT_EQ(Local("sounds/s.assetbundle"), "sounds-1");
    EXPECT_EQ(Local("config/coursedata.assetbundle"), "tables-1");
    EXPECT_EQ(spellLoads, 1);
    EXPECT_TRUE(screenOn);
    EXPECT_TRUE(prompts.toasts.empty());

    // 2.4.0 on the server, 2.3.9 here: the update is offered and no notice is scheduled.
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text,
              "检测到有新版本:V2.4.0\n增加了更多精彩内容！快去更新体验一下吧。");
    EXPECT_EQ(prompts.dialogs[0].confirmText, "去更新");
    prompts.Answer(true);
    EXPECT_EQ(updatesShown, 1);
    EXPECT_TRUE(timers.empty());

    // Second start, versionCode 12 as stored and the manifest present: no manifest download
    // (the marker stays), and with the app up to date the notice follows after 5 s.
    std::ofstream(dir.path() / "device" / "StreamingAssets") << "kept";
    appVersion = "2.4.0";
    StartApp();
    RunUntilLoaded();
    EXPECT_EQ(Local("StreamingAssets"), "kept");
    EXPECT_TRUE(prompts.dialogs.empty());
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].name, "shownotice");
    EXPECT_EQ(timers[0].seconds, 5.0f);
    FireTimer("shownotice");
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text, "欢迎");
}

// Starts one after another, as fast as they go: a login refused as a replay of the previous
// start's is signed again, and every start reaches the menu without a message.
TEST_F(LoginTest, QuickRestartsReachTheMenu) {
    StartServer();
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        StartApp();
        RunUntilLoaded();
        EXPECT_EQ(services->User().GetToken().size(), 64u);
        EXPECT_TRUE(prompts.toasts.empty());
        prompts.dialogs.clear();  // the update offer
    }
}

// The server refuses every token it issues (as when a new token is not yet visible to its other
// database connections): start-up signs in afresh twice without a message, then shows the
// server's text once and goes on from the device; a first start, with nothing on the device,
// asks to retry.
TEST_F(LoginTest, RefusedTokensAtStartUpRetryThenGoOnWithoutTheServer) {
    const auto lifetime = config.tokenLifetimeSeconds;
    config.tokenLifetimeSeconds = 0;
    StartServer();
    auto retriesThenEnd = [this](const std::function<bool()>& ended) {
        for (int retry = 0; retry < Login::START_RETRIES; ++retry) {
            Frames([this] { return TimerPending(Login::RETRY_TIMER); });
            ASSERT_TRUE(FireOnce(Login::RETRY_TIMER));
        }
        Frames(ended);
        EXPECT_FALSE(TimerPending(Login::RETRY_TIMER));
    };

    // First start.
    StartApp();
    flow()->Run();
    retriesThenEnd([this] { return !prompts.dialogs.empty(); });
    EXPECT_EQ(prompts.toasts, std::vector<std::string>{"登录已过期，请重新登录"});
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text, Login::START_FAILED);
    EXPECT_EQ(prompts.dialogs[0].confirmText, "重试");
    EXPECT_FALSE(MenuCalled("LoadedData"));
    // The server recovers; retrying reaches the menu.
    config.tokenLifetimeSeconds = lifetime;
    RestartServer();
    prompts.Answer(true);
    Frames([this] { return MenuCalled("LoadedData"); });
    EXPECT_EQ(prompts.quits, 0);

    // A later start: after the same retries it starts from the packages on the device.
    config.tokenLifetimeSeconds = 0;
    RestartServer();
    prompts.toasts.clear();
    prompts.dialogs.clear();
    StartApp();
    flow()->Run();
    retriesThenEnd([this] { return MenuCalled("LoadedData"); });
    EXPECT_EQ(prompts.toasts, std::vector<std::string>{"登录已过期，请重新登录"});
    EXPECT_TRUE(prompts.dialogs.empty());
    EXPECT_FALSE(services->User().GetUserInfo().AppList.empty());  // the stored course list

    // The course list, asking again quietly meanwhile, stops with the start-up: no dialog.
    while (FireOnce(Login::COURSE_LIST_RETRY_TIMER)) {
        Frames([this] { return services->Web().PendingRequests() == 0; });
    }
    EXPECT_TRUE(prompts.dialogs.empty());
}

TEST_F(LoginTest, RegistrationSuggestedLogsInAndAsksSixSecondsLater) {
    // Zero days makes the registration prompt due on the first start. It has to be set before
    // StartServer.
    config.registerPrompt.afterDays = 0;
    StartServer();
    StartApp();
    RunUntilLoaded();
    EXPECT_EQ(services->User().GetToken().size(), 64u);
    EXPECT_EQ(Local("config/coursedata.assetbundle"), "tables-1");
    prompts.dialogs.clear();  // the update offer
    auto timer = std::find_if(timers.begin(), timers.end(),
                              [](const Timer& t) { return t.name == "needRegister"; });
    // The login goes through as usual and the question is only scheduled, so registering never
    // holds up the start.
    ASSERT_NE(timer, timers.end());
    EXPECT_EQ(timer->seconds, 6.0f);
    timer->action();
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_FALSE(prompts.dialogs[0].text.empty());
    prompts.Answer(true);
    EXPECT_EQ(settingsShown, 1);

    // The apple channel is never asked.
    signal = SignalType::apple;
    StartApp();
    // With no secret stored, the tourist login is called directly; the rest of the start is not
    // needed for this check.
    services->User().SetUserSecret("");
    flow()->touristsLogin([] {});
    Frames([this] { return services->Web().PendingRequests() == 0; });
    // StartApp emptied the list, so an empty list here means that this login scheduled nothing.
    EXPECT_TRUE(timers.empty());
}

TEST_F(LoginTest, StoredLoginSucceedsOrFallsBackToTourist) {
    // One day of lifetime lets the last case expire the secret by moving the server's clock two
    // days ahead.
    config.secretLifetimeDays = 1;
    StartServer();
    StartApp();
    // A phone login gives the device a secret.
    std::string smsToken;
    // The code request comes first because its reply carries the smsToken that the phone login
    // must send back. A reply without it sets "?", which still ends the wait.
    services->Web().HttpRequest({{"type", "1"}, {"phoneNumber", "13800000000"}},
                                Constant::HTTP_SEND_PHONE_MSG,
                                [&](const std::string&, const nlohmann::json& r) {
                                    smsToken = ReplyText(r, "data").value_or("?");
                                });
    Frames([&] { return !smsToken.empty(); });
    // Stays null until the login succeeds, which is what the wait below looks for.
    nlohmann::json record;
    services->Web().HttpRequest({{"phoneNumber", "13800000000"},
                                 {"code", LastSmsCodeIn(config.SmsOutbox(), "13800000000")},
                                 {"smsToken", smsToken},
                                 {"deviceId", "device-1"},
                                 {"deviceModel", "desktop"},
                                 {"sig", "tarv"},
                                 {"version", "2.3.9"}},
                                Constant::HTTP_LOGIN_PHONE,
                                [&](const std::string& code, const nlohmann::json& r) {
                                    ASSERT_EQ(code, "1000") << r.dump();
                                    record = r["data"];
                                });
    Frames([&] { return !record.is_null(); });
    const std::string secret = record["secret"];
    // Stores the login record as the app would, including the secret.
    services->User().InitUserInfo(record);
    ASSERT_EQ(services->User().GetUserSecret(), secret);

    // One stored secret with its server clock, and what signing in with it must lead to.
    struct Case {
        std::string secret;
        std::int64_t skew;
        bool phoneUser;     // signed in as the phone's user
        std::string toast;  // shown
    };
    const Case cases[] = {
        {secret, 0, true, ""},
        {std::string(64, 'a'), 0, false, ""},                  // "1039": unknown
        {"not-a-secret", 0, false, ""},                        // "8000": malformed
        {secret, 2 * 86400, false, "登录已过期，请重新登录"},  // "1041": expired
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secret + " " + std::to_string(c.skew));
        // Set for each case, so the two days of the last one apply to that case alone.
        skew = c.skew;
        prompts.toasts.clear();
        // Clears the previous case's token and phone number. Otherwise the wait below would end on
        // the old token before this login had answered.
        services->User().GetUserInfo() = UserInfo{};
        services->User().SetUserSecret(c.secret);
        bool done = false;
        // The completion must run in all four cases, whether the secret is accepted or the flow
        // falls back to a tourist login.
        flow()->UserLogin([&] { done = true; });
        Frames([&] {
            return services->Web().PendingRequests() == 0 && !services->User().GetToken().empty();
        });
        // Comparing two booleans checks both directions: a fallback must not leave the phone's
        // user signed in.
        EXPECT_EQ(services->User().GetUserInfo().PhoneNum == "13800000000", c.phoneUser);
        EXPECT_TRUE(done);
        // A secret the server refused is forgotten; an accepted one is kept.
        EXPECT_EQ(services->User().GetUserSecret(), c.phoneUser ? secret : "");
        EXPECT_EQ(prompts.toasts,
                  c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
    }
}

// The debug log of a tourist sign-in, a phone login by SMS and a stored-secret login shows the
// requests and replies but none of their credentials, the phone number or the device id.
TEST_F(LoginTest, TheDebugLogOfEverySignInHoldsNoSecret) {
    const bool debugWas = engine::Log::IsDebugEnabled();
    engine::Log::SetDebugEnabled(true);
    engine::LogCapture log;
    StartServer();
    StartApp();
    RunUntilLoaded();
    const std::string touristToken = services->User().GetToken();

    std::string smsToken;
    services->Web().HttpRequest({{"type", "1"}, {"phoneNumber", "13800000000"}},
                                Constant::HTTP_SEND_PHONE_MSG,
                                [&](const std::string&, const nlohmann::json& r) {
                                    smsToken = ReplyText(r, "data").value_or("?");
                                });
    Frames([&] { return !smsToken.empty(); });
    const std::string smsCode = LastSmsCodeIn(config.SmsOutbox(), "13800000000");
    nlohmann::json record;
    services->Web().HttpRequest(
        {{"phoneNumber", "13800000000"},
         {"code", smsCode},
         {"smsToken", smsToken},
         {"deviceId", host.deviceId},
         {"deviceModel", "desktop"},
         {"sig", "tarv"},
         {"version", "2.3.9"}},
        Constant::HTTP_LOGIN_PHONE,
        [&](const std::string&, const nlohmann::json& r) { record = r["data"]; });
    Frames([&] { return !record.is_null(); });
    ASSERT_TRUE(record.contains("secret")) << record.dump();
    const std::string secret = record["secret"];
    const std::string phoneToken = record["token"];
    services->User().InitUserInfo(record);
    services->User().GetUserInfo().Token.clear();
    flow()->UserLogin({});
    Frames([&] {
        return services->Web().PendingRequests() == 0 && !services->User().GetToken().empty();
    });
    const std::string storedLoginToken = services->User().GetToken();
    engine::Log::SetDebugEnabled(debugWas);

    // Requests and replies were logged, the secret-bearing values masked.
    EXPECT_TRUE(log.Contains("SendData:"));
    EXPECT_TRUE(log.Contains("Reply: {"));
    EXPECT_TRUE(log.Contains("smsToken=***"));
    EXPECT_TRUE(log.Contains("code=***"));
    EXPECT_TRUE(log.Contains(R"("secret":"***")"));
    EXPECT_TRUE(log.Contains(R"("code":"1000")"));  // a reply's status stays readable
    const std::string text = log.Text();
    for (const std::string& hidden :
         {touristToken, smsToken, "code=" + smsCode, secret, phoneToken, storedLoginToken,
          std::string("13800000000"), host.deviceId}) {
        ASSERT_FALSE(hidden.empty());
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
    }
}

TEST_F(LoginTest, OfflineStarts) {
    online = false;
    StartApp();
    flow()->Run();
    // First start: the only way on is quitting.
    EXPECT_EQ(prompts.sounds, std::vector<std::string>{"sounds/other/noNet"});
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text, "首次登陆需要连接网络哦!");
    prompts.Answer(false);
    EXPECT_EQ(prompts.quits, 1);
    EXPECT_TRUE(menuCalls.empty());
    EXPECT_EQ(spellLoads, 1);

    // An earlier start signed in and left its course list and manifest.
    StartServer();
    online = true;
    StartApp();
    RunUntilLoaded();
    services->User().SetUserAppList(nlohmann::json::array({"7", "3"}));

    online = false;
    prompts.dialogs.clear();  // the update offer
    StartApp();
    services->User().GetUserInfo().AppList.clear();
    flow()->Run();
    EXPECT_EQ(menuCalls, std::vector<std::string>{"LoadedData"});
    EXPECT_EQ(services->User().GetUserInfo().AppList, (std::vector<std::string>{"7", "3"}));
    EXPECT_TRUE(prompts.dialogs.empty());

    // Launched straight into a screen: the tables load, then the direct launch.
    StartApp();
    services->User().DirectlyOpen = true;
    flow()->Run();
    EXPECT_TRUE(menuCalls.empty());
    EXPECT_EQ(tableLoads, 1);
    EXPECT_EQ(directs, 1);

    // Nor with the tables' package cut off half-way (its files there, its version file not).
    fs::remove(dir.path() / "device" / "config" / "version.txt");
    StartApp();
    flow()->Run();
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text, "首次登陆需要连接网络哦!");
    EXPECT_TRUE(menuCalls.empty());
    prompts.dialogs.clear();

    // Without the manifest a later start cannot run either.
    std::ofstream(dir.path() / "device" / "config" / "version.txt") << "config/config.zip|1|1";
    fs::remove(dir.path() / "device" / "StreamingAssets");
    StartApp();
    flow()->Run();
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text, "首次登陆需要连接网络哦!");
}

TEST_F(LoginTest, FailedConfigWithoutTablesAsksToRetryOthersOnlyLog) {
    // Two packages are missing and "sounds" stays, which shows whether one failure stops the ones
    // after it.
    fs::remove_all(config.resourceDir / "atlas");
    fs::remove_all(config.resourceDir / "config");
    StartServer();
    StartApp();
    flow()->Run();
    // Searches all dialogs because the update offer may be there as well, before or after the
    // retry.
    Frames([this] {
        return std::any_of(prompts.dialogs.begin(), prompts.dialogs.end(),
                           [](const auto& d) { return d.confirmText == "重试"; });
    });
    EXPECT_EQ(Local("sounds/s.assetbundle"), "sounds-1");  // went on after "atlas"
    EXPECT_FALSE(MenuCalled("LoadedData"));

    // The config package appears; retrying from "atlas" gets it and the menu loads.
    Publish("config", "coursedata.assetbundle", "tables-2");
    while (prompts.dialogs.front().confirmText != "重试") prompts.Answer(false);
    // Answers apply to the front dialog. The loop above declined the ones ahead, so this confirms
    // the retry.
    prompts.Answer(true);
    Frames([this] { return MenuCalled("LoadedData"); });
    EXPECT_EQ(Local("config/coursedata.assetbundle"), "tables-2");
}

// Also when the stored secret is refused and the relogin falls back to a tourist login.
TEST_F(LoginTest, AnExpiredTokenSignsInAgainThroughTheFlowAndTheRequestIsResent) {
    StartServer();
    StartApp();
    RunUntilLoaded();
    // Counted before the expiry, so the last check can show that no further "InitData" was added.
    const int initData =
        static_cast<int>(std::count(menuCalls.begin(), menuCalls.end(), "InitData"));
    // A well-formed token that the server never issued, so it refuses the next request and the
    // relogin begins.
    services->User().GetUserInfo().Token = std::string(64, 'a');
    services->User().SetUserSecret(std::string(64, 'b'));  // one the server does not know
    std::string code;
    services->Web().HttpRequest({{"token", services->User().GetToken()}, {"version", "2.3.9"}},
                                Constant::HTTP_GET_TOURIST_INFO,
                                [&](const std::string& c, const nlohmann::json&) { code = c; });
    Frames([&] { return !code.empty(); });
    // The caller sees just the final reply; the refusal and the relogin in between stay hidden
    // from it.
    EXPECT_EQ(code, "1000");
    EXPECT_NE(services->User().GetToken(), std::string(64, 'a'));
    // The relogin's completion resends; the menu configuration is not fetched again.
    Frames([this] { return services->Web().PendingRequests() == 0; });
    EXPECT_EQ(std::count(menuCalls.begin(), menuCalls.end(), "InitData"), initData);
}

TEST_F(LoginTest, VoiceAssistantChannelSignsInWithTheAssistantsUserId) {
    signal = SignalType::duzodAudio;
    StartServer();
    StartApp();
    std::function<void(const std::string&)> deliver;
    // The assistant answers later.
    host.requestVoiceUserId = [&](std::function<void(const std::string&)> d) {
        deliver = std::move(d);
    };
    // StartApp already passed on a host without this callback, so the changed copy has to be set
    // again before Run.
    flow()->SetHost(host);
    flow()->Run();
    // Run asks for the user id before it returns, and the next line shows that no request leaves
    // until the id is delivered.
    ASSERT_TRUE(deliver);
    EXPECT_EQ(services->Web().PendingRequests(), 0u);
    deliver("voice-user-7");
    Frames([this] { return MenuCalled("LoadedData"); });
    EXPECT_EQ(services->User().GetUserInfo().UserId, "voice-user-7");
    EXPECT_EQ(services->User().GetToken().size(), 64u);
    EXPECT_TRUE(MenuCalled("InitData"));

    // An expired token: the assistant is asked again and the request is resent.
    Frames([this] { return services->Web().PendingRequests() == 0; });
    menuCalls.clear();
    // Emptied so that a second question from the flow can be recognised by deliver being set
    // again.
    deliver = nullptr;
    services->User().GetUserInfo().Token = std::string(64, 'a');
    std::string code;
    services->Web().HttpRequest({{"token", services->User().GetToken()}, {"version", "2.3.9"}},
                                Constant::HTTP_GET_TOURIST_INFO,
                                [&](const std::string& c, const nlohmann::json&) { code = c; });
    Frames([&] { return static_cast<bool>(deliver); });
    deliver("voice-user-7");
    Frames([&] { return !code.empty(); });
    EXPECT_EQ(code, "1000");
    // As with the other relogin, renewing the token does not configure the menu again.
    EXPECT_FALSE(MenuCalled("InitData"));
}

TEST_F(LoginTest, DebugModesSkipWhatTheBuildAlreadyHas) {
    StartServer();
    // The controller's debug mode: the tables load from the build, no package is fetched.
    host.debugMode = true;
    StartApp();
    // Set again because StartApp replaced the host and cleared the flag.
    host.debugMode = true;
    flow()->SetHost(host);
    flow()->Run();
    Frames([this] { return tableLoads == 1; });
    Frames([this] { return services->Web().PendingRequests() == 0; });
    // The device folder has never held a package in this test, so a missing "atlas" means that
    // nothing was fetched.
    EXPECT_FALSE(fs::exists(dir.path() / "device" / "atlas"));
    EXPECT_FALSE(fs::exists(dir.path() / "device" / "StreamingAssets"));
    EXPECT_FALSE(MenuCalled("LoadedData"));

    // The bundle loader's debug mode: the packages update, the manifest is not fetched.
    StartApp();
    // Only this flag is on now; StartApp cleared debugMode along with the old host.
    host.bundleDebugMode = true;
    flow()->SetHost(host);
    flow()->Run();
    Frames([this] { return MenuCalled("LoadedData"); });
    EXPECT_EQ(Local("config/coursedata.assetbundle"), "tables-1");
    EXPECT_FALSE(fs::exists(dir.path() / "device" / "StreamingAssets"));
    // The version code goes with the manifest, so without that step the menu is not told about it.
    // RunUntilLoaded would wait in vain here.
    EXPECT_FALSE(MenuCalled("SetVersionCode"));
}

TEST_F(LoginTest, DirectLaunchChannelStartsOfflineFromLocalDataAndUpdatesNoPackage) {
    signal = SignalType::didaduvari;
    online = false;
    StartApp();
    services->User().SetUserFirstLogin();
    flow()->Run();
    // No manifest is on the device either, which on the "tarv" channel ends in the dialog about
    // connecting first.
    EXPECT_TRUE(prompts.dialogs.empty());
    EXPECT_EQ(tableLoads, 1);
    // This channel goes to its screen although DirectlyOpen was not set; the online start below
    // does set it.
    EXPECT_EQ(directs, 1);

    // Online: signed in and configured, but the packages stay as they are; only a direct launch
    // goes on.
    StartServer();
    online = true;
    StartApp();
    services->User().DirectlyOpen = true;
    flow()->Run();
    // StartApp zeroed directs, so 1 means that this start reached the direct launch.
    Frames([this] { return directs == 1 && services->Web().PendingRequests() == 0; });
    EXPECT_EQ(tableLoads, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "device" / "atlas"));
    EXPECT_FALSE(MenuCalled("LoadedData"));
}

// Version parts compare as numbers: 2.3.10 is newer than 2.3.9, although as text it would sort
// before it. A newer server version brings the offer, an equal or older one the notice. Anything
// but three numeric parts brings neither, and neither does the apple channel.
TEST(LoginVersionTest, UpdateOfferOrNoticeByVersionAndChannel) {
    struct Case {
        SignalType signal;
        std::string server;
        bool offer;
        bool notice;
    };
    const Case cases[] = {
        {SignalType::tarv, "2.4.0", true, false},   {SignalType::tarv, "2.3.10", true, false},
        {SignalType::test, "2.3.9", false, true},   {SignalType::rivereva, "1.9.9", false, true},
        {SignalType::tarv, "2.4", false, false},    {SignalType::tarv, "2.4.0.1", false, false},
        {SignalType::tarv, "2.x.0", false, false},  {SignalType::tarv, "", false, false},
        {SignalType::apple, "9.0.0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // New prompts, timers and component for each case, so nothing carries over. No web or user
        // service is given, as the version check does not need them here.
        RecordingPrompts prompts;
        std::vector<std::string> timers;
        auto object = engine::SceneObject::CreateDetached("GameManager");
        Login* login = object->AddComponent<Login>();
        Login::Host host;
        host.prompts = &prompts;
        host.signal = c.signal;
        host.appVersion = "2.3.9";
        host.schedule = [&](const std::string& name, float, std::function<void()>) {
            timers.push_back(name);
        };
        login->SetHost(host);
        // Given in every case, so a missing notice timer comes from the version or the channel and
        // not from a missing text.
        login->SetNotice("公告");
        login->checkAppUpdate(c.server);
        EXPECT_EQ(prompts.dialogs.size(), c.offer ? 1u : 0u);
        EXPECT_EQ(timers,
                  c.notice ? std::vector<std::string>{"shownotice"} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace orvella::testing
