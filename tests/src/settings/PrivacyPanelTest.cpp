/*
 * Checks the privacy window: its two links, its two answers and how it takes and returns the focus
 * on a TV. SetUp shows the window from a JSON prefab, gives the two page addresses test values and
 * puts a recorder in place of the link opener, so that a pressed link ends up in a list. The
 * answer callback stores the choice together with the number of windows open at that moment, which
 * lets a test tell whether the window had already closed when the answer came.
 */
#include "src/settings/PrivacyPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/net/Constant.h"

namespace orvella {
namespace {

class PrivacyPanelTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        const char* button = R"("rect": {}, "components": [{"type": "Image"}, {"type": "Button"}])";
        WriteResource("prefabs/windows/PrivacyPanel.json", std::string(R"({
            "name": "PrivacyPanel", "rect": {}, "components": [{"type": "PrivacyPanel"}],
            "children": [{"name": "bg", "rect": {}, "children": [
              {"name": "Text", "rect": {}, "children": [
                 {"name": "user_bt", )") + button + R"(}, {"name": "privacy_bt", )" +
                                                               button + R"(}]},
              {"name": "normal", "active": false, "rect": {}, "children": [
                 {"name": "sure", )" + button + R"(}, {"name": "cancel", )" +
                                                               button + R"(}]}]}]})");
        Constant::URL_USER_TERMS = "https://example.test/terms";
        Constant::URL_PRIVACY_POLICY = "https://example.test/privacy";
        engine::Application::SetOpenUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        panel = WindowManager::Instance().Show<PrivacyPanel>([this](PrivacyPanel* p) {
            p->Init([this](bool agreed) {
                answer = agreed;
                windowsAtAnswer = WindowManager::Instance().GetCurWindowCount();
            });
        });
        ASSERT_NE(panel, nullptr);
    }
    // The handler captures this fixture and is held by Application, so it is replaced with an
    // empty one before the fixture goes.
    void TearDown() override { engine::Application::SetOpenUrlHandler({}); }

    PrivacyPanel* panel = nullptr;
    // Empty until an answer comes, which keeps "not answered" apart from a refusal (false).
    std::optional<bool> answer;
    // No real count is -1, so a callback that did not run cannot pass for one that saw 0 windows.
    int windowsAtAnswer = -1;
    std::vector<std::string> opened;
};

TEST_F(PrivacyPanelTest, LinksOpenThePagesAndTheButtonsStayVisible) {
    // The prefab has this group switched off, so it is the panel that turned it on.
    EXPECT_TRUE(Find("PrivacyPanel/bg/normal")->ActiveSelf());
    Press("PrivacyPanel/bg/Text/user_bt");
    Press("PrivacyPanel/bg/Text/privacy_bt");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/terms",
                                                "https://example.test/privacy"}));
    // Opening a link is not an answer: the window goes on waiting.
    EXPECT_FALSE(answer);
}

TEST_F(PrivacyPanelTest, AnswersComeAfterTheWindowIsGone) {
    for (const bool agree : {false, true}) {
        // The first round uses the window from SetUp. Its answer closes it, so the second round
        // needs a new one.
        if (agree) {
            panel = WindowManager::Instance().Show<PrivacyPanel>([this](PrivacyPanel* p) {
                p->Init([this](bool a) {
                    answer = a;
                    windowsAtAnswer = WindowManager::Instance().GetCurWindowCount();
                });
            });
            ASSERT_NE(panel, nullptr);
        }
        // A timer filed under the window's name. It is gone right after the press, well before its
        // 5 seconds are over, so closing the window must have removed it.
        Timing::Instance().AddTimingEvent(
            "t", 5.0f, [] {}, "PrivacyPanel");
        Press(agree ? "PrivacyPanel/bg/normal/sure" : "PrivacyPanel/bg/normal/cancel");
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, agree);
        EXPECT_EQ(windowsAtAnswer, 0);
        EXPECT_FALSE(Timing::Instance().HasTimingEvent("t"));
        // The window count is already 0 when the answer comes, but the scene object is expected to
        // be gone only after a further frame.
        harness.Step();
        EXPECT_EQ(Find("PrivacyPanel"), nullptr);
        // Without this the second round's check for an answer would be met by the first round's.
        answer.reset();
    }
}

TEST_F(PrivacyPanelTest, OnATvTheWindowTakesTheFocusAndGivesItBack) {
    Press("PrivacyPanel/bg/normal/cancel");  // the touch-mode window of the fixture
    harness.Step();
    GameManager::Instance().RemoteControl = true;
    // A button on the screen below the windows, selected before any of them opens: this is where
    // the focus has to return at the end.
    engine::SceneObject* screenButton = harness.CreateObject("A", MainPanel::Find()->GetLowPanel());
    auto& rt = screenButton->ReplaceTransform<engine::RectTransform>();
    rt.SetSizeDelta({100.0f, 100.0f});
    screenButton->AddComponent<engine::Image>();
    screenButton->AddComponent<engine::Button>();
    RemoteController::Instance().ChangeSelectedTarget(screenButton, true, nullptr);
    harness.Step();

    // Answered before the focus moved: the screen's listener stays as it was.
    panel =
        WindowManager::Instance().Show<PrivacyPanel>([](PrivacyPanel* p) { p->Init([](bool) {}); });
    Press("PrivacyPanel/bg/normal/sure");
    // Time enough for a focus move that was still pending to show itself: in the second half of
    // the test the same 0.2 s takes the focus to the sure button.
    harness.StepSeconds(0.2);
    EXPECT_FALSE(RemoteController::Instance().IsIgnoringArrows());

    panel =
        WindowManager::Instance().Show<PrivacyPanel>([](PrivacyPanel* p) { p->Init([](bool) {}); });
    harness.StepSeconds(0.2);
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(),
              Find("PrivacyPanel/bg/normal/sure"));
    EXPECT_TRUE(RemoteController::Instance().IsIgnoringArrows());
    Press("PrivacyPanel/bg/normal/sure");
    harness.Step(2);
    EXPECT_FALSE(RemoteController::Instance().IsIgnoringArrows());
    // The selection returns to the very button chosen before the window opened, and the arrows are
    // no longer ignored.
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(), screenButton);
    GameManager::Instance().RemoteControl = false;
}

}  // namespace
}  // namespace orvella
