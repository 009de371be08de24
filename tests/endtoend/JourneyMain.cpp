// The end-to-end test program. Run by ctest it is a GoogleTest program whose
// test starts sessions of the journey. A session is this same program started
// by hb-run as "--journey SESSION FOLDER": the program's own start-up builds
// the main window in hb-run's profile, and once the window is shown the
// session's steps drive it; the program then ends as it does for a user.
#include "Journey.h"

#include "RunAllTests.h"
#include "TestEnvironment.h"

#include "app/Startup.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--journey") == 0) {
        const QString session = QString::fromLocal8Bit(argv[2]);
        const QString folder = QString::fromLocal8Bit(argv[3]);
        Startup::Options options;
        options.whenShown = [session, folder](QWidget* main) {
            Journey journey(main, session, folder);
            journey.run();
        };
        // The program sees no arguments of its own.
        return Startup::run(1, argv, options);
    }
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return runAllTests();
}
