// hb-run: "make run". Starts the web services' stand-in on a free loopback
// port, prepares a private profile whose settings point at it and which holds
// the demo account's sign-in, runs the program in that profile, and stops the
// stand-in by its process id when the program ends.
//
//   hb-run --profile DIR [--program PATH] [--setup-only] [-- program arguments]
#include "app/RunProfile.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: hb-run --profile DIR [--program PATH] [--setup-only] [-- arguments]\n");
}

} // namespace

int main(int argc, char** argv)
{
    QString profileDir;
    QString program = QStringLiteral(HB_PROGRAM);
    bool setupOnly = false;
    QStringList programArgs;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--profile") && i + 1 < argc) {
            profileDir = QString::fromLocal8Bit(argv[++i]);
        } else if (a == QLatin1String("--program") && i + 1 < argc) {
            program = QString::fromLocal8Bit(argv[++i]);
        } else if (a == QLatin1String("--setup-only")) {
            setupOnly = true;
        } else if (a == QLatin1String("--")) {
            for (++i; i < argc; ++i)
                programArgs << QString::fromLocal8Bit(argv[i]);
        } else {
            usage();
            return 2;
        }
    }
    if (profileDir.isEmpty()) {
        usage();
        return 2;
    }

    // The program sees the user's display; this launcher needs none.
    const QProcessEnvironment userEnv = QProcessEnvironment::systemEnvironment();
    RunProfile profile(profileDir);
    profile.enter();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    if (!profile.startService(QStringLiteral(HB_WEBSERVICE_PROGRAM))) {
        std::fprintf(stderr, "make run: %s\n", qPrintable(profile.error()));
        return 1;
    }
    std::printf("make run: web services' stand-in at %s (process %lld); profile in %s\n",
                qPrintable(profile.serviceBase().toString()), profile.servicePid(), qPrintable(profile.folder()));
    std::fflush(stdout);
    if (!profile.writeSettings()) {
        std::fprintf(stderr, "make run: the profile's settings could not be written\n");
        profile.stopService();
        return 1;
    }
    if (!profile.signInDemo())
        std::fprintf(stderr, "make run: %s; sign in on the login page (see README)\n", qPrintable(profile.error()));

    int status = 0;
    if (!setupOnly) {
        QProcess child;
        child.setProcessEnvironment(profile.environment(userEnv));
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.setInputChannelMode(QProcess::ForwardedInputChannel);
        child.start(program, programArgs);
        if (!child.waitForStarted(30000)) {
            std::fprintf(stderr, "make run: %s did not start: %s\n", qPrintable(program),
                         qPrintable(child.errorString()));
            status = 1;
        } else {
            child.waitForFinished(-1);
            status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
        }
    }
    profile.stopService();
    std::printf("make run: web services' stand-in stopped\n");
    return status;
}
