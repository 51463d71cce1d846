// The login flow's host on the app's shell: the controller's flags, the menu's named methods,
// the timers and the one component on the controller's object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Component.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/net/LoginAppHost.h"

namespace orvella::testing {
namespace {

class MenuDouble : public engine::Component {
    ORVELLA_COMPONENT(MenuDouble)

public:
    std::vector<std::string> calls;
    void Awake() override {
        for (const char* m :
             {Login::MENU_INIT_DATA, Login::MENU_LOADED_DATA, Login::MENU_SET_VERSION_CODE}) {
            RegisterMethod(m, [this, m] { calls.emplace_back(m); });
        }
    }
};

class LoginAppHostTest : public ShellFixture {};

TEST_F(LoginAppHostTest, FlagsMenuTimersAndTheComponent) {
    GameManager& game = GameManager::Instance();
    game.Signal = SignalType::apple;
    game.RemoteControl = true;
    Login::Host host = MakeAppLoginHost();
    EXPECT_EQ(host.signal, SignalType::apple);
    EXPECT_TRUE(host.remoteControl);
    EXPECT_EQ(host.platform, "Android");
    EXPECT_NE(host.prompts, nullptr);
    game.RemoteControl = false;

    // No menu yet: the calls go nowhere. Then the registered menu receives them by name.
    host.callMenu(Login::MENU_LOADED_DATA);
    engine::SceneObject* menu = harness.CreateObject("MenuPanel");
    auto* menuDouble = menu->AddComponent<MenuDouble>();
    harness.Step();
    game.SetMenuPanelObject(menu);
    host.callMenu(Login::MENU_LOADED_DATA);
    EXPECT_EQ(menuDouble->calls, std::vector<std::string>{"LoadedData"});

    // Timers run on the app's timer service, owned by "Login".
    int fired = 0;
    host.schedule(Login::SHOW_NOTICE_TIMER, Login::SHOW_NOTICE_SECONDS, [&] { ++fired; });
    EXPECT_TRUE(Timing::Instance().HasTimingEvent("shownotice"));
    harness.StepSeconds(4.9);
    EXPECT_EQ(fired, 0);
    harness.StepSeconds(0.2);
    EXPECT_EQ(fired, 1);
    host.schedule(Login::NEED_REGISTER_TIMER, 1.0f, [&] { ++fired; });
    Timing::Instance().RemoveTimingEventsByBelong("Login");
    harness.StepSeconds(1.5);
    EXPECT_EQ(fired, 1);

    Login* login = AttachLogin(game.GetSceneObject());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(AttachLogin(game.GetSceneObject()), login);
}

}  // namespace
}  // namespace orvella::testing
