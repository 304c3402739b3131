# Warnings applied to every target of the project.
function(korvalin_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# Library code is built without exceptions: a stray throw is a compile error.
function(korvalin_no_exceptions target)
  target_compile_options(${target} PRIVATE -fno-exceptions)
endfunction()

# GoogleTest executables of one subsystem: tests/<name>/*_test.cpp links the core
# alone; tests/<name>/commands/ (the subsystem's interactive code) builds a second
# executable <name>_commands_test that links korvalin_ui. The suites of the
# interactive folders themselves (ui, view, shell, app, e2e) pass INTERACTIVE.
function(add_subsystem_test name)
  cmake_parse_arguments(arg "INTERACTIVE" "" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(sources)
    if(arg_INTERACTIVE)
      korvalin_test_executable(${name}_test korvalin_ui_test_support ${sources})
    else()
      korvalin_test_executable(${name}_test korvalin_test_support ${sources})
    endif()
  endif()
  file(GLOB command_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/commands/*.cpp)
  if(command_sources)
    korvalin_test_executable(${name}_commands_test korvalin_ui_test_support ${command_sources})
  endif()
endfunction()

function(korvalin_test_executable target support)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE ${support} GTest::gtest GTest::gtest_main GTest::gmock
    nlohmann_json::nlohmann_json)
  target_compile_definitions(${target} PRIVATE
    KORVALIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  korvalin_set_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
