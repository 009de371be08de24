// Test entry for libraries that need a Qt event loop but no display.
#include "RunAllTests.h"
#include "TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return runAllTests();
}
