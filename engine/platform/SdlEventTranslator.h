// SdlEventTranslator: SDL events into the engine's input state and screen facts.
//
// - Keys: SDL key codes become engine key codes (KeyCodeFromSdl); Input types '\b' and '\n'
//   for Backspace and Return presses, and a held Backspace repeats '\b'.
// - Text input and IME: committed text (SDL_TEXTINPUT) is typed; the text being composed
//   (SDL_TEXTEDITING) is kept in Composition() for the input field to show.
// - Mouse: positions are converted to drawable pixels with the origin at the bottom-left; SDL's
//   mouse events made from touches are dropped, since Input makes its own from touches.
// - Touch: SDL fingers get small ids (0, 1, … lowest free first), positions in pixels.
// - Pinch on a desktop: Ctrl + left drag puts two fingers down, one under the pointer and one
//   mirrored around the point where the drag started; Ctrl + wheel pinches around the pointer
//   (one wheel notch moves each finger PINCH_WHEEL_STEP pixels) and lifts when Ctrl is released.
//   The mouse button does not reach Input while such a pinch is on.
// - Window: size changes update Screen (size and orientation) and call onResize; closing sets
//   QuitRequested(); losing focus releases held keys and touches; background/foreground (and
//   minimise/restore on the desktop) call onPause.
// - Desktop stand-ins for a phone: Ctrl+R turns the device (onRotate).
// - Sound devices: an output device added or removed calls onAudioDevice.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <glm/vec2.hpp>

union SDL_Event;

namespace engine {

class SdlEventTranslator {
public:
    static constexpr float PINCH_WHEEL_STEP = 20.0f;

    // The drawable size (pixels) and the window size (screen coordinates); they differ on
    // high-density displays.
    void SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);

    void Handle(const SDL_Event& event);
    // Handles every pending SDL event.
    void PumpAll();

    bool QuitRequested() const { return _quit; }
    void ClearQuit() { _quit = false; }
    const std::string& Composition() const { return _composition; }
    bool IsPinching() const { return _pinch != PinchMode::None; }
    // Minimised or in the background.
    bool IsPaused() const { return _paused; }

    std::function<void(int width, int height)> onResize;
    std::function<void(bool paused)> onPause;
    // F11 or Alt+Enter on a desktop.
    std::function<void()> onToggleFullscreen;
    // Ctrl+R on a desktop.
    std::function<void()> onRotate;
    // An output device appeared (added true) or went away; `device` is SDL's index of an added
    // device and the id of a removed one.
    std::function<void(bool added, uint32_t device)> onAudioDevice;

private:
    enum class PinchMode { None, Drag, Wheel };
    glm::vec2 MousePixels(int x, int y) const;
    void StartPinch(PinchMode mode, glm::vec2 first, glm::vec2 second);
    void MovePinch(glm::vec2 first, glm::vec2 second);
    void EndPinch();
    int FingerFor(int64_t sdlFinger, bool create);

    int _drawableWidth = 1;
    int _drawableHeight = 1;
    int _windowWidth = 1;
    int _windowHeight = 1;
    bool _quit = false;
    bool _paused = false;
    std::string _composition;
    std::map<int64_t, int> _fingers;  // SDL finger → engine finger id

    PinchMode _pinch = PinchMode::None;
    glm::vec2 _pinchCentre{0.0f};
    float _pinchSpread = 0.0f;
    int _pinchIds[2] = {-1, -1};
    glm::vec2 _lastMouse{0.0f};
};

}  // namespace engine
