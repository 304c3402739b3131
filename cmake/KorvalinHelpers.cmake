# Warnings applied to every target of the project.
function(korvalin_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# Library code is built without exceptions: a stray throw is a compile error.
function(korvalin_no_exceptions target)
  target_compile_options(${target} PRIVATE -fno-exceptions)
endfunction()

# One GoogleTest executable per subsystem: tests/<name>/*_test.cpp.
function(add_subsystem_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_test ${sources})
  target_link_libraries(${name}_test PRIVATE korvalin_test_support korvalin_ui GTest::gtest GTest::gtest_main GTest::gmock
    nlohmann_json::nlohmann_json)
  target_compile_definitions(${name}_test PRIVATE
    KORVALIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  korvalin_set_warnings(${name}_test)
  gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
