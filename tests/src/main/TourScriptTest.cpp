/*
 * Parses tour texts and checks the resulting list of steps, or the message when a text is refused.
 * The accepted texts pin down how arguments, defaults, quotes and comments end up in the fields of
 * a step; the refused ones pin down the limits and the wording. A step keeps its line number and
 * its cleaned source text.
 */
#include "src/main/TourScript.h"

#include <gtest/gtest.h>

#include <string>

namespace orvella {
namespace {

TEST(TourScript, AGateDigitIsOneOfTheThreeAsked) {
    std::string error;
    // The digit is stored as written, counting from 1; 0 and 4 are refused in the table of bad
    // lines.
    const auto script = ParseTourScript("tap-gate-digit 1\ntap-gate-digit 3", &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->steps.size(), 2u);
    EXPECT_EQ(script->steps[0].kind, TourStepKind::TapGateDigit);
    EXPECT_EQ(script->steps[0].digit, 1);
    EXPECT_EQ(script->steps[1].digit, 3);
    EXPECT_EQ(TourStepName(TourStepKind::TapGateDigit), "tap-gate-digit");
}

TEST(TourScript, ReadsEveryStepWithItsArgumentsAndDefaults) {
    const char* text =
        "# the menu\n"
        "\n"
        "wait 2.5\n"
        "wait-for MenuPanel/class 12   # a comment after a step\n"
        "wait-gone \"Loading Panel\"\n"
        "tap MenuPanel/class\r\n"
        "tap-at 640 -3.5\n"
        "drag 10 20 30 40\n"
        "drag 1 2 3 4 1.5\n"
        "pinch 640 360 100 300\n"
        "key 276\n"
        "key Escape\n"
        "message GameManager.InitMessage=CoursePanel_1=x\n"
        "message AndroidManager.Ping\n"
        "screenshot \"out dir/4-courses.png\"\n"
        "expect-log \"say \\\"hi\\\" # not a comment\" 3\n"
        "quit";
    std::string error;
    const auto script = ParseTourScript(text, &error);
    ASSERT_TRUE(script) << error;
    const auto& s = script->steps;
    ASSERT_EQ(s.size(), 15u);

    EXPECT_EQ(s[0].kind, TourStepKind::Wait);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_DOUBLE_EQ(s[0].seconds, 2.5);

    EXPECT_EQ(s[1].kind, TourStepKind::WaitFor);
    EXPECT_EQ(s[1].target, "MenuPanel/class");
    EXPECT_DOUBLE_EQ(s[1].seconds, 12.0);
    // The source is the step alone: the spaces and the comment after it are cut off, and further
    // down the carriage return of a Windows line end as well.
    EXPECT_EQ(s[1].source, "wait-for MenuPanel/class 12");

    EXPECT_EQ(s[2].target, "Loading Panel");
    // With no number given, the wait falls back to the shared limit.
    EXPECT_DOUBLE_EQ(s[2].seconds, TOUR_WAIT_LIMIT);

    EXPECT_EQ(s[3].kind, TourStepKind::Tap);
    EXPECT_EQ(s[3].target, "MenuPanel/class");
    EXPECT_EQ(s[3].source, "tap MenuPanel/class");

    EXPECT_EQ(s[4].from, glm::vec2(640.0f, -3.5f));

    EXPECT_EQ(s[5].from, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(s[5].to, glm::vec2(30.0f, 40.0f));
    EXPECT_DOUBLE_EQ(s[5].seconds, TOUR_DRAG_SECONDS);
    EXPECT_DOUBLE_EQ(s[6].seconds, 1.5);

    EXPECT_EQ(s[7].kind, TourStepKind::Pinch);
    EXPECT_EQ(s[7].from, glm::vec2(640.0f, 360.0f));
    // A pinch puts its last two numbers in the field that holds a drag's end point. They may not
    // be negative: the table of bad lines refuses -5.
    EXPECT_EQ(s[7].to, glm::vec2(100.0f, 300.0f));
    EXPECT_DOUBLE_EQ(s[7].seconds, TOUR_PINCH_SECONDS);

    // A key may be given by number or by name.
    EXPECT_EQ(s[8].key, engine::KeyCode::Left);
    EXPECT_EQ(s[9].key, engine::KeyCode::Escape);

    EXPECT_EQ(s[10].target, "GameManager");
    EXPECT_EQ(s[10].method, "InitMessage");
    // Only the first equals sign separates the method from its text, so the second stays in the
    // text. Without one the text is empty.
    EXPECT_EQ(s[10].text, "CoursePanel_1=x");
    EXPECT_EQ(s[11].method, "Ping");
    EXPECT_EQ(s[11].text, "");

    EXPECT_EQ(s[12].target, "out dir/4-courses.png");
    EXPECT_EQ(s[13].kind, TourStepKind::ExpectLog);
    // Inside quotes a # is plain text and \" stands for a quote; a backslash before an n is
    // refused below.
    EXPECT_EQ(s[13].target, "say \"hi\" # not a comment");
    EXPECT_DOUBLE_EQ(s[13].seconds, 3.0);
    EXPECT_EQ(s[14].kind, TourStepKind::Quit);
    EXPECT_EQ(s[14].line, 17);
}

TEST(TourScript, EmptyAndCommentOnlyTextsHaveNoSteps) {
    for (const char* text : {"", "\n\n", "  # nothing\n\t\n"}) {
        std::string error;
        const auto script = ParseTourScript(text, &error);
        ASSERT_TRUE(script) << error;
        EXPECT_TRUE(script->steps.empty());
    }
}

TEST(TourScript, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;  // a part of the message
    };
    // One bad line refuses the whole text, even after a good one. 1e9 is a finite number and still
    // fails, so waits have an upper bound as well.
    const Case cases[] = {
        {"jump 3", "line 1: unknown step 'jump'"},
        {"wait 1\nwait", "line 2: wait takes 1 argument"},
        {"wait -1", "number of seconds"},
        {"wait nan", "number of seconds"},
        {"wait 1e9", "number of seconds"},
        {"wait 2s", "number of seconds"},
        {"wait-for X 0", "positive"},
        {"wait-for X 1 2", "takes 1 to 2"},
        {"wait-for \"\"", "must not be empty"},
        {"tap", "takes 1 argument"},
        {"tap-at 1", "takes 2"},
        {"tap-at 1 inf", "two numbers"},
        {"tap-gate-digit 0", "needs 1, 2 or 3"},
        {"tap-gate-digit 4", "needs 1, 2 or 3"},
        {"tap-gate-digit 1 2", "takes 1 argument"},
        {"drag 1 2 3 x", "four numbers"},
        {"drag 1 2 3 4 0", "positive"},
        {"pinch 1 2 -5 10", "not negative"},
        {"key Nope", "unknown key 'Nope'"},
        {"key 0", "unknown key"},
        {"key 99999", "unknown key"},
        {"message GameManager", "OBJECT.METHOD"},
        {"message .Init=x", "OBJECT.METHOD"},
        {"message Game.=x", "OBJECT.METHOD"},
        {"screenshot \"a.png", "not closed"},
        {"expect-log \"a\\n\"", "backslash"},
        {"quit now", "takes 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseTourScript(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace orvella
