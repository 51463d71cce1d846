# Test helpers. One test binary per module keeps link times short; ctest discovers the cases at
# test time so that each GoogleTest case is reported on its own.
include(CTest)
include(GoogleTest)

# orvella_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <label>])
#
# With BUILD_TESTING off (the fuzz preset), or ORVELLA_INTEGRATION_TESTS off (the sanitizer
# preset, whose run skips them) for a test labelled "integration", the test is still defined, so
# the CMakeLists that configure it keep working, but it is neither built by default nor
# registered with ctest.
function(orvella_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT BUILD_TESTING OR ("integration" IN_LIST ARG_LABELS AND NOT ORVELLA_INTEGRATION_TESTS))
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test binary carries one label: "integration" (or another given) or, by default, "unit".
  # PROPERTIES takes one value per property, so a list here would be cut at its first item.
  set(label unit)
  if(ARG_LABELS)
    list(LENGTH ARG_LABELS label_count)
    if(NOT label_count EQUAL 1)
      message(FATAL_ERROR "orvella_add_test(${name}): give one label, not '${ARG_LABELS}'")
    endif()
    set(label ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 30)
endfunction()

# orvella_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(orvella_add_benchmark name)
  if(NOT ORVELLA_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# orvella_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> CORPUS <folders...>): a libFuzzer
# target, built only with ORVELLA_FUZZ (the 'fuzz' preset). Each one joins the target "fuzzers",
# which the fuzz preset builds instead of "all": the fuzzers and the libraries they link, no
# programs or tools. In every other build with tests the same entry point is compiled with
# tests/support/FuzzReplayMain.cpp into <name>_replay, and the ctest entry <name>_corpus feeds it
# every seed of the CORPUS folders, so the seeds are ordinary test cases of the debug and
# sanitizer builds.
function(orvella_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(ORVELLA_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ORVELLA_FUZZERS ${name})
    return()
  endif()
  if(NOT BUILD_TESTING)
    return()
  endif()
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "orvella_add_fuzzer(${name}): give the seed corpus (CORPUS <folders>)")
  endif()
  set(_folders "")
  foreach(_folder IN LISTS ARG_CORPUS)
    cmake_path(ABSOLUTE_PATH _folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND _folders ${_folder})
  endforeach()
  add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${_folders})
  set_tests_properties(${name}_corpus PROPERTIES LABELS "unit;fuzz-corpus" TIMEOUT 300)
endfunction()

# The aggregate target of every fuzzer; call once all folders are added.
function(orvella_add_fuzzers_target)
  if(NOT ORVELLA_FUZZ)
    return()
  endif()
  get_property(fuzzers GLOBAL PROPERTY ORVELLA_FUZZERS)
  add_custom_target(fuzzers)
  if(fuzzers)
    add_dependencies(fuzzers ${fuzzers})
  endif()
endfunction()
