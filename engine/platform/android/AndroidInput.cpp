/*
 * Turns plain records of Android motion and key events into calls on the engine's Input. Motion
 * maps each pointer id to a small finger number kept in _fingers, which a down event fills, a lift
 * empties and ReleaseAll clears; moves of pointers without an entry are dropped. Key looks up an
 * engine key, types a character where there is one and reports the press or release. Touch and
 * mouse positions are flipped with _height, so the window height must be set before events arrive
 * for them to come out right.
 */
#include "engine/platform/android/AndroidInput.h"

#include <algorithm>
#include <string>

#include "engine/core/Input.h"

namespace engine::android {

namespace {

// Key numbers of the platform (android.view.KeyEvent, the NDK's AKEYCODE_*).
constexpr int K_HOME = 3, K_BACK = 4, K_0 = 7, K_9 = 16, K_DPAD_UP = 19, K_DPAD_DOWN = 20,
              K_DPAD_LEFT = 21, K_DPAD_RIGHT = 22, K_DPAD_CENTER = 23, K_A = 29, K_Z = 54,
              K_TAB = 61, K_SPACE = 62, K_ENTER = 66, K_DEL = 67, K_MENU = 82, K_BUTTON_A = 96,
              K_BUTTON_B = 97, K_ESCAPE = 111, K_FORWARD_DEL = 112, K_NUMPAD_ENTER = 160;

}  // namespace

// Digits and letters are mapped by offset, which needs KeyCode to keep Alpha0 to Alpha9 and A to Z
// in unbroken order. Code 9 is K_0 + 2 and so gives Alpha0 + 2. Several platform keys may share
// one engine key, as Back, Escape and button B do.
KeyCode KeyCodeFromAndroid(int code) {
    if (code >= K_0 && code <= K_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (code - K_0));
    }
    if (code >= K_A && code <= K_Z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - K_A));
    }
    switch (code) {
        case K_HOME:
            return KeyCode::Home;
        case K_BACK:
        case K_ESCAPE:
        case K_BUTTON_B:
            return KeyCode::Escape;
        case K_DPAD_UP:
            return KeyCode::Up;
        case K_DPAD_DOWN:
            return KeyCode::Down;
        case K_DPAD_LEFT:
            return KeyCode::Left;
        case K_DPAD_RIGHT:
            return KeyCode::Right;
        case K_DPAD_CENTER:
        case K_BUTTON_A:
            return KeyCode::JoystickButton0;
        case K_ENTER:
        case K_NUMPAD_ENTER:
            return KeyCode::Return;
        case K_TAB:
            return KeyCode::Tab;
        case K_SPACE:
            return KeyCode::Space;
        case K_DEL:
            return KeyCode::Backspace;
        case K_FORWARD_DEL:
            return KeyCode::Delete;
        case K_MENU:
            return KeyCode::Menu;
        default:
            return KeyCode::None;
    }
}

// Shift changes letters alone: code 31 is K_A + 2 and gives 'c', or 'C' with shift, while code 9
// gives '2' either way. Enter, Tab and the delete keys have no character here and yield nullopt.
std::optional<char> TypedCharacter(int code, bool shift) {
    if (code >= K_0 && code <= K_9) {
        return static_cast<char>('0' + (code - K_0));
    }
    if (code >= K_A && code <= K_Z) {
        return static_cast<char>((shift ? 'A' : 'a') + (code - K_A));
    }
    if (code == K_SPACE) {
        return ' ';
    }
    return std::nullopt;
}

