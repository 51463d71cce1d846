// An SDL2 window with a GL context current on the calling thread: GL ES 3.0 where the driver
// offers it (phones, Mesa, SDL's offscreen driver through EGL), else desktop GL 3.3 core. The
// renderer's shaders are GLSL ES 3.00 either way (GlRenderer rewrites the version line).
//
// Headless: with SDL_VIDEODRIVER=offscreen (see UseOffscreenVideo) the same window is an EGL
// surface without a display, so tests and CI render with Mesa's llvmpipe and read pixels back.
//
// Threads: create, use and destroy on the main thread.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowDesc {
    std::string title = "Orvella";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // desktop fullscreen at the display's size
    bool resizable = true;
    bool vsync = true;
    // Prefer desktop GL 3.3 core over GL ES 3 (both are tried; this picks the order).
    bool preferDesktopGl = false;
};

class GlWindow {
public:
    // Initialises SDL video when needed. Returns nullptr (logged) when no window or context of
    // a usable GL version can be made.
    static std::unique_ptr<GlWindow> Create(const WindowDesc& desc);
    ~GlWindow();

    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* Native() const { return _window; }
    uint32_t WindowId() const;

    // Window size in screen coordinates and the drawable size in pixels (they differ on
    // high-density displays); the renderer and Screen use the drawable size.
    int Width() const;
    int Height() const;
    int DrawableWidth() const;
    int DrawableHeight() const;

    void SetSize(int width, int height);
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    void SetTitle(const std::string& title);
    // On when the driver accepted it.
    bool SetVsync(bool on);

    void MakeCurrent();
    void Swap();

    bool IsGles() const { return _gles; }
    // For GlRenderer::Create.
    static void* GetProcAddress(const char* name);

private:
    GlWindow() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
    // The offscreen driver's surface is not shown, so its swap waits for nothing: without a
    // glFinish the loop runs ahead of a software driver (llvmpipe draws when something needs the
    // pixels), queueing frame after frame of drawing, then stalls seconds at the next read-back
    // with their memory held. A window's swap waits for the frame as it shows it.
    void (*_finishOnSwap)() = nullptr;
};

// Chooses SDL's offscreen video driver when `force` is set or no display is reachable
// (neither DISPLAY nor WAYLAND_DISPLAY set) and SDL_VIDEODRIVER was not chosen by the user.
// Call before the first window is made. Returns whether offscreen is in use.
bool UseOffscreenVideo(bool force);

}  // namespace engine
