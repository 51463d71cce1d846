/*
 * Keeps one GL ES 3 context alive across the windows an activity gains and loses. Attach makes the
 * display and context on first use, then creates a window surface and makes the context current on
 * it. Detach moves the context to no surface, or to a small pbuffer, before destroying the window
 * surface. Present swaps buffers and sorts a failure into a lost surface, which can be attached
 * again, or a lost context. A null _display or _surface marks what has not been made, and the
 * other methods test for that.
 */
#include "engine/platform/android/EglSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#ifdef __ANDROID__
#include <android/native_window.h>
#endif

#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::android {

namespace {

EGLDisplay Display(void* d) { return static_cast<EGLDisplay>(d); }

// Matches whole names in the space-separated list. A plain substring search would find
// "EGL_KHR_surfaceless" inside "EGL_KHR_surfaceless_context"; here the character after the match
// is '_', so it is passed over and the search goes on.
bool HasExtension(EGLDisplay display, const char* name) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    if (list == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // The start of the list is tested first, since at[-1] there would read before the string.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

EGLNativeWindowType NativeWindow(void* window) {
    // A pointer on Android, an integer handle on some desktop EGLs: the same bits either way.
    return (EGLNativeWindowType)(reinterpret_cast<std::uintptr_t>(window));  // NOLINT
}

}  // namespace

// Teardown runs from the window inward: the window surface, then the current context, the pbuffer,
// the context and the display. The context is released first because EGL puts off destroying one
// that is still current.
EglSurface::~EglSurface() {
    Detach();
    if (_display == nullptr) return;
    eglMakeCurrent(Display(_display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_idle != nullptr) eglDestroySurface(Display(_display), _idle);
    if (_context != nullptr) eglDestroyContext(Display(_display), _context);
    eglTerminate(Display(_display));
}

void* EglSurface::GetProcAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Returns at once when the context exists, so each Attach can call it. After a failure _context
// stays null and a later call starts over; initializing an already initialized EGL display is
// allowed.
bool EglSurface::MakeContext() {
    if (_context != nullptr) return true;
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        Log::Error("PLATFORM: no EGL display (0x{:x})", eglGetError());
        return false;
    }
    // Stored before the later steps can fail, so the destructor still terminates the display.
    _display = display;
    // Window surfaces are the point; a display without any (a headless one) still gets a
    // context, and its windows are refused when they come.
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The first pass asks for configurations usable with both windows and pbuffers, the second for
    // pbuffers alone. The colour, depth and stencil sizes are minimums, so a deeper format may be
    // chosen.
    for (const EGLint surfaceTypes : {EGL_WINDOW_BIT | EGL_PBUFFER_BIT, EGL_PBUFFER_BIT}) {
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES3_BIT,
                                     EGL_SURFACE_TYPE,
                                     surfaceTypes,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     24,
                                     EGL_STENCIL_SIZE,
                                     8,
                                     EGL_NONE};
        // Both tests are needed: eglChooseConfig succeeds with a count of 0 when nothing matches.
        if (eglChooseConfig(display, attributes, &config, 1, &count) == EGL_TRUE && count > 0) {
            break;
        }
    }
    if (count < 1) {
        Log::Error("PLATFORM: no EGL configuration for GL ES 3 with depth and stencil");
        return false;
    }
    _config = config;
    // eglCreateContext makes a context for the API bound at that time, so this has to come before
    // it.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        Log::Error("PLATFORM: no GL ES 3 context (0x{:x})", eglGetError());
        return false;
    }
    _context = context;
    _surfaceless = HasExtension(display, "EGL_KHR_surfaceless_context");
    // Without the extension a context needs some surface to be current on, and one pixel is enough
    // for that.
    if (!_surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        _idle = eglCreatePbufferSurface(display, config, pbuffer);
    }
    // Current from the start, so the renderer can be made before the first window.
    Detach();
    return true;
}

// On any failure _surface stays null, so Attached answers false and the caller may try again with
// the same window.
bool EglSurface::Attach(void* window) {
    // An old surface is released first, because EGL refuses a second window surface on a window
    // that already has one.
    if (_surface != nullptr) Detach();
    if (window == nullptr || !MakeContext()) return false;
#ifdef __ANDROID__
    // The window's buffers take the configuration's pixel format.
    EGLint format = 0;
    eglGetConfigAttrib(Display(_display), _config, EGL_NATIVE_VISUAL_ID, &format);
    // The two zeros keep the window's own width and height; only the pixel format is set.
    ANativeWindow_setBuffersGeometry(static_cast<ANativeWindow*>(window), 0, 0, format);
#endif
    EGLSurface surface =
        eglCreateWindowSurface(Display(_display), _config, NativeWindow(window), nullptr);
    if (surface == EGL_NO_SURFACE) {
        Log::Error("PLATFORM: no EGL surface on the window (0x{:x})", eglGetError());
        return false;
    }
    if (eglMakeCurrent(Display(_display), surface, surface, _context) != EGL_TRUE) {
        Log::Error("PLATFORM: cannot make the context current on the window (0x{:x})",
                   eglGetError());
        // Destroyed here because _surface does not hold it yet; left alive, it would block a later
        // attempt on this window.
        eglDestroySurface(Display(_display), surface);
        return false;
    }
    _surface = surface;
    QuerySize();
    return true;
}

void EglSurface::Detach() {
    if (_display == nullptr) return;
    EGLSurface idle = _surfaceless ? EGL_NO_SURFACE : static_cast<EGLSurface>(_idle);
    // The context moves away before the surface is destroyed, since EGL defers destroying a
    // current surface and the window would stay in use. Textures and buffers belong to the context
    // and survive.
    eglMakeCurrent(Display(_display), idle, idle, _context);
    if (_surface != nullptr) {
        eglDestroySurface(Display(_display), _surface);
        _surface = nullptr;
    }
    _width = _height = 0;
}

void EglSurface::QuerySize() {
    // A query that fails leaves these at 0, which SyncSizes in AndroidPlatform treats as no size.
    EGLint width = 0, height = 0;
    eglQuerySurface(Display(_display), _surface, EGL_WIDTH, &width);
    eglQuerySurface(Display(_display), _surface, EGL_HEIGHT, &height);
    _width = width;
    _height = height;
}

PresentResult EglSurface::Present() {
    if (_surface == nullptr) return PresentResult::SurfaceLost;
    if (eglSwapBuffers(Display(_display), _surface) == EGL_TRUE) {
        QuerySize();  // a rotation shows here first
        return PresentResult::Presented;
    }
    // Read once into a variable because eglGetError resets the error as it returns it.
    const EGLint error = eglGetError();
    if (error == EGL_CONTEXT_LOST) return PresentResult::ContextLost;
    Log::Warn("PLATFORM: eglSwapBuffers failed (0x{:x})", error);
    // Any error other than a lost context ends up here, and AndroidPlatform answers it by
    // detaching and attaching again.
    return PresentResult::SurfaceLost;
}

}  // namespace engine::android
