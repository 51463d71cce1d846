// Generated table of the shader sources in resources/shaders (see EmbedShaders.cmake).
#pragma once

#include <span>

#include "engine/render/BuiltinShaders.h"

namespace engine::detail {

std::span<const BuiltinShader> EmbeddedShaders();

}  // namespace engine::detail
