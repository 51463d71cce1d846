// The small textures a 3D draw binds where its material has none: white (a plain colour),
// black (no night lights), grey (an empty sky face), a soft round dot (particles) and a flat
// normal map (the surface's own normal).
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render3d/ShaderLibrary.h"

namespace engine {

class FallbackTextures {
public:
    explicit FallbackTextures(Renderer& renderer);
    ~FallbackTextures();
    FallbackTextures(const FallbackTextures&) = delete;
    FallbackTextures& operator=(const FallbackTextures&) = delete;

    TextureId Get(FallbackTexture which) const { return _ids[static_cast<int>(which)]; }

private:
    Renderer& _renderer;
    TextureId _ids[5];
};

}  // namespace engine
