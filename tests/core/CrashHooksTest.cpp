/*
 * Checks what is left behind when the program crashes, and where its log lines go during a start.
 * Each run is a child process with a temporary folder as its home, so a crash can't take the tests
 * with it and no real log is touched. The tests then read the exit code, standard error and the
 * log files below that folder. Exit code 1 stands for a signal or fatal message, 3 for an uncaught
 * exception. The root folder must stay alive until the files are read, as QTemporaryDir removes
 * it.
 */
#include "ChildProcess.h"
#include "support/Absent.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace crashhookstest {

namespace {

// A file that can't be opened reads as empty, so a check that some text is absent also passes if
// there is no file.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// The home folder here is the one startChild() makes below root.
QString logOf(const QTemporaryDir& root)
{
    return readFile(root.path() + "/home/Hobbelstane6/hblog.txt");
}

} // namespace

TEST(CrashHooks, FatalSignalLeavesBannerAndExitCodeOne)
{
    QTemporaryDir root;
    const ChildResult r = runChild(root.path(), {"segv"});
    // The hook writes its banner and ends the process itself with code 1. Had the signal killed
    // the child, the status would be CrashExit.
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 1);
    const QString banner = QString("=== SIGNAL %1 RECEIVED ===").arg(SIGSEGV);
    const QString end = QString("=== END SIGNAL %1 ===").arg(SIGSEGV);
    // The report must reach the log file as well as standard error, with its start before its end.
    for (const QString& text : {logOf(root), r.err}) {
        EXPECT_TRUE(text.contains(banner)) << text.toStdString();
        EXPECT_TRUE(text.contains(end));
        EXPECT_LT(text.indexOf(banner), text.indexOf(end));
    }
}

TEST(CrashHooks, UncaughtExceptionsExitWithCodeThree)
{
    // An exception derived from std::exception is reported with its what() text; a thrown int has
    // none and gets a fixed line instead.
    const struct {
        const char* mode;
        const char* detail;
    } cases[] = {{"throw", "  what(): the board ran away"}, {"throw-int", "  (non-standard exception)"}};
    for (const auto& c : cases) {
        QTemporaryDir root;
        const ChildResult r = runChild(root.path(), {c.mode});
        EXPECT_EQ(r.status, QProcess::NormalExit) << c.mode;
        EXPECT_EQ(r.exitCode, 3) << c.mode;
        const QString log = logOf(root);
        EXPECT_TRUE(log.contains("\n=== TERMINATE HANDLER (exception not caught) ===\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains(c.detail)) << log.toStdString();
    }
}

// Log lines held back to go out together are written before the crash's
// banner: a crash loses none of them.
TEST(CrashHooks, LinesHeldBackGoOutBeforeTheBanner)
{
    const struct {
        const char* mode;
        int exitCode;
        const char* banner;
    } cases[] = {{"held-segv", 1, "=== SIGNAL"}, {"held-throw", 3, "=== TERMINATE HANDLER"}};
    for (const auto& c : cases) {
        QTemporaryDir root;
        const ChildResult r = runChild(root.path(), {c.mode});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.mode;
        const QString log = logOf(root);
        const qsizetype held = log.indexOf("held one\nheld two\n");
        EXPECT_GE(held, 0) << c.mode << "\n" << log.toStdString();
        // Also fails if the banner is missing, since indexOf() then gives -1, which is below any
        // position found.
        EXPECT_LT(held, log.indexOf(c.banner)) << c.mode;
        // The lines must not be written a second time, by the crash hook and again when their
        // holder goes away.
        EXPECT_EQ(log.count("held one"), 1) << c.mode;
    }
}

TEST(CrashHooks, FatalMessagesEndTheProcessWithCodeOne)
{
    {
        QTemporaryDir root;
        // Here the plain log handler is still installed, so the message is logged without the
        // fatal banner.
        const ChildResult r = runChild(root.path(), {"fatal-util"});
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(logOf(root).contains("fatal before the main window\n"));
    }
    {
        // After the main window's handler: the fatal banner, then the abort
        // reaches the signal hook.
        QTemporaryDir root;
        const ChildResult r = runChild(root.path(), {"fatal-main"});
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 1);
        const QString log = logOf(root);
        EXPECT_TRUE(log.contains("=== Qt FATAL: fatal in the main window (")) << log.toStdString();
        EXPECT_TRUE(log.contains(QString("=== SIGNAL %1 RECEIVED ===").arg(SIGABRT)));
    }
}

TEST(CrashHooks, ToolRunsGetNoSignalHook)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    HB_ABSENT("the sanitizer's own signal handler ends the child normally");
#endif
    QTemporaryDir root;
    const ChildResult r = runChild(root.path(), {"plain-segv"});
    // The child runs on a plain QCoreApplication, and no hook turns the signal into an exit code,
    // so the signal itself ends it.
    EXPECT_EQ(r.status, QProcess::CrashExit);
    EXPECT_FALSE(logOf(root).contains("=== SIGNAL"));
}

