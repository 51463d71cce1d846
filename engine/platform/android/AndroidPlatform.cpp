/*
 * Drives the engine from an Android activity's events. Run alternates between engine frames and,
 * while the app is not running, short waits on the event channel. Drained events pass through the
 * lifecycle, which answers with actions that Carry performs on the surface, the input translator
 * and the hooks. A missing surface is retried from PollEvents, and a lost context sets
 * _contextLost, which stops both further attaching and the loop.
 */
#include "engine/platform/android/AndroidPlatform.h"

#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Log.h"

namespace engine::android {

AndroidPlatform::AndroidPlatform(Engine& engine, ActivityEventChannel& events,
                                 RenderSurface& surface, Hooks hooks)
    : _engine(engine), _events(events), _surface(surface), _hooks(std::move(hooks)) {
    // Render calls drawFrame without testing it, unlike the optional hooks, so its absence is
    // caught here.
    ORVELLA_ASSERT(static_cast<bool>(_hooks.drawFrame), "the platform needs a frame drawer");
    _engine.SetPlatform(this);
}

// The engine's pointer is cleared only if it still names this object, so a platform set later is
// left in place. The surface is held by reference and must outlive this object.
AndroidPlatform::~AndroidPlatform() {
    if (_engine.GetPlatform() == this) {
        _engine.SetPlatform(nullptr);
    }
    _surface.Detach();
}

void AndroidPlatform::HandleActivityEvents() {
    _events.Drain([this](const ActivityEvent& event) {
        Log::Debug("PLATFORM: activity {}", ActivityEventName(event.kind));
        // The actions of one event are carried out in the order the lifecycle gives them, before
        // the next event is looked at.
        for (const LifecycleAction action : _lifecycle.Apply(event)) {
            Carry(action);
        }
    });
}

void AndroidPlatform::Carry(LifecycleAction action) {
    switch (action) {
        case LifecycleAction::AttachSurface:
            // A new window gets its own chance to log a failure; retries on the same window stay
            // quiet after the first.
            _attachFailureLogged = false;
            TryAttach();
            break;
        case LifecycleAction::DetachSurface:
            _surface.Detach();
            break;
        case LifecycleAction::ResizeSurface:
            SyncSizes();
            break;
        case LifecycleAction::PauseApp:
            _input.ReleaseAll();
            if (_hooks.onPause) _hooks.onPause(true);
            break;
        case LifecycleAction::ResumeApp:
            if (_hooks.onPause) _hooks.onPause(false);
            break;
        case LifecycleAction::ReleaseInput:
            _input.ReleaseAll();
            break;
        case LifecycleAction::AttachInput:
            // Kept because the lifecycle's own queue may have changed by the time DetachInput is
            // carried out, and the hook must get the queue that was attached.
            _attachedQueue = _lifecycle.InputQueue();
            if (_hooks.attachInput) _hooks.attachInput(_attachedQueue);
            break;
        case LifecycleAction::DetachInput:
            // The lifecycle already names the next queue (or none); this one is going.
            if (_hooks.detachInput && _attachedQueue != nullptr) _hooks.detachInput(_attachedQueue);
            _attachedQueue = nullptr;
            break;
        case LifecycleAction::LowMemory:
            Log::Warn("PLATFORM: the system is low on memory");
            if (_hooks.onLowMemory) _hooks.onLowMemory();
            break;
        case LifecycleAction::Quit:
            break;  // ShouldQuit reads the lifecycle
    }
}

// Does nothing when a surface is already attached, when there is no window, or once the context is
// lost. It can therefore be called freely from Carry and PollEvents.
void AndroidPlatform::TryAttach() {
    if (_surface.Attached() || _lifecycle.Window() == nullptr || _contextLost) {
        return;
    }
    // Set before the outcome is known, so a failed try also counts and PollEvents does not repeat
    // it in the same frame.
    _attachTried = true;
    if (!_surface.Attach(_lifecycle.Window())) {
        if (!_attachFailureLogged) {
            Log::Error("PLATFORM: no drawing surface on the window; trying again each frame");
            _attachFailureLogged = true;
        }
        return;
    }
    SyncSizes();
}

// Prefers the surface's measured size and falls back to the window size the lifecycle reports. A
// size that is not positive leaves the earlier values standing. 1920x1080 counts as landscape, as
// does a square; 1080x1920 is portrait.
void AndroidPlatform::SyncSizes() {
    const int width = _surface.Attached() ? _surface.Width() : _lifecycle.WindowWidth();
    const int height = _surface.Attached() ? _surface.Height() : _lifecycle.WindowHeight();
    if (width <= 0 || height <= 0) {
        return;
    }
    Screen::SetSize(width, height);
    Screen::SetOrientation(width >= height ? ScreenOrientation::LandscapeLeft
                                           : ScreenOrientation::Portrait);
    _input.SetWindowHeight(height);
}

// The order matters: the flag is reset, events may attach or resize the surface, a still missing
// surface gets one try, and input is pumped last, so touches are flipped with the current height.
void AndroidPlatform::PollEvents(Engine&) {
    _attachTried = false;
    HandleActivityEvents();
    if (_lifecycle.Running() && !_surface.Attached() && !_attachTried) {
        TryAttach();
    }
    if (_hooks.pumpInput) {
        _hooks.pumpInput(_input);
    }
}

void AndroidPlatform::Render(Engine&) {
    if (!_lifecycle.Running() || !_surface.Attached()) {
        return;
    }
    _hooks.drawFrame(_surface.Width(), _surface.Height());
    switch (_surface.Present()) {
        case PresentResult::Presented:
            break;
        case PresentResult::SurfaceLost:
            Log::Warn("PLATFORM: the surface was lost; making it again");
            // Detaching is enough to trigger recovery: the next PollEvents finds no surface
            // attached and calls TryAttach on the window.
            _surface.Detach();
            break;
        case PresentResult::ContextLost:
            Log::Error("PLATFORM: the GL context was lost with everything uploaded to it");
            _surface.Detach();
            // Set before the hook runs, so ShouldQuit already answers true if the hook asks.
            _contextLost = true;
            if (_hooks.onContextLost) _hooks.onContextLost();
            break;
    }
}

bool AndroidPlatform::ShouldQuit() { return _lifecycle.Destroyed() || _contextLost; }

void AndroidPlatform::Run() {
    SteadyClock clock;
    double last = clock.Now();
    while (!ShouldQuit() && !_engine.IsQuitRequested()) {
        if (!_lifecycle.Running()) {
            // In the background: no frames and no game time; wake for the activity's next word.
            _events.WaitForEvent(IDLE_WAIT);
            HandleActivityEvents();
            // Restarting the measurement here keeps the pause out of game time: after five minutes
            // away, the first frame's delta covers just the moment since this line.
            last = clock.Now();
            continue;
        }
        const double now = clock.Now();
        _engine.Frame(now - last);
        last = now;
    }
    // The surface is let go before the channel closes, so that the activity's thread is not
    // released while the engine still holds the window.
    _surface.Detach();
    _events.Close();
}

}  // namespace engine::android
