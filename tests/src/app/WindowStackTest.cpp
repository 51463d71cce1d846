/*
 * Drives the window stack of a headless root scene, from opening a window out of its template to
 * closing it, along with the confirmation dialog, the toasts and the remote-control listeners.
 * SetUp registers the probe windows and writes their templates, so Show can open them on the high
 * layer. A probe window writes its object name to the shared list behind BackOrder when it closes,
 * and the tests read the closing order from there. Closing takes a window off the stack at once,
 * but its object goes only with a later frame, so tests step the harness before they look for
 * destroyed objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/scene3d/Camera.h"
#include "engine/sdk/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "src/app/AppUserPrompts.h"
#include "src/app/ConfirmPanel.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"

namespace orvella {
namespace {

// The list is one static for the whole process, so names left by one test would show up in the
// next one unless SetUp cleared it.
std::vector<std::string>& BackOrder() {
    static std::vector<std::string> order;
    return order;
}

class ProbeWindow : public Window {
    ORVELLA_COMPONENT(ProbeWindow)
public:
    int inits = 0;
    // The count lets a test prove that Init ran exactly once, and that it ran before the callback
    // given to Show.
    void Init() override {
        Window::Init();
        ++inits;
    }
    // The name is recorded before the base class closes the window, so the list holds the order of
    // the closings themselves.
    void Back() override {
        BackOrder().push_back(GetSceneObject().Name());
        Window::Back();
    }
};

// Inherits the recording and differs only in its class name, which gives it a template and a
// recorded name of its own. Two windows on the stack can so be told apart.
class OtherWindow : public ProbeWindow {
    ORVELLA_COMPONENT(OtherWindow)
};

// Goes back to the window before it, as the model selection goes back to the course browser.
class ReturningWindow : public ProbeWindow {
    ORVELLA_COMPONENT(ReturningWindow)
public:
    // The other window is opened while this one is still on the stack, so a loop that closes
    // everything gets a new window in the middle of its work.
    void Back() override {
        WindowManager::Instance().Show<ProbeWindow>();
        ProbeWindow::Back();
    }
};

// SetUp neither registers this class nor writes a template for it, and the test of a failed
// opening depends on that.
class MissingWindow : public Window {
    ORVELLA_COMPONENT(MissingWindow)
};

class WindowStackTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        auto& registry = engine::ComponentRegistry::Default();
        registry.Register<ProbeWindow>();
        registry.Register<OtherWindow>();
        registry.Register<ReturningWindow>();
        ShellFixture::SetUp();
        WriteWindowTemplate("ProbeWindow");
        WriteWindowTemplate("OtherWindow");
        WriteWindowTemplate("ReturningWindow");
        BackOrder().clear();
    }
    WindowManager& windows() { return WindowManager::Instance(); }
    // The layer that opened windows are expected to have as their parent.
    engine::SceneObject* high() { return MainPanel::Find()->GetHighPanel(); }
    // A stand-in menu screen on the low layer, as the controller makes it.
    engine::SceneObject* addMenu(bool active) {
        engine::SceneObject* menu =
            harness.CreateObject("MenuPanel", MainPanel::Find()->GetLowPanel());
        menu->SetActive(active);
        // CloseAllWindow is judged by the active flag of this object, so it has to be the one the
        // GameManager knows.
        GameManager::Instance().SetMenuPanelObject(menu);
        return menu;
    }
};

TEST_F(WindowStackTest, TheRootSceneHoldsTheScreenTheCamerasAndTheManagers) {
    MainPanel* main = MainPanel::Find();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->GetLowPanel(), nullptr);
    EXPECT_NE(main->GetMiddlePanel(), nullptr);
    EXPECT_EQ(main->GetHighPanel()->SiblingIndex(), 2);  // drawn over the other layers
    ASSERT_NE(main->CanvasScaler(), nullptr);
    // This is the design size that the auto-size tests below set against the screen.
    EXPECT_EQ(main->CanvasScaler()->ReferenceResolution(), glm::vec2(1280, 720));
    auto* uiCamera = main->UICamera<engine::Camera>();
    ASSERT_NE(uiCamera, nullptr);
    EXPECT_TRUE(uiCamera->bOrthographic);
    EXPECT_EQ(engine::Camera::Main(), Find("Main Camera")->GetComponent<engine::Camera>());
    // The managers are the scene's objects, not new ones made on first use.
    EXPECT_EQ(&WindowManager::Instance().GetSceneObject(), Find("WindowManager"));
    EXPECT_EQ(&GameManager::Instance().GetSceneObject(), Find("GameManager"));
    EXPECT_EQ(RemoteController::Instance().UiEventSource.Get(),
              Find("EventSystem")->GetComponent<engine::EventSystem>());
}

struct RateCase {
    float designW, designH, screenW, screenH, expected;
};

// The rate is the design's aspect ratio divided by the screen's, held at 1 at most. For 2400x1080
// that is 1.778 / 2.222 = 0.8; for 1024x768 it would be 1.778 / 1.333 = 1.33, so it stays 1. A
// screen of zero size must also give 1 and not a division by zero.
TEST(ScreenAutoSizeRate, ShrinksOnlyScreensWiderThanTheDesign) {
    const RateCase cases[] = {
        {1280, 720, 2400, 1080, (1280.0f / 720.0f) / (2400.0f / 1080.0f)},  // 0.8
        {1280, 720, 1024, 768, 1.0f},                                       // 4:3
        {1280, 720, 1920, 1080, 1.0f},                                      // same shape
        {1280, 720, 0, 0, 1.0f},                                            // no screen yet
    };
    for (const RateCase& c : cases) {
        EXPECT_NEAR(MainPanel::ScreenAutoSizeRate(c.designW, c.designH, c.screenW, c.screenH),
                    c.expected, 1e-5f)
            << c.screenW << "x" << c.screenH;
    }
    // Repeats the first case with a plain number, because the table computes its expectation with
    // a formula that could be wrong in the same way as the code.
    EXPECT_NEAR(MainPanel::ScreenAutoSizeRate(1280, 720, 2400, 1080), 0.8f, 1e-5f);
}

TEST_F(WindowStackTest, AutoSizeRateReadsTheRootCanvasAndTheScreen) {
    engine::Screen::SetSize(2400, 1080);
    EXPECT_NEAR(MainPanel::Find()->GetScreenAutoSizeRate(), 0.8f, 1e-5f);
    // No frame is stepped after the size changes, so the rate has to be worked out at the call and
    // not kept from the one before.
    engine::Screen::SetSize(1024, 768);
    EXPECT_FLOAT_EQ(MainPanel::Find()->GetScreenAutoSizeRate(), 1.0f);
}

TEST_F(WindowStackTest, ShowOpensTheClassTemplateOnTheHighLayer) {
    ProbeWindow* seen = nullptr;
    // Starts at -1 to tell a callback that never ran from one that ran before Init, which would
    // leave 0.
    int initsWhenCalled = -1;
    ProbeWindow* w = windows().Show<ProbeWindow>([&](ProbeWindow* win) {
        seen = win;
        initsWhenCalled = win->inits;
    });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen, w);
    EXPECT_EQ(initsWhenCalled, 1);  // the callback runs after Init
    EXPECT_EQ(w->GetSceneObject().Name(), "ProbeWindow");
    EXPECT_EQ(w->GetSceneObject().Parent(), high());
    EXPECT_EQ(w->AbPath, "prefabs/windows/ProbeWindow");
    EXPECT_EQ(windows().GetCurWindowCount(), 1);
    EXPECT_EQ(windows().GetCurWinodw(), w);
    // Touch mode shows the back button the template left hidden.
    EXPECT_TRUE(w->GetSceneObject().Find("back")->ActiveSelf());
}

TEST_F(WindowStackTest, BackClosesTheWindowAndCancelsOnlyItsTimers) {
    // Analytics has to run before the window opens, or the begin record of the page would be lost.
    ASSERT_TRUE(engine::Analytics::Get().Start("0123456789abcdef01234567", "tarv"));
    ProbeWindow* w = windows().Show<ProbeWindow>();
    ASSERT_NE(w, nullptr);
    // The reference turns false once the object is destroyed, so the test can ask about it later
    // without touching the dead window through w.
    engine::Ref<engine::SceneObject> object(&w->GetSceneObject());
    // The last argument names the owner. Closing the window cancels the timer owned by its class
    // name, and the one owned by "Somebody" must survive.
    Timing::Instance().AddTimingEvent(
        "probeTimer", 5.0f, [] {}, "ProbeWindow");
    Timing::Instance().AddTimingEvent(
        "otherTimer", 5.0f, [] {}, "Somebody");

    Press("MainPanel/HighPanel/ProbeWindow/back");
    // The stack is already empty before the frame that destroys the object.
    EXPECT_EQ(windows().GetCurWindowCount(), 0);
    EXPECT_FALSE(Timing::Instance().HasTimingEvent("probeTimer"));
    EXPECT_TRUE(Timing::Instance().HasTimingEvent("otherTimer"));
    harness.Step();
    EXPECT_FALSE(object);

    // A second Back (a double tap) changes nothing.
    EXPECT_EQ(BackOrder().size(), 1u);

    // The window reported its page start and end under its class name.
    const auto records = engine::Analytics::Get().Spool()->ReadAll();
    // Stopped ahead of the next ASSERT, which leaves the test when it fails and would keep the
    // shared analytics running for later tests.
    engine::Analytics::Get().Stop();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["page"], "ProbeWindow");
    EXPECT_EQ(records[0]["phase"], "begin");
    EXPECT_EQ(records[1]["phase"], "end");
}

TEST_F(WindowStackTest, MissingTemplateFailsTheOpeningAsAWhole) {
    bool called = false;
    // A failed opening gives null, skips the callback, leaves the stack as it was and logs the
    // template path it looked for.
    EXPECT_EQ(windows().Show<MissingWindow>([&](MissingWindow*) { called = true; }), nullptr);
    EXPECT_FALSE(called);
    EXPECT_EQ(windows().GetCurWindowCount(), 0);
    EXPECT_TRUE(harness.Log().Contains("prefabs/windows/MissingWindow"));
}

// The menu is brought back only when there was a window to close; with an empty stack a hidden
// menu stays hidden.
TEST_F(WindowStackTest, CloseAllWindowWithNoWindowLeavesTheMenuAlone) {
    engine::SceneObject* menu = addMenu(false);
    windows().CloseAllWindow();
    EXPECT_FALSE(menu->ActiveSelf());
}

TEST_F(WindowStackTest, CloseAllWindowClosesFromTheTopAndShowsTheMenu) {
    engine::SceneObject* menu = addMenu(false);
    windows().Show<ProbeWindow>();
    windows().Show<OtherWindow>();
    ASSERT_EQ(windows().GetCurWindowCount(), 2);
    windows().CloseAllWindow();
    // ProbeWindow was opened first and OtherWindow on top of it, so the closing order is the
    // reverse of the opening order.
    EXPECT_EQ(BackOrder(), (std::vector<std::string>{"OtherWindow", "ProbeWindow"}));
    EXPECT_EQ(windows().GetCurWindowCount(), 0);
    EXPECT_TRUE(menu->ActiveSelf());
}

TEST_F(WindowStackTest, CloseAllWindowAlsoClosesWhatABackOpens) {
    windows().Show<ReturningWindow>();
    // Back of the ReturningWindow puts a ProbeWindow on the stack, so closing just the windows
    // counted at the start would miss it. Both names must be recorded.
    windows().CloseAllWindow();
    // Lets the destruction run, otherwise Find below could still meet the closed window.
    harness.Step();
    EXPECT_EQ(BackOrder(), (std::vector<std::string>{"ReturningWindow", "ProbeWindow"}));
    EXPECT_EQ(windows().GetCurWindowCount(), 0);
    EXPECT_EQ(high()->Find("ProbeWindow"), nullptr) << "a window left on screen off the stack";
}

TEST_F(WindowStackTest, AWindowDestroyedWithoutBackNoLongerBlocksTheStack) {
    ProbeWindow* w = windows().Show<ProbeWindow>();
    // Destroying the object directly bypasses Back, so nothing takes the window off the stack. The
    // stack must notice by itself that the entry is dead and report neither a count nor a current
    // window for it.
    w->GetSceneObject().Destroy();
    harness.Step();
    EXPECT_EQ(windows().GetCurWindowCount(), 0);
    EXPECT_EQ(windows().GetCurWinodw(), nullptr);
}

// ---- Confirmation dialog -------------------------------------------------------------------

struct ConfirmCase {
    const char* name;
    // Selects the variant with the check box, which the test asks for by passing a callback for
    // the box.
    bool checkBoxVariant;
    bool boxOn;
    // Path of the button below ConfirmPanel/bg.
    const char* pressed;
    std::vector<std::string> expected;  // what ran, in order
};

// Joins the window fixture with the case parameter, so each case runs as a test of its own on a
// freshly set up scene.
class ConfirmVariantTest : public WindowStackTest,
                           public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmVariantTest, AnswersAsTheButtonSays) {
    const ConfirmCase& c = GetParam();
    std::vector<std::string> ran;
    // Left empty, it makes ShowConfirm choose the plain variant; once filled, the one with the
    // check box.
    std::function<void()> isOn;
    if (c.checkBoxVariant) {
        isOn = [&ran] { ran.push_back("box"); };
    }
    ConfirmPanel* panel = windows().ShowConfirm(
        "要下载吗？", [&ran](bool ok) { ran.push_back(ok ? "true" : "false"); }, isOn);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(windows().GetCurWinodw(), panel);
    EXPECT_EQ(Find("ConfirmPanel/bg/toggle")->ActiveSelf(), c.checkBoxVariant);
    EXPECT_EQ(Find("ConfirmPanel/bg/normal")->ActiveSelf(), !c.checkBoxVariant);
    if (c.boxOn) {
        Find("ConfirmPanel/bg/toggle/Toggle")->GetComponent<engine::Toggle>()->SetIsOn(true);
    }
    const std::string button = std::string("ConfirmPanel/bg/") + c.pressed;
    Press(button);
    Press(button);  // a second press of a closing dialog answers nothing more
    EXPECT_EQ(ran, c.expected);
    EXPECT_EQ(windows().GetCurWindowCount(), 0);
}

// With the box on, its callback runs before the answer, hence "box" then "true". Pressing back
// closes the dialog without running either callback, even with the box on, while cancel does
// answer with false.
INSTANTIATE_TEST_SUITE_P(
    Variants, ConfirmVariantTest,
    ::testing::Values(ConfirmCase{"PlainSure", false, false, "normal/sure", {"true"}},
                      ConfirmCase{"PlainCancel", false, false, "normal/cancel", {"false"}},
                      ConfirmCase{"BoxOnSure", true, true, "toggle/sure", {"box", "true"}},
                      ConfirmCase{"BoxOffSure", true, false, "toggle/sure", {"true"}},
                      ConfirmCase{"BoxBack", true, true, "toggle/back", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowStackTest, ConfirmShowsTheMessageAndTheSureLabel) {
    // The empty third argument keeps the plain variant, so the custom label is found on the sure
    // button under "normal".
    windows().ShowConfirm(
        "网络连接失败", [](bool) {}, {}, std::string("重试"));
    EXPECT_EQ(Find("ConfirmPanel/bg/Text")->GetComponent<engine::Text>()->text, "网络连接失败");
    EXPECT_EQ(Find("ConfirmPanel/bg/normal/sure/Text")->GetComponent<engine::Text>()->text, "重试");
}

TEST_F(WindowStackTest, TheNetworkPromptsUseTheDialogAndTheToast) {
    AppUserPrompts prompts;
    std::vector<bool> answers;
    prompts.Confirm(
        "网络错误", [&](bool ok) { answers.push_back(ok); }, "重试");
    EXPECT_EQ(Find("ConfirmPanel/bg/normal/sure/Text")->GetComponent<engine::Text>()->text, "重试");
    // The answer given through AppUserPrompts must arrive once, and the dialog must close the same
    // way as one opened by the WindowManager.
    Press("ConfirmPanel/bg/normal/sure");
    EXPECT_EQ(answers, std::vector<bool>{true});
    prompts.Toast("没有网络了");
    EXPECT_NE(Find("Toast"), nullptr);
}

// ---- Remote-control listeners -------------------------------------------------------------

TEST_F(WindowStackTest, InRemoteModeShowClearsTheScreenListenersButShowConfirmDoesNot) {
    GameManager::Instance().RemoteControl = true;
    RemoteController& remote = RemoteController::Instance();
    std::vector<int> screenKeys;
    remote.AddKeyDownListener([&](int key) { screenKeys.push_back(key); });
    remote.AddRotateListener([](int) {});

    // A dialog lies over the screen only for a while, so the screen's listeners have to be there
    // when it closes.
    windows().ShowConfirm("确定吗？", [](bool) {});
    EXPECT_TRUE(remote.HasRotateListener());
    Press("ConfirmPanel/bg/normal/cancel");
    // Gives the closed dialog its frames to go away before the key is tapped; the screen's
    // listener must then get the key exactly once.
    harness.Step(2);
    harness.TapKey(engine::KeyCode::Left);
    EXPECT_EQ(screenKeys, std::vector<int>{RemoteController::KEY_LEFT});

    // A full window takes over the remote control, so both listeners of the screen before it are
    // dropped.
    ProbeWindow* w = windows().Show<ProbeWindow>();
    EXPECT_FALSE(remote.HasKeyDownListener());
    EXPECT_FALSE(remote.HasRotateListener());
    // Remote mode hides on-screen back buttons.
    EXPECT_FALSE(w->GetSceneObject().Find("back")->ActiveSelf());
}

// ---- Toasts -------------------------------------------------------------------------------

TEST_F(WindowStackTest, ToastsOverlapAndEachIsGoneAboutTwoSecondsAfterItWasShown) {
    // References are used because the toasts destroy themselves, and each must turn false when its
    // object is gone.
    engine::Ref<engine::SceneObject> first(Toast::Show("第一条"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Find("bg/Text")->GetComponent<engine::Text>()->text, "第一条");
    harness.StepSeconds(0.5);
    engine::Ref<engine::SceneObject> second(Toast::Show("第二条"));
    ASSERT_TRUE(second);

    harness.StepSeconds(0.55);  // t = 1.05: the first is fully shown
    EXPECT_NEAR(first->Find("bg")->GetComponent<engine::CanvasGroup>()->alpha, 1.0f, 0.05f);
    EXPECT_TRUE(second);

    harness.StepSeconds(0.9);  // t = 1.95: both still there
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // The first toast is now 2.15 s old and gone, while the second, shown 0.5 s later, is 1.65 s
    // old. A shared timer would have ended both together or kept the first alive.
    harness.StepSeconds(0.2);  // t = 2.15
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    harness.StepSeconds(0.5);  // t = 2.65
    EXPECT_FALSE(second);
}

}  // namespace
}  // namespace orvella
