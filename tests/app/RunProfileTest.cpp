// make run's set-up on its own: the stand-in comes up, the profile's service
// addresses point at it, the demo account is signed in by a stored token, and
// the stand-in is stopped by its process id when the program ends.
#include "app/RunProfile.h"
#include "widgets/Help.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

struct LauncherRun {
    int status = -1;
    QString output;
};

LauncherRun runLauncher(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(HB_RUN_PROGRAM, args);
    LauncherRun run;
    if (!p.waitForFinished(60000))
        return run;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.output = QString::fromLocal8Bit(p.readAll());
    return run;
}

// Running: neither gone nor a zombie that its new parent has not reaped yet
// (a stand-in whose launcher was killed is reaped by whoever adopts it).
bool processAlive(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name < 0 || text.mid(name + 2, 1) != "Z";
}

} // namespace

TEST(RunProfile, SetUpWritesTheAddressesSignsInAndStopsTheStandIn)
{
    QTemporaryDir dir;
    const LauncherRun run = runLauncher({"--profile", dir.path(), "--setup-only"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();

    const QRegularExpression line("stand-in at (http://127\\.0\\.0\\.1:\\d+) \\(process (\\d+)\\)");
    const auto match = line.match(run.output);
    ASSERT_TRUE(match.hasMatch()) << run.output.toStdString();
    const QString base = match.captured(1);
    EXPECT_FALSE(processAlive(match.captured(2).toLongLong()));
    EXPECT_TRUE(run.output.contains("stand-in stopped"));

    QSettings settings(dir.path() + "/home/.config/Hobbelstane/Ver6.conf", QSettings::IniFormat);
    for (const auto& entry : RunProfile::serviceSettings(QUrl(base)))
        EXPECT_EQ(settings.value(entry.first).toString(), entry.second) << entry.first.toStdString();
    EXPECT_EQ(settings.value("account/baseUrl").toString(), base);
    EXPECT_EQ(settings.value("google/tokenEndpoint").toString(), base + "/token");
    EXPECT_EQ(settings.value("genpattern/stl_endpoint").toString(), base + "/genpattern_stl.php");
    EXPECT_EQ(settings.value("update/baseUrl").toString(), base);
    EXPECT_EQ(settings.value("patterns/baseUrl").toString(), base);
    EXPECT_EQ(settings.value("store/baseUrl").toString(), base);
    // Help > Help... and the crash upload read the support site from the same key.
    EXPECT_EQ(settings.value(QLatin1String(Help::baseAddressKey)).toString(), base);
    EXPECT_EQ(settings.value("account/email").toString(), RunProfile::DemoEmail);

    // The sign-in is kept as a token in the profile's private file; never
    // the password, and nothing in the user's own folders.
    QFile credentials(dir.path() + "/home/.config/Hobbelstane/credentials.json");
    ASSERT_TRUE(credentials.open(QIODevice::ReadOnly));
    EXPECT_EQ(credentials.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const QByteArray stored = credentials.readAll();
    EXPECT_TRUE(stored.contains("\"token\""));
    EXPECT_FALSE(stored.contains(RunProfile::DemoPassword));
    QFile conf(settings.fileName());
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_FALSE(conf.readAll().contains(RunProfile::DemoPassword));
}

TEST(RunProfile, ProgramStatusIsPassedOnAndTheStandInStops)
{
    QTemporaryDir dir;
    const LauncherRun ok = runLauncher({"--profile", dir.path(), "--program", "/bin/true"});
    EXPECT_EQ(ok.status, 0) << ok.output.toStdString();
    const LauncherRun failed = runLauncher({"--profile", dir.path(), "--program", "/bin/false"});
    EXPECT_EQ(failed.status, 1) << failed.output.toStdString();
    const auto pid = QRegularExpression("\\(process (\\d+)\\)").match(failed.output).captured(1).toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(processAlive(pid));
}

// A launcher ended from outside (a kill from another terminal, a desktop
// session's end) takes its stand-in with it: nothing is left serving on the
// loopback port.
TEST(RunProfile, TheStandInEndsWhenTheLauncherIsKilled)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        QTemporaryDir dir;
        QProcess launcher;
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.start(HB_RUN_PROGRAM, {"--profile", dir.path(), "--program", "/bin/sleep", "--", "15"});
        ASSERT_TRUE(launcher.waitForStarted(20000)) << signal;
        QString output;
        const QRegularExpression line("\\(process (\\d+)\\)");
        QRegularExpressionMatch match;
        QDeadlineTimer deadline(60000);
        while (!(match = line.match(output)).hasMatch() && !deadline.hasExpired() &&
               launcher.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            output += QString::fromLocal8Bit(launcher.readAll());
        ASSERT_TRUE(match.hasMatch()) << signal << ": " << output.toStdString();
        const qint64 standIn = match.captured(1).toLongLong();
        ASSERT_TRUE(processAlive(standIn)) << signal;

        ::kill(pid_t(launcher.processId()), signal);
        ASSERT_TRUE(launcher.waitForFinished(20000)) << signal;
        QDeadlineTimer gone(10000);
        while (processAlive(standIn) && !gone.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(processAlive(standIn)) << "signal " << signal << " left the stand-in " << standIn << " running";
        if (processAlive(standIn))
            ::kill(pid_t(standIn), SIGKILL);
    }
}

TEST(RunProfile, EnvironmentIsPrivateAndHasNoSessionBus)
{
    QTemporaryDir dir;
    RunProfile profile(dir.path());
    QProcessEnvironment base;
    base.insert("HOME", "/home/someone");
    base.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1/bus");
    base.insert("DISPLAY", ":0");
    const QProcessEnvironment env = profile.environment(base);
    for (const char* key : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        EXPECT_TRUE(env.value(key).startsWith(QDir(dir.path()).absolutePath())) << key;
        EXPECT_TRUE(QFileInfo(env.value(key)).isDir()) << key;
    }
    EXPECT_FALSE(env.contains("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_EQ(env.value("DISPLAY"), ":0");
}
