#include "engine/ar/desktop/OffscreenGl.h"

#include "engine/core/Log.h"
#include "engine/platform/GlWindow.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GlRenderer.h"

namespace engine::ar {

std::unique_ptr<OffscreenGl> OffscreenGl::Create() {
    UseOffscreenVideo(true);
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    WindowDesc desc;
    desc.title = "Orvella virtual camera";
    // The virtual camera draws into its own render texture; the window only carries the context.
    desc.width = 64;
    desc.height = 64;
    desc.resizable = false;
    desc.vsync = false;
    gl->_window = GlWindow::Create(desc);
    if (!gl->_window) {
        Log::Error("AR: no offscreen GL context for the virtual camera");
        return nullptr;
    }
    gl->_renderer = GlRenderer::Create(&GlWindow::GetProcAddress);
    if (!gl->_renderer) {
        Log::Error("AR: no GL renderer for the virtual camera");
        return nullptr;
    }
    LoadBuiltinShaders(*gl->_renderer);
    return gl;
}

OffscreenGl::~OffscreenGl() {
    // The renderer's GL objects go before their context.
    _renderer.reset();
    _window.reset();
}

void OffscreenGl::MakeCurrent() { _window->MakeCurrent(); }

}  // namespace engine::ar
