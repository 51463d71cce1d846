/*
 * Creates the GL window and renderer on the first call, loads the builtin shaders and hands out
 * the same context afterwards. On failure the pointers in it are null, which callers have to
 * check.
 */
#include "GlTestContext.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/BuiltinShaders.h"

namespace engine::testing {

GlTestContext& SharedGlContext() {
    static GlTestContext context;
    // Declared before the renderer because statics are destroyed in reverse order: the renderer
    // goes first, while its window still exists.
    static std::unique_ptr<GlWindow> window;
    static std::unique_ptr<GlRenderer> renderer;
    if (window == nullptr) {
        // Has to be set before the window is created, when SDL picks its video driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowDesc desc;
        desc.width = 256;
        desc.height = 128;
        desc.vsync = false;
        // ORVELLA_TEST_GL=desktop runs the same tests on a desktop GL 3.3 core context.
        const char* gl = std::getenv("ORVELLA_TEST_GL");
        desc.preferDesktopGl = gl != nullptr && std::string(gl) == "desktop";
        window = GlWindow::Create(desc);
        if (window != nullptr) {
            renderer = GlRenderer::Create(&GlWindow::GetProcAddress);
            if (renderer != nullptr) {
                LoadBuiltinShaders(*renderer);
            }
        }
        context.window = window.get();
        context.renderer = renderer.get();
    }
    return context;
}

std::string ArtifactPath(const std::string& name) {
    const std::filesystem::path dir(ORVELLA_TEST_ARTIFACTS);
    // Does nothing when the folder already exists.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace engine::testing
