// RUN_ALL_TESTS for the test entry points, with the line by which ctest
// reports a run that skipped a test and failed none as skipped: ctest runs a
// whole test suite in one process (cmake/HbTestSuites.cmake), and a skip is
// not a pass.
#pragma once

#include <cstdio>

#include <gtest/gtest.h>

inline int runAllTests()
{
    const int result = RUN_ALL_TESTS();
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (result == 0 && skipped > 0) {
        std::printf("hb-suite: skipped %d test%s, failed none\n", skipped, skipped == 1 ? "" : "s");
        std::fflush(stdout);
    }
    return result;
}
