/*
 * Turns injected input into the state the getters read, one batch per frame. The Inject methods
 * only append events to a queue; BeginFrame() clears the one-frame values and then applies the
 * queue in order through the Apply helpers. Keys, mouse buttons and pad buttons share one code
 * space, so SetKey() keeps the held, pressed and released sets in step for all of them. Touches
 * keep a list of their own and can also drive the mouse. A touch event that would overwrite a
 * phase nobody has seen yet goes back into the queue for the next frame.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <bitset>
#include <set>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {
namespace {

constexpr float DEFAULT_AXIS_SCALE = 0.1f;

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, MouseMove, MouseButton, Wheel, Touch, Text, FocusLost };
    Kind kind = Kind::KeyDown;
    int code = 0;  // key code, mouse button or finger id
    bool down = false;
    // Position for a mouse move or touch, notches for the wheel; the other kinds leave it zero.
    glm::vec2 value{0.0f};
    TouchPhase phase = TouchPhase::Began;
    std::string text;
};

struct InputState {
    // Held lasts across frames; pressed and released record changes and last until the next
    // BeginFrame(). A key that goes down and up in one batch ends with both pressed and released
    // set and held clear, so a quick tap still shows in GetKeyDown().
    std::bitset<KEY_CODE_COUNT> held;
    std::bitset<KEY_CODE_COUNT> pressed;
    std::bitset<KEY_CODE_COUNT> released;
    // Button n injected as "any pad" (JoystickButtonN) rather than for a particular pad.
    std::bitset<JOYSTICK_BUTTONS_PER_PAD> genericPadHeld;

    glm::vec2 mousePosition{0.0f};
    glm::vec2 mouseDelta{0.0f};
    glm::vec2 wheel{0.0f};

    // A lifted finger stays listed with its final phase until the next BeginFrame() removes it.
    std::vector<Touch> touches;
    int mouseFinger = -1;  // the touch that drives the simulated mouse

    std::string text;
    // Events not yet applied, oldest first, including touch events put off from the previous
    // frame.
    std::vector<InputEvent> queue;

    bool simulateMouse = true;
    float mouseAxisScale = DEFAULT_AXIS_SCALE;
    float wheelAxisScale = DEFAULT_AXIS_SCALE;
    std::set<std::string, std::less<>> warnedAxes;
};

// One per engine: a new engine (a new test) starts with nothing held or queued.
InputState& State() { return Services().Get<InputState>(); }

void Queue(InputEvent::Kind kind, int code, bool down) {
    ORVELLA_ASSERT(IsMainThread(), "input injected off the main thread", return);
    InputEvent e;
    e.kind = kind;
    e.code = code;
    e.down = down;
    State().queue.push_back(std::move(e));
}

// Keeps codes inside the bitsets, whose test() and set() throw when out of range. Code 0 is
// refused too.
bool ValidKey(int code) { return code > 0 && code < KEY_CODE_COUNT; }

// Changes a key only when its state really differs, so pressed and released mark true transitions.
void SetKey(InputState& s, int code, bool down) {
    if (down == s.held.test(static_cast<size_t>(code))) {
        return;  // key repeat, or a release of a key that is not held
    }
    s.held.set(static_cast<size_t>(code), down);
    (down ? s.pressed : s.released).set(static_cast<size_t>(code));
}

// A button of a particular pad also reports as that button of any pad; the "any pad" code is
// held while at least one pad (or a direct injection) holds it.
void ApplyPadButton(InputState& s, int code, bool down) {
    // Codes run pad by pad, with the "any pad" block first as pad 0. An offset of 2 *
    // JOYSTICK_BUTTONS_PER_PAD + 3 is therefore button 3 of pad 2.
    const int offset = code - static_cast<int>(KeyCode::JoystickButton0);
    const int pad = offset / JOYSTICK_BUTTONS_PER_PAD;
    const int button = offset % JOYSTICK_BUTTONS_PER_PAD;
    // Pad 0 has no held bit of its own to write here, since its bit in held is the combined result
    // computed below. The direct injection is remembered apart, so releasing it does not release
    // the combined button while a real pad still holds it.
    if (pad == 0) {
        s.genericPadHeld.set(static_cast<size_t>(button), down);
    } else {
        SetKey(s, code, down);
    }
    bool anyHeld = s.genericPadHeld.test(static_cast<size_t>(button));
    for (int p = 1; p <= JOYSTICK_PAD_COUNT && !anyHeld; ++p) {
        anyHeld = s.held.test(static_cast<size_t>(JoystickButtonCode(p, button)));
    }
    SetKey(s, static_cast<int>(JoystickButtonCode(0, button)), anyHeld);
}

void ApplyKey(InputState& s, int code, bool down) {
    if (code >= static_cast<int>(KeyCode::JoystickButton0) &&
        code <= static_cast<int>(KeyCode::LastJoystickButton)) {
        ApplyPadButton(s, code, down);
        return;
    }
    // Read before SetKey() changes it, so that key repeats add no further control characters.
    // These go into the same string as injected text, in queue order: the text "ab" followed by
    // Backspace reads "ab\b".
    const bool wasHeld = s.held.test(static_cast<size_t>(code));
    SetKey(s, code, down);
    if (down && !wasHeld) {
        if (code == static_cast<int>(KeyCode::Backspace)) {
            s.text += '\b';
        } else if (code == static_cast<int>(KeyCode::Return) ||
                   code == static_cast<int>(KeyCode::KeypadEnter)) {
            s.text += '\n';
        }
    }
}

void ApplyMouseMove(InputState& s, glm::vec2 position) {
    // Adds up all moves of the frame. From x = 10, moves to 15 and then 12 give 5 - 3 = 2, the net
    // distance.
    s.mouseDelta += position - s.mousePosition;
    s.mousePosition = position;
}

void ApplyMouseButton(InputState& s, int button, bool down) {
    SetKey(s, static_cast<int>(KeyCode::Mouse0) + button, down);
}

// The pointer goes into s.touches, so adding or erasing a touch invalidates it.
Touch* FindTouch(InputState& s, int fingerId) {
    auto it = std::find_if(s.touches.begin(), s.touches.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == s.touches.end() ? nullptr : &*it;
}

// Applies one touch event; returns false when it belongs to a later frame (a lift right after
// the down, or a new down for a finger that lifted in this frame).
bool ApplyTouch(InputState& s, const InputEvent& e) {
    Touch* touch = FindTouch(s, e.code);
    // The finger's last phase has to stay readable for the rest of this frame, so whatever follows
    // for the same id, even a move, is put off until BeginFrame() has removed the entry.
    if (touch != nullptr &&
        (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled)) {
        return false;
    }
    switch (e.phase) {
        case TouchPhase::Began:
            if (touch != nullptr) {
                Log::Debug("INPUT: finger {} went down twice, ignored", e.code);
                return true;
            }
            s.touches.push_back(Touch{e.code, e.value, glm::vec2(0.0f), TouchPhase::Began});
            // The first finger down takes the mouse and keeps it until it lifts. Fingers already
            // down at that moment do not take over; the next new one does.
            if (s.simulateMouse && s.mouseFinger < 0) {
                s.mouseFinger = e.code;
                s.mousePosition = e.value;  // a jump to the finger is not movement
                ApplyMouseButton(s, 0, true);
            }
            return true;
        case TouchPhase::Moved:
            if (touch == nullptr) {
                return true;
            }
            touch->deltaPosition += e.value - touch->position;
            touch->position = e.value;
            // A finger that lands and moves in one frame still reports Began, with the movement in
            // deltaPosition.
            if (touch->phase != TouchPhase::Began) {
                touch->phase = TouchPhase::Moved;
            }
            if (s.mouseFinger == e.code) {
                ApplyMouseMove(s, e.value);
            }
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (touch == nullptr) {
                return true;
            }
            // Began must be visible for one frame before the lift replaces it. A tap queued whole
            // therefore reads Began in one frame and Ended in the next, and the simulated mouse
            // button goes down and up in those same two frames.
            if (touch->phase == TouchPhase::Began) {
                return false;
            }
            touch->deltaPosition += e.value - touch->position;
            touch->position = e.value;
            touch->phase = e.phase;
            if (s.mouseFinger == e.code) {
                ApplyMouseMove(s, e.value);
                ApplyMouseButton(s, 0, false);
                s.mouseFinger = -1;
            }
            return true;
        case TouchPhase::Stationary:
            return true;
    }
    return true;
}

}  // namespace

bool Input::GetKey(KeyCode key) {
    const int code = static_cast<int>(key);
    return ValidKey(code) && State().held.test(static_cast<size_t>(code));
}

bool Input::GetKeyDown(KeyCode key) {
    const int code = static_cast<int>(key);
    return ValidKey(code) && State().pressed.test(static_cast<size_t>(code));
}

bool Input::GetKeyUp(KeyCode key) {
    const int code = static_cast<int>(key);
    return ValidKey(code) && State().released.test(static_cast<size_t>(code));
}

// Mouse and pad buttons live in the same bitsets, so they count as keys here.
bool Input::AnyKey() { return State().held.any(); }
bool Input::AnyKeyDown() { return State().pressed.any(); }

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < MOUSE_BUTTON_COUNT &&
           GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < MOUSE_BUTTON_COUNT &&
           GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}

bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < MOUSE_BUTTON_COUNT &&
           GetKeyUp(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}

glm::vec2 Input::MousePosition() { return State().mousePosition; }
glm::vec2 Input::MouseDelta() { return State().mouseDelta; }
glm::vec2 Input::MouseScrollDelta() { return State().wheel; }

// Mouse axes scale this frame's movement: at the default scale of 0.1, a move of 25 reads 2.5. The
// key axes read -1, 0 or 1 without smoothing, and opposite keys held together cancel to 0.
float Input::GetAxis(std::string_view name) {
    InputState& s = State();
    if (name == AXIS_MOUSE_X) {
        return s.mouseDelta.x * s.mouseAxisScale;
    }
    if (name == AXIS_MOUSE_Y) {
        return s.mouseDelta.y * s.mouseAxisScale;
    }
    if (name == AXIS_MOUSE_SCROLL_WHEEL) {
        return s.wheel.y * s.wheelAxisScale;
    }
    if (name == AXIS_HORIZONTAL) {
        const bool right = GetKey(KeyCode::Right) || GetKey(KeyCode::D);
        const bool left = GetKey(KeyCode::Left) || GetKey(KeyCode::A);
        return static_cast<float>(right) - static_cast<float>(left);
    }
    if (name == AXIS_VERTICAL) {
        const bool up = GetKey(KeyCode::Up) || GetKey(KeyCode::W);
        const bool down = GetKey(KeyCode::Down) || GetKey(KeyCode::S);
        return static_cast<float>(up) - static_cast<float>(down);
    }
    // Axes may be read every frame, so each unknown name is logged once until Reset() or a new
    // engine. The set's transparent comparison lets find() take the string_view without building a
    // string.
    if (s.warnedAxes.find(name) == s.warnedAxes.end()) {
        s.warnedAxes.emplace(name);
        Log::Warn("INPUT: unknown axis \"{}\" reads 0", name);
    }
    return 0.0f;
}

int Input::TouchCount() { return static_cast<int>(State().touches.size()); }

// An index out of range gives a placeholder with finger -1 and phase Canceled instead of failing.
Touch Input::GetTouch(int index) {
    const auto& touches = State().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        return Touch{-1, glm::vec2(0.0f), glm::vec2(0.0f), TouchPhase::Canceled};
    }
    return touches[static_cast<size_t>(index)];
}

// The span views the live list, so it must not be kept across BeginFrame() or Reset().
std::span<const Touch> Input::Touches() { return State().touches; }

const std::string& Input::InputString() { return State().text; }

void Input::InjectKeyDown(KeyCode key) {
    if (!ValidKey(static_cast<int>(key))) {
        return;
    }
    Queue(InputEvent::Kind::KeyDown, static_cast<int>(key), true);
}

void Input::InjectKeyUp(KeyCode key) {
    if (!ValidKey(static_cast<int>(key))) {
        return;
    }
    Queue(InputEvent::Kind::KeyUp, static_cast<int>(key), false);
}

void Input::InjectMouseMove(glm::vec2 position) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.value = position;
    State().queue.push_back(std::move(e));
}

void Input::InjectMouseButton(int button, bool down) {
    if (button < 0 || button >= MOUSE_BUTTON_COUNT) {
        return;
    }
    Queue(InputEvent::Kind::MouseButton, button, down);
}

void Input::InjectMouseWheel(glm::vec2 notches) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.value = notches;
    State().queue.push_back(std::move(e));
}

void Input::InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    // BeginFrame() derives Stationary itself for each finger that stays down.
    if (phase == TouchPhase::Stationary) {
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.code = fingerId;
    e.value = position;
    e.phase = phase;
    State().queue.push_back(std::move(e));
}

void Input::InjectText(std::string_view utf8) {
    if (utf8.empty()) {
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = std::string(utf8);
    State().queue.push_back(std::move(e));
}

// Queued like other input, so it releases what was pressed before it, while presses queued after
// it still count.
void Input::InjectFocusLost() { Queue(InputEvent::Kind::FocusLost, 0, false); }

// Engine::Frame() calls this after PollEvents() and before the Input hooks, so events injected
// while polling show in the same frame and those injected later wait for the next one.
void Input::BeginFrame() {
    InputState& s = State();
    s.pressed.reset();
    s.released.reset();
    s.mouseDelta = glm::vec2(0.0f);
    s.wheel = glm::vec2(0.0f);
    s.text.clear();

    // Finished touches go before the queue is applied, which frees their finger ids for events put
    // off last frame.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }

    // Swapping leaves s.queue empty to receive put-off events. They end up ahead of anything
    // injected afterwards, which keeps each finger's events in order.
    std::vector<InputEvent> events;
    events.swap(s.queue);
    std::vector<int> deferredFingers;  // once a finger's event waits, its later ones wait too
    for (InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::KeyDown:
            case InputEvent::Kind::KeyUp:
                ApplyKey(s, e.code, e.down);
                break;
            case InputEvent::Kind::MouseMove:
                ApplyMouseMove(s, e.value);
                break;
            case InputEvent::Kind::MouseButton:
                ApplyMouseButton(s, e.code, e.down);
                break;
            case InputEvent::Kind::Wheel:
                s.wheel += e.value;
                break;
            case InputEvent::Kind::Text:
                s.text += e.text;
                break;
            case InputEvent::Kind::FocusLost:
                // Goes through SetKey() so that each held key, mouse button and pad button reports
                // a release in this frame.
                for (int code = 1; code < KEY_CODE_COUNT; ++code) {
                    if (s.held.test(static_cast<size_t>(code))) {
                        SetKey(s, code, false);
                    }
                }
                // A bit left here would make the "any pad" button held again at the next event for
                // that button.
                s.genericPadHeld.reset();
                for (const Touch& t : std::vector<Touch>(s.touches)) {
                    InputEvent cancel;
                    cancel.kind = InputEvent::Kind::Touch;
                    cancel.code = t.fingerId;
                    cancel.value = t.position;
                    cancel.phase = TouchPhase::Canceled;
                    // A finger that landed in this same batch still shows Began first, so its
                    // cancel waits one frame.
                    if (!ApplyTouch(s, cancel)) {
                        deferredFingers.push_back(t.fingerId);
                        s.queue.push_back(std::move(cancel));
                    }
                }
                break;
            case InputEvent::Kind::Touch: {
                const bool waiting = std::find(deferredFingers.begin(), deferredFingers.end(),
                                               e.code) != deferredFingers.end();
                // With down, up, down queued for one finger, the first down applies and the other
                // two wait. The next frame applies the up and puts off the second down, which
                // lands in the third frame.
                if (waiting || !ApplyTouch(s, e)) {
                    if (!waiting) {
                        deferredFingers.push_back(e.code);
                    }
                    s.queue.push_back(std::move(e));
                }
                break;
            }
        }
    }
}

// Also drops queued events and restores the default axis scales and mouse simulation. Held keys
// vanish without reporting a release.
void Input::Reset() {
    InputState& s = State();
    s = InputState{};
}

// Checked only when a finger lands, so a finger already driving the mouse goes on until it lifts.
void Input::SetSimulateMouseWithTouches(bool enabled) { State().simulateMouse = enabled; }
bool Input::SimulateMouseWithTouches() { return State().simulateMouse; }
void Input::SetMouseAxisScale(float scale) { State().mouseAxisScale = scale; }
void Input::SetWheelAxisScale(float scale) { State().wheelAxisScale = scale; }

}  // namespace engine
