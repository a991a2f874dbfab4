# Helpers shared by every folder: one library per folder, tests beside the code.

set(RUBBLE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
set(RUBBLE_CONTENT_DIR "${PROJECT_SOURCE_DIR}/content")
# Every test sees the source tree's content and a data folder of its own build, never the player's.
set(RUBBLE_TEST_ENVIRONMENT
  "RUBBLE_CONTENT_DIR=${RUBBLE_CONTENT_DIR}"
  "RUBBLE_DATA_DIR=${PROJECT_BINARY_DIR}/test-data"
  # No test reaches a lobby service a developer may be running: those that need one start their own.
  "RUBBLE_LOBBY_URL=http://127.0.0.1:9"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0")

# rubble_library(NAME SOURCES ... DEPS ...): a static library of our own code with warnings as errors.
function(rubble_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RUBBLE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY RUBBLE_LIBRARIES ${name})
endfunction()

# rubble_test(NAME SOURCES ... DEPS ...): a GoogleTest program registered with ctest.
function(rubble_test name)
  if(NOT RUBBLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RUBBLE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE RUBBLE_CONTENT_DIR="${RUBBLE_CONTENT_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${RUBBLE_TEST_ENVIRONMENT}")
endfunction()


# rubble_display_test(NAME SOURCES ... DEPS ...): a GoogleTest program that draws through Mesa under a
# virtual X server (xvfb-run when it is installed); the test skips itself when no window can be opened.
function(rubble_display_test name)
  if(NOT RUBBLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RUBBLE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE RUBBLE_CONTENT_DIR="${RUBBLE_CONTENT_DIR}")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # Mesa and the X libraries keep allocations until exit that the leak checker would report.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;LIBGL_ALWAYS_SOFTWARE=1;RUBBLE_CONTENT_DIR=${RUBBLE_CONTENT_DIR}"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 120)
endfunction()

# rubble_command_test(NAME STATUS S [OUTPUT regex] [LAST_LINE regex] [FILE path] [DISPLAY] COMMAND ...):
# runs an executable with arguments and checks its exit status, output and any file it must write;
# DISPLAY runs it under a virtual X server (the test is left out without xvfb-run).
function(rubble_command_test name)
  if(NOT RUBBLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DISPLAY" "STATUS;OUTPUT;LAST_LINE;FILE" "COMMAND" ${ARGN})
  set(checks -DSTATUS=${ARG_STATUS})
  foreach(key OUTPUT LAST_LINE FILE)
    if(DEFINED ARG_${key})
      list(APPEND checks "-D${key}=${ARG_${key}}")
    endif()
  endforeach()
  set(environment ${RUBBLE_TEST_ENVIRONMENT})
  set(command ${ARG_COMMAND})
  if(ARG_DISPLAY)
    find_program(XVFB_RUN xvfb-run)
    if(NOT XVFB_RUN)
      return()
    endif()
    set(command ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${command})
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0" "LIBGL_ALWAYS_SOFTWARE=1")
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${checks} -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake -- ${command})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120)
endfunction()
