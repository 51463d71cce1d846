/*
 * Drives the remote controller with simulated keys on the app's root scene and checks three
 * things: which key codes reach the current screen's listener, when back closes a window, warns or
 * quits, and how the focus moves between a screen and a dialog. The fixture's listener appends
 * what it receives to one shared list, so a test clears that list before the part it wants to
 * judge. Keys and closed windows take effect in a frame, which is why checks follow a step or a
 * tap. Touch mode is what a test gets unless it turns on RemoteControl first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "src/app/AudioManager.h"
#include "src/app/ConfirmPanel.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/RemoteController.h"
#include "src/app/WindowManager.h"
#include "src/net/UserInfoManager.h"

namespace orvella {
namespace {

using engine::KeyCode;

class RemoteControllerTest : public testing::ShellFixture {
protected:
    // The base SetUp has to run first, since it loads the root scene and prepares the private
    // folder that WriteWav fills.
    void SetUp() override {
        ShellFixture::SetUp();
        WriteWav("sounds/quit.wav", 1.0);
        remote().AddKeyDownListener([this](int key) { keys.push_back(key); });
    }
    // One test registers a UserInfoManager that lives on its own stack, so the global pointer must
    // not outlast that test.
    void TearDown() override { UserInfoManager::SetInstance(nullptr); }

    RemoteController& remote() { return RemoteController::Instance(); }
    int toastCount() { return static_cast<int>(MainPanel::Find()->GetHighPanel()->ChildCount()); }
    // A bare object is enough here: being registered with the GameManager is what makes back
    // behave as on the menu.
    void addMenu() {
        GameManager::Instance().SetMenuPanelObject(
            harness.CreateObject("MenuPanel", MainPanel::Find()->GetLowPanel()));
    }
    // A focusable button on the low layer.
    engine::SceneObject* addButton(const std::string& name, float x) {
        // Both anchors sit at the parent's centre, so x is an offset from there. Buttons at -200
        // and 200, each 100 wide, cover -250 to -150 and 150 to 250 and are plain left and right
        // neighbours.
        engine::SceneObject* o = harness.CreateObject(name, MainPanel::Find()->GetLowPanel());
        auto& rt = o->ReplaceTransform<engine::RectTransform>();
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.SetAnchoredPosition({x, 0.0f});
        rt.SetSizeDelta({100.0f, 100.0f});
        o->AddComponent<engine::Image>();
        o->AddComponent<engine::Button>();
        return o;
    }
    // Callers check the outcome right after this with no step of their own, so they rely on the
    // tap running its frames.
    void press(KeyCode key) { harness.TapKey(key); }

    // Codes in the order they were delivered: 276 left, 275 right, 13 OK, 27 back.
    std::vector<int> keys;
};

TEST_F(RemoteControllerTest, OneArrowAFrameInLeftUpRightDownOrderAndOkKeys) {
    harness.KeyDown(KeyCode::Left);
    harness.KeyDown(KeyCode::Up);
    harness.Step();
    EXPECT_EQ(keys, std::vector<int>{276});
    // Both keys go up and a frame passes, so the next pair starts with nothing held.
    harness.KeyUp(KeyCode::Left);
    harness.KeyUp(KeyCode::Up);
    harness.Step();

    keys.clear();
    // Down is pressed first in the code, yet both land in the same frame, so the fixed order
    // decides and right wins.
    harness.KeyDown(KeyCode::Down);
    harness.KeyDown(KeyCode::Right);
    harness.Step();
    EXPECT_EQ(keys, std::vector<int>{275});
    harness.KeyUp(KeyCode::Down);
    harness.KeyUp(KeyCode::Right);
    harness.Step();

    keys.clear();
    for (KeyCode ok : {KeyCode::Return, KeyCode::JoystickButton0, KeyCode::Joystick1Button0,
                       KeyCode::Joystick5Button0}) {
        press(ok);
    }
    EXPECT_EQ(keys, (std::vector<int>{13, 13, 13, 13}));
}

TEST_F(RemoteControllerTest, HeldArrowsReachTheRotateListenerEveryFrameLeftFirst) {
    std::vector<int> held;
    // Unlike the key-down listener, this one is called again for each frame a key stays down.
    remote().AddRotateListener([&](int key) { held.push_back(key); });
    harness.KeyDown(KeyCode::Right);
    harness.Step(3);
    // Right is still held, so for two frames both arrows are down and only left is reported: three
    // times 275, then twice 276.
    harness.KeyDown(KeyCode::Left);
    harness.Step(2);
    EXPECT_EQ(held, (std::vector<int>{275, 275, 275, 276, 276}));
}

TEST_F(RemoteControllerTest, BackOnTheMenuQuitsOnASecondPressWithinTwoSeconds) {
    addMenu();
    press(KeyCode::Escape);
    EXPECT_TRUE(harness.Log().Contains("再按一次返回键退出应用!"));
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "quit");
    EXPECT_EQ(keys, std::vector<int>{27});  // the screen still sees the key
    harness.StepSeconds(1.0);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    press(KeyCode::Escape);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(RemoteControllerTest, BackOnTheMenuAfterTwoSecondsOnlyToastsAgain) {
    addMenu();
    press(KeyCode::Escape);
    harness.StepSeconds(2.2);
    // Without this the first press's message would still be in the log and satisfy the check
    // below.
    harness.Log().Clear();
    press(KeyCode::Escape);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_TRUE(harness.Log().Contains("再按一次返回键退出应用!"));
    // The count is 1, not 2: the first press had expired, so this one counts as a new first press.
    EXPECT_EQ(remote().ClickQuitNum(), 1);
}

TEST_F(RemoteControllerTest, BackOnTheMenuQuitsAtOnceOnVoiceChannels) {
    for (SignalType channel : {SignalType::duzodAudio, SignalType::rezerar}) {
        // A request left over from the first channel would let the second pass without its key
        // doing anything.
        engine::Application::ClearQuitRequest();
        addMenu();
        GameManager::Instance().Signal = channel;
        press(KeyCode::Escape);
        EXPECT_TRUE(engine::Application::IsQuitRequested()) << SignalTypeName(channel);
    }
}

TEST_F(RemoteControllerTest, BackWithAWindowOpenClosesOnlyThatWindow) {
    addMenu();
    WindowManager::Instance().ShowConfirm("确定吗？", [](bool) {});
    WindowManager::Instance().ShowConfirm("真的确定吗？", [](bool) {});
    keys.clear();
    // A single 27 below shows that adding the listener again does not make one press count twice.
    remote().AddKeyDownListener([this](int key) { keys.push_back(key); });
    press(KeyCode::Escape);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 1);
    EXPECT_EQ(keys, std::vector<int>{27});
    EXPECT_FALSE(harness.Log().Contains("再按一次返回键退出应用!"));
}

TEST_F(RemoteControllerTest, BackOnTheDirectlyLaunchedWindowAsksBeforeQuitting) {
    UserInfoManager user({});
    user.DirectlyOpen = true;
    UserInfoManager::SetInstance(&user);
    // Back asks first because the open window's name matches the one the app was launched into.
    GameManager::Instance().DirectlyName = "ConfirmPanel";
    WindowManager::Instance().ShowConfirm("launched", [](bool) {});
    keys.clear();

    press(KeyCode::Escape);
    // The launched window plus the question on top. The lines below take the top window as the
    // question, so the test must stop here if it did not open.
    ASSERT_EQ(WindowManager::Instance().GetCurWindowCount(), 2);
    EXPECT_TRUE(keys.empty());  // nothing else happened in that frame
    engine::SceneObject* ask =
        WindowManager::Instance().GetCurWinodw()->GetSceneObject().Find("bg/normal/cancel");
    ask->GetComponent<engine::Button>()->Press();
    harness.Step();
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 1);
}

TEST_F(RemoteControllerTest, HomeQuits) {
    // No menu and no window is set up, and one press is enough.
    press(KeyCode::Home);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(RemoteControllerTest, InRemoteModeTheFocusIsEnlargedAndRestoredAfterADialog) {
    GameManager::Instance().RemoteControl = true;
    engine::SceneObject* a = addButton("A", -200.0f);
    engine::SceneObject* b = addButton("B", 200.0f);
    std::vector<std::string> focused;
    remote().ChangeSelectedTarget(a, true,
                                  [&](engine::SceneObject* o) { focused.push_back(o->Name()); });
    harness.Step();
    EXPECT_EQ(focused, std::vector<std::string>{"A"});
    EXPECT_FLOAT_EQ(a->GetTransform().LocalScale().x, 1.1f);
    press(KeyCode::Right);  // the event system's own navigation moves the focus
    EXPECT_EQ(focused.back(), "B");
    EXPECT_FLOAT_EQ(a->GetTransform().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(b->GetTransform().LocalScale().x, 1.1f);

    WindowManager::Instance().ShowConfirm("确定吗？", [](bool) {});
    harness.StepSeconds(0.2);  // "changeConfirmTarget" has fired
    engine::SceneObject* sure = Find("ConfirmPanel/bg/normal/sure");
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(), sure);
    keys.clear();
    harness.KeyDown(KeyCode::Down);
    harness.Step();
    EXPECT_TRUE(keys.empty());  // arrows reach no screen listener while the dialog is open
    harness.KeyUp(KeyCode::Down);
    harness.Step();

    Press("ConfirmPanel/bg/normal/cancel");
    harness.Step(2);
    EXPECT_FALSE(remote().IsIgnoringArrows());
    // The focus returns to B, which held it when the dialog opened, not to A, the target last
    // passed to ChangeSelectedTarget.
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(), b);
}

// The menu focuses its tile when it shows; a dialog that came first keeps the focus (OK answers
// it, not the tile under it), and gives the tile the focus when it closes.
TEST_F(RemoteControllerTest, AScreenFocusingWhileADialogHoldsTheFocusGetsItWhenTheDialogCloses) {
    GameManager::Instance().RemoteControl = true;
    engine::SceneObject* tile = addButton("class", 0.0f);
    std::vector<std::string> focused;
    WindowManager::Instance().ShowConfirm("公告", [](bool) {});
    harness.StepSeconds(0.2);
    engine::SceneObject* sure = Find("ConfirmPanel/bg/normal/sure");
    // The dialog already holds the focus, so this request has to wait: neither the selection nor
    // the callback may change until the dialog closes.
    remote().ChangeSelectedTarget(tile, true,
                                  [&](engine::SceneObject* o) { focused.push_back(o->Name()); });
    harness.Step(2);
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(), sure);
    EXPECT_TRUE(focused.empty());

    press(KeyCode::Return);
    harness.Step(2);
    EXPECT_EQ(Find("ConfirmPanel"), nullptr);
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(), tile);
    // Exactly one entry: the delayed focus is reported once, when it really happens.
    EXPECT_EQ(focused, std::vector<std::string>{"class"});
    EXPECT_FLOAT_EQ(tile->GetTransform().LocalScale().x, 1.1f);
}

TEST_F(RemoteControllerTest, InTouchModeNothingIsEnlargedAndNoFocusIsReported) {
    engine::SceneObject* a = addButton("A", 0.0f);
    int reports = 0;
    remote().ChangeSelectedTarget(a, true, [&](engine::SceneObject*) { ++reports; });
    // Selects the button directly as well, so the zero reports below cannot come from nothing
    // having been selected.
    engine::EventSystem::Current()->SetSelectedSceneObject(a);
    harness.Step(2);
    EXPECT_EQ(reports, 0);
    EXPECT_FLOAT_EQ(a->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(RemoteControllerTest, BackInRemoteModeAnswersTheDialogFalseAndTheScreenKeepsItsListener) {
    GameManager::Instance().RemoteControl = true;
    std::vector<bool> answers;
    WindowManager::Instance().ShowConfirm("确定吗？", [&](bool ok) { answers.push_back(ok); });
    harness.StepSeconds(0.2);
    keys.clear();
    press(KeyCode::Escape);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
    EXPECT_TRUE(keys.empty());  // the key that closed the dialog is the dialog's
    // The dialog is gone and nobody added a listener again, so this arrow arriving proves the
    // fixture's own one is back in force.
    press(KeyCode::Left);
    EXPECT_EQ(keys, std::vector<int>{276});
}

TEST_F(RemoteControllerTest, TheLoadingScreenQuitsOnBack) {
    GameManager::Instance().GoLoadingPanel(true);
    ASSERT_NE(GameManager::Instance().GetLoadingPanelObject(), nullptr);
    harness.Step();
    EXPECT_TRUE(GameManager::Instance().GetLoadingPanelObject()->Find("back")->ActiveSelf());
    // No menu is registered here, so a single press quits without the warning the menu gives.
    press(KeyCode::Escape);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

}  // namespace
}  // namespace orvella
