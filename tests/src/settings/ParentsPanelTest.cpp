/*
 * Checks the question window that guards an action: three different digits are asked as numerals,
 * the matching buttons have to be pressed in order, and the action follows about half a second
 * after the last correct press. SetUp builds the window from a small JSON prefab and shows it
 * through WindowManager with a callback that counts passes. The tests press by object path or call
 * the panel's Press directly, then read the outcome from the question text, the asked indices, the
 * number of open windows and that counter.
 */
#include "src/settings/ParentsPanel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ShellFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"

namespace orvella {
namespace {

class ParentsPanelTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        std::string buttons;
        // Buttons b0 to b8, one for each index the question can ask. The comma is put before every
        // button but the first, so that the joined list stays valid JSON.
        for (int i = 0; i < 9; ++i) {
            buttons += std::string(i ? "," : "") + R"({"name": "b)" + std::to_string(i) +
                       R"(", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]})";
        }
        WriteResource("prefabs/windows/ParentsPanel.json", R"({
            "name": "ParentsPanel", "rect": {}, "components": [{"type": "ParentsPanel"}],
            "children": [
              {"name": "back", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
              {"name": "window", "rect": {}, "children": [
                {"name": "input", "rect": {}, "children": [)" + buttons +
                                                               R"(]},
                {"name": "show", "rect": {}, "children": [
                   {"name": "Text", "rect": {}, "components": [{"type": "Text"}]}]},
                {"name": "Text", "rect": {}, "components": [{"type": "Text"}]}]}]})");
        panel = WindowManager::Instance().Show<ParentsPanel>(
            [this](ParentsPanel* p) { p->SetParentsCallback([this] { ++passed; }); });
        ASSERT_NE(panel, nullptr);
    }
    std::string Question() {
        return Find("ParentsPanel/window/show/Text")->GetComponent<engine::Text>()->GetText();
    }
    // The text shown for position k of the present question: with asked indices {4, 0, 7}, N(1) is
    // Numerals()[0]. The answer changes as soon as a new question is asked.
    std::string N(int k) { return ParentsPanel::Numerals()[panel->AskedIndices()[k]]; }
    void PressButton(int index) { Press("ParentsPanel/window/input/b" + std::to_string(index)); }

    ParentsPanel* panel = nullptr;
    int passed = 0;
};

TEST_F(ParentsPanelTest, QuestionsAskThreeDifferentNumerals) {
    // One question could hold three different digits by chance, so many are drawn.
    for (int round = 0; round < 200; ++round) {
        const auto asked = panel->AskedIndices();
        ASSERT_EQ(asked.size(), 3u);
        // A set drops duplicates: {2, 5, 2} would give a size of 2.
        EXPECT_EQ(std::set<int>(asked.begin(), asked.end()).size(), 3u);
        for (int i : asked) {
            EXPECT_GE(i, 0);
            EXPECT_LE(i, 8);
        }
        EXPECT_EQ(Question(), N(0) + " " + N(1) + " " + N(2));
        // A wrong first press asks again.
        panel->Press((asked[0] + 1) % 9);
    }
}

TEST_F(ParentsPanelTest, CorrectPressesTurnRedThenTheWindowClosesAndTheActionRuns) {
    const auto asked = panel->AskedIndices();
    const std::string n1 = N(0), n2 = N(1), n3 = N(2);
    PressButton(asked[0]);
    EXPECT_EQ(Question(), "<color=#DB0505>" + n1 + "</color> " + n2 + " " + n3);
    PressButton(asked[1]);
    // One color tag covers the whole run of correct digits and grows with it; there is no tag per
    // digit.
    EXPECT_EQ(Question(), "<color=#DB0505>" + n1 + " " + n2 + "</color> " + n3);
    PressButton(asked[2]);
    EXPECT_EQ(Question(), "<color=#DB0505>" + n1 + " " + n2 + " " + n3 + "</color>");
    panel->Press(asked[0]);  // ignored while closing
    // The two steps enclose the closing delay: at 0.4 s the window is still up and nothing has
    // run, at 0.6 s both have happened.
    harness.StepSeconds(0.4);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 1);
    harness.StepSeconds(0.2);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
}

TEST_F(ParentsPanelTest, AWrongThirdDigitShowsTheToastAndANewQuestion) {
    const auto asked = panel->AskedIndices();
    panel->Press(asked[0]);
    panel->Press(asked[1]);
    // The smallest index that is not the third answer: 1 when the answer is 0, otherwise 0.
    int wrong = 0;
    while (wrong == asked[2]) ++wrong;
    panel->Press(wrong);
    harness.Step();
    EXPECT_NE(Find("Toast"), nullptr);
    EXPECT_EQ(Question().find("<color"), std::string::npos);
    EXPECT_EQ(panel->AskedIndices().size(), 3u);
    // Longer than the 0.6 s within which a correct answer closes the window, so a pass started by
    // mistake would show by now.
    harness.StepSeconds(1.0);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 1);
}

TEST_F(ParentsPanelTest, RestTipHidesBackAndBackSkipsTheAction) {
    EXPECT_TRUE(Find("ParentsPanel/back")->ActiveSelf());
    Press("ParentsPanel/back");
    harness.Step();
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
    EXPECT_EQ(passed, 0);

    auto* tipped = WindowManager::Instance().Show<ParentsPanel>(
        [](ParentsPanel* p) { p->SetRestTip("休息一下"); });
    ASSERT_NE(tipped, nullptr);
    EXPECT_FALSE(Find("ParentsPanel/back")->ActiveSelf());
    EXPECT_EQ(Find("ParentsPanel/window/Text")->GetComponent<engine::Text>()->GetText(),
              "休息一下");
}

TEST_F(ParentsPanelTest, OnATvTheFocusStartsOnTheFirstDigit) {
    // The window from SetUp was opened in touch mode; it has to be gone before the same paths can
    // mean the one opened for the TV.
    Press("ParentsPanel/back");
    harness.Step();
    GameManager::Instance().RemoteControl = true;
    ASSERT_NE(WindowManager::Instance().Show<ParentsPanel>(), nullptr);
    harness.StepSeconds(0.2);
    EXPECT_EQ(engine::EventSystem::Current()->CurrentSelectedSceneObject(),
              Find("ParentsPanel/window/input/b0"));
    GameManager::Instance().RemoteControl = false;
}

}  // namespace
}  // namespace orvella
