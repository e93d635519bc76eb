# Helpers shared by every engine module.
#
# tonvel_module(<target> [NO_UNITY] [DEPS ...])
#   A static library of every src/**/*.cpp of the module; public headers live
#   in include/<target>/.
# tonvel_module_tests(<target> [DEPS ...])
#   One GoogleTest binary of every tests/**/*.cpp, registered with CTest,
#   linked with the shared test support `tonvel_testing` (engine/testing).
# Sources are globbed (re-checked at each build) so that new files need no
# edit of the module's CMakeLists.txt.
#
# With TONVEL_PCH (`make test` and CI turn it on), libraries and test
# binaries precompile the heavy headers nearly every unit includes: {fmt}
# with the standard containers, and GoogleTest for tests. Off by default:
# ccache does not cache units built with a precompiled header unless told to.
#
# With TONVEL_UNITY (`make test` and CI), a library's sources, and a test
# binary's, are compiled a few at a time as one unit, which halves the
# sanitizer build's compile time. Names at file scope (anonymous namespaces
# included) must then differ between the files of one library or test
# binary. NO_UNITY keeps a library out where the same file-scope names in
# every file are the pattern (one effect or engine per file, each with its
# own parameter table).

set(TONVEL_PCH_HEADERS <algorithm> <cstdint> <expected> <memory> <optional> <string>
    <string_view> <variant> <vector> <fmt/format.h>)

function(tonvel_module target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    # A module that has only headers so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  # Nothing of a module is visible outside the binary it is linked into: the
  # shared library exports its C functions alone (engine/tonvel-ffi), and
  # calls inside it need no interposition.
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(TONVEL_PCH)
    target_precompile_headers(${target} PRIVATE ${TONVEL_PCH_HEADERS})
  endif()
  if(TONVEL_UNITY AND NOT ARG_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

function(tonvel_module_tests target)
  if(NOT TONVEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target}_tests ${sources})
  target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS} tonvel_testing
                        GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(TONVEL_PCH)
    target_precompile_headers(${target}_tests PRIVATE ${TONVEL_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  if(TONVEL_UNITY)
    # Several test units compiled as one: helpers in the anonymous namespaces
    # of one binary's test files must therefore not share names (NO_UNITY
    # concerns the library only). The batch size is
    # CMAKE_UNITY_BUILD_BATCH_SIZE (CMake's default 8).
    set_target_properties(${target}_tests PROPERTIES UNITY_BUILD ON)
  endif()
  if(TONVEL_SANITIZE)
    # The sanitizer build spends half its time compiling test units; they
    # drive the engine (still built at -O1) and compute little themselves,
    # so they are built without optimisation: about a quarter faster.
    target_compile_options(${target}_tests PRIVATE -O0)
  endif()
  target_compile_definitions(${target}_tests PRIVATE
    TONVEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${target} COMMAND ${target}_tests --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()
