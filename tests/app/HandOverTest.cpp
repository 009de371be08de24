#include "app/HandOver.h"
#include "core/CrashReporter.h"
#include "core/IpcRequest.h"
#include "core/IpcRequestQueue.h"
#include "core/IpcServerPorts.h"
#include "core/IpcServerThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

TEST(HandOverWait, OneAttemptWhenNoOtherInstanceLives)
{
    int attempts = 0;
    EXPECT_FALSE(HandOver::reachInstance([&] { return ++attempts, false; }, [] { return false; }, {}));
    EXPECT_EQ(attempts, 1);
}

TEST(HandOverWait, RetriesInStepsUntilTheLimit)
{
    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(HandOver::reachInstance([&] { return ++attempts, false; }, [] { return true; }, {300, 50}));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_GE(attempts, 4);
    EXPECT_LE(attempts, 8);
}

TEST(HandOverWait, SlowAttemptsCountInTheLimit)
{
    // Each client may wait seconds for an answer; the limit is wall time,
    // not the number of sleeps.
    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    const auto slow = [&] {
        ++attempts;
        QThread::msleep(150);
        return false;
    };
    EXPECT_FALSE(HandOver::reachInstance(slow, [] { return true; }, {400, 10}));
    EXPECT_LE(attempts, 3);
    EXPECT_LT(clock.elapsed(), 800);
}

TEST(HandOverWait, StopsWhenAnAttemptSucceedsOrTheOtherEnds)
{
    int attempts = 0;
    EXPECT_TRUE(HandOver::reachInstance([&] { return ++attempts == 3; }, [] { return true; }, {5000, 10}));
    EXPECT_EQ(attempts, 3);

    attempts = 0;
    int checks = 0;
    EXPECT_FALSE(HandOver::reachInstance([&] { return ++attempts, false; }, [&] { return ++checks < 3; },
                                         {5000, 10}));
    EXPECT_EQ(attempts, 3);
}

namespace {

// A first instance's listener in this process, on all of the profile's
// ports: a hand-over that reaches one takes it off this process's list (as a
// second start, which then ends), and these tests play both sides, again at
// each repeat.
class Listener {
public:
    Listener() : server(&queue)
    {
        IpcServerPorts::reset(IpcServerPorts::portsFor(IpcServerPorts::profileKey()));
        server.start();
    }
    ~Listener() { server.stopServer(); }

    bool waitListening()
    {
        for (int i = 0; i < 200 && server.port() == 0; ++i)
            QThread::msleep(10);
        return server.port() != 0;
    }
    QString next()
    {
        for (int i = 0; i < 300 && queue.count() == 0; ++i)
            QThread::msleep(10);
        return queue.dequeue();
    }

    IpcRequestQueue queue;
    IpcServerThread server;
};

} // namespace

TEST(HandOver, SendsTheFilesWithTheirModeToARunningInstance)
{
    Listener first;
    ASSERT_TRUE(first.waitListening());
    const QStringList args{"hobbelstane", "-t", "rel/board.hbp"};
    const AppArguments::Desktop desktop = AppArguments::parseDesktop(args, "/home/u/launch");
    bool armed = false;
    ASSERT_TRUE(HandOver::tryHandOver(desktop, 0, armed, {0, 10}));
    const IpcRequest::Parsed request = IpcRequest::parse(first.next());
    EXPECT_EQ(request.command, "open");
    EXPECT_TRUE(request.hasMode);
    EXPECT_EQ(request.mode, 5u);
    EXPECT_EQ(request.paths, QList<QString>{"/home/u/launch/rel/board.hbp"});
}

TEST(HandOver, WithoutFilesSendsNotify)
{
    Listener first;
    ASSERT_TRUE(first.waitListening());
    bool armed = false;
    ASSERT_TRUE(HandOver::tryHandOver(AppArguments::parseDesktop({"hobbelstane"}, "/"), 0, armed, {0, 10}));
    EXPECT_EQ(IpcRequest::parse(first.next()).command, "notify");
}

TEST(HandOver, NoInstanceLeavesTheStartToGoOn)
{
    bool armed = true;
    EXPECT_FALSE(HandOver::tryHandOver(AppArguments::parseDesktop({"hobbelstane", "a.hbp"}, "/"), 0, armed,
                                       {0, 10}));
    EXPECT_TRUE(armed); // not re-read without a live instance named in the marker
}
