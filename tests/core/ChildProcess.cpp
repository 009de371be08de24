#include "ChildProcess.h"

#include "TykApplication.h"

#include "core/CrashHooks.h"
#include "core/Log.h"

#include <QDir>
#include <QProcessEnvironment>

#include <csignal>
#include <cstring>
#include <stdexcept>

namespace {

int crashChild(const QString& mode, int argc, char** argv)
{
    const bool plain = mode == "plain-segv";
    QCoreApplication* app = plain ? new QCoreApplication(argc, argv) : new TykApplication(argc, argv);
    openEarlyLog();
    qInstallMessageHandler(logMessageHandler);
    initUtil();
    installCrashHandlers();
    if (mode == "segv" || mode == "plain-segv") {
        std::raise(SIGSEGV);
    } else if (mode == "throw") {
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

int logChild(const QString& mode, int argc, char** argv)
{
    openEarlyLog();
    qInstallMessageHandler(logMessageHandler);
    qDebug("line before the log");
    if (mode == "tool")
        setToolRun(true);
    QCoreApplication app(argc, argv);
    initUtil();
    qDebug("line between: %s", qPrintable(logFilePath()));
    if (mode == "tool")
        return 0;
    installCrashHandlers();
    qInstallMessageHandler(qtMessageHandler);
    qDebug("line after the main window");
    return 0;
}

} // namespace

int runChildMode(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--child") != 0)
        return -1;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    if (mode == "log" || mode == "tool")
        return logChild(mode, argc, argv);
    return crashChild(mode, argc, argv);
}

QProcess* startChild(const QString& root, const QStringList& args)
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
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(v.name, dir);
    }
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    return p;
}

ChildResult runChild(const QString& root, const QStringList& args, int timeoutMs)
{
    QProcess* p = startChild(root, args);
    ChildResult r;
    if (!p->waitForFinished(timeoutMs))
        p->kill();
    p->waitForFinished(1000);
    r.status = p->exitStatus();
    r.exitCode = p->exitCode();
    r.out = QString::fromLocal8Bit(p->readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p->readAllStandardError());
    delete p;
    return r;
}
