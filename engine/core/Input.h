// Input state as the frame sees it: keys, mouse, touches, axes and typed text.
//
// The platform layer (and tests) inject raw events at any time; they are queued and take effect
// together at BeginFrame(), which the frame loop calls first thing in every frame. So every
// component of one frame sees the same state, and "pressed this frame" / "released this frame"
// mean exactly that frame.
//
// Positions are screen pixels with the origin at the bottom-left corner and y pointing up (the
// SDL layer flips its top-left coordinates before injecting).
//
// Touch lifecycle: a finger is Began in the frame its down event is applied, Moved in frames in
// which it moved, Stationary otherwise, and Ended (or Canceled) in the frame it lifts; it
// disappears at the following BeginFrame(). A lift queued in the same frame as its down is held
// back one frame, so a quick tap is still seen as Began and then Ended.
//
// With touch-to-mouse simulation on (the default, as phones need), the first touch also drives
// mouse button 0 and the mouse position, so pointer code written for a mouse works on a phone.
//
// The state is the active engine's (EngineServices.h), so a new engine starts with nothing held.
//
// Main thread only, like everything the frame loop touches.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    // Movement since the previous frame.
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

inline constexpr int MOUSE_BUTTON_COUNT = 7;

// Axis names understood by Input::GetAxis.
inline constexpr std::string_view AXIS_MOUSE_X = "Mouse X";
inline constexpr std::string_view AXIS_MOUSE_Y = "Mouse Y";
inline constexpr std::string_view AXIS_MOUSE_SCROLL_WHEEL = "Mouse ScrollWheel";
inline constexpr std::string_view AXIS_HORIZONTAL = "Horizontal";
inline constexpr std::string_view AXIS_VERTICAL = "Vertical";

class Input {
public:
    // ---- Queries (state of the current frame) ----
    static bool GetKey(KeyCode key);      // held
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    static bool AnyKey();                 // any key or mouse button held
    static bool AnyKeyDown();             // any key or mouse button went down this frame

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();
    static glm::vec2 MouseDelta();        // pixels moved this frame
    static glm::vec2 MouseScrollDelta();  // wheel notches this frame (y: away from the user > 0)

    // "Mouse X" / "Mouse Y": mouse movement this frame × the mouse axis scale; "Mouse
    // ScrollWheel": wheel notches × the wheel scale; "Horizontal" / "Vertical": -1, 0 or 1 from
    // the arrow keys and A/D, W/S. An unknown name logs once and reads 0.
    static float GetAxis(std::string_view name);

    static int TouchCount();
    // Touches of this frame in the order the fingers went down; out of range gives a canceled
    // touch with finger id -1 rather than undefined behaviour.
    static Touch GetTouch(int index);
    static std::span<const Touch> Touches();

    // Text typed this frame, UTF-8; backspace appears as '\b' and return as '\n'.
    static const std::string& InputString();

    // ---- Injection (platform layer, tests) ----
    static void InjectKeyDown(KeyCode key);  // a repeat while held is ignored
    static void InjectKeyUp(KeyCode key);
    static void InjectMouseMove(glm::vec2 position);
    static void InjectMouseButton(int button, bool down);
    static void InjectMouseWheel(glm::vec2 notches);
    // phase: Began for a new finger, Moved, Ended or Canceled. Stationary is ignored (it is
    // derived). Events for unknown fingers other than Began are ignored.
    static void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position);
    static void InjectText(std::string_view utf8);
    // The window lost the input focus: every held key and button is released and every touch
    // canceled, so nothing stays stuck down while the app does not see the release.
    static void InjectFocusLost();

    // ---- Frame step and settings ----
    // Rolls the "this frame" states and applies the events queued since the previous call.
    static void BeginFrame();
    // Clears every state, queued event and setting back to the defaults.
    static void Reset();

    static void SetSimulateMouseWithTouches(bool enabled);
    static bool SimulateMouseWithTouches();
    // Scale of the "Mouse X" / "Mouse Y" axes per pixel (default 0.1).
    static void SetMouseAxisScale(float scale);
    // Scale of the "Mouse ScrollWheel" axis per wheel notch (default 0.1).
    static void SetWheelAxisScale(float scale);
};

}  // namespace engine
