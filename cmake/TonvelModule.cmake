# Helpers shared by every engine module.
#
# tonvel_module(<target> SOURCES ... [DEPS ...])
#   A static library whose public headers live in include/<target>/.
# tonvel_module_tests(<target> SOURCES ... [DEPS ...])
#   One GoogleTest binary per module, registered with CTest as one test.

function(tonvel_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

function(tonvel_module_tests target)
  if(NOT TONVEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target}_tests ${ARG_SOURCES})
  target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS}
                        GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target}_tests PRIVATE
    TONVEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${target} COMMAND ${target}_tests --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()
