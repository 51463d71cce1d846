/*
 * Turns lists of command-line arguments into LaunchOptions and checks both outcomes: a value whose
 * fields match the arguments, or no value together with a message in the error string. The small
 * helper takes a vector so that each case can be written as a braced list.
 */
#include "src/main/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvella {
namespace {

std::optional<LaunchOptions> Parse(std::vector<std::string_view> args, std::string* error) {
    return ParseLaunchOptions(args, error);
}

TEST(LaunchOptions, ReadsLaunchMessagesAndTheSimulatedClockAndLeavesOthers) {
    std::string error;
    // Values come both as the next argument and after an equals sign, so both spellings are
    // covered. A repeated --launch adds to the list, in the order given.
    auto o =
        Parse({"--size", "800x600", "--launch", "ModelPanel_5_3", "--launch=CoursePanel",
               "--simulated=12.5", "--no-control-socket", "--exit-when-ready", "--offline",
               "--config", "x.json", "--tour", "t.txt", "--tour-shots=out", "--camera", "webcam:1"},
              &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->launchMessages, (std::vector<std::string>{"ModelPanel_5_3", "CoursePanel"}));
    ASSERT_TRUE(o->simulatedSeconds);
    EXPECT_DOUBLE_EQ(*o->simulatedSeconds, 12.5);
    EXPECT_FALSE(o->controlSocket);
    EXPECT_TRUE(o->exitWhenReady);
    EXPECT_TRUE(o->offline);
    EXPECT_EQ(o->tourFile, "t.txt");
    EXPECT_EQ(o->tourShots, "out");
    EXPECT_EQ(o->camera, "webcam:1");

    auto plain = Parse({}, &error);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->controlSocket);
    EXPECT_FALSE(plain->simulatedSeconds);
    EXPECT_EQ(plain->camera, "auto");
}

TEST(LaunchOptions, MalformedValuesAreErrors) {
    // The last --tour-shots value is the one accepted above; here it fails because no --tour
    // accompanies it.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--launch"},          {"--launch="},
        {"--simulated"},       {"--simulated", "0"},
        {"--simulated", "-3"}, {"--simulated", "2s"},
        {"--simulated=inf"},   {"--tour"},
        {"--tour="},           {"--tour-shots", "out"},
        {"--camera"},          {"--camera", "webcam:x"}};
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace orvella