TEST(Log, MessagesGoWhereTheStartHasGot)
{
    QTemporaryDir root;
    ASSERT_EQ(runChild(root.path(), {"log"}).exitCode, 0);
    // Three stages are told apart: the first line goes to the early file alone, the middle one to
    // both files, and the last one to the log alone.
    const QString early = readFile(root.path() + "/runtime/debug_4th.txt");
    const QString log = logOf(root);
    EXPECT_TRUE(early.startsWith("line before the log\n")) << early.toStdString();
    EXPECT_TRUE(early.contains("line between: "));
    EXPECT_FALSE(early.contains("line after"));
    // The debug categories stay out of the user's log.
    EXPECT_FALSE(log.contains("memory (startup): "));
    EXPECT_FALSE(log.contains("perf line"));
    EXPECT_TRUE(log.contains("line between: " + root.path() + "/home/Hobbelstane6/hblog.txt\n"));
    EXPECT_FALSE(log.contains("line before"));
    // The stamp is a number of one to seven digits in brackets, padded with up to six spaces, so
    // "[     42]" and "[1234567]" both match.
    const QRegularExpression stamped("\\n\\[ {0,6}\\d{1,7}\\] line after the main window\\n");
    EXPECT_TRUE(log.contains(stamped)) << log.toStdString();
    // Each line of a message of several gets its stamp.
    const QRegularExpression both("\\n\\[ {0,6}\\d{1,7}\\] first of two lines\\n"
                                  "\\[ {0,6}\\d{1,7}\\] second of two lines\\n");
    EXPECT_TRUE(log.contains(both)) << log.toStdString();

    // The early file is the user's alone.
    const QFileDevice::Permissions perms = QFile::permissions(root.path() + "/runtime/debug_4th.txt");
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));

    // The next start keeps this run's log as the old one.
    ASSERT_EQ(runChild(root.path(), {"log"}).exitCode, 0);
    // Comparing the whole text shows that the first run's log was moved aside complete and not
    // added to.
    EXPECT_EQ(readFile(root.path() + "/home/Hobbelstane6/hblog_old.txt"), log);

    // A tool run leaves both alone.
    const QString current = logOf(root);
    // A third start of the normal kind would have moved the logs on; the tool run writes to a file
    // of its own.
    ASSERT_EQ(runChild(root.path(), {"tool"}).exitCode, 0);
    EXPECT_EQ(logOf(root), current);
    EXPECT_EQ(readFile(root.path() + "/home/Hobbelstane6/hblog_old.txt"), log);
    EXPECT_TRUE(readFile(root.path() + "/home/Hobbelstane6/hblog_tool.txt").contains("line between: "));
}

TEST(Log, DebugCategoriesComeOnWithTheEnvironmentOrTheSetting)
{
    {
        QTemporaryDir root;
        // The rule names the memory category alone, so the perf line must stay out. This shows
        // that categories are switched one by one.
        ASSERT_EQ(runChild(root.path(), {"log"}, 20000, {{"QT_LOGGING_RULES", "hb.memory.debug=true"}}).exitCode, 0);
        const QString log = logOf(root);
        EXPECT_TRUE(log.contains("memory (startup): ")) << log.toStdString();
        EXPECT_TRUE(log.contains("MB total, available unknown\n"));
        EXPECT_FALSE(log.contains("perf line"));
    }
    {
        QTemporaryDir root;
        // This child stores rules for both categories in its own settings before the log starts,
        // so both kinds of line appear without the environment variable.
        ASSERT_EQ(runChild(root.path(), {"log-rules"}).exitCode, 0);
        const QString log = logOf(root);
        EXPECT_TRUE(log.contains("memory (startup): ")) << log.toStdString();
        EXPECT_TRUE(log.contains("perf line"));
    }
}

TEST(Log, EarlyFileDoesNotFollowAPlantedLink)
{
    QTemporaryDir root;
    // Made by hand because startChild() creates the folder only later, and the link must be in
    // place before the child opens its early file.
    QDir().mkpath(root.path() + "/runtime");
    const QString victim = root.path() + "/victim.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, root.path() + "/runtime/debug_4th.txt"));
    // Exit code 0 shows that a link in that place doesn't stop the start; the file it points to
    // must keep its text.
    ASSERT_EQ(runChild(root.path(), {"log"}).exitCode, 0);
    EXPECT_EQ(readFile(victim), "keep me");
}

} // namespace crashhookstest
