/*
 * Sends Qt's messages to log files. The early log is reached through a bare descriptor and
 * logMessageHandler(); initUtil() then opens the main log, publishes it as both stream and
 * descriptor, and installs utilMessageHandler(), which passes messages on to the handler before
 * it. qtMessageHandler() is another handler for the same stream, adding time stamps and, for fatal
 * messages, a backtrace.
 */
#include "core/Log.h"

#include "core/FileCopy.h"
#include "core/LogCategories.h"
#include "core/LogStream.h"
#include "core/MemoryStatus.h"
#include "core/TykSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> s_earlyFd{-1};
// Standard error, until initUtil() puts the log file's descriptor here.
std::atomic<int> s_logFd{2};
bool s_toolRun = false;
QtMessageHandler s_previous = nullptr;
QString s_logPath;

} // namespace

QString earlyLogPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return dir + QStringLiteral("/debug_4th.txt");
}

int openEarlyLog()
{
    const QString path = earlyLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::fchmod(fd, 0600); // a file left by an older run may have been readable by others
    // A failed open stores -1, which logMessageHandler() takes to mean that there is no early log.
    setEarlyLogDescriptor(fd);
    return fd;
}

int earlyLogDescriptor()
{
    return s_earlyFd.load();
}

void setEarlyLogDescriptor(int fd)
{
    s_earlyFd.store(fd);
}

void setToolRun(bool on)
{
    // Has to be set before initUtil(), which chooses the log's file name by it.
    s_toolRun = on;
}

bool toolRun()
{
    return s_toolRun;
}

int logDescriptor()
{
    return s_logFd.load();
}

void setLogDescriptor(int fd)
{
    s_logFd.store(fd);
}

void logMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const int fd = s_earlyFd.load();
    if (fd < 0)
        return;
    const QByteArray line = (message + QLatin1Char('\n')).toLocal8Bit();
    [[maybe_unused]] const ssize_t n = ::write(fd, line.constData(), size_t(line.size()));
}

QString logFilePath()
{
    return s_logPath;
}

// Meant to run once: a second call could get utilMessageHandler() back as the previous handler,
// which would then call itself without end.
void initUtil()
{
    std::srand(unsigned(std::time(nullptr)));
    // Debug lines off, then the user's own rules, before the first line.
    applyLogRules(TykSettings().value(QLatin1String(logRulesKey)).toString());
    const QString lib = TykSettings::libraryDir();
    if (s_toolRun) {
        s_logPath = lib + QStringLiteral("/hblog_tool.txt");
    } else {
        const QString old = lib + QStringLiteral("/hblog_old.txt");
        s_logPath = lib + QStringLiteral("/hblog.txt");
        // The last run's log must be copied before the fopen() below, whose "w" mode empties it.
        // Tool runs skip this, so they leave both of these files untouched.
        QFile::remove(old);
        if (QFileInfo::exists(s_logPath))
            fileCopy(s_logPath, old);
    }
    FILE* f = std::fopen(QFile::encodeName(s_logPath).constData(), "w");
    if (!f)
        f = std::fopen("/dev/null", "w");
    if (f) {
        // Unbuffered, so lines already written are not lost when the process ends abruptly.
        std::setvbuf(f, nullptr, _IONBF, 0);
        s_previous = qInstallMessageHandler(utilMessageHandler);
    } else {
        // With neither the log nor /dev/null open, output goes to stdout and Qt's current handler
        // stays in place.
        f = stdout;
    }
    setLogStream(f);
    setLogDescriptor(fileno(f));
    unsigned long long total = 0;
    memStatus(&total, nullptr);
    qCDebug(lcMemory, "memory (%s): %llu MB total, available unknown", "startup", total / (1024ull * 1024ull));
}

void utilMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (FILE* f = logStream()) {
        const QByteArray line = message.toLatin1();
        std::fprintf(f, "%s\n", line.constData());
        std::fflush(f);
    }
    // _exit() skips exit handlers and static destructors, and the previous handler does not see a
    // fatal message.
    if (type == QtFatalMsg)
        ::_exit(1);
    if (s_previous)
        s_previous(type, context, message);
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static QElapsedTimer clock;
    FILE* f = logStream();
    if (f) {
        // The clock starts with the first message logged here, so that one is stamped 0; 1234 ms
        // later the stamp reads "[   1234]".
        if (!clock.isValid())
            clock.start();
        // A message of several lines stamps each, as one message a line does.
        const long long at = clock.elapsed();
        for (const QStringView line : QStringView(message).split(QLatin1Char('\n'))) {
            const QByteArray text = line.toLocal8Bit();
            std::fprintf(f, "[%7lld] %s\n", at, text.constData());
        }
        std::fflush(f);
    }
    if (type != QtFatalMsg)
        return;
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(f ? f : stderr, "=== Qt FATAL: %s (%s:%d) ===\n", text.constData(),
                 context.file ? context.file : "?", context.line);
    // The backtrace goes straight to the descriptor, past the stream's buffer, so the message is
    // flushed first to stand above it.
    std::fflush(f ? f : stderr);
    void* frames[50];
    const int n = backtrace(frames, 50);
    backtrace_symbols_fd(frames, n, 2);
    // When the log is standard error itself, the backtrace is not written twice.
    if (logDescriptor() != 2)
        backtrace_symbols_fd(frames, n, logDescriptor());
    std::fflush(stderr);
}
