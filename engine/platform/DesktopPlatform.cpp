/*
 * Joins an SDL window, its GL renderer and the engine's frame loop. Create builds the parts in
 * dependency order and hooks this object into the render pipeline, the event callbacks, the text
 * input handler and finally the engine. From then on the engine drives it: PollEvents applies
 * orientation requests and pumps events, and Render draws, takes a due screenshot and swaps. Size
 * changes made here or reported by an event go through SyncSizes, so Screen and the event
 * translator agree. The destructor unhooks the object before it frees the GL parts.
 */
#include "engine/platform/DesktopPlatform.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TextInput.h"

namespace engine {

namespace {

void ApplySleepTimeout(int seconds) {
    // The desktop only knows "never sleep" (screen saver off) or the system's own setting.
    if (seconds == SLEEP_TIMEOUT_NEVER) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace

std::unique_ptr<DesktopPlatform> DesktopPlatform::Create(Engine& engine, DesktopConfig config) {
    // The constructor is private, so make_unique cannot reach it. On an early return below the
    // destructor runs on a half-built object, which is why it checks _window and _uiPass.
    std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(engine));
    // Must come before GlWindow::Create: it may set the video driver hint, which SDL reads when
    // the video subsystem starts.
    platform->_offscreen = UseOffscreenVideo(config.offscreen);
    if (platform->_offscreen) {
        config.window.vsync = false;  // nothing to wait for
    }
    platform->_window = GlWindow::Create(config.window);
    if (platform->_window == nullptr) {
        return nullptr;
    }
    // The renderer looks up its GL functions through the window's loader, so the window and its
    // context have to exist first.
    platform->_renderer = GlRenderer::Create(&GlWindow::GetProcAddress);
    if (platform->_renderer == nullptr) {
        return nullptr;
    }
    // The UI renderer compiles the programs it draws with when it first needs them.
    platform->_ui = std::make_unique<UiRenderer>(*platform->_renderer);
    if (config.screenshot) {
        platform->_screenshot.emplace(*config.screenshot);
    }
    // The callbacks below capture this raw pointer. It stays valid when the unique_ptr is moved to
    // the caller, and the destructor removes the pass and the text input handler that hold it.
    DesktopPlatform* self = platform.get();
    self->_uiPass = RenderPipeline::AddPass(RenderPipeline::UI_ORDER, [self](Renderer&) {
        if (!self->_uiSource) {
            return;
        }
        if (DrawList* list = self->_uiSource()) {
            self->_ui->Draw(*list);
        }
    });
    self->_events.onPause = [self](bool paused) {
        AudioSystem::Get().SetPaused(paused);
        if (self->onPause) {
            self->onPause(paused);
        }
    };
    self->_events.onToggleFullscreen = [self] {
        self->_window->SetFullscreen(!self->_window->IsFullscreen());
    };
    self->_events.onResize = [self](int, int) { self->SyncSizes(); };
    self->_events.onRotate = [self] { self->Rotate(); };
    self->_events.onAudioDevice = [self](bool added, uint32_t device) {
        if (!added) {
            AudioSystem::Get().OnDeviceRemoved(device);
        }
        self->OnAudioDevice(added);
    };
    // Takes the app's request before SyncSizes, which overwrites Screen's orientation with the
    // reported one.
    self->_orientation.Request(Screen::Orientation());
    self->SyncSizes();
    Application::SetPlatformName("Linux");
    Application::SetSleepTimeoutHandler(ApplySleepTimeout);
    // The handler hears of later changes; this applies the value that is already set.
    ApplySleepTimeout(Application::SleepTimeout());
    self->_deviceAudio = config.deviceAudio && !self->_offscreen;
    if (self->_deviceAudio) {
        AudioSystem::Get().UseDevice();
    }
    // SDL starts text input with the video subsystem on a desktop; it belongs to input fields.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_StopTextInput();
    TextInput::SetHandler([self](bool active, const std::optional<TextInputArea>& area) {
        if (active) {
            if (area) {
                self->PlaceTextInput(*area);
            }
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    });
    // Done last, so a Create that failed never leaves the engine pointing at a destroyed platform.
    engine.SetPlatform(self);
    return platform;
}

DesktopPlatform::~DesktopPlatform() {
    // Clears the engine's pointer only if it is still this object, so a platform set later stays
    // in place.
    if (_engine.GetPlatform() == this) {
        _engine.SetPlatform(nullptr);
    }
    // 0 means Create returned before the pass was added.
    if (_uiPass != 0) {
        RenderPipeline::RemovePass(_uiPass);
    }
    Application::SetSleepTimeoutHandler(nullptr);
    TextInput::SetHandler(nullptr);
    if (_window != nullptr) {
        SDL_StopTextInput();
    }
    // GL objects go before the context they live in.
    _ui.reset();
    _renderer.reset();
    _window.reset();
}

// Screen gets drawable pixels, while the event translator gets both the pixel and the window size.
// The orientation written back to Screen is also kept in _reportedOrientation, so
// ApplyOrientationRequest can tell a new request from this function's own write.
void DesktopPlatform::SyncSizes() {
    const int dw = _window->DrawableWidth(), dh = _window->DrawableHeight();
    _events.SetSizes(dw, dh, _window->Width(), _window->Height());
    Screen::SetSize(dw, dh);
    _reportedOrientation = _orientation.Reported({dw, dh});
    Screen::SetOrientation(_reportedOrientation);
}

// Converts from pixels with y up to window coordinates with y down. With a 2560x1440 drawable in a
// 1280x720 window, both scales are 0.5, and a field at (200, 100) of 400x60 becomes x 100, y (1440
// - 100 - 60) * 0.5 = 640, size 200x30. The max calls prevent a division by zero and an empty
// rectangle.
void DesktopPlatform::PlaceTextInput(const TextInputArea& r) {
    // The IME puts its candidate window by this rectangle: the edited field's, for canvases that
    // overlay the screen (their world units are drawable pixels from the bottom-left).
    const float drawableHeight = static_cast<float>(std::max(_window->DrawableHeight(), 1));
    const float sx = static_cast<float>(_window->Width()) /
                     static_cast<float>(std::max(_window->DrawableWidth(), 1));
    const float sy = static_cast<float>(_window->Height()) / drawableHeight;
    SDL_Rect area;
    area.x = static_cast<int>(r.x * sx);
    area.y = static_cast<int>((drawableHeight - r.y - r.height) * sy);
    area.w = std::max(static_cast<int>(r.width * sx), 1);
    area.h = std::max(static_cast<int>(r.height * sy), 1);
    SDL_SetTextInputRect(&area);
}

void DesktopPlatform::ApplyOrientationRequest() {
    const ScreenOrientation asked = Screen::Orientation();
    if (asked == _reportedOrientation) {
        return;
    }
    _orientation.Request(asked);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, _orientation.SystemHint());
    const WindowShape now{_window->Width(), _window->Height()};
    const WindowShape wanted = _orientation.ShapeFor(now);
    // A fullscreen window keeps its size; the request is still stored in _orientation, and
    // SyncSizes reports what results from it.
    if (wanted != now && !_window->IsFullscreen()) {
        _window->SetSize(wanted.width, wanted.height);
    }
    SyncSizes();
}

void DesktopPlatform::Rotate() {
    if (!_orientation.AllowsRotation()) {
        Log::Info("PLATFORM: the app holds the screen orientation; not turning");
        return;
    }
    if (_window->IsFullscreen()) {
        return;
    }
    // The arguments are both read before the call, so width and height swap without a temporary:
    // 1280x720 becomes 720x1280.
    _window->SetSize(_window->Height(), _window->Width());
    SyncSizes();
}

void DesktopPlatform::OnAudioDevice(bool added) {
    // _deviceAudio is false when the config declined device sound or the run is offscreen, so a
    // newly plugged device is ignored then.
    if (added && _deviceAudio && !AudioSystem::Get().UsesDevice()) {
        AudioSystem::Get().UseDevice();
    }
}

void DesktopPlatform::PollEvents(Engine&) {
    ApplyOrientationRequest();
    // Passing a null event leaves the event that ends the wait in the queue, so PumpAll still
    // handles it.
    if (_waitWhileHidden && _events.IsPaused()) {
        // Nothing is drawn while hidden; sleep until something happens or the next frame is
        // due, so a minimised app does not spin.
        SDL_WaitEventTimeout(nullptr, HIDDEN_FRAME_WAIT_MS);
    }
    _events.PumpAll();
}

void DesktopPlatform::Render(Engine& engine) {
    if (_events.IsPaused()) {
        return;  // minimised or in the background: no surface to draw on
    }
    const int width = _window->DrawableWidth(), height = _window->DrawableHeight();
    RenderPipeline::RenderFrame(*_renderer, width, height);
    // Has to run before Swap, since the back buffer's content is undefined once it has been
    // swapped.
    if (_screenshot &&
        _screenshot->OnFrameRendered(*_renderer, engine.GetTime().RealtimeSinceStart())) {
        _quitForScreenshot = _screenshot->Request().quitAfter;
    }
    _window->Swap();
}

bool DesktopPlatform::ShouldQuit() { return _events.QuitRequested() || _quitForScreenshot; }

void DesktopPlatform::Run() {
    SteadyClock clock;
    _waitWhileHidden = true;
    _engine.Run(clock);
    _waitWhileHidden = false;
}

// Never waits while hidden, so simulated time does not depend on the wall clock.
void DesktopPlatform::RunSimulated(double frameDelta, double maxSeconds) {
    _waitWhileHidden = false;
    double elapsed = 0.0;
    while (!_engine.IsQuitRequested() && !ShouldQuit()) {
        // The 1e-9 absorbs rounding in the sum. Ten steps of 0.1 add up to slightly less than 1.0,
        // and without it a limit of 1.0 would run an eleventh frame.
        if (maxSeconds > 0.0 && elapsed + 1e-9 >= maxSeconds) {
            break;
        }
        _engine.Frame(frameDelta);
        elapsed += frameDelta;
    }
}

int DesktopPlatform::ExitCode() const {
    // A screenshot that was requested but not yet taken when the loop ended still gives 0.
    return _screenshot && _screenshot->Taken() && !_screenshot->Succeeded() ? 1 : 0;
}

}  // namespace engine
