// DesktopPlatform: the engine's frame loop in an SDL2 window with GL — the windowed driver on a
// desktop, and the offscreen driver (SDL's "offscreen" video driver, Mesa's llvmpipe) for CI,
// tests and scripted demos without a display. Both run the same code:
//
//   phase 1  PollEvents: SDL events → Input, Screen size/orientation, pause, quit;
//   phase 6  Render: RenderPipeline::RenderFrame (the camera passes, then the UI pass that draws
//            the DrawList from SetUiDrawListSource), the screenshot when it is due, buffer swap.
//
// It also applies Application's sleep timeout (screen saver off for SLEEP_TIMEOUT_NEVER),
// pauses the audio device while minimised or in the background, and toggles fullscreen with F11
// or Alt+Enter.
//
// Orientation: a Screen::SetOrientation request turns the window as OrientationPolicy says;
// with AutoRotation, Ctrl+R turns it. A request equal to what Screen already reports is not
// seen (the engine keeps one orientation value for both).
//
// Text input: the platform's text input (and so the IME, or a phone's on-screen keyboard) is on
// only while an InputField edits, so keys elsewhere stay keys; the IME shows its own
// composition and candidate window by the edited field.
//
// While minimised or in the background no frame is drawn; Run() then waits for events up to
// HIDDEN_FRAME_WAIT_MS between frames instead of spinning. Losing the sound device moves sound
// to the simulated clock (AudioSystem::OnDeviceRemoved); a new device is opened when one appears.
//
// Main thread only; one at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/TextInput.h"
#include "engine/platform/GlWindow.h"
#include "engine/platform/OrientationPolicy.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/SdlEventTranslator.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/UiRenderer.h"

namespace engine {

struct DesktopConfig {
    WindowDesc window;
    // SDL's offscreen driver even when a display is there (headless runs, tests). Without a
    // display it is chosen anyway.
    bool offscreen = false;
    // Play sounds on the sound device; the simulated backend stays when there is none.
    bool deviceAudio = true;
    std::optional<ScreenshotRequest> screenshot;
};

class DesktopPlatform final : public PlatformHooks {
public:
    static constexpr int HIDDEN_FRAME_WAIT_MS = 100;

    // Opens the window and GL and becomes `engine`'s platform; nullptr (logged) on failure.
    static std::unique_ptr<DesktopPlatform> Create(Engine& engine, DesktopConfig config);
    ~DesktopPlatform() override;

    void PollEvents(Engine& engine) override;
    void Render(Engine& engine) override;
    bool ShouldQuit() override;

    // Frames on the wall clock (paced by vsync) until quit.
    void Run();
    // Frames of `frameDelta` simulated seconds as fast as they render, until quit or until
    // `maxSeconds` of simulated time passed (0: no limit). Deterministic: for scripted runs.
    void RunSimulated(double frameDelta = 1.0 / 60.0, double maxSeconds = 0.0);

    // Where the UI pass gets its draw list each frame (the UI module's layout output); none
    // draws no UI.
    void SetUiDrawListSource(std::function<DrawList*()> source) { _uiSource = std::move(source); }

    GlWindow& Window() { return *_window; }
    GlRenderer& GetRenderer() { return *_renderer; }
    UiRenderer& Ui() { return *_ui; }
    SdlEventTranslator& Events() { return _events; }
    bool IsOffscreen() const { return _offscreen; }

    // Nonzero when a requested screenshot could not be written (for the app's exit status).
    int ExitCode() const;

    // Called when the app goes to the background (true) and comes back (false).
    std::function<void(bool paused)> onPause;

private:
    explicit DesktopPlatform(Engine& engine) : _engine(engine) {}
    void SyncSizes();
    void ApplyOrientationRequest();
    void PlaceTextInput(const TextInputArea& area);
    void Rotate();
    void OnAudioDevice(bool added);

    Engine& _engine;
    std::unique_ptr<GlWindow> _window;
    std::unique_ptr<GlRenderer> _renderer;
    std::unique_ptr<UiRenderer> _ui;
    SdlEventTranslator _events;
    std::optional<ScreenshotScheduler> _screenshot;
    std::function<DrawList*()> _uiSource;
    RenderPipeline::PassId _uiPass = 0;
    OrientationPolicy _orientation;
    ScreenOrientation _reportedOrientation = ScreenOrientation::Unknown;
    bool _offscreen = false;
    bool _deviceAudio = false;
    bool _waitWhileHidden = false;
    bool _quitForScreenshot = false;
};

}  // namespace engine
