# Shared helpers for the subsystem folders.

# tunola_test(NAME SOURCES src... LIBS lib...)
# A GoogleTest executable whose cases run headless: offscreen Qt and a private runtime folder.
find_package(GTest REQUIRED)
include(GoogleTest)
function(tunola_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TUNOLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TUNOLA_BIN_DIR="${TUNOLA_BIN_DIR}")
  gtest_discover_tests(${name}
    # One value per property: the discovered tests' properties are written out as a list, which
    # would split "A=1;B=2" into a value and a stray property name.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=set:${CMAKE_BINARY_DIR}/xdg-runtime"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tunola_bench(NAME SOURCES src... LIBS lib...)
find_package(benchmark REQUIRED)
function(tunola_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE TUNOLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# tunola_fuzz(NAME SOURCES src... LIBS lib...): only with clang and TUNOLA_FUZZ.
function(tunola_fuzz name)
  if(NOT TUNOLA_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
