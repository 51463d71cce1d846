// The main menu from its real template on the app's root scene: the first start (carousel,
// privacy, intro and the tiles' end positions), later visits, and the tiles' gating.
#include "src/app/MenuPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/RemoteController.h"
#include "src/app/StartPanel.h"
#include "src/app/WindowManager.h"
#include "src/config/AppConfig.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/settings/PrivacyPanel.h"

namespace orvella {
namespace {

// Adds nothing to Window: the tests only need something that opens under the name CoursePanel and
// counts as a window.
class MenuScreenStandIn : public Window {
    ORVELLA_COMPONENT(MenuScreenStandIn)
};

class MenuPanelTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        engine::ComponentRegistry::Default().Register<MenuScreenStandIn>("CoursePanel");
        ShellFixture::SetUp();
        WriteWindowTemplate("CoursePanel");
        // Short narrations of our own, so the timeline does not depend on the generated art.
        WriteWav("sounds/menu/orvella.wav", 0.5);
        Constant::RES_LOCAL_ADDRESS = harness.DataDir().string() + "/";
        UserInfoManager::SetInstance(&user);
        game = &GameManager::Instance();
        game->StartCrashReporter = [] {};
    }
    void TearDown() override { UserInfoManager::SetInstance(nullptr); }

    // The menu component is looked up after one step, and tests use it through the menu field. A
    // failed ASSERT returns from this helper only, not from the test.
    void Start(SignalType signal, bool remote = false) {
        ChannelProfile profile;
        profile.signal = signal;
        profile.remoteControl = remote;
        game->StartUp(profile);
        harness.Step();
        menu = game->GetMenuPanelObject()->GetComponent<MenuPanel>();
        ASSERT_NE(menu, nullptr);
    }
    // The position is local to the tile's parent, so it can be compared with the layout numbers
    // whatever the screen size.
    float X(const char* tileName) {
        return menu->Buttons()->Find(tileName)->GetTransform().LocalPosition().x;
    }

    // Declared before user, which holds a pointer to it and must be destroyed first.
    engine::SettingsStore settings{harness.DataDir()};
    UserInfoManager user{{&settings}};
    GameManager* game = nullptr;
    MenuPanel* menu = nullptr;
};

TEST_F(MenuPanelTest, FirstStartShowsCarouselAndPrivacyThenTheIntroPlacesTheTiles) {
    Start(SignalType::tarv);
    auto windows = WindowManager::Instance().Windows();
    // The list runs from bottom to top: the carousel is at index 0 and the privacy window, opened
    // over it, at index 1.
    ASSERT_EQ(windows.size(), 2u);
    auto* start = dynamic_cast<StartPanel*>(windows[0]);
    ASSERT_NE(start, nullptr);
    EXPECT_NE(dynamic_cast<PrivacyPanel*>(windows[1]), nullptr) << "privacy on top on tarv";
    EXPECT_TRUE(menu->IsAnimating());
    EXPECT_EQ(X("class"), 1200.0f);
    // Five seconds would be enough for an intro to finish, as the remote control test shows, so an
    // unmoved tile proves that it has not begun.
    harness.StepSeconds(5.0);
    EXPECT_EQ(X("class"), 1200.0f) << "the intro waits for the carousel";

    // Privacy lies on top and is answered first. The button on the carousel's page4 then closes
    // the first start and lets the intro run.
    Press("PrivacyPanel/bg/normal/sure");
    Press("StartPanel/Scroll View/Viewport/Content/page4/Button");
    EXPECT_FALSE(user.UserFirstLogin());
    harness.StepSeconds(1.2);
    EXPECT_TRUE(menu->IsAnimating()) << "mid-intro";
    harness.StepSeconds(5.0);
    EXPECT_FALSE(menu->IsAnimating());
    // The tiles end on a grid 225 apart: class at 0, test and adv at 225, ar at 450.
    EXPECT_FLOAT_EQ(X("class"), 0.0f);
    EXPECT_FLOAT_EQ(X("test"), 225.0f);
    EXPECT_FLOAT_EQ(X("ar"), 450.0f);
    EXPECT_FLOAT_EQ(X("adv"), 225.0f);
    EXPECT_FLOAT_EQ(game->GetMenuPanelObject()->Find("UI/earth")->GetTransform().LocalPosition().x,
                    -366.0f);
    EXPECT_TRUE(game->GetMenuPanelObject()->Find("UI/setting")->ActiveSelf());
    EXPECT_FALSE(user.IsFirstLogin);
}

