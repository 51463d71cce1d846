/*
 * Keeps the activity's flags and handles, and turns each event into an ordered list of actions for
 * the caller to carry out; nothing is attached, paused or released here. Apply notes whether the
 * app was running, updates the state and lets AfterChange compare the two, so a pause or resume
 * appears only when the running state flips.
 */
#include "engine/platform/android/ActivityLifecycle.h"

namespace engine::android {

// Compares a snapshot from before the event with the state now, so the fields must be updated
// first. With a window present, a first Resume gives ResumeApp and a second one gives nothing.
void ActivityLifecycle::AfterChange(bool wasRunning, std::vector<LifecycleAction>& out) const {
    if (wasRunning && !Running()) {
        out.push_back(LifecycleAction::PauseApp);
    } else if (!wasRunning && Running()) {
        out.push_back(LifecycleAction::ResumeApp);
    }
}

std::vector<LifecycleAction> ActivityLifecycle::Apply(const ActivityEvent& event) {
    std::vector<LifecycleAction> out;
    if (_destroyed) {
        return out;  // nothing comes back after onDestroy: a new activity is a new run
    }
    const bool wasRunning = Running();
    switch (event.kind) {
        case ActivityEventKind::Start:
            _started = true;
            break;
        case ActivityEventKind::Resume:
            _resumed = true;
            break;
        case ActivityEventKind::Pause:
            _resumed = false;
            break;
        case ActivityEventKind::Stop:
            _started = false;
            // A stop that comes without a pause still ends running and yields PauseApp; after a
            // pause it adds nothing.
            _resumed = false;
            break;
        case ActivityEventKind::WindowCreated:
            if (_window != nullptr) {
                // Swapping one window for another while resumed yields DetachSurface then
                // AttachSurface and no pause. By the time the caller sees the list, Window()
                // already gives the new handle.
                out.push_back(LifecycleAction::DetachSurface);
            }
            _window = event.handle;
            _width = event.width;
            _height = event.height;
            if (_window != nullptr) {
                out.push_back(LifecycleAction::AttachSurface);
            }
            break;
        case ActivityEventKind::WindowResized:
            if (_window != nullptr && (event.width != _width || event.height != _height)) {
                _width = event.width;
                _height = event.height;
                out.push_back(LifecycleAction::ResizeSurface);
            }
            break;
        case ActivityEventKind::WindowDestroyed:
            // Pause first (the app may still want to save), then the surface goes.
            if (_window != nullptr) {
                _window = nullptr;
                AfterChange(wasRunning, out);
                out.push_back(LifecycleAction::DetachSurface);
            }
            // Returns here because AfterChange has already run; falling through would compare the
            // same wasRunning again and push a second PauseApp.
            return out;
        case ActivityEventKind::FocusGained:
            _focused = true;
            break;
        case ActivityEventKind::FocusLost:
            if (_focused) {
                out.push_back(LifecycleAction::ReleaseInput);
            }
            _focused = false;
            break;
        case ActivityEventKind::InputQueueCreated:
            if (_inputQueue != nullptr) {
                out.push_back(LifecycleAction::DetachInput);
            }
            _inputQueue = event.handle;
            if (_inputQueue != nullptr) {
                out.push_back(LifecycleAction::AttachInput);
            }
            break;
        case ActivityEventKind::InputQueueDestroyed:
            if (_inputQueue != nullptr) {
                out.push_back(LifecycleAction::DetachInput);
                _inputQueue = nullptr;
            }
            break;
        case ActivityEventKind::LowMemory:
            out.push_back(LifecycleAction::LowMemory);
            break;
        case ActivityEventKind::Destroy: {
            _started = _resumed = _focused = false;
            // Remembered before the handles are cleared, since the detach actions are pushed only
            // after the pause.
            const bool hadWindow = _window != nullptr;
            const bool hadInput = _inputQueue != nullptr;
            _window = nullptr;
            _inputQueue = nullptr;
            // For a running app with an input queue the list is PauseApp, DetachInput,
            // DetachSurface, Quit, so the pause is asked for before anything is released.
            AfterChange(wasRunning, out);
            if (hadInput) out.push_back(LifecycleAction::DetachInput);
            if (hadWindow) out.push_back(LifecycleAction::DetachSurface);
            _destroyed = true;
            out.push_back(LifecycleAction::Quit);
            return out;
        }
    }
    AfterChange(wasRunning, out);
    return out;
}

}  // namespace engine::android
