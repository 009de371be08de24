// The end-to-end test program. Run by ctest it is a GoogleTest program whose
// test starts sessions of the journey. A session is this same program started
// by hb-run as "--journey SESSION FOLDER": the program's own start-up builds
// the main window in hb-run's profile, and once the window is shown the
// session's steps drive it; the program then ends as it does for a user.
#include "Journey.h"

#include "TestEnvironment.h"

#include "app/Startup.h"
#include "core/IpcServerPorts.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--journey") == 0) {
        const QString session = QString::fromLocal8Bit(argv[2]);
        const QString folder = QString::fromLocal8Bit(argv[3]);
        // The program's hand-over listens on fixed loopback ports, where any
        // copy of the program already running on this machine would take the
        // session's start for a second one and end it: the session listens on
        // a free port of its own instead.
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) {
                std::fprintf(stderr, "journey: no free loopback port\n");
                return 2;
            }
            IpcServerPorts::reset({probe.serverPort()});
        }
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
    return RUN_ALL_TESTS();
}
