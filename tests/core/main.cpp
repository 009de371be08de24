// Entry of the core tests: a Qt GUI application on the offscreen platform
// (the font service needs the font database) around the tests in a private
// HOME, XDG folders and TMPDIR, or a child mode that a test started.
#include "ChildProcess.h"
#include "RunAllTests.h"
#include "TestEnvironment.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const int child = runChildMode(argc, argv);
    if (child >= 0)
        return child;
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runAllTests();
}
