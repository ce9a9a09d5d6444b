# Compiling files in batches parses the heavy shared headers once per batch:
# the build's dominant cost. A batch holds up to 12 files of one folder, so a
# file added elsewhere never changes which files share a batch; names in
# anonymous namespaces must be unique within a folder. RUVEX_UNITY=OFF builds
# file by file.
#
# A clash of two file-local names is a sign, not a naming problem: when a
# second file needs a helper another file keeps to itself, move the helper to
# where both can include it instead of copying it under a new name. Text
# primitives (ASCII case, joining, trimming, UTF-8) go to Ruvex.Core/Text/,
# other primitives every layer shares (hash folds, pools, IDs) to
# Ruvex.Core/Common/, A1 addresses to Ruvex.Core/Model/A1; what needs a
# higher library (JSON through nlohmann: Ruvex.UseCase/Json/) goes to the
# lowest library that has it.
option(RUVEX_UNITY "Build each target in batches of source files" ON)
function(ruvex_unity target)
  if(NOT RUVEX_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batch is no longer each file's own main file, so GCC would warn of types
  # from anonymous namespaces in the members of classes defined there.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_folders "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(folder "${src}" DIRECTORY)
    file(RELATIVE_PATH folder "${source_dir}" "${folder}")
    string(MAKE_C_IDENTIFIER "f_${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / 12")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${key}_${batch}")
  endforeach()
endfunction()

# Registers a GoogleTest executable with CTest. By default each test is a
# CTest test of its own (discovered when the tests run). RUVEX_TEST_SHARDS=N
# runs each executable as N processes instead, GoogleTest splitting the tests
# between them: under the sanitizers a process takes about half a second to
# start, and each window-test process starts an X server, which on a small CI
# machine costs more than the tests themselves.
set(RUVEX_TEST_SHARDS 0 CACHE STRING "Run each test executable as this many processes (0: one per test)")
function(ruvex_add_gtests exe)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;TEST_PREFIX" "" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(RUVEX_TEST_SHARDS GREATER 0)
    math(EXPR last "${RUVEX_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(test "${exe}/${shard}")
      add_test(NAME "${test}" COMMAND ${exe} WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
      set_tests_properties("${test}" PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${RUVEX_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${exe} TEST_PREFIX "${ARG_TEST_PREFIX}" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  endif()
endfunction()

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
  ruvex_unity(${name})
endfunction()

# One GoogleTest executable per library, from every .cpp below its tests/ folder
# except tests/programs/: each file there is a small program of its own that
# the tests start (a child process that must not be a fork of the test
# process), found in RUVEX_TEST_PROGRAMS_DIR under the file's name.
function(ruvex_tests name)
  if(NOT RUVEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/tests/programs/")
  if(NOT sources)
    return()
  endif()
  set(exe "${name}.Tests")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${name} ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/TestPch.h")
  ruvex_unity(${exe})
  set(programs_dir "${CMAKE_CURRENT_BINARY_DIR}/test-programs")
  target_compile_definitions(${exe} PRIVATE
    RUVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RUVEX_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures"
    RUVEX_TEST_PROGRAMS_DIR="${programs_dir}")
  file(GLOB programs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/programs/*.cpp")
  foreach(program_source IN LISTS programs)
    get_filename_component(program "${program_source}" NAME_WE)
    set(program_target "${name}.TestProgram.${program}")
    add_executable(${program_target} "${program_source}")
    target_link_libraries(${program_target} PRIVATE ${name} ${ARG_LINK})
    set_target_properties(${program_target} PROPERTIES OUTPUT_NAME "${program}"
      RUNTIME_OUTPUT_DIRECTORY "${programs_dir}")
    add_dependencies(${exe} ${program_target})
  endforeach()
  ruvex_add_gtests(${exe} WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/tests")
endfunction()
