/*
 * Turns command-line arguments into a desktop configuration, starting from the defaults and
 * changing only what an option names. Screenshot options are parsed first by their own parser, so
 * an error there is reported ahead of a bad size. The rest are applied from left to right, so the
 * last of two conflicting options wins.
 */
#include "engine/platform/DesktopOptions.h"

#include <charconv>

#include "engine/platform/detail/CommandLine.h"

namespace engine {

namespace {

constexpr int MAX_WINDOW_SIDE = 16384;

// The whole text must be a number: from_chars takes no leading space or plus sign, and the end
// check rejects leftovers such as "720p".
bool ParseSide(std::string_view text, int& side) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, side);
    return result.ec == std::errc() && result.ptr == end && side >= 1 && side <= MAX_WINDOW_SIDE;
}

// "1280x720" (an upper-case X too).
bool ParseSize(std::string_view text, int& width, int& height) {
    // Splits at the first x, so "1280x720x2" leaves "720x2" as the height and fails. A failure may
    // leave the width already written; the caller then drops the whole configuration.
    const size_t x = text.find_first_of("xX");
    return x != std::string_view::npos && ParseSide(text.substr(0, x), width) &&
           ParseSide(text.substr(x + 1), height);
}

}  // namespace

std::optional<DesktopConfig> ParseDesktopOptions(std::span<const std::string_view> args,
                                                 std::string* error) {
    std::string screenshotError;
    DesktopConfig config;
    config.screenshot = ParseScreenshotOption(args, &screenshotError);
    auto fail = [&](std::string message) -> std::optional<DesktopConfig> {
        if (error != nullptr) {
            *error = std::move(message);
        }
        return std::nullopt;
    };
    if (!screenshotError.empty()) {
        return fail(std::move(screenshotError));
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::optional<std::string_view> value;
        if (arg == "--fullscreen") {
            config.window.fullscreen = true;
        } else if (arg == "--windowed") {
            config.window.fullscreen = false;
        } else if (arg == "--offscreen") {
            config.offscreen = true;
        } else if (arg == "--no-vsync") {
            config.window.vsync = false;
        } else if (arg == "--no-audio") {
            config.deviceAudio = false;
        } else if (arg == "--desktop-gl") {
            config.window.preferDesktopGl = true;
        } else if (detail::TakeOption(args, i, "--size", value)) {
            if (!value || !ParseSize(*value, config.window.width, config.window.height)) {
                return fail("--size needs WIDTHxHEIGHT, e.g. 1280x720");
            }
        }
    }
    // Success clears the text, so a message from an earlier call does not linger.
    if (error != nullptr) {
        error->clear();
    }
    return config;
}

}  // namespace engine
