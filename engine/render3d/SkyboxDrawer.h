// SkyboxDrawer: draws the scene's sky box material around a camera, after the opaque surfaces
// (depth test at the far plane, so only uncovered pixels pay for it).
//
// Layouts, from the material's textures: six faces ("_FrontTex" +Z, "_BackTex" -Z, "_LeftTex"
// +X, "_RightTex" -X, "_UpTex" +Y, "_DownTex" -Y, each seen from inside with +Y up), one
// picture in "_Tex" or "_MainTex" that is either a horizontal cross (4:3: -X +Z +X -Z across the
// middle, +Y above and -Y below the +Z cell) or a panorama (any other shape; longitude across).
// "_Tint" (0.5 grey is neutral) and "_Exposure" tint it.
//
// Orthographic cameras see the sky through a 60° perspective with their own rotation: a sky has
// no size to show orthographically, and the planet views draw stars behind orthographic bodies.
#pragma once

#include "engine/render3d/MaterialBinding.h"
#include "engine/render3d/ShaderLibrary.h"
#include "engine/scene3d/Camera.h"

namespace engine {

enum class SkyLayout : uint8_t { SixFaces, Cross, Panorama, None };

// Which layout the material describes (None: no texture at all).
SkyLayout SkyLayoutOf(const Material& sky);

class SkyboxDrawer {
public:
    SkyboxDrawer(Renderer& renderer, ShaderPrograms3d& programs)
        : _renderer(renderer), _programs(programs) {}

    // Draws into the current target and viewport. Returns whether anything was drawn.
    bool Draw(const Material& sky, const Camera& camera, BindContext& context);

private:
    Renderer& _renderer;
    ShaderPrograms3d& _programs;
    MaterialBinding _binding;
};

}  // namespace engine
