# One static library per system folder; sources are every .cpp below the folder
# except its tests/ folder, so adding a file never needs a CMake edit.
function(ruvex_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/tests/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/LibraryPch.h")
endfunction()

# One GoogleTest executable per library, from every .cpp below its tests/ folder.
function(ruvex_tests name)
  if(NOT RUVEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe "${name}.Tests")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${name} ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/TestPch.h")
  target_compile_definitions(${exe} PRIVATE
    RUVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RUVEX_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/tests")
endfunction()
