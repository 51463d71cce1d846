/*
 * Turns SDL events into engine input, screen state and callbacks; PumpAll drains the queue and
 * Handle deals with one event at a time. Mouse and finger positions become drawable pixels counted
 * from the bottom, which relies on the sizes last given to SetSizes. Real fingers and the two
 * simulated fingers of a Ctrl pinch share one map of small touch ids, so they never collide. Mouse
 * events that SDL makes out of touches are dropped, because the finger events already carry them.
 * A shared paused flag lets the pause callback fire on changes only.
 */
#include "engine/platform/SdlEventTranslator.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/platform/SdlKeyMap.h"

namespace engine {

namespace {

// SDL numbers mouse buttons 1 left, 2 middle, 3 right, 4/5 extra; the engine 0 left, 1 right,
// 2 middle, 3.. extra.
int MouseButtonFromSdl(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // Extra buttons move down by one, so SDL's 4 becomes 3; higher numbers are capped at
            // the last button the engine has.
            return std::min<int>(button - 1, MOUSE_BUTTON_COUNT - 1);
    }
}

bool CtrlHeld(uint16_t mod) { return (mod & KMOD_CTRL) != 0; }

}  // namespace

// Sizes are kept at 1 or more because MousePixels divides by the window size.
void SdlEventTranslator::SetSizes(int drawableWidth, int drawableHeight, int windowWidth,
                                  int windowHeight) {
    _drawableWidth = std::max(drawableWidth, 1);
    _drawableHeight = std::max(drawableHeight, 1);
    _windowWidth = std::max(windowWidth, 1);
    _windowHeight = std::max(windowHeight, 1);
}

// Scales window coordinates to pixels and flips the rows. With a 640x360 window and a 1280x720
// drawable, (100, 50) becomes x = 200 and y = 720 - 1 - 100 = 619.
glm::vec2 SdlEventTranslator::MousePixels(int x, int y) const {
    const float sx = static_cast<float>(_drawableWidth) / static_cast<float>(_windowWidth);
    const float sy = static_cast<float>(_drawableHeight) / static_cast<float>(_windowHeight);
    // SDL counts rows from the top; the engine from the bottom (pixel centres stay centres).
    return {static_cast<float>(x) * sx,
            static_cast<float>(_drawableHeight) - 1.0f - static_cast<float>(y) * sy};
}

