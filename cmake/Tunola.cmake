# Shared helpers for the subsystem folders.

# Precompiled headers: the Qt and standard-library headers most files include, one list for every
# library. Each family of targets compiles it once and the rest of the family reuses that copy.
set(TUNOLA_PCH_CORE
  <QByteArray> <QDir> <QFile> <QFileInfo> <QFontMetricsF> <QHash> <QImage> <QList> <QPainter>
  <QPainterPath> <QPointF> <QRegularExpression> <QString> <QStringList>
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string> <vector>)
set(TUNOLA_PCH_WIDGETS ${TUNOLA_PCH_CORE}
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QHBoxLayout> <QLabel>
  <QLineEdit> <QListWidget> <QMouseEvent> <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(TUNOLA_PCH_TESTS ${TUNOLA_PCH_WIDGETS} <QProcess> <QTemporaryDir> <QTest> <gmock/gmock.h> <gtest/gtest.h>)

# tunola_pch(TARGET CORE|WIDGETS): the product libraries. The first target of a family compiles the
# header; the others reuse it (their flags are the same: RelWithDebInfo, static, Qt's definitions).
function(tunola_pch target family)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY TUNOLA_PCH_OWNER_${family})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${TUNOLA_PCH_${family}})
    set_property(GLOBAL PROPERTY TUNOLA_PCH_OWNER_${family} ${target})
  endif()
endfunction()

# Test code is compiled without optimisation and with line tables only: it is built far more often
# than it runs long, and a failing test still shows file and line in a backtrace.
set(TUNOLA_TEST_COMPILE_OPTIONS -O0 -g1)

# The test programs read the source and build folders from this file at run time (see
# tests/support/TestPaths.h), so their objects do not depend on where the checkout lies.
foreach(dir tests bench)
  file(WRITE ${CMAKE_BINARY_DIR}/${dir}/tunola-test-paths.txt
    "source=${CMAKE_SOURCE_DIR}\nbuild=${CMAKE_BINARY_DIR}\n")
endforeach()

find_package(GTest REQUIRED)
include(GoogleTest)

# tunola_test_support(LIBRARY SOURCES src... LIBS lib...)
# The fixtures of one test folder, compiled once for its test program. An object library, so that
# the global test environments the fixtures register are linked even when no test names them.
function(tunola_test_support library)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  set(name tunola_${library}_testsupport)
  add_library(${name} OBJECT ${T_SOURCES})
  target_link_libraries(${name} PUBLIC ${T_LIBS} tunola_testpaths GTest::gtest GTest::gmock)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TUNOLA_TEST_COMPILE_OPTIONS})
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${name} REUSE_FROM tunola_testpaths)
  endif()
endfunction()

# tunola_test(LIBRARY SOURCES src... LIBS lib... [DEPENDS target...])
# One GoogleTest program per library, tunola_<library>_tests. Its cases are still listed one by
# one in ctest (run with offscreen Qt and a private runtime folder) and carry the library's label,
# so `ctest -L render` runs one library.
function(tunola_test library)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  set(name tunola_${library}_tests)
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} tunola_testpaths GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET tunola_${library}_testsupport)
    target_link_libraries(${name} PRIVATE tunola_${library}_testsupport)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TUNOLA_TEST_COMPILE_OPTIONS})
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${name} REUSE_FROM tunola_testpaths)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # The list is taken when ctest runs, not after every link: a rebuild links and is done.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # One value per property: the discovered tests' properties are written out as a list, which
    # would split "A=1;B=2" into a value and a stray property name.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=set:${CMAKE_BINARY_DIR}/xdg-runtime"
               LABELS ${library}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tunola_bench(NAME SOURCES src... LIBS lib...)
find_package(benchmark REQUIRED)
function(tunola_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} tunola_testpaths benchmark::benchmark benchmark::benchmark_main)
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
