// The desktop program's command line: how the window opens and whether a screenshot is taken.
//
//   --fullscreen / --windowed   desktop fullscreen at the display's size, or a window (default)
//   --size WxH                  window size in screen coordinates (default 1280x720)
//   --offscreen                 SDL's offscreen driver even when a display is there
//   --no-vsync                  frames as fast as they render
//   --no-audio                  sounds play silently on the simulated clock
//   --desktop-gl                try desktop GL 3.3 core before GL ES 3
//   --screenshot FILE [--after SECONDS]   see Screenshot.h
//
// Every option also takes the "--name=VALUE" form. Arguments it does not know are left alone
// for the program's own options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/DesktopPlatform.h"

namespace engine {

// The configuration the arguments ask for; nullopt with *error set when one of them is bad
// (a size that is not WxH with sides 1..16384, or a bad screenshot option).
std::optional<DesktopConfig> ParseDesktopOptions(std::span<const std::string_view> args,
                                                 std::string* error);

}  // namespace engine
