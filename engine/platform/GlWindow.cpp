/*
 * Opens an SDL window with a GL context and wraps the calls made on it. UseOffscreenVideo picks
 * the video driver and has to run before GlWindow::Create, which starts SDL video and tries two
 * kinds of context in the preferred order. The window object then owns the window, the context and
 * one reference to the video subsystem, and its destructor releases them in that order of
 * dependence.
 */
#include "engine/platform/GlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>
#include "engine/core/Log.h"

namespace engine {

namespace {

// One kind of context to try. gles repeats what profile says in a form that the log lines and the
// finished window can use.
struct ContextChoice {
    int profile;
    int major;
    int minor;
    bool gles;
};

constexpr ContextChoice GLES3 = {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
constexpr ContextChoice GL33 = {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false};

// SDL reads these attributes when a window and its context are created, so they must be set before
// each attempt. The reset drops what the previous attempt left behind.
void SetAttributes(const ContextChoice& choice) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, choice.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, choice.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, choice.minor);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // UI masks nest through the stencil buffer.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

bool UseOffscreenVideo(bool force) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment wins even over force: with "x11" there this returns false,
    // and no hint is set.
    if (chosen != nullptr && *chosen != '\0') {
        return std::strcmp(chosen, "offscreen") == 0;
    }
    // Neither an X11 nor a Wayland display is announced, so a normal window could not open.
    const bool noDisplay =
        std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    if (force || noDisplay) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        return true;
    }
    return false;
}

std::unique_ptr<GlWindow> GlWindow::Create(const WindowDesc& desc) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("PLATFORM: SDL video does not start: {}", SDL_GetError());
        return nullptr;
    }
    // While _window is still null the destructor does not touch the video subsystem, so the
    // failure path below has to give back its reference itself.
    std::unique_ptr<GlWindow> window(new GlWindow());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (desc.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // The second entry is the fallback, so preferDesktopGl changes only which kind is tried first.
    const ContextChoice order[2] = {desc.preferDesktopGl ? GL33 : GLES3,
                                    desc.preferDesktopGl ? GLES3 : GL33};
    for (const ContextChoice& choice : order) {
        SetAttributes(choice);
        // The pixel format belongs to the window, so each attempt needs a fresh one.
        SDL_Window* sdlWindow =
            SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(desc.width, 1), std::max(desc.height, 1), flags);
        if (sdlWindow == nullptr) {
            Log::Warn("PLATFORM: no {} window: {}", choice.gles ? "GL ES" : "GL", SDL_GetError());
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
        if (context == nullptr) {
            Log::Warn("PLATFORM: no {} {}.{} context: {}", choice.gles ? "GL ES" : "GL",
                      choice.major, choice.minor, SDL_GetError());
            // The window was made with this attempt's attributes and is not owned by the object
            // yet, so it is destroyed here before the next try.
            SDL_DestroyWindow(sdlWindow);
            continue;
        }
        window->_window = sdlWindow;
        window->_context = context;
        window->_gles = choice.gles;
        break;
    }
    if (window->_window == nullptr) {
        Log::Error("PLATFORM: neither GL ES 3.0 nor GL 3.3 is available");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Creating the context also made it current, which setting the swap interval requires.
    window->SetVsync(desc.vsync);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) {
        // glFinish blocks until the GL commands issued so far are complete, so on the offscreen
        // driver each Swap waits for its frame to be drawn. If the lookup gives null, Swap skips
        // the call.
        window->_finishOnSwap = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
    Log::Info("PLATFORM: {}x{} window on the '{}' video driver, {}", window->DrawableWidth(),
              window->DrawableHeight(), SDL_GetCurrentVideoDriver(),
              window->_gles ? "GL ES" : "desktop GL");
    return window;
}

GlWindow::~GlWindow() {
    // The context goes before the window it was created for. The subsystem is released only when
    // there is a window, to match the one successful start in Create.
    if (_context != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

uint32_t GlWindow::WindowId() const { return SDL_GetWindowID(_window); }

// In screen coordinates, which can differ from pixels: on a high-DPI display, a window 1280 wide
// may have a drawable 2560 wide. Use the drawable size for rendering.
int GlWindow::Width() const {
    int w = 0;
    SDL_GetWindowSize(_window, &w, nullptr);
    return w;
}

int GlWindow::Height() const {
    int h = 0;
    SDL_GetWindowSize(_window, nullptr, &h);
    return h;
}

int GlWindow::DrawableWidth() const {
    int w = 0;
    SDL_GL_GetDrawableSize(_window, &w, nullptr);
    return w;
}

int GlWindow::DrawableHeight() const {
    int h = 0;
    SDL_GL_GetDrawableSize(_window, nullptr, &h);
    return h;
}

void GlWindow::SetSize(int width, int height) {
    SDL_SetWindowSize(_window, std::max(width, 1), std::max(height, 1));
}

void GlWindow::SetFullscreen(bool fullscreen) {
    // 0 returns to a plain window. A refusal is only logged, so a caller that needs the outcome
    // has to ask IsFullscreen.
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn("PLATFORM: fullscreen change refused: {}", SDL_GetError());
    }
}

bool GlWindow::IsFullscreen() const {
    // The desktop flag includes the bit of SDL's exclusive fullscreen, so this mask matches either
    // mode.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

// Returns whether swaps are now synchronised, not whether the call worked: turning vsync off
// returns false. It acts on the current context.
bool GlWindow::SetVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        return false;
    }
    // Adaptive first (late frames tear instead of halving the rate), then plain vsync.
    if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) {
        return true;
    }
    Log::Info("PLATFORM: vsync is not available: {}", SDL_GetError());
    return false;
}

void GlWindow::MakeCurrent() { SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)); }

void GlWindow::Swap() {
    SDL_GL_SwapWindow(_window);
    if (_finishOnSwap != nullptr) {
        _finishOnSwap();
    }
}

// Static, so it can be passed as a plain function pointer, as DesktopPlatform does when it creates
// the renderer.
void* GlWindow::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace engine
