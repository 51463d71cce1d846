# The layer check: every target's includes of the project's own headers must follow its links.
#
# All targets put the repository root on their include path, so the compiler alone would let any
# module include any header. After every folder has joined the build, orvella_add_layer_check()
# writes what CMake knows of our targets (folder, sources, links) to a file, and the build runs
# cmake/CheckLayers.py over it before it compiles anything: an include of a header whose module the
# target does not reach through its links (PUBLIC/INTERFACE links of what it links), a link that
# reaches up a layer, or a cycle of links fails the build.

# _orvella_collect_targets(<dir> <out-var>): the build-system targets of <dir> and its subfolders.
function(_orvella_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _orvella_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# _orvella_json_list(<out-var> <items...>): a JSON array of strings.
function(_orvella_json_list out)
  set(_json "")
  foreach(_item IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" _item "${_item}")
    string(REPLACE "\"" "\\\"" _item "${_item}")
    if(_json STREQUAL "")
      set(_json "\"${_item}\"")
    else()
      string(APPEND _json ", \"${_item}\"")
    endif()
  endforeach()
  set(${out} "[${_json}]" PARENT_SCOPE)
endfunction()

function(orvella_add_layer_check)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  _orvella_collect_targets(${PROJECT_SOURCE_DIR} _all)
  set(_entries "")
  set(_inputs "")
  foreach(_target IN LISTS _all)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_dir ${_target} SOURCE_DIR)
    file(RELATIVE_PATH _rel_dir ${PROJECT_SOURCE_DIR} ${_dir})
    set(_sources "")
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_raw_sources ${_target} SOURCES)
      foreach(_source IN LISTS _raw_sources)
        if(_source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_dir} NORMALIZE OUTPUT_VARIABLE _abs)
        # Generated sources (shaders embedded at build time) are not ours to check, and
        # depending on them would run the check after the build it is meant to precede.
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${_abs} NORMALIZE _inside)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${_abs} NORMALIZE _generated)
        if(_inside AND NOT _generated AND EXISTS ${_abs})
          file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
          list(APPEND _sources ${_rel})
          list(APPEND _inputs ${_abs})
        endif()
      endforeach()
      get_target_property(_links ${_target} LINK_LIBRARIES)
    else()
      set(_links "")
    endif()
    get_target_property(_interface ${_target} INTERFACE_LINK_LIBRARIES)
    foreach(_var _links _interface)
      if(${_var} STREQUAL "${_var}-NOTFOUND")
        set(${_var} "")
      endif()
    endforeach()
    _orvella_json_list(_sources_json ${_sources})
    _orvella_json_list(_links_json ${_links})
    _orvella_json_list(_interface_json ${_interface})
    list(APPEND _entries
      "  \"${_target}\": {\"dir\": \"${_rel_dir}\", \"type\": \"${_type}\", \"sources\": ${_sources_json}, \"links\": ${_links_json}, \"interface\": ${_interface_json}}")
  endforeach()
  list(JOIN _entries ",\n" _body)
  set(_map ${CMAKE_BINARY_DIR}/layer-check/targets.json)
  file(CONFIGURE OUTPUT ${_map} CONTENT "{\n${_body}\n}\n" @ONLY)

  # The headers are inputs too: a changed include in a header runs the check again. GLOB_RECURSE
  # with CONFIGURE_DEPENDS notices added and removed headers.
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/engine/*.h ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/server/*.h
    ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/bench/*.h)
  set(_script ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.py)
  set(_stamp ${CMAKE_BINARY_DIR}/layer-check/passed.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${Python3_EXECUTABLE} ${_script} --root ${PROJECT_SOURCE_DIR} --targets ${_map}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_script} ${_map} ${_inputs} ${_headers}
    COMMENT "Checking that includes follow links (cmake/CheckLayers.py)"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${_stamp})
  # Nothing compiles before the check has passed, so a build that reaches up a layer stops early.
  foreach(_target IN LISTS _all)
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      add_dependencies(${_target} layer_check)
    endif()
  endforeach()
endfunction()
