# Shared rules for the program's libraries, tests and benchmarks.

# A virtual call declared with another signature (a const, an argument) hides
# the one callers reach through the base, which then runs the base's body:
# the build refuses it, with GCC as with clang.
set(HB_WARNINGS -Wall -Wextra -Woverloaded-virtual -Werror=overloaded-virtual)

# One precompiled header of the Qt and standard headers nearly every file
# uses, built once and shared by every library that names no PCH of its own
# (a precompiled header is about 100 MB; one per library filled the disk).
# The carrier file is written only when its text changes (file(CONFIGURE)):
# rewritten by every configure, as `make build`, `make test` and `make run`
# each run one, its new time rebuilt the header and all that uses it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/hb_pch.cpp CONTENT "// Only here to carry the shared precompiled header.\n")
add_library(hb_pch OBJECT ${CMAKE_BINARY_DIR}/hb_pch.cpp)
target_link_libraries(hb_pch PRIVATE Qt6::Core)
target_compile_options(hb_pch PRIVATE ${HB_WARNINGS})
set_target_properties(hb_pch PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_precompile_headers(hb_pch PRIVATE <QtGlobal> <QString> <QByteArray> <QList> <vector>)

# Programs the build runs or ships beside the libraries (data writers, the
# launcher, the fuzz targets' code) use the same one: loading it costs about
# half of what parsing its headers in each file would.
function(hb_shared_pch TGT)
  target_precompile_headers(${TGT} REUSE_FROM hb_pch)
endfunction()

# Libraries, test programs and benchmarks compile their sources in batches
# (one compiler run reads the Qt, GoogleTest and our own widely used headers
# once for the batch); a compile error still names its own file. Most of a
# small batch's time goes to what every batch repeats: loading the precompiled
# header and parsing the headers the files share (the main window's test files
# spend half their compile time there at 8 files a batch). Names local to a
# file (static, or in an anonymous namespace) must then be unique within their
# target, and a file-scope `using namespace` must not meet a name of the files
# batched after it. Targets listed in HB_UNITY_EXCLUDED still compile file by
# file; a single file that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION.
option(HB_UNITY "Compile sources in batches" ON)
set(HB_UNITY_BATCH_SIZE 32 CACHE STRING "Source files per batch")
set(HB_UNITY_EXCLUDED)
function(hb_unity TGT)
  if(HB_UNITY AND NOT TGT IN_LIST HB_UNITY_EXCLUDED)
    set_target_properties(${TGT} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HB_UNITY_BATCH_SIZE})
    hb_moc_in_batch(${TGT})
  endif()
endfunction()

# The meta-object code moc writes for a target's headers (AUTOMOC) is compiled
# in the target's last batch instead of on its own: CMake would compile the
# target's mocs_compilation.cpp as a separate step that loads the precompiled
# header and parses the headers again, which costs a second or two even when
# the target has no class for moc at all (most targets). The batch includes
# the generated file, so a change of a header's moc output still rebuilds it.
function(hb_moc_in_batch TGT)
  get_target_property(_automoc ${TGT} AUTOMOC)
  if(NOT _automoc)
    return()
  endif()
  get_target_property(_autogen ${TGT} AUTOGEN_BUILD_DIR)
  if(NOT _autogen)
    set(_autogen ${CMAKE_CURRENT_BINARY_DIR}/${TGT}_autogen)
  endif()
  set(_in_batch ${CMAKE_CURRENT_BINARY_DIR}/${TGT}_metaobjects.cpp)
  file(CONFIGURE OUTPUT ${_in_batch} CONTENT "// The meta-object code of ${TGT}'s headers, written by moc.\n#include \"${_autogen}/mocs_compilation.cpp\"\n")
  set_source_files_properties(${_autogen}/mocs_compilation.cpp PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${_in_batch} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${TGT} PRIVATE ${_in_batch})
endfunction()

# The test programs' own sources compile without optimisation: they are
# about half of the build's compile time, and the code under test (the
# libraries) stays as the program runs it. -O0 against -O1 compiles a test
# batch a third faster (8 batches: 389 -> 257 CPU-s, about 350 CPU-s over all
# of them) and costs the test run about 50 CPU-s, where a test's own loops
# (brute-force references) run slower: every sixth test, 272 -> 280 CPU-s.
set(HB_TEST_OPTIMIZE "-O0" CACHE STRING "Optimisation of the test programs' own sources in optimised builds")
set(HB_TEST_OPT $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${HB_TEST_OPTIMIZE}>)

