// Generated table of the files in resources/shaders3d (see EmbedShaderFiles.cmake).
#pragma once

#include <span>
#include <string_view>

namespace engine::detail {

struct ShaderFile {
    std::string_view name;
    std::string_view text;
};

std::span<const ShaderFile> ShaderFiles3d();

}  // namespace engine::detail
