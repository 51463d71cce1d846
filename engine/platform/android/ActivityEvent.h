// ActivityEvent: what the Android activity tells the engine, as the activity's thread sees it
// (the NativeActivity callbacks), in a form that needs no Android header. `window` is the
// activity's native window (an ANativeWindow* on a device), opaque to everything but the EGL
// surface; `width`/`height` are its size in pixels when known.
#pragma once

#include <string_view>

namespace engine::android {

enum class ActivityEventKind {
    Start,
    Resume,
    Pause,
    Stop,
    WindowCreated,
    WindowResized,
    WindowDestroyed,
    FocusGained,
    FocusLost,
    InputQueueCreated,
    InputQueueDestroyed,
    LowMemory,
    Destroy,
};

struct ActivityEvent {
    ActivityEventKind kind = ActivityEventKind::Start;
    void* handle = nullptr;  // the window or the input queue
    int width = 0;
    int height = 0;
};

std::string_view ActivityEventName(ActivityEventKind kind);

}  // namespace engine::android
