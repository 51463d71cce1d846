/*
 * Runs the account tests against a real HTTPS server on the loopback address, with a simulated
 * device whose web client, login flow and settings panel talk to it. SetUp starts the server
 * first, then the device, and signs in as a tourist; RestartDevice replaces the device's half and
 * leaves the server running. Replies need both real time and engine frames, so the helpers wait
 * through Await, and the touch helpers go through the event system as a finger would.
 */
#include "AccountFixture.h"

#include <chrono>
#include <thread>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AppUserPrompts.h"
#include "src/app/ConfirmPanel.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/config/AppConfig.h"
#include "src/net/Login.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/settings/SettingPanel.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"
#include "tests/src/net/support/TestHttpsServer.h"

namespace orvella::testing {
namespace {

using Clock = std::chrono::steady_clock;

AppUserPrompts& Prompts() {
    // Static, because the services and the login host are given its address and a device may be
    // rebuilt several times in one test.
    static AppUserPrompts prompts;
    return prompts;
}

}  // namespace

AccountFixture::AccountFixture() = default;
AccountFixture::~AccountFixture() = default;

void AccountFixture::SetUp() {
    ShellFixture::SetUp();
    setenv("ORVELLA_NO_SECRET_SERVICE", "1", 1);
    GameManager::Instance().RemoteControl = remoteControl;
    identity = MakeSelfSigned();
    port = FreeLoopbackPort();
    config = HttpsTestConfig(dir.path(), port,
                             WritePem(identity.cert.get(), (dir.path() / "cert.pem").string()),
                             WriteKeyPem(identity.key.get(), (dir.path() / "key.pem").string()));
    base = config.publicBaseUrl;
    // 30 days, or 2,592,000 seconds, so a test can shift the server's clock by days without its
    // requests falling out of the accepted window.
    config.timestampWindowSeconds = 30 * 86400;  // the tests move the server's clock
    // The lambda reads skew each time the server asks for the time, so changing the field moves
    // the clock of a running server.
    server = std::make_unique<HttpServer>(config, [this] { return ::time(nullptr) + skew; });
    ASSERT_EQ(server->Error(), "");
    ASSERT_GT(server->Start(), 0);
    StartDevice();
    bool signedIn = false;
    login->touristsLogin([&] { signedIn = true; });
    ASSERT_TRUE(Await([&] { return signedIn; })) << "no tourist login";
    // Being signed in is not enough: further requests may still be open, and a test that began now
    // would find them mixed with its own.
    ASSERT_TRUE(AwaitIdle()) << "the course list did not arrive";
}

void AccountFixture::StartDevice() {
    AppConfig appConfig;
    appConfig.server.apiBaseUrl = base + "api/";
    // The pin is the key of the identity made in SetUp, which a restart does not renew, so the
    // restarted device still accepts the server.
    appConfig.tls.pinnedServerKey = identity.PublicKeyHex();
    NetServices::Options options;
    options.config = &appConfig;
    // The same folder on every start, so what one device saved is there for the next one after
    // RestartDevice.
    options.dataFolder = dir.path() / "device";
    options.prompts = &Prompts();
    services = std::make_unique<NetServices>(options);
    services->Web().SetReachability([] { return true; });
    drivers = harness.GetScene().CreateObject("NetDrivers");
    services->AttachDrivers(*drivers);
    GameManager::Instance().SetWebRequest(&services->Web());

    // The login flow, detached so that it does not run the whole start-up by itself.
    loginObject = engine::SceneObject::CreateDetached("Login");
    login = loginObject->AddComponent<Login>();
    Login::Host host;
    host.web = &services->Web();
    host.user = &services->User();
    host.res = &services->Res();
    host.prompts = &Prompts();
    host.appVersion = "1.0.0";
    host.deviceId = "settings-device";
    host.deviceModel = "desktop";
    host.netAvailable = [] { return true; };
    host.schedule = [](const std::string& name, float seconds, std::function<void()> action) {
        Timing::Instance().AddTimingEvent(name, seconds, std::move(action), "Login");
    };
    // Course data counts as loaded at once. The callback may be empty, and calling an empty
    // std::function throws, hence the check.
    host.initAllCourseData = [](std::function<void()> done) {
        if (done) done();
    };
    host.initSpellDataConfig = [] {};
    host.callMenu = [](std::string_view) {};
    host.goDirectPanel = [] {};
    host.showSettings = [] { WindowManager::Instance().Show<SettingPanel>(); };
    host.showAppUpdate = [] {};
    host.keepScreenOn = [] {};
    login->SetHost(host);
    // The hook is static and captures this fixture, so TearDown and RestartDevice have to clear it
    // before the objects behind it go.
    SettingPanel::SetSignIn([this](std::function<void()> done) {
        // Counts the request when it is made, even if holdSignIn then keeps it back.
        ++signIns;
        auto run = [this, done = std::move(done)]() mutable {
            // Looks at login when the sign-in runs, not when it was asked for. One released after
            // a restart uses the new Login, and one released after TearDown does nothing. It can
            // run once, since done is moved out.
            if (login != nullptr) login->UserLogin(std::move(done));
        };
        if (holdSignIn) {
            heldSignIn = std::move(run);
        } else {
            run();
        }
    });
}

// Takes the device down from the outside in: first the static hooks that lead to it, then the
// drivers and the login, which were set up with the services, and the services last. Then
// StartDevice builds a new one.
void AccountFixture::RestartDevice() {
    SettingPanel::SetSignIn({});
    GameManager::Instance().SetWebRequest(nullptr);
    if (drivers) {
        harness.GetScene().DestroyImmediate(drivers);
        drivers = nullptr;
    }
    // A plain pointer into loginObject, so it is cleared along with its owner.
    login = nullptr;
    loginObject.reset();
    services.reset();
    StartDevice();
}

void AccountFixture::TearDown() {
    SettingPanel::SetSignIn({});
    GameManager::Instance().SetWebRequest(nullptr);
    login = nullptr;
    loginObject.reset();
    services.reset();
    // SetUp can stop at a failed assertion before the server exists, so the pointer is checked.
    if (server) server->Stop();
}

// Steps frames until the condition holds or the wall time is up. The condition is tested first, so
// one that already holds costs no frame.
bool AccountFixture::Await(const std::function<bool()>& condition, double wallSeconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!condition()) {
        if (Clock::now() > end) return false;
        harness.Step();
        // The server answers in real time; without this pause the frames would race ahead of it
        // and keep a core busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Idle means no request is open at this moment. It is true at once if the action before it has not
// sent its request yet.
bool AccountFixture::AwaitIdle() {
    return Await([this] { return services->Web().PendingRequests() == 0; });
}

SettingPanel* AccountFixture::OpenSettings() {
    SettingPanel* panel = WindowManager::Instance().Show<SettingPanel>();
    harness.Step(2);
    return panel;
}

// A missing object and one hidden by an inactive parent both count as not shown.
bool AccountFixture::Shown(const std::string& path) {
    engine::SceneObject* o = Find(path);
    return o != nullptr && o->ActiveInHierarchy();
}

std::string AccountFixture::TextAt(const std::string& path) {
    engine::SceneObject* o = Find(path);
    auto* t = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
    // The marker carries the path, so a failed comparison says which object was missing instead of
    // showing an empty string.
    return t != nullptr ? t->GetText() : "<no text at " + path + ">";
}

void AccountFixture::Type(const std::string& path, const std::string& text) {
    engine::SceneObject* o = Find(path);
    // A failed assertion ends this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(o, nullptr) << path;
    auto* field = o->GetComponent<engine::InputField>();
    ASSERT_NE(field, nullptr) << path;
    field->SetText(text);
}

void AccountFixture::TapOn(const std::string& path) {
    harness.Step();  // the latest layout
    engine::SceneObject* o = Find(path);
    ASSERT_TRUE(o != nullptr && o->ActiveInHierarchy()) << path << " is not on screen";
    auto* rect = engine::AsRectTransform(o->GetTransform());
    ASSERT_NE(rect, nullptr) << path;
    const glm::vec2 centre = rect->WorldRect().Center();
    // Tapping blindly could press whatever lies on top, so the topmost hit is checked first. It
    // may be the object itself or something inside it, such as a button's label.
    const auto hits = engine::EventSystem::Current()->RaycastAll(centre);
    ASSERT_FALSE(hits.empty()) << path << " takes no touches";
    engine::SceneObject* top = hits.front().object.Get();
    ASSERT_TRUE(top == o || (top != nullptr && top->IsChildOf(*o)))
        << path << " is covered by " << (top != nullptr ? top->Name() : "?");
    harness.Tap(centre);
    harness.Step();
}

std::vector<std::string> AccountFixture::Toasts() {
    std::vector<std::string> texts;
    for (engine::Text* t : harness.GetScene().FindObjectsOfType<engine::Text>(true)) {
        // Climbs from each text to the root and keeps it if an ancestor, or the object itself, is
        // named Toast. The break keeps a text from being added twice.
        for (engine::SceneObject* o = &t->GetSceneObject(); o != nullptr; o = o->Parent()) {
            if (o->Name() == "Toast") {
                texts.push_back(t->GetText());
                break;
            }
        }
    }
    return texts;
}

bool AccountFixture::Toasted(const std::string& text) {
    for (const auto& t : Toasts()) {
        if (t == text) return true;
    }
    return false;
}

void AccountFixture::Confirm(bool yes) {
    Window* top = WindowManager::Instance().GetCurWinodw();
    // The cast gives null for another window and for no window at all, so both fail here before a
    // tap is sent.
    ASSERT_NE(dynamic_cast<ConfirmPanel*>(top), nullptr) << "no dialog on top";
    TapOn(yes ? "ConfirmPanel/bg/normal/sure" : "ConfirmPanel/bg/normal/cancel");
}

void AccountFixture::PhoneLoginByTouch(const std::string& phone) {
    const std::string form = "SettingPanel/window/account/register/phone/";
    Type(form + "phone", phone);
    TapOn(form + "sendMsg");
    ASSERT_TRUE(Await([&] { return !LastSmsCode(phone).empty(); })) << "no SMS for " << phone;
    // The code can exist on the server before its reply has reached the device, so the open
    // request is let finish before the form is filled in.
    ASSERT_TRUE(AwaitIdle());
    Type(form + "msgNum", LastSmsCode(phone));
    TapOn(form + "agreement/Toggle");
    TapOn(form + "sure");
    ASSERT_TRUE(Await([&] { return Shown("SettingPanel/window/account/info"); }))
        << "the profile did not show after the phone login";
}

// Sends through the device's own web client and steps frames until the reply arrives, which makes
// the call look synchronous. On a timeout the test is marked as failed and the result is a null
// JSON value.
nlohmann::json AccountFixture::Api(const std::string& path, FieldMap fields) {
    nlohmann::json result;
    bool done = false;
    services->Web().HttpRequest(std::move(fields), base + "api/" + path,
                                [&](const std::string&, const nlohmann::json& reply) {
                                    result = reply;
                                    done = true;
                                });
    EXPECT_TRUE(Await([&] { return done; })) << path;
    return result;
}

std::unique_ptr<httplib::SSLClient> AccountFixture::PageClient() {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    // The server's certificate is self-signed, so no authority vouches for it and the usual check
    // would refuse it.
    client->enable_server_certificate_verification(false);
    return client;
}

// The reference belongs to the current services, so it must be fetched again after RestartDevice.
UserInfoManager& AccountFixture::User() { return services->User(); }

}  // namespace orvella::testing