// Looks up the finger of a pointer; with create set, an unknown pointer gets the lowest number not
// in use, otherwise the answer is -1. If fingers 0 and 1 are held and 0 lifts, the next new
// pointer gets 0 while the other keeps 1.
int AndroidInputTranslator::FingerFor(std::int32_t pointerId, bool create) {
    if (const auto it = _fingers.find(pointerId); it != _fingers.end()) {
        return it->second;
    }
    if (!create) {
        return -1;
    }
    int id = 0;
    // The map is keyed by pointer id, so finding a free finger means scanning the values. The loop
    // ends because n entries can block at most n numbers.
    while (std::any_of(_fingers.begin(), _fingers.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    _fingers[pointerId] = id;
    return id;
}

// Ends or cancels the touch of a pointer and frees its finger number. A pointer with no entry is
// ignored, so a late up after ReleaseAll injects nothing.
void AndroidInputTranslator::Lift(const PointerSample& pointer, bool cancelled) {
    const int finger = FingerFor(pointer.id, false);
    if (finger < 0) {
        return;
    }
    // The flip takes pixel rows, hence the extra 1: with a height of 1080, y = 0 at the top
    // becomes 1079 and y = 1079 becomes 0.
    Input::InjectTouch(finger, cancelled ? TouchPhase::Canceled : TouchPhase::Ended,
                       {pointer.x, static_cast<float>(_height) - 1.0f - pointer.y});
    _fingers.erase(pointer.id);
}

bool AndroidInputTranslator::Motion(const MotionEventData& event) {
    const auto at = [this](const PointerSample& p) {
        return glm::vec2(p.x, static_cast<float>(_height) - 1.0f - p.y);
    };
    // Checked before actionIndex is used to subscript pointers for PointerUp; the down case has
    // its own check because its index may be 0 instead.
    const bool indexValid =
        event.actionIndex >= 0 && event.actionIndex < static_cast<int>(event.pointers.size());
    switch (event.action) {
        case MotionAction::Down:
        case MotionAction::PointerDown: {
            // A plain Down starts a gesture with one pointer, so actionIndex is not consulted;
            // PointerDown needs it to tell the new pointer from those already held.
            const int index = event.action == MotionAction::Down ? 0 : event.actionIndex;
            if (index < 0 || index >= static_cast<int>(event.pointers.size())) {
                return false;
            }
            const PointerSample& p = event.pointers[static_cast<std::size_t>(index)];
            if (FingerFor(p.id, false) >= 0) {
                Lift(p, true);  // a down for a pointer still held: its up was lost
            }
            // The old entry, if there was one, is gone by now, so this allocates a fresh finger
            // and the engine sees Canceled before the new Began.
            Input::InjectTouch(FingerFor(p.id, true), TouchPhase::Began, at(p));
            return true;
        }
        case MotionAction::Move:
            for (const PointerSample& p : event.pointers) {
                // Looked up without creating: a finger still resting on the glass after ReleaseAll
                // has no entry, and its moves stay silent until it goes down again.
                const int finger = FingerFor(p.id, false);
                if (finger >= 0) {
                    Input::InjectTouch(finger, TouchPhase::Moved, at(p));
                }
            }
            return true;
        case MotionAction::Up:
            // The last pointer up: every pointer still held goes (Android reports only it).
            for (const PointerSample& p : event.pointers) {
                Lift(p, false);
            }
            return true;
        case MotionAction::PointerUp:
            if (!indexValid) {
                return false;
            }
            Lift(event.pointers[static_cast<std::size_t>(event.actionIndex)], false);
            return true;
        case MotionAction::Cancel:
            for (const PointerSample& p : event.pointers) {
                Lift(p, true);
            }
            // Pointers listed in the event were cancelled above with their positions; this also
            // clears entries the event did not list.
            ReleaseAll();
            return true;
        case MotionAction::Scroll:
            // The mouse is moved first, so the wheel step is injected with the pointer already at
            // the place of the scroll.
            if (!event.pointers.empty()) {
                Input::InjectMouseMove(at(event.pointers.front()));
            }
            Input::InjectMouseWheel({event.scrollX, event.scrollY});
            return true;
        case MotionAction::HoverMove:
            if (!event.pointers.empty()) {
                Input::InjectMouseMove(at(event.pointers.front()));
            }
            return true;
        case MotionAction::Outside:
            return false;
    }
    // Reached when action holds a number outside the enum, which an enum made from a platform
    // integer can do.
    return false;
}

// Returns false for a key without an engine counterpart, leaving it to the system. On a first
// press the text goes in before the key down; code 29 injects "a" and then KeyCode::A. Repeats of
// a held letter are handled but inject nothing, while a held Backspace injects "\b" for each
// repeat.
bool AndroidInputTranslator::Key(const KeyEventData& event) {
    const KeyCode key = KeyCodeFromAndroid(event.keyCode);
    if (key == KeyCode::None) {
        return false;
    }
    if (event.down) {
        if (key == KeyCode::Backspace && event.repeatCount > 0) {
            Input::InjectText("\b");  // a held Delete keeps deleting (Input types the press)
        } else if (const auto c = TypedCharacter(event.keyCode, event.shift);
                   c && event.repeatCount == 0) {
            Input::InjectText(std::string(1, *c));
        }
        if (event.repeatCount == 0) {
            Input::InjectKeyDown(key);
        }
    } else {
        Input::InjectKeyUp(key);
    }
    return true;
}

// Forgets the fingers here and lets Input drop its own state through the focus-lost call. No Ended
// or Canceled is injected per finger from this method.
void AndroidInputTranslator::ReleaseAll() {
    _fingers.clear();
    Input::InjectFocusLost();
}

}  // namespace engine::android
