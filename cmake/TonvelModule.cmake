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
# Targets compiled alike share one precompiled header (see tonvel_precompile):
# one per test binary came to over 7 GB, more than a small CI machine's disk.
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

# The Qt flavour of a target: "widgets_gl", "widgets" or "core" when it
# links those Qt modules (directly or through its libraries), else empty.
# Qt's modules add defines its headers test (QT_OPENGL_LIB among them) and
# -fPIC, so each flavour needs its own precompiled header.
function(tonvel_qt_flavour out target)
  set(flavour "")
  set(gl FALSE)
  set(pending ${target})
  set(seen "")
  list(LENGTH pending count)
  while(count GREATER 0)
    list(POP_FRONT pending item)
    list(LENGTH pending count)
    # Qt's targets are known by name: they are imported in the app's
    # folders only, so other folders cannot look into them.
    if(item MATCHES "^Qt6::OpenGL")
      set(gl TRUE)
      set(flavour widgets)
    elseif(item STREQUAL "Qt6::Widgets" OR item STREQUAL "Qt6::Gui")
      set(flavour widgets)
    elseif(item MATCHES "^Qt6::" AND NOT flavour STREQUAL "widgets")
      set(flavour core)
    endif()
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    if(links)
      list(APPEND pending ${links})
      list(LENGTH pending count)
    endif()
  endwhile()
  if(gl)
    set(flavour widgets_gl)
  endif()
  set(${out} "${flavour}" PARENT_SCOPE)
endfunction()

# tonvel_precompile(<target> <group> <headers...>)
# With TONVEL_PCH, the targets of a group share one precompiled header, built
# by a compile-only owner target (`tonvel_pch_<group>_<flavour>`) that links
# what the first target links and copies its options, so that the two are
# compiled alike (optimisation level, PIC or PIE, visibility, the Qt flavour's
# flags). The owner defines none of the per-target macros (TONVEL_FIXTURES
# and the like), which the compiler would otherwise compare and refuse.
# -Winvalid-pch turns a refused header into an error in CI rather than a
# silently slow build. The group "own" gives the target a header of its own
# (QtTest defines a per-folder macro its header uses). Call it after the
# target's links and options are set.
function(tonvel_precompile target group)
  if(NOT TONVEL_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  if(group STREQUAL "own")
    target_precompile_headers(${target} PRIVATE ${ARGN})
    return()
  endif()
  tonvel_qt_flavour(flavour ${target})
  set(owner tonvel_pch_${group}_${flavour})
  if(NOT TARGET ${owner})
    set(source ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
    file(CONFIGURE OUTPUT ${source}
         CONTENT "// Builds the shared precompiled header of its group.\n")
    add_library(${owner} OBJECT ${source})
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      # QtTest defines a per-folder macro; a shared header built with it
      # would be refused by every target of the group that does not link
      # QtTest, while one built without it serves both.
      list(REMOVE_ITEM links Qt6::Test)
      target_link_libraries(${owner} PRIVATE ${links})
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options)
      target_compile_options(${owner} PRIVATE ${options})
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      # An executable's units are compiled as position-independent
      # executables; an object library's would otherwise be PIC.
      set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${owner} PRIVATE -fPIE)
    endif()
    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
      get_target_property(value ${target} ${property})
      if(value)
        set_target_properties(${owner} PROPERTIES ${property} ${value})
      endif()
    endforeach()
    target_precompile_headers(${owner} PRIVATE ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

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
  tonvel_precompile(${target} engine_library ${TONVEL_PCH_HEADERS})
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
  tonvel_precompile(${target}_tests gtest ${TONVEL_PCH_HEADERS} <gtest/gtest.h>)
  target_compile_definitions(${target}_tests PRIVATE
    TONVEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${target} COMMAND ${target}_tests --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()
