# Build options shared by every target of the project.

option(ORVELLA_WERROR "Treat warnings as errors" ON)
option(ORVELLA_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(ORVELLA_TSAN "Build with the thread sanitizer (the 'tsan' preset, scripts/test-tsan)" OFF)
option(ORVELLA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(ORVELLA_BENCH "Build the Google Benchmark programs" ON)
option(ORVELLA_INTEGRATION_TESTS "Build the tests that need GL, a live server or a database" ON)
set(ORVELLA_MODULES "" CACHE STRING
  "Semicolon list of module folders to build (e.g. engine/core;server); empty builds all. \
A folder also brings its tests/ mirror.")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths are hashed relative to the checkout, so a second clone or worktree (CI's fresh clone,
  # a branch built beside main) reuses the objects of the first instead of compiling everything.
  set(_ccache ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache})
endif()

add_compile_options(-Wall -Wextra)
# A program records only the shared libraries it calls into: a library pulled in by a link line
# (an imported target's whole dependency list) but never referenced is not loaded at start-up.
add_link_options(LINKER:--as-needed)
if(ORVELLA_WERROR)
  add_compile_options(-Werror)
  # g++ 12's optimiser reports standard-library string and vector copies it has inlined as
  # overflows or overlaps that cannot happen (GCC bugs 105329, 105651, 106199). They stay
  # warnings in optimised builds; the debug and sanitizer builds keep them as errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>
                        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>
                        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overread>
                        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds>)
  endif()
endif()

if(ORVELLA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # A broken contract stops a sanitizer run as it stops a debug one (engine/core/Assert.h).
  add_compile_definitions(ORVELLA_ASSERT_FATAL)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORVELLA_TSAN)
  if(ORVELLA_SANITIZE)
    message(FATAL_ERROR "ORVELLA_TSAN and ORVELLA_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(ORVELLA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVELLA_FUZZ needs clang (use the 'fuzz' preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_compile_definitions(ORVELLA_ASSERT_FATAL)
  add_link_options(-fsanitize=address,undefined)
endif()

# orvella_module_wanted(<folder> <out-var>): whether a module folder is part of this build.
function(orvella_module_wanted dir out)
  if(ORVELLA_MODULES STREQUAL "")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(entry IN LISTS ORVELLA_MODULES)
    if(dir STREQUAL entry OR dir STREQUAL "tests/${entry}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()
