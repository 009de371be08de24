// The stand-in ends with the test program that started it, however that
// program ends: a test that aborts or is killed leaves no server behind.
#include "WebServiceProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Set in the copy of this program that plays the dying test: how it dies.
const char* const dyingVariable = "HB_STANDIN_PARENT_DIES";

// Whether the process has ended: gone, or a zombie its new parent has not
// reaped yet.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name < 0 || text.mid(name + 2, 1) == "Z";
}

// The dying program: starts the stand-in, tells its process id and dies
// without stopping it.
[[noreturn]] void startAndDie(const QByteArray& how)
{
    WebServiceProcess service;
    if (!service.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(service.error()));
        std::_Exit(2);
    }
    std::printf("stand-in %lld\n", static_cast<long long>(service.processId()));
    std::fflush(stdout);
    if (how == "abort") {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    ::kill(::getpid(), SIGKILL);
    std::_Exit(3);
}

} // namespace

TEST(StandInLifetime, EndsWhenTheProgramThatStartedItDies)
{
    const QByteArray how = qgetenv(dyingVariable);
    if (!how.isEmpty())
        startAndDie(how);
    for (const char* way : {"abort", "kill"}) {
        QProcess dying;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(dyingVariable), QString::fromLatin1(way));
        dying.setProcessEnvironment(environment);
        dying.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StandInLifetime.EndsWhenTheProgramThatStartedItDies")});
        ASSERT_TRUE(dying.waitForFinished(60000)) << way;
        EXPECT_EQ(dying.exitStatus(), QProcess::CrashExit) << way << ": " << dying.readAllStandardError().toStdString();
        qint64 pid = 0;
        for (const QByteArray& line : dying.readAllStandardOutput().split('\n'))
            if (line.startsWith("stand-in "))
                pid = line.mid(9).trimmed().toLongLong();
        ASSERT_GT(pid, 0) << way;
        QElapsedTimer waited;
        waited.start();
        while (!ended(pid) && waited.elapsed() < 10000)
            QThread::msleep(20);
        EXPECT_TRUE(ended(pid)) << way << ": the stand-in " << pid << " outlived its test program";
        if (!ended(pid))
            ::kill(pid_t(pid), SIGKILL); // only the stand-in this test had started
    }
}
