/*
 * Holds both ends of the child-process tests. On the parent's side startChild() runs this same
 * program again with "--child" and a private folder tree, and runChild() waits for it and collects
 * exit code and output. On the child's side runChildMode() reads the arguments and picks a mode,
 * which crashes, logs, sleeps or talks to a server. The mode names and exit codes are the contract
 * between the two, so a change on one side must be made in the tests as well.
 */
#include "ChildProcess.h"

#include "TykApplication.h"

#include "core/CrashHooks.h"
#include "core/HeldLog.h"
#include "core/IpcClient.h"
#include "core/IpcServerPorts.h"
#include "core/Log.h"
#include "core/LogCategories.h"
#include "core/TykSettings.h"
#include "core/Version.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Sets up logging and the crash hooks in the order of a program start, then dies in the way mode
// asks for. A mode that matches nothing, or a crash that fails to happen, ends with 9, which
// differs from the 1 and 3 the crash tests expect.
int crashChild(const QString& mode, int argc, char** argv)
{
    const bool plain = mode == "plain-segv";
    QCoreApplication* app = plain ? new QCoreApplication(argc, argv) : new TykApplication(argc, argv);
    openEarlyLog();
    qInstallMessageHandler(logMessageHandler);
    initUtil();
    installCrashHandlers();
    // Lines held back to go out together when the program dies.
    HeldLogLines held;
    if (mode == "held-segv" || mode == "held-throw") {
        held.add("held one");
        held.add("held two");
    }
    if (mode == "segv" || mode == "plain-segv" || mode == "held-segv") {
        std::raise(SIGSEGV);
    } else if (mode == "throw" || mode == "held-throw") {
        // Not caught here, so that it reaches the terminate handler.
        throw std::runtime_error("the board ran away");
    } else if (mode == "throw-int") {
        throw 42;
    } else if (mode == "fatal-util") {
        qFatal("fatal before the main window");
    } else if (mode == "fatal-main") {
        qInstallMessageHandler(qtMessageHandler);
        qFatal("fatal in the main window");
    }
    delete app;
    return 9;
}

// Writes a line at each stage of the start, so that the test can see which file each one reached.
// The calls must keep this order, since each stage changes where messages go.
int logChild(const QString& mode, int argc, char** argv)
{
    openEarlyLog();
    qInstallMessageHandler(logMessageHandler);
    qDebug("line before the log");
    if (mode == "tool")
        setToolRun(true);
    QCoreApplication app(argc, argv);
    // A user who asked for the memory lines in the settings gets them.
    if (mode == "log-rules")
        TykSettings().setValue(QLatin1String(logRulesKey), QStringLiteral("hb.memory.debug=true;hb.perf.debug=true"));
    initUtil();
    qDebug("line between: %s", qPrintable(logFilePath()));
    qCDebug(lcPerf, "perf line");
    if (mode == "tool")
        return 0;
    installCrashHandlers();
    qInstallMessageHandler(qtMessageHandler);
    qDebug("line after the main window");
    qDebug("first of two lines\nsecond of two lines");
    return 0;
}

// --child ipc-client <port> <beta 0|1> <command> [paths...]: 0 sent, 2 no
// server of this edition answered, 3 the request could not be sent.
int ipcClientChild(int argc, char** argv)
{
    // argv[1] is "--child" and argv[2] the mode, so port, beta flag and command fill places 3 to
    // 5. Too few arguments give 4.
    if (argc < 6)
        return 4;
    QCoreApplication app(argc, argv);
    if (std::strcmp(argv[4], "1") == 0) {
        QSettings ver6(QSettings::NativeFormat, QSettings::UserScope, "Hobbelstane", "Ver6");
        ver6.setValue(QStringLiteral("version/") + QString::fromLatin1(Version::s_fullVersion), true);
        ver6.sync();
    }
    TykSettings::settingsApplicationName();
    // Limits the client to the one port given, so it can't reach a server outside the test.
    IpcServerPorts::reset({quint16(std::strtoul(argv[3], nullptr, 10))});
    IpcClient client;
    if (!client.connected())
        return 2;
    const QString command = QString::fromLocal8Bit(argv[5]);
    bool sent = false;
    if (command == "open") {
        QList<QString> paths;
        for (int i = 6; i < argc; ++i)
            paths << QString::fromUtf8(argv[i]);
        sent = client.sendOpenRequest(0, paths);
    } else {
        sent = client.sendRequest(command);
    }
    return sent ? 0 : 3;
}

} // namespace

int runChildMode(int argc, char** argv)
{
    // Returning -1 tells the caller that this is a normal run. "--child" without a mode counts as
    // one too.
    if (argc < 3 || std::strcmp(argv[1], "--child") != 0)
        return -1;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    if (mode == "log" || mode == "log-rules" || mode == "tool")
        return logChild(mode, argc, argv);
    if (mode == "ipc-client")
        return ipcClientChild(argc, argv);
    if (mode == "sleep") {
        QThread::msleep(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 5000);
        return 0;
    }
    // Takes the modes left over, so a misspelt name ends up here and exits with 9.
    return crashChild(mode, argc, argv);
}

// Returns without waiting, and the caller owns the process object. It needs a running application
// object, because applicationFilePath() supplies the program to start.
QProcess* startChild(const QString& root, const QStringList& args, const QMap<QString, QString>& extraEnv)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const struct {
        const char* name;
        const char* sub;
    } vars[] = {{"HOME", "home"},
                {"XDG_CONFIG_HOME", "config"},
                {"XDG_DATA_HOME", "data"},
                {"XDG_CACHE_HOME", "cache"},
                {"XDG_RUNTIME_DIR", "runtime"},
                {"TMPDIR", "tmp"}};
    for (const auto& v : vars) {
        const QString dir = root + "/" + v.sub;
        QDir().mkpath(dir);
        // A runtime folder has to be accessible to its owner alone, or Qt complains about its
        // permissions.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(v.name, dir);
    }
    // Applied after the private folders so that extraEnv can replace one of them. Folders named
    // there are not created.
    for (auto it = extraEnv.constBegin(); it != extraEnv.constEnd(); ++it)
        env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    return p;
}

ChildResult runChild(const QString& root, const QStringList& args, int timeoutMs,
                     const QMap<QString, QString>& extraEnv)
{
    QProcess* p = startChild(root, args, extraEnv);
    ChildResult r;
    if (!p->waitForFinished(timeoutMs))
        p->kill();
    // After a kill this waits for the child to be gone, so that status and exit code are final. If
    // it has already finished, the call returns at once.
    p->waitForFinished(1000);
    r.status = p->exitStatus();
    r.exitCode = p->exitCode();
    r.out = QString::fromLocal8Bit(p->readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p->readAllStandardError());
    delete p;
    return r;
}
