# Shared rules for the program's libraries, tests and benchmarks.

# A virtual call declared with another signature (a const, an argument) hides
# the one callers reach through the base, which then runs the base's body:
# the build refuses it, with GCC as with clang.
set(HB_WARNINGS -Wall -Wextra -Woverloaded-virtual -Werror=overloaded-virtual)

# Precompiled headers: one for each level of Qt a target compiles against
# (Core, Gui, Widgets), each built once and shared by every library and
# program of that level that names no PCH of its own (a precompiled header
# is about 100 MB; one per library filled the disk). Each holds the Qt and
# standard headers most files of its level include: parsing them again in
# every batch was a fifth of the build's compile time (the headers alone of
# a main window batch took 5 CPU-s). A target gets the highest level its
# links bring (hb_pick_pchs, once every target is defined), so a library
# free of widgets never sees their declarations. No header in them tests a
# Qt module's macro (QT_WIDGETS_LIB and the like differ between targets;
# the QtTest headers test them, and stay out).
set(HB_PCH_CORE <QtGlobal> <QString> <QByteArray> <QList> <QStringList> <QHash> <QSet> <QMap>
  <QObject> <QPointer> <QFile> <QFileInfo> <QDir> <QCoreApplication> <QDebug> <QTimer> <QUrl>
  <QRegularExpression> <QElapsedTimer> <QBuffer> <QPointF> <QRect> <QVariant>
  <QJsonDocument> <QJsonObject> <QJsonArray>
  <vector> <memory> <algorithm> <functional> <cmath> <cstdint> <cstring> <limits> <utility>)
set(HB_PCH_GUI <QImage> <QPainter> <QPixmap> <QColor> <QAction> <QIcon> <QMouseEvent> <QKeyEvent>
  <QFont> <QFontMetrics> <QGuiApplication>)
set(HB_PCH_WIDGETS <QWidget> <QApplication> <QDialog> <QLabel> <QPushButton> <QLineEdit>
  <QVBoxLayout> <QHBoxLayout> <QComboBox> <QCheckBox> <QToolButton> <QMenu> <QTabWidget>
  <QDialogButtonBox> <QMessageBox> <QProgressDialog>)

