// Drawing a scene's UI with the real GL backend on SDL's offscreen driver (Mesa's llvmpipe), for
// screenshot tests: a small hidden window gives the GL context, the UI is drawn into a render
// target of the asked size and read back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/Scene.h"
#include "engine/platform/GlWindow.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/UiDraw.h"

namespace orvella::testing {

// Writes a picture under the build's artifacts folder (ORVELLA_TEST_ARTIFACTS, set by the test's
// CMakeLists) for a person to look at; false when there is no picture or it cannot be written.
inline bool SaveArtifact(const engine::TexturePtr& picture, const std::string& name) {
#ifdef ORVELLA_TEST_ARTIFACTS
    if (picture == nullptr) return false;
    const std::filesystem::path dir(ORVELLA_TEST_ARTIFACTS);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return engine::SaveImage(*picture, (dir / name).string());
#else
    (void)picture;
    (void)name;
    return false;
#endif
}

class OffscreenUi {
public:
    // False when the offscreen driver gives no GL context.
    bool Create() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowDesc desc;
        desc.width = 256;
        desc.height = 128;
        desc.vsync = false;
        _window = engine::GlWindow::Create(desc);
        if (_window == nullptr) return false;
        _renderer = engine::GlRenderer::Create(&engine::GlWindow::GetProcAddress);
        if (_renderer == nullptr) return false;
        engine::LoadBuiltinShaders(*_renderer);
        return true;
    }

    // The scene's UI laid out for width x height, on white.
    engine::TexturePtr Render(engine::Scene& scene, int width, int height) {
        engine::GlRenderer& r = *_renderer;
        r.BeginFrame(_window->DrawableWidth(), _window->DrawableHeight());
        auto target = r.CreateRenderTarget({width, height, true});
        r.SetRenderTarget(target);
        r.Clear({glm::vec4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, uint8_t{0}});
        engine::DrawList list;
        engine::BuildUiDrawList(scene, list, width, height);
        engine::UiRenderer ui(r);
        ui.Draw(list);
        engine::TexturePtr picture = r.ReadPixels({0, 0, width, height});
        r.SetRenderTarget({});
        r.DestroyRenderTarget(target);
        r.EndFrame();
        return picture;
    }

private:
    std::unique_ptr<engine::GlWindow> _window;
    std::unique_ptr<engine::GlRenderer> _renderer;
};

}  // namespace orvella::testing
