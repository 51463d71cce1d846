/*
 * Looks up the embedded shaders by name with a linear search and hands the ones a renderer lacks
 * to its LoadShader.
 */
#include "engine/render/BuiltinShaders.h"

#include "engine/render/Renderer.h"
#include "engine/render/detail/EmbeddedShaders.h"

namespace engine {

std::span<const BuiltinShader> BuiltinShaders() { return detail::EmbeddedShaders(); }

const BuiltinShader* FindBuiltinShader(std::string_view name) {
    for (const BuiltinShader& shader : BuiltinShaders()) {
        if (shader.name == name) {
            return &shader;
        }
    }
    return nullptr;
}

bool LoadBuiltinShaders(Renderer& renderer) {
    bool ok = true;
    for (const BuiltinShader& shader : BuiltinShaders()) {
        if (!renderer.HasShader(shader.name)) {
            // LoadShader stands left of && so one failure does not stop the remaining shaders from
            // loading.
            ok = renderer.LoadShader(shader.name, shader.vertexSource, shader.fragmentSource) && ok;
        }
    }
    return ok;
}

}  // namespace engine
