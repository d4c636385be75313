# Include roots. A layer compiles against a folder in the build tree that links in only the source
# folders it may use, so an include that climbs (engine to game, anything but the two platform folders
# to console) finds no file and fails to build. Quoted includes look beside the including file first,
# and every include in the tree is written from the source root, so a root holds whole layer folders.
function(tolvo_include_root root)
  set(root_dir ${CMAKE_BINARY_DIR}/include/${root})
  file(MAKE_DIRECTORY ${root_dir})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root_dir}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# One static library per component folder; the sources are the folder's .cpp files (and those of
# its sub-folders), so adding a class needs no build edit. The library sees the headers of the
# include root it is given (the source root when none is given). EXCLUDE REGEX leaves out the sources
# that match (a part built as a library of its own).
function(tolvo_component name dir)
  cmake_parse_arguments(PARSE_ARGV 2 component "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(pattern IN LISTS component_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # Sources compile several to one compiler run, in the batches scripts/unity-plan chose (sources it
  # put in no batch compile alone).
  if(TOLVO_UNITY_LIBRARIES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
  if(component_UNPARSED_ARGUMENTS)
    list(GET component_UNPARSED_ARGUMENTS 0 include_root)
    target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/include/${include_root})
  else()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# Names the component libraries a component links: its own code calls theirs. Only the libraries that
# exist are named, so a layer folder that is still empty needs no edit here.
function(tolvo_component_links name)
  if(NOT TARGET ${name})
    return()
  endif()
  foreach(library IN LISTS ARGN)
    if(TARGET ${library})
      target_link_libraries(${name} PRIVATE ${library})
    endif()
  endforeach()
endfunction()

# One test executable per test folder, each case registered with CTest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(TOLVO_TEST_OPTIMISATION -O0)
else()
  set(TOLVO_TEST_OPTIMISATION -Og)
endif()
set(TOLVO_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <cmath> <cstdint>
  <cstring> <functional> <map> <memory> <string> <vector>)
# One precompiled header serves every test program: they all compile with the same flags.
function(tolvo_test_precompiled_headers)
  set(source ${CMAKE_BINARY_DIR}/tolvo_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "")
  endif()
  add_library(tolvo_test_pch OBJECT ${source})
  target_link_libraries(tolvo_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(tolvo_test_pch PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(tolvo_test_pch PRIVATE ${TOLVO_TEST_OPTIMISATION})
  target_precompile_headers(tolvo_test_pch PRIVATE ${TOLVO_TEST_PRECOMPILED_HEADERS})
endfunction()

# The test programs' entry point: GoogleTest's run, then the console's halt steps (TestMain.cpp says why).
function(tolvo_test_main)
  add_library(tolvo_test_main OBJECT ${CMAKE_SOURCE_DIR}/tools/testing/TestMain.cpp)
  target_link_libraries(tolvo_test_main PRIVATE GTest::gtest)
  target_include_directories(tolvo_test_main PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(tolvo_test_main PRIVATE ${TOLVO_TEST_OPTIMISATION})
endfunction()

option(TOLVO_UNITY_TESTS "Compile the sources of each test program in batches" ON)
set(TOLVO_UNITY_TEST_BATCH 8 CACHE STRING "Test sources in one compiler run (0: all of a test program's)")
function(tolvo_test_folder dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tolvo_all GTest::gtest GTest::gmock tolvo_test_main tools_testing)
  if(TARGET tools_lib)
    target_link_libraries(${name} PRIVATE tools_lib)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # Test code is mostly GoogleTest's macro expansions, which the optimiser spends most of a build on;
  # the code under test comes optimised from the component libraries. The heavy headers every test
  # includes are compiled once for all of them.
  target_compile_options(${name} PRIVATE ${TOLVO_TEST_OPTIMISATION})
  target_precompile_headers(${name} REUSE_FROM tolvo_test_pch)
  # A test source is small and the headers and GoogleTest's templates it instantiates are large, so the
  # sources of a folder compile several to one compiler run: about a third of the CPU time. Each source
  # keeps its file-scope code in a namespace of its own (scripts/scope-test-sources), so nothing of one
  # meets another's.
  if(TOLVO_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TOLVO_UNITY_TEST_BATCH})
  endif()
  # Registered case by case for running one case through CTest; ./test runs each program's whole suite
  # in one process instead (scripts/run-test-programs) and CTest only for what is labelled otherwise.
  math(EXPR case_limit "120 * ${TOLVO_TEST_TIME_FACTOR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES TIMEOUT ${case_limit} LABELS gtest)
endfunction()
