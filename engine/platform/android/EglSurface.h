// EglSurface: the RenderSurface of a device — an EGL display, a GL ES 3 context made once, and a
// window surface on each window the activity gets. Only EGL's own interface is used, so it builds
// against any EGL (the NDK's, Mesa's here); the window is an ANativeWindow* on Android.
//
// Detach makes the context current without a surface (EGL_KHR_surfaceless_context, which every
// GL ES 3 device has) or, failing that, on a 1x1 pbuffer, so GL objects live on while the app
// has no window. Present reports EGL_BAD_SURFACE / EGL_BAD_NATIVE_WINDOW as a lost surface and
// EGL_CONTEXT_LOST as a lost context.
//
// Engine thread only: the context is current on the thread that attached it.
#pragma once

#include "engine/platform/android/RenderSurface.h"

namespace engine::android {

class EglSurface final : public RenderSurface {
public:
    EglSurface() = default;
    ~EglSurface() override;
    EglSurface(const EglSurface&) = delete;
    EglSurface& operator=(const EglSurface&) = delete;

    bool Attach(void* window) override;
    void Detach() override;
    bool Attached() const override { return _surface != nullptr; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    PresentResult Present() override;

    // Whether the display and context exist (made by the first Attach, or by MakeContext).
    bool HasContext() const { return _context != nullptr; }
    // Makes the display and context without a window; false (logged) when it cannot.
    bool MakeContext();
    // For GlRenderer::Create.
    static void* GetProcAddress(const char* name);

private:
    void QuerySize();

    void* _display = nullptr;  // EGLDisplay
    void* _config = nullptr;   // EGLConfig
    void* _context = nullptr;  // EGLContext
    void* _surface = nullptr;  // EGLSurface on the window
    void* _idle = nullptr;     // 1x1 pbuffer where surfaceless contexts are not offered
    bool _surfaceless = false;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine::android
