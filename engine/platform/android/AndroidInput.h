// AndroidInput: the activity's input events into the engine's input state. The Android-only
// glue copies each AInputEvent into the plain records below; everything else is here, so it is
// tested without a device.
//
// - Touches: Android's pointer ids become small engine finger ids (lowest free first); a
//   pointer that goes up or is cancelled frees its id. Positions are window pixels from the
//   top-left, turned into the engine's bottom-left origin.
// - A mouse wheel (or a TV remote's scroll) becomes wheel notches.
// - Keys: a TV remote's D-pad becomes the arrow keys, its centre button JoystickButton0 (what
//   the remote-control navigation presses with), Enter Return, Back Escape (the app's back);
//   digits and letters of a keyboard (or of a simple soft keyboard) also type their character,
//   Delete types '\b'. Keys the app has no use for (volume, power, media) are not handled, so
//   the system does what it does with them; Back is always handled, since an unhandled Back
//   makes NativeActivity finish the activity behind the app's own back navigation.
//
// Main thread only (the engine's thread).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/KeyCode.h"

namespace engine::android {

// The NDK's action and key numbers (stable parts of the platform's interface).
enum class MotionAction : int {
    Down = 0,
    Up = 1,
    Move = 2,
    Cancel = 3,
    Outside = 4,
    PointerDown = 5,
    PointerUp = 6,
    HoverMove = 7,
    Scroll = 8,
};

struct PointerSample {
    std::int32_t id = 0;
    float x = 0.0f;  // window pixels from the left
    float y = 0.0f;  // window pixels from the top
};

struct MotionEventData {
    MotionAction action = MotionAction::Move;
    int actionIndex = 0;  // the pointer that went down or up (PointerDown, PointerUp)
    std::vector<PointerSample> pointers;
    float scrollX = 0.0f;  // Scroll: the wheel's axes, notches
    float scrollY = 0.0f;
};

struct KeyEventData {
    int keyCode = 0;  // AKEYCODE_*
    bool down = true;
    int repeatCount = 0;
    bool shift = false;
};

// The engine key for an Android key code, or None for keys the app does not use.
KeyCode KeyCodeFromAndroid(int androidKeyCode);
// The character a key types (digits, letters, space), or none.
std::optional<char> TypedCharacter(int androidKeyCode, bool shift);

class AndroidInputTranslator {
public:
    // The window's height in pixels (for the flip to a bottom-left origin).
    void SetWindowHeight(int height) { _height = height > 0 ? height : 1; }

    // Both answer whether the event was handled (the system's default handling is skipped).
    bool Motion(const MotionEventData& event);
    bool Key(const KeyEventData& event);
    // The window lost the focus or went: releases every key and touch.
    void ReleaseAll();

    int ActiveFingers() const { return static_cast<int>(_fingers.size()); }

private:
    int FingerFor(std::int32_t pointerId, bool create);
    void Lift(const PointerSample& pointer, bool cancelled);

    int _height = 1;
    std::map<std::int32_t, int> _fingers;  // Android pointer id -> engine finger id
};

}  // namespace engine::android