# hb_test_reference_sources(FILE...): test sources whose own brute-force
# references are most of their tests' time compile as the libraries do. At
# -O0 the five slowest tests of the suite (a bit's depth reference, the median
# references, the point-reduction reference) spent over 100 CPU-s in their
# references' uninlined vector and sort calls. Each such file compiles on its
# own, without the tests' precompiled header (built at -O0, it does not match).
function(hb_test_reference_sources)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES
    COMPILE_OPTIONS "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O2>"
    SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The test programs share one of their own: GoogleTest and the Qt basics,
# which every test batch would otherwise read again. GoogleMock stays out (no
# test uses its matchers; it would add a tenth to what every batch loads).
if(NOT HB_FUZZ)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/hb_test_pch.cpp
    CONTENT "// Only here to carry the test programs' precompiled header.\n")
  add_library(hb_test_pch OBJECT ${CMAKE_BINARY_DIR}/hb_test_pch.cpp)
  target_link_libraries(hb_test_pch PRIVATE Qt6::Core GTest::gtest)
  target_compile_options(hb_test_pch PRIVATE ${HB_WARNINGS} ${HB_TEST_OPT} $<$<AND:$<BOOL:${HB_UNITY}>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  set_target_properties(hb_test_pch PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(hb_test_pch PRIVATE <gtest/gtest.h> <QtGlobal> <QString>
    <QByteArray> <QList> <QObject> <vector> <memory>)
endif()

# hb_library(NAME [LINKS lib...] [SOURCES extra...])
# A static library of every .cpp/.h directly in the calling folder (and any
# extra sources), named after the folder. LINKS names exactly what the code
# includes. Headers are included as "NAME/File.h" from src/.
function(hb_library NAME)
  cmake_parse_arguments(ARG "" "" "LINKS;SOURCES;PCH" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${NAME} STATIC ${_src} ${ARG_SOURCES})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${NAME} PRIVATE ${HB_WARNINGS})
  target_link_libraries(${NAME} PUBLIC ${ARG_LINKS})
  if(ARG_PCH)
    target_precompile_headers(${NAME} PRIVATE ${ARG_PCH})
  else()
    target_precompile_headers(${NAME} REUSE_FROM hb_pch)
  endif()
  hb_unity(${NAME})
endfunction()

# hb_test(NAME [LINKS lib...] [MAIN core|gui|gl|gtest|own])
# One GoogleTest executable NAME_tests from tests/NAME/*.cpp. MAIN picks the
# entry: gtest (plain), core (a QCoreApplication), gui (a QApplication on the
# offscreen platform unless QT_QPA_PLATFORM says otherwise), gl (a QApplication
# on a private Xvfb with Mesa's llvmpipe; fails when no context can be made) or
# own (the test folder has its own main; TestEnvironment::isolate() is there to call).
# LOCK names a resource the folder's tests hold one at a time (ctest RESOURCE_LOCK).
# core, gui and gl run each test process in a private HOME, XDG folders and TMPDIR.
function(hb_test NAME)
  cmake_parse_arguments(ARG "" "MAIN;LOCK" "LINKS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_exe ${NAME}_tests)
  if(NOT ARG_MAIN)
    set(ARG_MAIN gtest)
  endif()
  add_executable(${_exe} ${_src})
  target_compile_options(${_exe} PRIVATE ${HB_WARNINGS} ${HB_TEST_OPT})
  target_include_directories(${_exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_MAIN STREQUAL "gtest")
    target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  elseif(ARG_MAIN STREQUAL "core")
    target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} hb_testmain_core)
  elseif(ARG_MAIN STREQUAL "gui")
    target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} hb_testmain_gui)
  elseif(ARG_MAIN STREQUAL "gl")
    target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} hb_testmain_gl)
  elseif(ARG_MAIN STREQUAL "own")
    target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} hb_testenv GTest::gtest GTest::gmock)
  else()
    message(FATAL_ERROR "hb_test: unknown MAIN ${ARG_MAIN}")
  endif()
  target_compile_definitions(${_exe} PRIVATE HB_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(NOT ARG_MAIN STREQUAL "gtest") # the plain entry brings no Qt, which the header needs
    target_precompile_headers(${_exe} REUSE_FROM hb_test_pch)
  endif()
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_MAIN STREQUAL "gl")
    # One run that starts the program and makes no test checks for all of its
    # tests that a context can be made on llvmpipe; when it fails, ctest runs
    # none of them and reports them failed. The test processes then load the
    # driver (Mesa and LLVM, 0.3 to 0.35 CPU-seconds) only when they draw,
    # which most tests of the main window and the editor and 68 of the 169
    # view and compile-panel tests never do: 0.18 to 0.35 CPU-seconds less per
    # test, about 220 CPU-seconds a run.
    add_test(NAME ${NAME}_gl_context COMMAND ${_exe} --gtest_filter=-*)
    set_tests_properties(${NAME}_gl_context PROPERTIES FIXTURES_SETUP ${NAME}_gl
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    list(APPEND _props FIXTURES_REQUIRED ${NAME}_gl ENVIRONMENT_MODIFICATION HB_GL_CONTEXT_CHECKED=set:1)
  endif()
  if(ARG_LOCK)
    list(APPEND _props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  hb_unity(${_exe})
  if(HB_UNITY)
    target_compile_options(${_exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>) # in a batch GCC takes each test file for a header and flags its anonymous-namespace fixtures
  endif()
  if(ARG_MAIN STREQUAL "gtest")
    # No Qt to load: a process per test costs next to nothing.
    gtest_discover_tests(${_exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${_props})
  else()
    hb_discover_suites(${_exe} PREFIX ${NAME}/ PROPERTIES ${_props})
  endif()
endfunction()

# hb_discover_suites(TARGET PREFIX prefix PROPERTIES ...): one ctest entry per
# test suite of TARGET, named PREFIX and the suite (cmake/HbTestSuites.cmake),
# listed when ctest starts and the program or the lister is newer than the
# list. Every test runs; each process loads Qt once for its suite rather than
# once for each test (about 6,500 test processes a run, most of their CPU time
# being that load). The entry points print the line by which a suite that
# skipped a test and failed none is reported skipped.
function(hb_discover_suites TARGET)
  cmake_parse_arguments(ARG "" "PREFIX" "PROPERTIES" ${ARGN})
  set(_props "")
  foreach(_p IN LISTS ARG_PROPERTIES)
    string(APPEND _props " [==[${_p}]==]")
  endforeach()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR})
  set(_list ${_dir}/${TARGET}_suites.cmake)
  set(_include ${_dir}/${TARGET}_include.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"set(HB_SUITES_EXE [===[$<TARGET_FILE:${TARGET}>]===])
set(HB_SUITES_PREFIX [===[${ARG_PREFIX}]===])
set(HB_SUITES_FILE [===[${_list}]===])
set(HB_SUITES_DIR [===[${_dir}]===])
set(HB_SUITES_PROPS [===[${_props}]===])
set(HB_SUITES_TIMEOUT 60)
if(EXISTS \"\${HB_SUITES_EXE}\")
  if(NOT EXISTS \"\${HB_SUITES_FILE}\" OR \"\${HB_SUITES_EXE}\" IS_NEWER_THAN \"\${HB_SUITES_FILE}\"
     OR [===[${PROJECT_SOURCE_DIR}/cmake/HbTestSuites.cmake]===] IS_NEWER_THAN \"\${HB_SUITES_FILE}\"
     OR [===[${_include}]===] IS_NEWER_THAN \"\${HB_SUITES_FILE}\")
    include([===[${PROJECT_SOURCE_DIR}/cmake/HbTestSuites.cmake]===])
  endif()
  include(\"\${HB_SUITES_FILE}\")
else()
  add_test(${TARGET}_NOT_BUILT ${TARGET}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# hb_bench(NAME LINKS lib... [MAIN gl]): bench/NAME_bench.cpp on Google Benchmark;
# MAIN gl starts the same private Xvfb and llvmpipe as the GL tests.
function(hb_bench NAME)
  cmake_parse_arguments(ARG "" "MAIN" "LINKS" ${ARGN})
  if(ARG_MAIN STREQUAL "gl")
    add_executable(${NAME}_bench ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}_bench.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/GlBenchMain.cpp)
    target_link_libraries(${NAME}_bench PRIVATE ${ARG_LINKS} hb_glenv hb_testenv Qt6::Widgets benchmark::benchmark)
  else()
    add_executable(${NAME}_bench ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}_bench.cpp)
    target_link_libraries(${NAME}_bench PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  endif()
  target_compile_options(${NAME}_bench PRIVATE ${HB_WARNINGS})
  hb_unity(${NAME}_bench)
  set_property(GLOBAL APPEND PROPERTY HB_BENCHES ${NAME}_bench)
endfunction()

# hb_link_into_programs(SOURCE): SOURCE compiled once and linked into every
# executable defined so far, in every folder below this one.
function(hb_link_into_programs SOURCE)
  get_filename_component(_name ${SOURCE} NAME_WE)
  set(_lib hb_${_name})
  add_library(${_lib} OBJECT ${SOURCE})
  set_target_properties(${_lib} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_compile_options(${_lib} PRIVATE ${HB_WARNINGS})
  set(_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_tgt ${_targets})
      get_target_property(_type ${_tgt} TYPE)
      if(_type STREQUAL "EXECUTABLE")
        target_sources(${_tgt} PRIVATE $<TARGET_OBJECTS:${_lib}>)
      endif()
    endforeach()
  endwhile()
endfunction()
