# Included by ctest before it runs the tests (hb_test's TEST_INCLUDE_FILES),
# when the test program is newer than its list: lists the program's tests and
# writes HB_SUITES_FILE with one ctest entry per test suite, each running all
# of that suite's tests in one process. A process loads Qt (and, in the GL
# programs, often Mesa) once for the suite instead of once for each test,
# and a test that crashes still names its suite.
#
# HB_SUITES_EXE       the test program
# HB_SUITES_PREFIX    the start of its entries' names (its folder under tests/
#                     and a slash: suites of one name live in several programs)
# HB_SUITES_FILE      the ctest file to write
# HB_SUITES_DIR       the working folder of its tests
# HB_SUITES_PROPS     the properties every entry takes, as bracket arguments
# HB_SUITES_TIMEOUT   seconds the listing may take

execute_process(COMMAND "${HB_SUITES_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${HB_SUITES_DIR}"
  TIMEOUT ${HB_SUITES_TIMEOUT}
  OUTPUT_VARIABLE _hb_out
  ERROR_VARIABLE _hb_err
  RESULT_VARIABLE _hb_rc)
if(NOT _hb_rc EQUAL 0)
  message(FATAL_ERROR "${HB_SUITES_EXE} --gtest_list_tests failed (${_hb_rc}):\n${_hb_out}\n${_hb_err}")
endif()

# A suite's line is its name and a dot at the line's start (a typed suite's
# comment after it); its tests are the indented lines below. A comment may
# hold anything, so list separators and brackets go before the split.
string(REPLACE ";" " " _hb_out "${_hb_out}")
string(REPLACE "[" " " _hb_out "${_hb_out}")
string(REPLACE "]" " " _hb_out "${_hb_out}")
string(REPLACE "\n" ";" _hb_lines "${_hb_out}")
set(_hb_suites)
set(_hb_suite)
foreach(_hb_line IN LISTS _hb_lines)
  if(_hb_line MATCHES "^([^ #]+)\\.( .*)?$")
    set(_hb_suite "${CMAKE_MATCH_1}")
    set(_hb_enabled_${_hb_suite} FALSE)
    list(APPEND _hb_suites "${_hb_suite}")
  elseif(_hb_suite AND _hb_line MATCHES "^  ([^ ]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT _hb_suite MATCHES "(^|/)DISABLED_")
      set(_hb_enabled_${_hb_suite} TRUE)
    endif()
  endif()
endforeach()

set(_hb_text "")
foreach(_hb_suite IN LISTS _hb_suites)
  set(_hb_name "${HB_SUITES_PREFIX}${_hb_suite}")
  string(APPEND _hb_text
    "add_test([==[${_hb_name}]==] [==[${HB_SUITES_EXE}]==] [==[--gtest_filter=${_hb_suite}.*]==])\n"
    "set_tests_properties([==[${_hb_name}]==] PROPERTIES WORKING_DIRECTORY [==[${HB_SUITES_DIR}]==]"
    # A suite that skipped a test and failed none is reported skipped (the
    # test entry points print the line; a failure is never hidden by it).
    " SKIP_REGULAR_EXPRESSION [==[hb-suite: skipped [0-9]+ tests?, failed none]==] ${HB_SUITES_PROPS})\n")
  if(NOT _hb_enabled_${_hb_suite})
    string(APPEND _hb_text "set_tests_properties([==[${_hb_name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${HB_SUITES_FILE}" "${_hb_text}")
