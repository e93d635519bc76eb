# Helpers for the application's libraries. Each layer is one folder with
#   include/<name>/   public headers
#   src/              sources (globbed, re-checked at each build)
#   tests/            its test binary (GoogleTest, or QtTest for Qt layers)
# The Qt modules a layer may use are exactly those in its link list: a layer
# that links no Qt target cannot find a Qt header, which is how "no Qt below
# models/" and "models/ uses QtCore only" are enforced.
#
# tonvel_app_library(<target> <folder> [DEPS ...] [PRIVATE_DEPS ...])
# tonvel_app_tests(<target> <folder> [QT] [DEPS ...])

# With TONVEL_UNITY, the application's libraries and test binaries are
# compiled a few sources at a time as one unit, as the engine's are (see
# cmake/TonvelModule.cmake): file-scope names, anonymous namespaces
# included, must differ between the files of one target. A source that
# includes its own meta-object output ("x.moc") still works inside a unit:
# the include sits at the file's end, after the classes it describes. The
# app's sources spend most of their time in the Qt and engine headers they
# include, so its units take sixteen sources each rather than CMake's eight.
function(tonvel_app_unity target)
  if(TONVEL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

function(tonvel_app_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/src/*.cpp)
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${folder}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  # Headers are listed too, so that the meta-object compiler finds the
  # Q_OBJECT classes declared in them.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${folder}/include/*.hpp ${folder}/src/*.hpp)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${folder}/include PRIVATE ${folder}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  tonvel_app_unity(${target})
  if(TONVEL_SANITIZE)
    # The sanitizer build is the test build. The app's libraries lay out
    # views and move data between the engine and the widgets; what computes
    # (rendering, analysis, transforms) lives in the engine, still built at
    # -O1. Without optimisation they compile about a third faster.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # Private dependencies may bring compile flags of their own (PortAudio's
  # -pthread), which the shared header's owner does not have.
  if(ARG_PRIVATE_DEPS)
    tonvel_precompile(${target} own ${TONVEL_PCH_HEADERS})
  else()
    tonvel_precompile(${target} app_library ${TONVEL_PCH_HEADERS})
  endif()
endfunction()

function(tonvel_app_tests target folder)
  if(NOT TONVEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target}_tests ${sources})
  target_include_directories(${target}_tests PRIVATE ${folder}/src ${folder}/tests)
  if(ARG_QT)
    # QtTest binaries: one QObject test class per file, each registered with
    # a main of its own. Widgets run on the offscreen platform: no display.
    set_target_properties(${target}_tests PROPERTIES AUTOMOC ON)
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS} Qt6::Test)
    add_test(NAME ${target} COMMAND ${target}_tests)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    add_test(NAME ${target} COMMAND ${target}_tests --gtest_brief=1)
  endif()
  tonvel_app_unity(${target}_tests)
  if(TONVEL_UNITY AND ARG_QT)
    # A QtTest class cannot live in an anonymous namespace (the meta-object
    # code names it from outside), yet its members and lambdas hold the
    # file's own helpers. In a unity unit every source but the first counts
    # as an included header to GCC, which then reports those members as
    # types of another unit's anonymous namespace; for sources compiled as
    # their own unit it never does.
    target_compile_options(${target}_tests PRIVATE -Wno-subobject-linkage)
  endif()
  if(TONVEL_SANITIZE)
    # As the engine's tests: test units are built without optimisation in the
    # sanitizer build (the code they drive stays optimised).
    target_compile_options(${target}_tests PRIVATE -O0)
  endif()
  if(ARG_QT)
    # QtTest defines the test's own folder, which its header uses.
    tonvel_precompile(${target}_tests own ${TONVEL_PCH_HEADERS} <QTest>)
  else()
    tonvel_precompile(${target}_tests gtest ${TONVEL_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  target_compile_definitions(${target}_tests PRIVATE
    TONVEL_FIXTURES="${folder}/tests/fixtures")
endfunction()
