// Starting a child process from a program with threads: what the parent sees
// of the child, and that its own threads still hand data over in order
// afterwards. The thread-sanitizer build starts children as plain forks
// (tests/sanitizer/tsan_clone.cpp); these tests hold in every build.

#include <QProcess>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace childstarttest {

// Data one thread writes before a child starts and hands to another thread
// after, under a lock. Under the thread checker a child start that spoilt the
// starting thread's state makes this a reported race (the program then ends
// with the checker's exit status).
TEST(ChildStart, ThreadsStillHandDataOverAfterAChildStarted)
{
    std::mutex lock;
    std::condition_variable handed;
    bool ready = false;
    int data = 0;
    int seen = 0;
    std::thread reader([&] {
        std::unique_lock<std::mutex> held(lock);
        handed.wait(held, [&] { return ready; });
        seen = data;
    });
    data = 42;

    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(child.waitForFinished(20000)) << qPrintable(child.errorString());
    EXPECT_EQ(child.exitCode(), 0);

    {
        std::lock_guard<std::mutex> held(lock);
        ready = true;
    }
    handed.notify_one();
    reader.join();
    EXPECT_EQ(seen, 42);
}

TEST(ChildStart, ParentSeesTheChildsStartOutputAndEnd)
{
    const struct {
        const char* label;
        QString program;
        QStringList arguments;
        QString folder;
        bool starts;
        QString failure; // the start of errorString() when it does not start
        int exitCode;
        QByteArray out;
    } cases[] = {
        {"runs", "/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, {}, true, {}, 3, "out\n"},
        {"no such program", "/nonexistent/program", {}, {}, false, "execvp:", 0, {}},
        {"no such working folder", "/bin/true", {}, "/nonexistent/folder", false, "chdir:", 0, {}},
    };
    for (const auto& c : cases) {
        QProcess child;
        child.setWorkingDirectory(c.folder);
        child.start(c.program, c.arguments);
        EXPECT_EQ(child.waitForStarted(20000), c.starts) << c.label;
        if (!c.starts) {
            EXPECT_EQ(child.error(), QProcess::FailedToStart) << c.label;
            EXPECT_TRUE(child.errorString().startsWith(c.failure))
                << c.label << ": " << qPrintable(child.errorString());
            continue;
        }
        ASSERT_TRUE(child.waitForFinished(20000)) << c.label;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.label;
        EXPECT_EQ(child.exitCode(), c.exitCode) << c.label;
        EXPECT_EQ(child.readAllStandardOutput(), c.out) << c.label;
        EXPECT_EQ(child.readAllStandardError(), "err\n") << c.label;
    }
}

} // namespace childstarttest
