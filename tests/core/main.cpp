// Entry of the core tests: a Qt core application around the tests in a private
// HOME, XDG folders and TMPDIR, or a child mode that a test started.
#include "ChildProcess.h"
#include "TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const int child = runChildMode(argc, argv);
    if (child >= 0)
        return child;
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