TEST_F(MenuPanelTest, RemoteControlIntroEndsAtTheTvPositions) {
    // Two flags are at work. This call turns off the carousel, while IsFirstLogin, left true here,
    // still makes the intro play; the next test clears both.
    user.SetUserFirstLogin();  // not the first start: the intro plays without the carousel
    Start(SignalType::tarv, /*remote=*/true);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
    harness.StepSeconds(5.0);
    EXPECT_FALSE(menu->IsAnimating());
    EXPECT_FLOAT_EQ(X("class"), 19.0f);
    EXPECT_FLOAT_EQ(X("test"), 369.0f);
    EXPECT_FLOAT_EQ(X("adv"), 369.0f);
    EXPECT_FALSE(game->GetMenuPanelObject()->Find("UI/buttons2")->ActiveSelf());
}

// With the remote, a window opened over the menu takes the focus listener and closing it gives
// nothing back: the menu focuses its tile again and speaks its name, also when that tile kept
// the focus all along (a notice that opened just as the intro ended).
TEST_F(MenuPanelTest, TheRemoteFocusComesBackToTheMenuWhenItsWindowsClose) {
    WriteWav("sounds/menu/class.wav", 0.5);
    user.SetUserFirstLogin();
    user.IsFirstLogin = false;
    Start(SignalType::tarv, /*remote=*/true);
    harness.Step(2);
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "class");
    harness.StepSeconds(1.0);  // the name has ended

    Window* window = WindowManager::Instance().ShowByName("CoursePanel");
    ASSERT_NE(window, nullptr);
    harness.Step(2);
    EXPECT_FALSE(RemoteController::Instance().HasSelectedListener());
    window->Back();
    harness.Step(3);
    EXPECT_TRUE(RemoteController::Instance().HasSelectedListener());
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "class");
}

TEST_F(MenuPanelTest, LaterMenusSkipTheIntroAndShowTheResourceVersion) {
    user.SetUserFirstLogin();
    user.IsFirstLogin = false;
    user.SetResourceVersionCode(12);
    engine::Application::SetVersion("2.3.1");
    Start(SignalType::tarv);
    EXPECT_FALSE(menu->IsAnimating());
    EXPECT_TRUE(menu->IsInited());
    auto* version = game->GetMenuPanelObject()->Find("UI/version")->GetComponent<engine::Text>();
    // The app version and the resource version code are joined by a dot: 2.3.1 and 12 give
    // 2.3.1.12.
    EXPECT_EQ(version->GetText(), "V 2.3.1.12");
}

TEST_F(MenuPanelTest, TilesWaitForTheResourcesAndIgnoreClicksWhileANameIsSpoken) {
    user.SetUserFirstLogin();
    user.IsFirstLogin = false;
    Start(SignalType::tarv);
    ASSERT_FALSE(menu->IsAnimating());
    // A fresh menu of a first visit whose tables are not loaded, packages not on the device.
    game->GetMenuPanelObject()->Destroy();
    game->SetMenuPanelObject(nullptr);
    user.IsFirstLogin = true;  // a first visit whose intro is over but whose tables are not in
    game->GoMenuPanel();
    harness.StepSeconds(5.0);
    menu = game->GetMenuPanelObject()->GetComponent<MenuPanel>();
    ASSERT_FALSE(menu->IsInited());
    menu->OnClickClass();
    harness.Step();
    EXPECT_NE(Find("Toast"), nullptr);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);

    // Main packages cut off half-way (folders and files, no version file) count as absent.
    const auto root = harness.DataDir();
    for (const char* package : {"atlas", "config", "sounds"}) {
        std::filesystem::create_directories(root / package);
    }
    std::ofstream(root / "sounds/course.assetbundle") << "x";
    WriteWav("sounds/menu/class.wav", 1.0);
    menu->OnClickClass();
    harness.Step();
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);

    // With the packages on the device the tile works; while its name is spoken others wait.
    for (const char* package : {"atlas", "config", "sounds"}) {
        std::ofstream(root / package / "version.txt") << package << "/" << package << ".zip|1|1";
    }
    menu->OnClickClass();
    menu->OnClickClass();
    harness.StepSeconds(0.5);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0) << "the name is still spoken";
    harness.StepSeconds(1.0);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 1);
    EXPECT_FALSE(game->GetMenuPanelObject()->ActiveSelf()) << "hidden once the window shows";
}

}  // namespace
}  // namespace orvella
