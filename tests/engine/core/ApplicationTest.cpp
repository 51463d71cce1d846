/*
 * Checks version parsing and comparison, and the process-wide state kept by Application and
 * Screen. The version tests are plain tables of input and expected result. The others set static
 * state, often with a hook that records what reaches the platform, and then read it back. Because
 * that state outlives a single test, the fixture resets it after each one.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(AppVersionTest, ParsesOnlyDotSeparatedIntegers) {
    struct Case {
        const char* text;
        std::optional<AppVersion> expected;
    };
    // Missing parts count as 0 and surrounding spaces are ignored. An empty part, a fourth part, a
    // sign, a suffix or a prefix makes the whole text invalid, as does 99999999999, which does not
    // fit in 32 bits.
    const Case cases[] = {
        {"1.2.3", AppVersion{1, 2, 3}},
        {" 2.10.0 ", AppVersion{2, 10, 0}},
        {"3", AppVersion{3, 0, 0}},
        {"3.1", AppVersion{3, 1, 0}},
        {"", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1.-2.3", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"v1.2.3", std::nullopt},
        {"99999999999.0.0", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppVersion::Parse(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(AppVersionTest, ComparesMostSignificantFirstNotAsText) {
    struct Case {
        const char* have;
        const char* need;
        bool atLeast;
    };
    // As text, "1.10.0" would sort before "1.9.9", but as numbers 10 is greater than 9. If either
    // side cannot be parsed the answer is false, so an unreadable requirement counts as not met.
    const Case cases[] = {
        {"1.2.3", "1.2.3", true},   {"1.10.0", "1.9.9", true}, {"1.9.9", "1.10.0", false},
        {"2.0.0", "1.99.99", true}, {"1.2.3", "1.2.4", false}, {"1.2.3", "", false},
        {"1.2.3", "abc", false},    {"", "1.0.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionAtLeast(c.have, c.need), c.atLeast) << c.have << " vs " << c.need;
    }
}

class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override {
        Application::Reset();
        Screen::Reset();
    }
};

TEST_F(ApplicationTest, InvalidVersionKeepsThePreviousOne) {
    ASSERT_TRUE(Application::SetVersion("2.4.10"));
    // Parsing has to succeed before anything is stored, so neither the text nor the parsed value
    // changes on failure.
    EXPECT_FALSE(Application::SetVersion("2.4.x"));
    EXPECT_EQ(Application::VersionText(), "2.4.10");
    EXPECT_EQ(Application::Version(), (AppVersion{2, 4, 10}));
}

TEST_F(ApplicationTest, OpenUrlPassesOnlyWebAddressesToTheHook) {
    std::vector<std::string> opened;
    Application::SetOpenUrlHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(Application::OpenURL("https://example.org/terms?pg=termsOfUse"));
    // The scheme is matched without regard to case, and the hook receives the address exactly as
    // it was passed in.
    EXPECT_TRUE(Application::OpenURL("HTTP://example.org"));
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Application::OpenURL("javascript:alert(1)"));
    // A scheme with nothing after it is refused, and so is an address containing a line break.
    // Refused addresses do not reach the hook.
    EXPECT_FALSE(Application::OpenURL("https://"));
    EXPECT_FALSE(Application::OpenURL("https://a\n--help"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/terms?pg=termsOfUse",
                                                "HTTP://example.org"}));
}

TEST_F(ApplicationTest, SleepTimeoutNotifiesThePlatformOnChange) {
    std::vector<int> applied;
    Application::SetSleepTimeoutHandler([&](int s) { applied.push_back(s); });
    Application::SetSleepTimeout(SLEEP_TIMEOUT_NEVER);
    // Repeating the current value does not notify again, so four calls give three notifications.
    Application::SetSleepTimeout(SLEEP_TIMEOUT_NEVER);
    Application::SetSleepTimeout(-7);  // not a valid value: the system setting
    Application::SetSleepTimeout(30);
    EXPECT_EQ(applied, (std::vector<int>{SLEEP_TIMEOUT_NEVER, SLEEP_TIMEOUT_SYSTEM, 30}));
}

TEST_F(ApplicationTest, QuitAndFactsAreSettable) {
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());

    Application::SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(Application::IsInternetReachable());

    // A negative size is stored as 0, while the valid height in the same call is kept.
    Screen::SetSize(-5, 360);
    EXPECT_EQ(Screen::Width(), 0);
    EXPECT_EQ(Screen::Height(), 360);

    Application::Reset();
    // After a reset the defaults are back: no quit requested, and the network assumed reachable.
    EXPECT_FALSE(Application::IsQuitRequested());
    EXPECT_TRUE(Application::IsInternetReachable());
}

}  // namespace
}  // namespace engine
