// The shaders shipped with the engine. Their GLSL ES 3.00 sources live in resources/shaders/
// (<name>.vert and <name>.frag, the name being the path below that folder, e.g. "UI") and are
// embedded into the library at build time, so a renderer never depends on the working folder.
#pragma once

#include <span>
#include <string_view>

namespace engine {

class Renderer;

struct BuiltinShader {
    std::string_view name;
    std::string_view vertexSource;
    std::string_view fragmentSource;
};

std::span<const BuiltinShader> BuiltinShaders();
const BuiltinShader* FindBuiltinShader(std::string_view name);

// Loads every built-in shader the renderer does not have yet; returns false when one failed
// (the failure is logged by the renderer).
bool LoadBuiltinShaders(Renderer& renderer);

// Name of the UI shader.
inline constexpr std::string_view SHADER_UI = "UI";
// Name of the UI shader that draws graphics of up to UI_BATCH_TEXTURES textures in one call
// (a texture slot per vertex at VertexSemantic::TexCoord1).
inline constexpr std::string_view SHADER_UI_BATCH = "UIBatch";
inline constexpr int UI_BATCH_TEXTURES = 8;
// Name of the shader that draws UI stencil masks (discards transparent texels).
inline constexpr std::string_view SHADER_UI_MASK = "UIMask";

}  // namespace engine
