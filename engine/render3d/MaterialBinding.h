// Turning a material into what one draw sends: its surface's uniforms (each from the material
// when it has the property with a matching type, else the surface's default) and a texture for
// every sampler of the surface (the material's picture or render texture, else the fallback).
//
// A render texture that is the draw's own target is never bound (GL leaves reading and writing
// one texture in one draw undefined): the fallback stands in, so a capture camera that sees the
// surface showing its own picture draws that surface plain.
#pragma once

#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/GpuTextureCache.h"
#include "engine/render3d/FallbackTextures.h"
#include "engine/render3d/RenderTargetCache.h"
#include "engine/render3d/ShaderLibrary.h"
#include "engine/scene3d/Material.h"

namespace engine {

struct BindContext {
    GpuTextureCache& textures;
    RenderTargetCache& targets;
    const FallbackTextures& fallbacks;
    // The target being drawn into ({} for the screen).
    RenderTargetId drawTarget;
};

struct MaterialBinding {
    std::vector<UniformValue> uniforms;
    std::vector<TextureBinding> textures;
    // The view-projection the "_MainTex" render texture was last drawn with, when it is one.
    std::optional<glm::mat4> mainTextureViewProjection;
};

// `material` may be null (every default). Clears `out` first.
void BindMaterial(const Material* material, const SurfaceInfo& surface, BindContext& context,
                  MaterialBinding& out);

// The texture a material property shows, or {} when it has none (or it is the draw target).
TextureId ResolvePropertyTexture(const MaterialProperty& property, BindContext& context);

}  // namespace engine
