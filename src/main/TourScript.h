// A tour: a scripted walk through the app for headless demos and checks, one step a line, run
// frame by frame on the simulated clock by TourScriptRunner. The language:
//
//   wait SECONDS                   let SECONDS of app time pass
//   wait-for PATH [LIMIT]          until the object exists and is active in the hierarchy
//   wait-gone PATH [LIMIT]         until it is gone or inactive
//   tap PATH                       finger 0 down and up at the centre of the object's rect
//   tap-at X Y                     the same at a screen point (pixels, origin bottom-left)
//   tap-gate-digit N               on the open parents' gate, a tap on the button of the Nth
//                                  digit asked (1 to 3), as the adult reading the question does
//   drag X1 Y1 X2 Y2 [SECONDS]     finger 0 from one point to the other (default 0.3 s)
//   pinch X Y FROM TO [SECONDS]    fingers 0 and 1 side by side about (X, Y), their distance
//                                  going from FROM to TO pixels (default 0.5 s)
//   key KEY                        a key down and up: its code (276) or name (Left, Escape)
//   message OBJECT.METHOD[=TEXT]   a host message, as the host activity sends one
//   screenshot FILE                the next frame as drawn (UI and 3D), PNG or JPEG by extension
//   expect-log TEXT [LIMIT]        until a log line since the tour began contains TEXT
//   quit                           end the run (the end of the file does too)
//
// Object paths are resolved as "MainPanel/low/MenuPanel" from a root, or with their first part
// found by name anywhere and the rest below it ("CoursePanel/selectPanel/progress"). LIMITs are
// seconds (default 30 for waits, 10 for expect-log); a step that reaches its limit fails the
// tour. Words are separated by blanks; a word in double quotes may hold blanks, and a backslash
// in it escapes a quote or a backslash; '#' outside quotes starts a comment. Blank lines are
// skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/KeyCode.h"

namespace orvella {

enum class TourStepKind {
    Wait,
    WaitFor,
    WaitGone,
    Tap,
    TapAt,
    TapGateDigit,
    Drag,
    Pinch,
    Key,
    Message,
    Screenshot,
    ExpectLog,
    Quit
};

struct TourStep {
    TourStepKind kind = TourStepKind::Quit;
    int line = 0;        // 1-based line in the tour file
    std::string source;  // the line without its comment, for the log
    // The object path (waits, tap), the file (screenshot), the text (expect-log) or the
    // message's object.
    std::string target;
    std::string method;  // message
    std::string text;    // message
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    // wait: the time to let pass; waits and expect-log: the limit; drag, pinch: the duration.
    double seconds = 0.0;
    int digit = 0;  // tap-gate-digit: 1 to 3
    engine::KeyCode key = engine::KeyCode::None;
};

struct TourScript {
    std::vector<TourStep> steps;
};

inline constexpr double TOUR_WAIT_LIMIT = 30.0;
inline constexpr double TOUR_LOG_LIMIT = 10.0;
inline constexpr double TOUR_DRAG_SECONDS = 0.3;
inline constexpr double TOUR_PINCH_SECONDS = 0.5;
// Longer steps are refused as typing mistakes (a day of app time is no tour).
inline constexpr double TOUR_MAX_SECONDS = 86400.0;

// nullopt with *error set ("line 3: wait needs a number of seconds") on the first bad line.
std::optional<TourScript> ParseTourScript(std::string_view text, std::string* error);

// The step's kind as the language spells it ("wait-for").
std::string_view TourStepName(TourStepKind kind);

}  // namespace orvella
