# Writes OUTPUT: a C++ table of every .vert, .frag and .glsl file under SHADER_DIR (name = path
# below that folder), so the 3D shader library can resolve its includes without the file system.
file(GLOB_RECURSE _files RELATIVE ${SHADER_DIR} ${SHADER_DIR}/*.vert ${SHADER_DIR}/*.frag
     ${SHADER_DIR}/*.glsl)
list(SORT _files)
set(_body "")
foreach(_file IN LISTS _files)
  file(READ ${SHADER_DIR}/${_file} _text)
  string(APPEND _body "    {\"${_file}\", R\"ORVELLA_GLSL(${_text})ORVELLA_GLSL\"},\n")
endforeach()
set(_text "// Generated from resources/shaders3d; do not edit.\n#include \"engine/render3d/detail/ShaderFiles.h\"\n\nnamespace engine::detail {\n\nnamespace {\nconst ShaderFile FILES[] = {\n${_body}};\n}  // namespace\n\nstd::span<const ShaderFile> ShaderFiles3d() { return FILES; }\n\n}  // namespace engine::detail\n")
# Rewritten only when the text changed, so an unchanged shader set rebuilds nothing. @ONLY: the
# sources hold no @NAME@ and must keep any ${...} as written.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${_text}" @ONLY)
