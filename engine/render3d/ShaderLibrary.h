// ShaderLibrary: the GL programs the 3D passes draw with, and how a material's shader name picks
// one of them.
//
// Sources live in resources/shaders3d, written once in GLSL ES 3.00 without a version line (the
// GL backend adds "300 es" or "330 core"). They may `#include "File.glsl"` other files of that
// folder; a program is a vertex file, a fragment file and a set of defines (SKINNED for the
// skinned variant, MAX_JOINTS and MAX_LIGHTS always). Programs are registered with the renderer
// under "3d/<Surface>" and "3d/<Surface>+skin".
//
// Material shader names: "Standard" (lit), unlit ("Unlit/Texture", "Unlit/Color", …),
// transparent ones (alpha blended, drawn after the opaque ones, back to front), sky boxes
// ("Skybox/6 Sided", "Skybox/Panoramic", "Skybox/Cubemap"), particles ("Particles/Additive",
// "Particles/Alpha Blended"), "Sample/TextureSample" (the painting surface) and the night-side
// Earth ("Custom/NightEarth"). Unknown names draw as "Standard" (logged once per name), so a
// model from any tool still shows.
//
// Every uniform a surface reads from its material is listed with a default, and every sampler
// with a fallback texture: the pass sends all of them on every draw, because GL keeps uniform
// values per program and a material without `_Metallic` must not inherit the previous one's.
//
// Main thread only (the renderer is).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/RenderTypes.h"

namespace engine {

class Renderer;

enum class Surface : uint8_t {
    Standard,
    Unlit,
    TextureSample,
    NightEarth,
    SkyboxSided,
    SkyboxPanoramic,
    Particle,
};
inline constexpr int SURFACE_COUNT = 7;

// Joints a skinned draw can take at once (three vectors each; see Vertex.glsl).
inline constexpr int MAX_GPU_JOINTS = 64;
// Lights that shade one draw; the brightest ones are chosen when a scene has more.
inline constexpr int MAX_LIGHTS = 8;

enum class FallbackTexture : uint8_t { White, Black, Grey, SoftDot, FlatNormal };

struct SamplerSlot {
    std::string_view name;
    FallbackTexture fallback = FallbackTexture::White;
};

struct SurfaceInfo {
    Surface surface = Surface::Standard;
    std::string_view name;  // "Standard", used in program names and logs
    std::string_view vertexFile;
    std::string_view fragmentFile;
    bool skinnable = false;
    std::span<const SamplerSlot> samplers;
    // Material uniforms with the value used when the material does not set them.
    std::span<const UniformValue> defaults;
};

// How a material draws: the surface, the blend (Opaque draws in the opaque queue, anything else
// in the transparent one) and whether the shader name was one we know.
struct SurfaceChoice {
    Surface surface = Surface::Standard;
    BlendMode blend = BlendMode::Opaque;
    bool known = true;
};

const SurfaceInfo& GetSurfaceInfo(Surface surface);
std::string_view ProgramName(Surface surface, bool skinned);

// `renderingMode` is the material's "_Mode" (Standard's 0 opaque, 1 cut-out, 2 fade,
// 3 transparent); names that say "Transparent" blend whatever it is.
SurfaceChoice ChooseSurface(std::string_view shaderName, float renderingMode = 0.0f);

// The text handed to the renderer: defines first, then the file with its includes expanded
// (each file at most once). nullopt, logged, when a file is missing.
std::optional<std::string> ComposeShaderSource(std::string_view file,
                                               std::span<const std::string> defines);

// Compiles every 3D program the renderer lacks; false when one failed (logged by the renderer).
bool LoadShaders3d(Renderer& renderer);

// The 3D programs of one renderer, each compiled on its first use: compiling all of them up front
// costs a software GL driver about 13 MB and a noticeable part of start-up, and a screen without
// 3D (the menu) needs none. A program that does not compile is tried once (logged by the
// renderer); its draws are then refused as draws with an unknown shader.
class ShaderPrograms3d {
public:
    explicit ShaderPrograms3d(Renderer& renderer) : _renderer(renderer) {}
    ShaderPrograms3d(const ShaderPrograms3d&) = delete;
    ShaderPrograms3d& operator=(const ShaderPrograms3d&) = delete;

    // The program's name for a draw call, compiled first when the renderer lacks it.
    std::string_view Get(Surface surface, bool skinned);

private:
    Renderer& _renderer;
    std::set<std::string_view> _tried;
};

}  // namespace engine
