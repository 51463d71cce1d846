# glm 0.9.9.8 installs no CMake package of its own (Debian's package writes one); this is the
# same interface target, for the headers the dependency build copies.
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
set(glm_FOUND TRUE)
