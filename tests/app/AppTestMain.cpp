// The application entry's tests run inside the program's own application
// object, offscreen, in a private HOME, XDG folders and TMPDIR. The program
// started as a process draws its GL views on a private Xvfb with llvmpipe.
#include "GlEnvironment.h"
#include "TestEnvironment.h"

#include "account/CredentialStore.h"
#include "app/TykApplication.h"

#include <gtest/gtest.h>

#include <cstdio>

QString g_displayError;

int main(int argc, char** argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray ownPlatform = qgetenv("QT_QPA_PLATFORM");
    if (!GlEnvironment::start(&g_displayError))
        std::fprintf(stderr, "app_tests: no X server for the program: %s\n", qPrintable(g_displayError));
    qputenv("QT_QPA_PLATFORM", ownPlatform.isEmpty() ? QByteArray("offscreen") : ownPlatform);
    CredentialStore::usePrivateFileOnly(true);
    TykApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
