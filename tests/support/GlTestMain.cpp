// Test entry for OpenGL tests: a private Xvfb, llvmpipe and a QApplication on it.
// A machine where no context can be made fails the run; GL tests never skip.
#include "GlEnvironment.h"
#include "TestEnvironment.h"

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
    if (!GlEnvironment::checkContext(&error)) {
        std::fprintf(stderr, "OpenGL test set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    return RUN_ALL_TESTS();
}
