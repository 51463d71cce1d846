/*
 * Turns the command-line words into a LaunchOptions in one pass from left to right, with Value
 * fetching the argument of each option that takes one. The first bad value stops the parse with a
 * message in error and no options. A repeated option overwrites its earlier value, except
 * --launch, whose messages pile up in order.
 */
#include "src/main/LaunchOptions.h"

#include <charconv>
#include <cmath>

#include "engine/ar/CameraChoice.h"

namespace orvella {
namespace {

// "--name VALUE" or "--name=VALUE" at args[i]; advances i past a separate value.
std::optional<std::string_view> Value(std::span<const std::string_view> args, std::size_t& i,
                                      std::string_view name, bool* malformed) {
    const std::string_view arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) {
            *malformed = true;
            // The caller's chain goes on to try the remaining names, none of which match, so the
            // flag is what carries the failure to the check at the end of the round.
            return std::nullopt;
        }
        // Moves the caller's index onto the value, and its loop then steps past it: with "--tour
        // a.txt" at 0, i becomes 1 here and 2 for the next round.
        return args[++i];
    }
    // The '=' test keeps "--tour" from claiming "--tour-shots=x", where the character at index 6
    // is '-'.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<LaunchOptions> ParseLaunchOptions(std::span<const std::string_view> args,
                                                std::string* error) {
    LaunchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        bool malformed = false;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--no-control-socket") {
            options.controlSocket = false;
        } else if (arg == "--offline") {
            options.offline = true;
        } else if (arg == "--exit-when-ready") {
            options.exitWhenReady = true;
        } else if (auto msg = Value(args, i, "--launch", &malformed)) {
            // "--launch=" gets here with an empty value, which is present and so distinct from no
            // match.
            if (msg->empty()) {
                *error = "--launch needs a message";
                return std::nullopt;
            }
            options.launchMessages.emplace_back(*msg);
        } else if (auto secs = Value(args, i, "--simulated", &malformed)) {
            double value = 0.0;
            const auto [end, ec] =
                std::from_chars(secs->data(), secs->data() + secs->size(), value);
            // Stopping short of the end rejects "2.5s"; the finite test rejects "inf" and "nan",
            // which from_chars accepts.
            if (ec != std::errc() || end != secs->data() + secs->size() || !std::isfinite(value) ||
                value <= 0.0) {
                *error = "--simulated needs a positive number of seconds";
                return std::nullopt;
            }
            options.simulatedSeconds = value;
        } else if (auto file = Value(args, i, "--tour", &malformed)) {
            if (file->empty()) {
                *error = "--tour needs a file";
                return std::nullopt;
            }
            options.tourFile = std::string(*file);
        } else if (auto dir = Value(args, i, "--tour-shots", &malformed)) {
            if (dir->empty()) {
                *error = "--tour-shots needs a folder";
                return std::nullopt;
            }
            options.tourShots = std::string(*dir);
        } else if (auto camera = Value(args, i, "--camera", &malformed)) {
            // Filled only to check the text; the choice is dropped and the string is kept.
            engine::ar::CameraChoice choice;
            if (camera->empty() || !engine::ar::ParseCameraChoice(std::string(*camera), choice)) {
                *error = "--camera needs auto, webcam[:N], virtual or a folder of pictures";
                return std::nullopt;
            }
            options.camera = std::string(*camera);
        }
        if (malformed) {
            *error = std::string(arg) + " needs a value";
            return std::nullopt;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (!options.tourShots.empty() && options.tourFile.empty()) {
        *error = "--tour-shots needs --tour";
        return std::nullopt;
    }
    return options;
}

}  // namespace orvella
