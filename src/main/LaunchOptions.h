// The orvella program's own command-line options, beside the engine's desktop options
// (engine/platform/DesktopOptions.h), "--config FILE" (src/config/ConfigPath.h) and
// "--host-message OBJECT.METHOD=TEXT" (src/platform/HostMessageInput.h):
//
//   --launch MSG          a direct-launch message, as the host sends it ("ModelPanel_5_3"):
//                         delivered to GameManager.InitMessage in the first frame
//   --simulated SECONDS   run on a simulated clock (1/60 s frames, as fast as they render) and
//                         quit after SECONDS of app time: scripted, reproducible runs
//   --tour FILE           play the tour in FILE (src/main/TourScript.h) on the simulated clock
//                         (with --simulated as a limit on its app time); the exit status is 3
//                         when a step fails or the run ends before the tour does
//   --tour-shots DIR      the folder of the tour's screenshots with relative names
//   --no-control-socket   do not listen on the control socket
//   --offline             behave as a device without a network (the network stays untouched:
//                         the app sees no reachability)
//   --exit-when-ready     quit as soon as the menu is usable (content tables loaded, tiles wired)
//                         and print the time since the process started and its resident memory
//                         (now and peak)
//                         (the start-up benchmark)
//   --camera CHOICE       the AR camera: auto (a webcam when one is present, else the virtual
//                         camera), webcam[:N], virtual or a folder of pictures
//                         (engine/ar/desktop/CameraFactory.h; video files play in orvella-track)
//   --help, --version
//
// Every option also takes the "--name=VALUE" form. Unknown arguments are left to the other
// parsers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

struct LaunchOptions {
    std::vector<std::string> launchMessages;
    std::optional<double> simulatedSeconds;
    std::string tourFile;
    std::string tourShots;
    std::string camera = "auto";
    bool controlSocket = true;
    bool exitWhenReady = false;
    bool offline = false;
    bool help = false;
    bool version = false;
};

// nullopt with *error set for a malformed option (a missing value, a bad or non-positive number,
// --tour-shots without --tour, a bad --camera choice).
std::optional<LaunchOptions> ParseLaunchOptions(std::span<const std::string_view> args,
                                                std::string* error);

}  // namespace orvella
