// OffscreenGl: a GL context of its own for drawing without a window — SDL's offscreen driver with
// Mesa's llvmpipe — for the virtual camera in tools and tests, where no app window exists. The
// app gives the virtual camera its own renderer instead.
//
// Main thread only (the context is current on the thread that made it).
#pragma once

#include <memory>

namespace engine {
class GlWindow;
class GlRenderer;
}  // namespace engine

namespace engine::ar {

class OffscreenGl {
public:
    // nullptr (logged) when no context can be made.
    static std::unique_ptr<OffscreenGl> Create();
    ~OffscreenGl();

    GlRenderer& Renderer() { return *_renderer; }
    void MakeCurrent();

private:
    OffscreenGl() = default;
    std::unique_ptr<GlWindow> _window;
    std::unique_ptr<GlRenderer> _renderer;
};

}  // namespace engine::ar