# _hb_pch_carrier(NAME LINKS... HEADERS...): an object library whose only
# source carries the precompiled header NAME. The carrier file is written
# only when its text changes (file(CONFIGURE)): rewritten by every configure,
# as `make build`, `make test` and `make run` each run one, its new time
# rebuilt the header and all that uses it.
function(_hb_pch_carrier NAME)
  cmake_parse_arguments(ARG "" "" "LINKS;HEADERS;OPTIONS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${NAME}.cpp CONTENT "// Only here to carry a shared precompiled header.\n")
  add_library(${NAME} OBJECT ${CMAKE_BINARY_DIR}/${NAME}.cpp)
  target_link_libraries(${NAME} PRIVATE ${ARG_LINKS})
  target_compile_options(${NAME} PRIVATE ${HB_WARNINGS} ${ARG_OPTIONS})
  set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(${NAME} PRIVATE ${ARG_HEADERS})
endfunction()

_hb_pch_carrier(hb_pch LINKS Qt6::Core HEADERS ${HB_PCH_CORE})
_hb_pch_carrier(hb_pch_gui LINKS Qt6::Gui HEADERS ${HB_PCH_CORE} ${HB_PCH_GUI})
_hb_pch_carrier(hb_pch_widgets LINKS Qt6::Widgets HEADERS ${HB_PCH_CORE} ${HB_PCH_GUI} ${HB_PCH_WIDGETS})

# Programs the build runs or ships beside the libraries (data writers, the
# launcher, the fuzz targets' code) use the same ones: loading one costs
# about half of what parsing its headers in each file would.
function(hb_shared_pch TGT)
  set_property(GLOBAL APPEND PROPERTY HB_PCH_USERS ${TGT})
endfunction()

# _hb_qt_level(TGT OUT): Widgets, Gui, Core or nothing, the highest Qt module
# TGT compiles against: its own links and what those pass on (a static
# library's private links pass on no headers and are left out).
function(_hb_qt_level TGT OUT)
  get_target_property(_todo ${TGT} LINK_LIBRARIES)
  set(_seen)
  set(_level)
  while(_todo)
    list(POP_FRONT _todo _lib)
    if(_lib MATCHES "^\\$<" OR _lib IN_LIST _seen OR NOT TARGET ${_lib})
      continue()
    endif()
    list(APPEND _seen ${_lib})
    if(_lib MATCHES "^Qt6?::Widgets$")
      set(_level Widgets)
    elseif(_lib MATCHES "^Qt6?::Gui$" AND NOT _level STREQUAL "Widgets")
      set(_level Gui)
    elseif(_lib MATCHES "^Qt6?::Core$" AND NOT _level)
      set(_level Core)
    endif()
    get_target_property(_next ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(APPEND _todo ${_next})
    endif()
  endwhile()
  set(${OUT} ${_level} PARENT_SCOPE)
endfunction()

# _hb_reuse_pchs(PROPERTY WIDGETS GUI CORE NONE): each target the global
# PROPERTY lists takes the carrier named for its Qt level (NONE for a target
# without Qt); "-" names no carrier.
function(_hb_reuse_pchs PROPERTY WIDGETS GUI CORE NONE)
  get_property(_users GLOBAL PROPERTY ${PROPERTY})
  foreach(_tgt IN LISTS _users)
    _hb_qt_level(${_tgt} _level)
    if(_level STREQUAL "Widgets")
      set(_carrier ${WIDGETS})
    elseif(_level STREQUAL "Gui")
      set(_carrier ${GUI})
    elseif(_level STREQUAL "Core")
      set(_carrier ${CORE})
    else()
      set(_carrier ${NONE})
    endif()
    if(NOT _carrier STREQUAL "-")
      target_precompile_headers(${_tgt} REUSE_FROM ${_carrier})
    endif()
  endforeach()
endfunction()

# Once every target is defined (and linked), each library, program and test
# program takes the precompiled header of its level. A test program at the Gui
# level takes the Core one (no carrier brings GoogleTest with Gui alone), and
# one without Qt takes none.
function(hb_pick_pchs)
  _hb_reuse_pchs(HB_PCH_USERS hb_pch_widgets hb_pch_gui hb_pch hb_pch)
  _hb_reuse_pchs(HB_TEST_PCH_USERS hb_test_pch_widgets hb_test_pch hb_test_pch -)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL hb_pick_pchs)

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
# Nor do they carry line tables in the ordinary build, as the libraries do:
# writing them was a tenth of a test batch's compile time (the editor's tests
# 27.5 -> 25.0 CPU-s). A test's failure names its file and line without them,
# a crash's backtrace its functions, and the code under test keeps its lines.
# For a debugger in a test, HB_FULL_DEBUG_INFO=ON (or a Debug build) gives
# every file full debug info; sanitizer and fuzz builds keep theirs.
if(NOT HB_FULL_DEBUG_INFO AND NOT HB_FUZZ AND NOT HB_SANITIZE)
  list(APPEND HB_TEST_OPT $<$<CONFIG:RelWithDebInfo>:-g0>)
endif()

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

# The test programs share two of their own, GoogleTest with the libraries'
# Core headers and with their Widgets ones, built as the test programs'
# sources are; a test program gets the one of its level, one without Qt none.
# GoogleMock stays out (no test uses its matchers; it would add a tenth to
# what every batch loads).
if(NOT HB_FUZZ)
  set(_hb_test_pch_options ${HB_TEST_OPT} $<$<AND:$<BOOL:${HB_UNITY}>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  _hb_pch_carrier(hb_test_pch LINKS Qt6::Core GTest::gtest OPTIONS ${_hb_test_pch_options}
    HEADERS <gtest/gtest.h> ${HB_PCH_CORE} <QTemporaryDir>)
  _hb_pch_carrier(hb_test_pch_widgets LINKS Qt6::Widgets GTest::gtest OPTIONS ${_hb_test_pch_options}
    HEADERS <gtest/gtest.h> ${HB_PCH_CORE} <QTemporaryDir> ${HB_PCH_GUI} ${HB_PCH_WIDGETS})
endif()

# hb_test_pch(TGT...): TGT compiles with the test programs' precompiled header
# of its level.
function(hb_test_pch)
  set_property(GLOBAL APPEND PROPERTY HB_TEST_PCH_USERS ${ARGN})
endfunction()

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
    hb_shared_pch(${NAME})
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
  hb_test_pch(${_exe})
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
