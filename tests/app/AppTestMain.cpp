// The application entry's tests run inside the program's own application
// object, in a private HOME, XDG folders and TMPDIR.
#include "TestEnvironment.h"

#include "account/CredentialStore.h"
#include "app/TykApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CredentialStore::usePrivateFileOnly(true);
    TykApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