// Maps SDL's finger id to the smallest id not in use: with 0 and 1 down and 0 lifted, the next new
// finger gets 0 again. Without `create`, an unknown finger answers -1 and the map stays unchanged.
int SdlEventTranslator::FingerFor(int64_t sdlFinger, bool create) {
    auto it = _fingers.find(sdlFinger);
    if (it != _fingers.end()) {
        return it->second;
    }
    if (!create) {
        return -1;
    }
    int id = 0;
    while (std::any_of(_fingers.begin(), _fingers.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    _fingers[sdlFinger] = id;
    return id;
}

// The two made-up keys go through FingerFor like real fingers, so with a real finger on id 0 the
// pinch gets 1 and 2. EndPinch must follow to free them.
void SdlEventTranslator::StartPinch(PinchMode mode, glm::vec2 first, glm::vec2 second) {
    _pinch = mode;
    // Fingers of the pinch take ids no real finger holds.
    _pinchIds[0] = FingerFor(-1000, true);
    _pinchIds[1] = FingerFor(-1001, true);
    Input::InjectTouch(_pinchIds[0], TouchPhase::Began, first);
    Input::InjectTouch(_pinchIds[1], TouchPhase::Began, second);
}

// Needs a running pinch: outside one, _pinchIds hold no valid touch.
void SdlEventTranslator::MovePinch(glm::vec2 first, glm::vec2 second) {
    Input::InjectTouch(_pinchIds[0], TouchPhase::Moved, first);
    Input::InjectTouch(_pinchIds[1], TouchPhase::Moved, second);
}

// Lifts both simulated fingers where they last were, then frees their ids. It does nothing without
// a pinch, so callers such as focus loss need not check first.
void SdlEventTranslator::EndPinch() {
    if (_pinch == PinchMode::None) {
        return;
    }
    const glm::vec2 offset(_pinchSpread, 0.0f);
    if (_pinch == PinchMode::Drag) {
        Input::InjectTouch(_pinchIds[0], TouchPhase::Ended, _lastMouse);
        // The second finger mirrors the mouse about the centre: centre x 400 and mouse x 450 put
        // it at x 350.
        Input::InjectTouch(_pinchIds[1], TouchPhase::Ended, 2.0f * _pinchCentre - _lastMouse);
    } else {
        Input::InjectTouch(_pinchIds[0], TouchPhase::Ended, _pinchCentre - offset);
        Input::InjectTouch(_pinchIds[1], TouchPhase::Ended, _pinchCentre + offset);
    }
    _fingers.erase(-1000);
    _fingers.erase(-1001);
    // Cleared after the touches have ended, since the calls above still need the ids.
    _pinchIds[0] = _pinchIds[1] = -1;
    _pinch = PinchMode::None;
}

void SdlEventTranslator::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            _quit = true;
            break;

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode sym = event.key.keysym.sym;
            if (down &&
                ((sym == SDLK_F11) || (sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)))) {
                // A held key repeats its key-down; reacting to the first press alone keeps the
                // window from flipping back and forth. F11 carries on below and also reaches the
                // app as a key.
                if (!event.key.repeat && onToggleFullscreen) {
                    onToggleFullscreen();
                }
                if (sym == SDLK_RETURN) {
                    break;  // Alt+Enter is for the window, not the app
                }
            }
            // There is no break here, so the app still receives R as a key press after the
            // rotation.
            if (down && sym == SDLK_r && CtrlHeld(event.key.keysym.mod) && !event.key.repeat &&
                onRotate) {
                onRotate();
            }
            // A wheel pinch has no button release to finish it, so letting go of Ctrl does. The
            // key-up itself is still passed on below.
            if (!down && (sym == SDLK_LCTRL || sym == SDLK_RCTRL) && _pinch == PinchMode::Wheel) {
                EndPinch();
            }
            // Input types '\b' for the press itself; a held Backspace keeps deleting.
            if (down && event.key.repeat && sym == SDLK_BACKSPACE) {
                Input::InjectText("\b");
            }
            const KeyCode key = KeyCodeFromSdl(sym);
            // Repeats stop here, so a key that is held down gives the engine a single key-down.
            if (key == KeyCode::None || event.key.repeat) {
                break;
            }
            down ? Input::InjectKeyDown(key) : Input::InjectKeyUp(key);
            break;
        }

        case SDL_TEXTINPUT:
            // Committed text replaces the composition that was being edited, so the preview is
            // emptied.
            _composition.clear();
            Input::InjectText(event.text.text);
            break;
        case SDL_TEXTEDITING:
            _composition = event.edit.text;
            break;

        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            _lastMouse = MousePixels(event.motion.x, event.motion.y);
            Input::InjectMouseMove(_lastMouse);
            if (_pinch == PinchMode::Drag) {
                // The mouse is one finger, and the other stays opposite it about the point where
                // the drag began, so moving away from that point spreads the pinch.
                MovePinch(_lastMouse, 2.0f * _pinchCentre - _lastMouse);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            _lastMouse = MousePixels(event.button.x, event.button.y);
            const int button = MouseButtonFromSdl(event.button.button);
            // Ctrl with the left button starts a pinch instead of a click. The break keeps the
            // press from the app.
            if (button == 0 && down && CtrlHeld(static_cast<uint16_t>(SDL_GetModState())) &&
                _pinch == PinchMode::None) {
                _pinchCentre = _lastMouse;
                // Both fingers start a little apart so the first distance is not zero.
                StartPinch(PinchMode::Drag, _lastMouse + glm::vec2(1.0f, 0.0f),
                           _lastMouse - glm::vec2(1.0f, 0.0f));
                break;
            }
            // This tests the pinch and not Ctrl, so the release ends the drag even if Ctrl was let
            // go first. No button-up is sent because no button-down was.
            if (button == 0 && !down && _pinch == PinchMode::Drag) {
                EndPinch();
                break;
            }
            // The position goes first, so the button change happens where the pointer is now.
            Input::InjectMouseMove(_lastMouse);
            Input::InjectMouseButton(button, down);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            float dx = event.wheel.preciseX;
            float dy = event.wheel.preciseY;
            // With a flipped ("natural") direction SDL reports the opposite signs; negating them
            // gives both settings the same meaning.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            // A drag pinch already owns both simulated fingers, so during one the wheel scrolls as
            // usual even with Ctrl held.
            if (CtrlHeld(static_cast<uint16_t>(SDL_GetModState())) && _pinch != PinchMode::Drag) {
                // The first notch puts the fingers 100 pixels either side of the mouse. Later
                // notches keep that centre until the pinch ends, even if the mouse moves.
                if (_pinch == PinchMode::None) {
                    _pinchCentre = _lastMouse;
                    _pinchSpread = 100.0f;
                    StartPinch(PinchMode::Wheel, _pinchCentre - glm::vec2(_pinchSpread, 0.0f),
                               _pinchCentre + glm::vec2(_pinchSpread, 0.0f));
                }
                // The spread is half the finger distance, so 100 means 200 pixels apart. The floor
                // of 2 keeps them at least 4 apart, so they never meet or swap sides.
                _pinchSpread = std::max(_pinchSpread + dy * PINCH_WHEEL_STEP, 2.0f);
                const glm::vec2 offset(_pinchSpread, 0.0f);
                MovePinch(_pinchCentre - offset, _pinchCentre + offset);
                break;
            }
            Input::InjectMouseWheel({dx, dy});
            break;
        }

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, counted from the top. On a
            // 1280x720 drawable (0.25, 0.25) becomes (320, 540).
            const glm::vec2 position(
                event.tfinger.x * static_cast<float>(_drawableWidth),
                (1.0f - event.tfinger.y) * static_cast<float>(_drawableHeight));
            const int64_t sdlFinger = static_cast<int64_t>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                Input::InjectTouch(FingerFor(sdlFinger, true), TouchPhase::Began, position);
            } else {
                const int id = FingerFor(sdlFinger, false);
                // A move or lift whose finger-down was never seen has no id and is dropped, so the
                // engine gets no touch that never began.
                if (id < 0) {
                    break;
                }
                if (event.type == SDL_FINGERUP) {
                    Input::InjectTouch(id, TouchPhase::Ended, position);
                    // The id is freed after the Ended touch is sent; from then on a new finger may
                    // take it.
                    _fingers.erase(sdlFinger);
                } else {
                    Input::InjectTouch(id, TouchPhase::Moved, position);
                }
            }
            break;
        }

        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
                    // The event carries the window size, which serves for both sizes if the window
                    // can no longer be found. Otherwise both are asked for anew, as they differ on
                    // high-density displays.
                    int dw = event.window.data1, dh = event.window.data2;
                    int ww = dw, wh = dh;
                    if (window != nullptr) {
                        SDL_GL_GetDrawableSize(window, &dw, &dh);
                        SDL_GetWindowSize(window, &ww, &wh);
                    }
                    // Later mouse events in the same queue need the new scale, and onResize runs
                    // last so that its handler sees the updated Screen.
                    SetSizes(dw, dh, ww, wh);
                    Screen::SetSize(dw, dh);
                    // A square drawable counts as landscape.
                    Screen::SetOrientation(dw >= dh ? ScreenOrientation::LandscapeLeft
                                                    : ScreenOrientation::Portrait);
                    if (onResize) {
                        onResize(dw, dh);
                    }
                    break;
                }
                case SDL_WINDOWEVENT_CLOSE:
                    _quit = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Key-ups and lifts that happen elsewhere never arrive; nothing stays held.
                    EndPinch();
                    Input::InjectFocusLost();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The flag is shared with the background events below, so being minimised and
                    // then sent to the background calls onPause(true) once.
                    if (!_paused && onPause) {
                        onPause(true);
                    }
                    _paused = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (_paused && onPause) {
                        onPause(false);
                    }
                    _paused = false;
                    break;
                default:
                    break;
            }
            break;

        case SDL_APP_WILLENTERBACKGROUND:
            if (!_paused && onPause) {
                onPause(true);
            }
            _paused = true;
            break;
        // Whichever comes first, this or a window restore, resumes the app; the second finds the
        // flag clear and calls nothing.
        case SDL_APP_DIDENTERFOREGROUND:
            if (_paused && onPause) {
                onPause(false);
            }
            _paused = false;
            break;
        case SDL_APP_TERMINATING:
            _quit = true;
            break;
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED:
            // Capture devices such as microphones are ignored. In SDL2 `which` is a device index
            // for an added device but an instance id for a removed one, so the handler must not
            // compare the two.
            if (event.adevice.iscapture == 0 && onAudioDevice) {
                onAudioDevice(event.type == SDL_AUDIODEVICEADDED, event.adevice.which);
            }
            break;
        default:
            break;
    }
}

// Runs until the queue is empty. Callbacks are called from inside this loop, so their effects are
// in place before the next event is handled.
void SdlEventTranslator::PumpAll() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Handle(event);
    }
}

}  // namespace engine
