// Test entry for OpenGL tests: a private Xvfb, llvmpipe and a QApplication on it.
// A machine where no context can be made fails the run; GL tests never skip.
#include "GlEnvironment.h"
#include "RunAllTests.h"
#include "TestEnvironment.h"

#include "core/LoadedModules.h"

#include <QApplication>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists names: no display needed.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QString error;
    if (!GlEnvironment::start(&error)) {
        std::fprintf(stderr, "OpenGL test set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    QApplication app(argc, argv);
    // Under ctest one run of the program checks the context for all of its
    // tests (the fixture hb_test sets up), and the test processes after it
    // leave the driver unloaded unless they draw: loading Mesa and LLVM is
    // most of a GL test process's start-up, and most tests of the GL programs
    // never make a context. Run any other way, each process checks.
    if (!qEnvironmentVariableIsSet("HB_GL_CONTEXT_CHECKED") && !GlEnvironment::checkContext(&error)) {
        std::fprintf(stderr, "OpenGL test set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    const int result = runAllTests();
    // The driver a test's context loaded stays until the process ends (as
    // checkContext keeps it): the display closes with the application.
    keepLoadedModules();
    return result;
}
