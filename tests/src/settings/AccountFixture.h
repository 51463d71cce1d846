// The settings window against orvella-server in process on loopback (HTTPS with a pinned key):
// the app's shell (root scene, windows, toasts, timers), the network services as start-up makes
// them with their frame drivers, and the login flow with the host the settings' logout needs.
// The device starts signed in as a tourist. Waits are bounded by the wall clock: replies take
// real time while frames are simulated.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Before httplib.h: glibc's resolver header (which it includes) defines a macro "_res" that
// NetServices' member would become.
#include "src/update/NetServices.h"

#include <httplib.h>

#include "ShellFixture.h"
#include "server/HttpServer.h"
#include "tests/server/ServerFixture.h"
#include "tests/src/net/support/TestTls.h"

namespace engine {
class SceneObject;
}

namespace orvella {
class Login;
class SettingPanel;
class UserInfoManager;
}  // namespace orvella

namespace orvella::testing {

class AccountFixture : public ShellFixture {
protected:
    AccountFixture();
    ~AccountFixture() override;
    void SetUp() override;
    void TearDown() override;

    // The device's network services, drivers and login flow on the device folder (a start).
    void StartDevice();
    // Another start of the app on the same device folder: what was stored stays.
    void RestartDevice();

    // Steps frames (pacing them a little) until condition holds or wallSeconds pass.
    bool Await(const std::function<bool()>& condition, double wallSeconds = 20.0);
    // Until no request is on its way.
    bool AwaitIdle();

    SettingPanel* OpenSettings();
    bool Shown(const std::string& path);
    std::string TextAt(const std::string& path);
    void Type(const std::string& path, const std::string& text);
    // A finger on the middle of the object at `path`, which must be on screen and on top there.
    void TapOn(const std::string& path);
    // Every toast text shown so far that is still on screen, oldest first.
    std::vector<std::string> Toasts();
    bool Toasted(const std::string& text);
    // Answers the confirmation dialog on top.
    void Confirm(bool yes);

    // Logs the phone in by touch through the settings window's form.
    void PhoneLoginByTouch(const std::string& phone);
    std::string LastSmsCode(const std::string& phone) {
        return LastSmsCodeIn(config.SmsOutbox(), phone);
    }
    // A request of the server's API with the app's signing, outside the app (the test's hands).
    nlohmann::json Api(const std::string& path, FieldMap fields);
    // A client of the server's pages (the phone's browser), certificate checks off: loopback.
    std::unique_ptr<httplib::SSLClient> PageClient();

    UserInfoManager& User();

    bool remoteControl = false;
    TempDir dir;
    TestIdentity identity;
    std::string base;
    int port = 0;
    ServerConfig config;
    std::atomic<std::int64_t> skew{0};  // seconds added to the server's clock
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<NetServices> services;
    engine::SceneObject* drivers = nullptr;
    std::unique_ptr<engine::SceneObject> loginObject;
    Login* login = nullptr;
    int signIns = 0;
    // When set, a logout's new sign-in waits here until the test lets it go.
    bool holdSignIn = false;
    std::function<void()> heldSignIn;
};

}  // namespace orvella::testing
