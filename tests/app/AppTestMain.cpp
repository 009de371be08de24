// The application entry's tests run inside the program's own application
// object, offscreen, in a private HOME, XDG folders and TMPDIR. The program
// started as a process draws its GL views on a private Xvfb with llvmpipe.
#include "GlEnvironment.h"
#include "RunAllTests.h"
#include "TestEnvironment.h"

#include "account/CredentialStore.h"
#include "app/TykApplication.h"

#include <gtest/gtest.h>

#include <cstdio>

// Only the few tests that start the program on a display need the X server:
// it starts on the first ask, and the tests' own platform stays as it was.
QString programDisplayError()
{
    static bool asked = false;
    static QString error;
    if (!asked) {
        asked = true;
        const QByteArray ownPlatform = qgetenv("QT_QPA_PLATFORM");
        if (!GlEnvironment::start(&error))
            std::fprintf(stderr, "app_tests: no X server for the program: %s\n", qPrintable(error));
        qputenv("QT_QPA_PLATFORM", ownPlatform);
    }
    return error;
}

int main(int argc, char** argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CredentialStore::usePrivateFileOnly(true);
    TykApplication app(argc, argv);
    return runAllTests();
}
