// AndroidPlatform: the engine's frame loop on an Android activity, on the engine's own thread.
//
// The activity's thread posts its lifecycle events into an ActivityEventChannel; every frame (and
// between frames while the app is not running) this platform drains it through an
// ActivityLifecycle and carries out what each event asks: the surface made, resized or released
// (before the activity's callback returns), the app paused and resumed (sound too), the input
// released on focus loss, the input queue attached. Frames run only while the app runs (resumed,
// with a window); otherwise Run() sleeps until the activity says something, and game time does
// not count the time away.
//
// Surface loss: a surface that fails to present is released and made again on the same window
// the next frame; a surface that cannot be made is tried again every frame while the app runs
// (logged once). A lost GL context ends the run after telling onContextLost (the app restarts
// itself there: everything uploaded is gone with the context).
//
// What needs the device (reading the input queue, drawing with GL) comes in through Hooks, so
// that the whole loop runs in tests with a fake surface and a fake activity thread.
//
// Engine thread only (the thread that made the Engine); the channel is the only shared part.
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/platform/android/ActivityEventChannel.h"
#include "engine/platform/android/ActivityLifecycle.h"
#include "engine/platform/android/AndroidInput.h"
#include "engine/platform/android/RenderSurface.h"

namespace engine::android {

class AndroidPlatform final : public PlatformHooks {
public:
    static constexpr std::chrono::milliseconds IDLE_WAIT{100};

    struct Hooks {
        // Draws one frame of width x height pixels into the current surface (the render
        // pipeline on a device). Required.
        std::function<void(int width, int height)> drawFrame;
        // Reads the attached input queue into the translator (Android glue); may be empty.
        std::function<void(AndroidInputTranslator&)> pumpInput;
        std::function<void(void* queue)> attachInput;
        std::function<void(void* queue)> detachInput;
        // The app stops (true) or starts again (false) running.
        std::function<void(bool paused)> onPause;
        std::function<void()> onLowMemory;
        std::function<void()> onContextLost;
    };

    // Becomes `engine`'s platform.
    AndroidPlatform(Engine& engine, ActivityEventChannel& events, RenderSurface& surface,
                    Hooks hooks);
    ~AndroidPlatform() override;
    AndroidPlatform(const AndroidPlatform&) = delete;
    AndroidPlatform& operator=(const AndroidPlatform&) = delete;

    void PollEvents(Engine& engine) override;
    void Render(Engine& engine) override;
    bool ShouldQuit() override;

    // Frames on the wall clock (paced by the surface's swap) until the activity is destroyed,
    // the app quits or the context is lost. Closes the channel when it returns, so the
    // activity's thread never waits on an engine that ended.
    void Run();

    // Handles the events queued so far (the frame does this in PollEvents).
    void HandleActivityEvents();

    const ActivityLifecycle& Lifecycle() const { return _lifecycle; }
    AndroidInputTranslator& Input() { return _input; }
    bool ContextLost() const { return _contextLost; }

private:
    void Carry(LifecycleAction action);
    void TryAttach();
    void SyncSizes();

    Engine& _engine;
    ActivityEventChannel& _events;
    RenderSurface& _surface;
    Hooks _hooks;
    ActivityLifecycle _lifecycle;
    AndroidInputTranslator _input;
    void* _attachedQueue = nullptr;
    bool _contextLost = false;
    bool _attachFailureLogged = false;
    bool _attachTried = false;  // this frame: one try per frame
};

}  // namespace engine::android
