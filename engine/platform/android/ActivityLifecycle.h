// ActivityLifecycle: the Android activity's state as the engine needs it, and what each event
// asks the platform to do.
//
// The app runs (draws, plays sound, counts time as in the foreground) only while the activity is
// resumed AND has a window: onResume comes before the window on a start, and the window may go
// (and come back) while the activity stays resumed, e.g. behind the lock screen. The app hears
// Pause when it stops running and Resume when it runs again, once each, whatever the order of
// the underlying events.
//
// The EGL surface follows the window: made when a window comes, released before the window
// goes (the activity waits for that, see ActivityEventChannel), remade on a new window. Losing
// the input focus (a system dialog, the notification shade) releases held keys and touches but
// does not pause: the permission dialog must not stop the narration.
//
// Engine thread only.
#pragma once

#include <vector>

#include "engine/platform/android/ActivityEvent.h"

namespace engine::android {

enum class LifecycleAction {
    AttachSurface,  // make the surface on Window()
    DetachSurface,  // release it (the window is going, or the activity ends)
    ResizeSurface,  // the window's size changed
    PauseApp,
    ResumeApp,
    ReleaseInput,  // focus lost: nothing may stay held
    AttachInput,   // on InputQueue()
    DetachInput,
    LowMemory,
    Quit,
};

class ActivityLifecycle {
public:
    // What `event` asks for, in the order to carry it out.
    std::vector<LifecycleAction> Apply(const ActivityEvent& event);

    bool Running() const { return _resumed && _window != nullptr && !_destroyed; }
    bool Started() const { return _started; }
    bool Resumed() const { return _resumed; }
    bool Focused() const { return _focused; }
    bool Destroyed() const { return _destroyed; }
    void* Window() const { return _window; }
    void* InputQueue() const { return _inputQueue; }
    int WindowWidth() const { return _width; }
    int WindowHeight() const { return _height; }

private:
    void AfterChange(bool wasRunning, std::vector<LifecycleAction>& out) const;

    bool _started = false;
    bool _resumed = false;
    bool _focused = false;
    bool _destroyed = false;
    void* _window = nullptr;
    void* _inputQueue = nullptr;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine::android
