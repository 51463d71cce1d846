/*
 * Feeds argument lists to ParseDesktopOptions and checks the resulting config or the refusal. A
 * good list gives a config and an empty error; a bad one gives no config and a message.
 */
#include <gtest/gtest.h>

#include "engine/platform/DesktopOptions.h"

namespace engine {
namespace {

TEST(DesktopOptions, ReadsWindowAudioAndScreenshotOptionsAndLeavesOthersAlone) {
    // "--course" and "dino" are not options of this parser and must pass without an error. The
    // size comes in its "=" form here, while the screenshot path is a separate argument.
    const std::vector<std::string_view> args = {
        "orvella",    "--fullscreen", "--size=800x600", "--course",     "dino",     "--no-vsync",
        "--no-audio", "--offscreen",  "--desktop-gl",   "--screenshot", "shot.png", "--after=1.5"};
    // Starts non-empty, so the check below proves that success clears it.
    std::string error = "unset";
    const auto config = ParseDesktopOptions(args, &error);
    ASSERT_TRUE(config.has_value()) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(config->window.fullscreen);
    EXPECT_EQ(config->window.width, 800);
    EXPECT_EQ(config->window.height, 600);
    EXPECT_FALSE(config->window.vsync);
    EXPECT_TRUE(config->window.preferDesktopGl);
    EXPECT_FALSE(config->deviceAudio);
    EXPECT_TRUE(config->offscreen);
    ASSERT_TRUE(config->screenshot.has_value());
    EXPECT_EQ(config->screenshot->path, "shot.png");
    EXPECT_DOUBLE_EQ(config->screenshot->afterSeconds, 1.5);

    const auto defaults = ParseDesktopOptions(std::vector<std::string_view>{"orvella"}, &error);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_FALSE(defaults->window.fullscreen);
    EXPECT_EQ(defaults->window.width, 1280);
    EXPECT_EQ(defaults->window.height, 720);
    EXPECT_TRUE(defaults->window.vsync);
    EXPECT_TRUE(defaults->deviceAudio);
    EXPECT_FALSE(defaults->offscreen);
    EXPECT_FALSE(defaults->screenshot.has_value());

    // The later of two opposing flags wins, the size may be a separate argument, and a capital X
    // separates it as well.
    const auto windowed = ParseDesktopOptions(
        std::vector<std::string_view>{"--fullscreen", "--windowed", "--size", "720X1280"}, &error);
    ASSERT_TRUE(windowed.has_value()) << error;
    EXPECT_FALSE(windowed->window.fullscreen);
    EXPECT_EQ(windowed->window.width, 720);
    EXPECT_EQ(windowed->window.height, 1280);
}

TEST(DesktopOptions, RefusesBadSizesAndBadScreenshotOptions) {
    // A size needs two plain whole numbers above zero and within a limit: "6e2" is refused
    // although it reads as 600 in floating point, and so is anything after the second number. A
    // screenshot needs a path, and a delay is refused without a screenshot.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--size"},
        {"--size", "800"},
        {"--size", "800x"},
        {"--size", "x600"},
        {"--size", "0x600"},
        {"--size", "-800x600"},
        {"--size", "800x6e2"},
        {"--size=99999x600"},
        {"--size", "800x600x2"},
        {"--screenshot"},
        {"--after", "1"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseDesktopOptions(args, &error).has_value())
            << ::testing::PrintToString(args);
        // A refusal must also say why.
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace engine
