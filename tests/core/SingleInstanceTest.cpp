/*
 * Tests how a second start of the program hands its request to the instance already running. The
 * plain tests check the text alone: the request line, the greeting with its challenge, the ports
 * derived from user and folder, and the queue. The FirstInstance tests run a real server thread in
 * this process and reach it from a child process or a raw socket; an admitted request goes from
 * the server thread into the queue and is delivered to a handler by timeout(). The port list is
 * shared by the whole process, so a test that starts a server or a client sets it with reset()
 * first.
 */
#include "ChildProcess.h"
#include "support/LogCapture.h"

#include "core/IpcClient.h"
#include "core/IpcRequest.h"
#include "core/IpcRequestQueue.h"
#include "core/IpcServerPorts.h"
#include "core/IpcServerThread.h"
#include "core/IpcToken.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

// Stands in for the main window. It keeps a copy of the paths, because the queue passes them by
// non-const reference and the tests look at them after the call has returned.
struct Handler : IpcRequestHandler {
    QList<QPair<IpcRequestMode, QList<QString>>> opened;
    int notified = 0;
    void processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths) override
    {
        opened.append({mode, paths});
    }
    void userNotify() override { ++notified; }
};

// Listening on port 0 lets the system choose. The probe closes on return, so the number comes back
// unbound and a server can take it, or it can serve as a port where nobody listens.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Events of this thread are processed while it waits, which a plain sleep would not do. It returns
// as soon as the condition holds, or false after ms milliseconds.
bool waitFor(const std::function<bool()>& done, int ms)
{
    return QTest::qWaitFor(done, ms);
}

// A first instance in this process, on a free port of its own.
struct FirstInstance : ::testing::Test {
    IpcRequestQueue queue;
    IpcServerThread* server = nullptr;
    quint16 port = 0;

    void SetUp() override
    {
        port = freePort();
        // The list holds this one port, so the wait below can demand exactly that number from the
        // server.
        IpcServerPorts::reset({port});
        server = new IpcServerThread(&queue);
        server->start();
        // The thread begins to listen some time after start() returns; a test that connected
        // earlier would be refused. If this fails, the test body is skipped but TearDown still
        // runs, with server already set.
        ASSERT_TRUE(waitFor([&] { return server->port() == port; }, 3000));
    }
    void TearDown() override
    {
        // The server holds a pointer to the queue, so it has to go first; the queue is a member of
        // the fixture and lives until after TearDown.
        server->stopServer();
        delete server;
    }

    // Runs a child with the arguments ipc-client, port, beta flag and then args, so {"notify"} on
    // port 23456 becomes "ipc-client 23456 0 notify". The child gets this process's
    // XDG_RUNTIME_DIR because the profile depends on it; with another folder it would not take
    // this server for its own.
    ChildResult secondStart(const QStringList& args, bool beta = false)
    {
        QTemporaryDir root;
        return runChild(root.path(),
                        QStringList{"ipc-client", QString::number(port), beta ? "1" : "0"} + args, 20000,
                        {{"XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR")}});
    }

    // Sends raw bytes as some other local program would, "{proof}" standing
    // for the proof that answers this connection's challenge (or the one of
    // `replay` when given). Returns how soon the server hung up, -1 if not.
    qint64 rawSend(QByteArray bytes, int waitMs = 3000, QByteArray* greeting = nullptr,
                   const QByteArray& replay = QByteArray())
    {
        QTcpSocket s;
        s.connectToHost("127.0.0.1", port);
        EXPECT_TRUE(s.waitForConnected(2000));
        EXPECT_TRUE(s.waitForReadyRead(2000));
        const QByteArray hello = s.readAll();
        EXPECT_TRUE(hello.startsWith("Hobbelstane 6.0 (HBserver 1.0) "));
        if (greeting)
            *greeting = hello;
        const QByteArray challenge =
            IpcRequest::challengeOf(QString::fromLatin1(replay.isEmpty() ? hello : replay));
        // Bytes without the placeholder go out unchanged, which is how the tests send wrong or
        // absent proofs.
        bytes.replace("{proof}", IpcRequest::proof(IpcToken::read(), challenge));
        // The time runs from just before the write, not from the connect, so the server's own
        // clock for this connection may already be slightly ahead.
        QElapsedTimer clock;
        clock.start();
        s.write(bytes);
        s.flush();
        // The server may have hung up during the flush, and waiting on an unconnected socket would
        // fail with a warning. The result is therefore read from the socket's state, not from the
        // wait.
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(waitMs);
        return s.state() == QAbstractSocket::UnconnectedState ? clock.elapsed() : -1;
    }
};

} // namespace

TEST(IpcRequest, LinesKeepEveryPath)
{
    // Each path holds something that could break a comma-separated line: a comma, a percent sign
    // and non-ASCII letters, a newline, and nothing at all.
    const QList<QString> paths{"/home/anna/signs,2024/Oak, leaf.tvn", "/tmp/Ærø 50%.tvn",
                               "/tmp/new\nline.tvn", ""};
    const QByteArray line = IpcRequest::openLine("abc", 7, paths);
    EXPECT_TRUE(line.startsWith("HBclient:abc,open,7,"));
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    // admit() takes the line without its newline and returns it without the token:
    // "HBclient:abc,open,7,..." becomes "HBclient,open,7,...", the form that parse() reads.
    const QString queued = IpcRequest::admit(line.chopped(1), "abc");
    EXPECT_TRUE(queued.startsWith("HBclient,open,7,"));
    const IpcRequest::Parsed p = IpcRequest::parse(queued);
    EXPECT_EQ(p.command, "open");
    EXPECT_EQ(p.mode, 7u);
    EXPECT_EQ(p.paths, paths);
    EXPECT_EQ(IpcRequest::forLog(line.chopped(1)).left(20), "HBclient:***,open,7,");
}

TEST(IpcRequest, ProofsAreBoundToTokenAndChallenge)
{
    const QByteArray c1 = IpcRequest::challenge(), c2 = IpcRequest::challenge();
    EXPECT_EQ(c1.size(), 32);
    EXPECT_NE(c1, c2);
    EXPECT_EQ(IpcRequest::proof("tok", c1), IpcRequest::proof("tok", c1));
    EXPECT_NE(IpcRequest::proof("tok", c1), IpcRequest::proof("tok", c2));
    EXPECT_NE(IpcRequest::proof("tok", c1), IpcRequest::proof("other", c1));
    // An empty token or challenge yields no proof at all, so a missing token file or a greeting
    // without a challenge cannot lead to a valid-looking one.
    EXPECT_TRUE(IpcRequest::proof("", c1).isEmpty());
    EXPECT_TRUE(IpcRequest::proof("tok", "").isEmpty());
}

TEST(IpcRequest, GreetingsNameTheProfileThenTheChallenge)
{
    // What counts is the words after the closing parenthesis. Two are profile and challenge, and a
    // single one is the challenge. With three the last is still the challenge, but no profile is
    // reported.
    const struct {
        const char* greeting;
        const char* profile;
        const char* challenge;
    } rows[] = {
        {"Hobbelstane 6.0 (HBserver 1.0) 00ff00ff00ff00ff 0a1b\n", "00ff00ff00ff00ff", "0a1b"},
        {"Hobbelstane 6.0 (HBserver Beta 1.0) k c", "k", "c"},
        {"Hobbelstane 6.0 (HBserver 1.0) 0a1b", "", "0a1b"}, // a server that names no profile
        {"Hobbelstane 6.0 (HBserver 1.0)", "", ""},
        {"Hobbelstane 6.0 (HBserver 1.0) a b c", "", "c"},
        {"no tag", "", ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(IpcRequest::profileOf(r.greeting), QByteArray(r.profile)) << r.greeting;
        EXPECT_EQ(IpcRequest::challengeOf(r.greeting), QByteArray(r.challenge)) << r.greeting;
    }
}

// The ports belong to a user and a profile: another runtime folder or
// another user id gives other ports, the same one the same ports.
TEST(IpcServerPorts, EachUserAndProfileHasPortsOfItsOwn)
{
    QTemporaryDir a, b;
    const QByteArray key = IpcServerPorts::profileKeyOf(1000, a.path());
    EXPECT_EQ(key.size(), 16);
    // Spellings of one folder must give one key, or two starts of the same profile would miss each
    // other. The folder x is not created here, so the path has to be tidied without it existing.
    EXPECT_EQ(IpcServerPorts::profileKeyOf(1000, a.path() + "/"), key);
    EXPECT_EQ(IpcServerPorts::profileKeyOf(1000, a.path() + "/x/.."), key);
    const QList<QByteArray> others{IpcServerPorts::profileKeyOf(1001, a.path()),
                                   IpcServerPorts::profileKeyOf(1000, b.path()),
                                   IpcServerPorts::profileKeyOf(1000, "/run/user/1000")};
    for (const QByteArray& other : others) {
        EXPECT_NE(other, key);
        // The lists must differ as a whole; single ports may still coincide. That is why the
        // greeting names the profile too.
        EXPECT_NE(IpcServerPorts::portsFor(other), IpcServerPorts::portsFor(key)) << other.toStdString();
    }
    EXPECT_EQ(IpcServerPorts::portsFor(key), IpcServerPorts::portsFor(key));
    // This process's key is that of its own runtime folder.
    EXPECT_EQ(IpcServerPorts::profileKey(),
              IpcServerPorts::profileKeyOf(unsigned(::getuid()), qEnvironmentVariable("XDG_RUNTIME_DIR")));

    // Keys that are empty, not hexadecimal or at the top of the range must also give five distinct
    // ports within 20000 to 29999.
    for (const QByteArray& k : others + QList<QByteArray>{key, "", "zz", "ffffffffffffffff"}) {
        const QList<quint16> ports = IpcServerPorts::portsFor(k);
        ASSERT_EQ(ports.size(), 5);
        for (quint16 p : ports) {
            EXPECT_GE(p, 20000);
            EXPECT_LE(p, 29999);
            EXPECT_EQ(ports.count(p), 1);
        }
    }
}

TEST(IpcRequest, AdmitRefusesStrangersAndUnknownKinds)
{
    const struct {
        QByteArray line;
        bool admitted;
    } cases[] = {
        {"HBclient:tok,notify", true},
        {"HBclient:tok,open,0,%2Fa", true},
        {"HBclient:tok,open", true},
        {"HBclient:tok,shutdown", false},
        {"HBclient:bad,notify", false},
        {"HBclient:to,notify", false},
        {"HBclient,notify", false},
        {"HBclient:tok", false},
        {"", false},
    };
    // An empty result is the refusal. Among the refused are "to", a mere beginning of the token,
    // and "HBclient,notify", the form a request has after admission.
    for (const auto& c : cases)
        EXPECT_EQ(!IpcRequest::admit(c.line, "tok").isEmpty(), c.admitted) << c.line.toStdString();
    // An empty expected token admits nobody, not even a line whose token is empty as well.
    EXPECT_TRUE(IpcRequest::admit("HBclient:,notify", "").isEmpty());
}

TEST(IpcRequest, QueueReadsModesAndIgnoresOthers)
{
    const struct {
        QString request;
        const char* command;
        bool hasMode;
        IpcRequestMode mode;
    } cases[] = {
        {"HBclient,open,3,%2Fa", "open", true, 3},
        {"HBclient,open,abc", "open", true, 0},
        {"HBclient,open,4294967296", "open", true, 0},
        {"HBclient,open,4294967295", "open", true, 4294967295u},
        {"HBclient,open", "open", false, 0},
        {"HBclient,notify", "notify", false, 0},
        {"HBclient", "", false, 0},
    };
    // hasMode tells that the field is there, not that it could be read: "abc" gives mode 0 with
    // hasMode set. 4294967296 is one more than 32 bits hold and also gives 0, while 4294967295 is
    // kept.
    for (const auto& c : cases) {
        const IpcRequest::Parsed p = IpcRequest::parse(c.request);
        EXPECT_EQ(p.command, c.command) << c.request.toStdString();
        EXPECT_EQ(p.hasMode, c.hasMode) << c.request.toStdString();
        EXPECT_EQ(p.mode, c.mode) << c.request.toStdString();
    }
}

TEST(IpcRequest, RequestsWaitForTheMainWindow)
{
    IpcRequestQueue queue;
    const QString open = "HBclient,open,0,%2Fa.tvn,%2Fb.tvn", notify = "HBclient,notify",
                  junk = "HBclient,reboot";
    queue.enqueue(&open);
    queue.enqueue(nullptr);
    const QString empty;
    queue.enqueue(&empty);
    queue.enqueue(&junk);
    queue.enqueue(&notify);
    EXPECT_EQ(queue.count(), 3);
    // Without a handler timeout() must leave the requests where they are, or files handed over
    // during startup would be lost.
    queue.timeout();
    EXPECT_EQ(queue.count(), 3);
    Handler h;
    queue.setHandler(&h);
    queue.timeout();
    EXPECT_EQ(queue.count(), 0);
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].second, (QList<QString>{"/a.tvn", "/b.tvn"}));
    // The open request notifies once in addition to delivering its paths, and the notify request
    // once more; the third entry adds nothing.
    EXPECT_EQ(h.notified, 2);
}

TEST_F(FirstInstance, SecondStartHandsOverItsFiles)
{
    const QString first = QString::fromUtf8("/home/anna/Schilder, 2024/Eiche ä.tvn");
    const QString second = "/tmp/plain.tvn";
    const ChildResult r = secondStart({"open", first, second});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The child can exit before the server thread has queued its request, so the count is waited
    // for.
    ASSERT_TRUE(waitFor([&] { return queue.count() == 1; }, 3000));

    Handler h;
    queue.setHandler(&h);
    queue.timeout();
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].first, 0u);
    EXPECT_EQ(h.opened[0].second, (QList<QString>{first, second}));
    EXPECT_EQ(h.notified, 1);

    EXPECT_EQ(secondStart({"notify"}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return queue.count() == 1; }, 3000));
    queue.timeout();
    EXPECT_EQ(h.notified, 2);

    // The token that proves it is the same user is the user's alone.
    const QFileDevice::Permissions perms = QFile::permissions(IpcToken::path());
    // Once reading and writing by the owner are masked out, no bit may remain: nothing for group
    // or others, and no execute bit.
    EXPECT_EQ(perms & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                        QFileDevice::WriteUser),
              QFileDevice::Permissions());
}

TEST_F(FirstInstance, StrangersAreRefused)
{
    LogCapture log;
    EXPECT_GE(rawSend("HBclient:0123456789abcdef,notify\n"), 0);
    EXPECT_GE(rawSend("HBclient,open,0,/etc/passwd\n"), 0);
    EXPECT_GE(rawSend("HBclient:{proof},reboot\n"), 0);
    // The token itself is not the proof, and a proof does not carry over to
    // another connection.
    EXPECT_GE(rawSend("HBclient:" + IpcToken::read() + ",notify\n"), 0);
    // This refused request serves to collect a greeting. The next call answers that old challenge
    // on a new connection, which has a challenge of its own.
    QByteArray earlier;
    EXPECT_GE(rawSend("HBclient:{proof},shutdown\n", 3000, &earlier), 0);
    EXPECT_GE(rawSend("HBclient:{proof},notify\n", 3000, nullptr, earlier), 0);
    // The condition never holds, so this simply lets 200 ms pass; a request admitted by mistake
    // would have time to reach the queue before it is counted.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(queue.count(), 0);
    EXPECT_TRUE(log.contains("ipcServer: request refused"));
    EXPECT_FALSE(log.contains(QString::fromLatin1(IpcToken::read()))); // never logged

    // A connection that does not start with the tag is dropped at once.
    const qint64 foreign = rawSend("GET / HTTP/1.1\r\n\r\n");
    EXPECT_GE(foreign, 0);
    // A silent client is dropped after about a second, so staying below 900 ms shows that the
    // wrong tag ended the connection and not that timeout.
    EXPECT_LT(foreign, 900);
    EXPECT_EQ(queue.count(), 0);

    // With the right token the same way in works.
    EXPECT_GE(rawSend("HBclient:{proof},notify\n"), 0);
    EXPECT_TRUE(waitFor([&] { return queue.count() == 1; }, 2000));
}

TEST_F(FirstInstance, SilentClientIsDroppedAfterASecond)
{
    const qint64 dropped = rawSend("", 3000);
    // The lower bound is a little under a second because the server's wait can begin before the
    // clock in rawSend does.
    EXPECT_GE(dropped, 900);
    EXPECT_LT(dropped, 2500);
    EXPECT_EQ(queue.count(), 0);
}

// A start of another profile (another runtime folder: another user, or a
// second profile of the same one) that meets this server on its port leaves
// it at the greeting: it finds no instance of its own and says nothing.
TEST_F(FirstInstance, AStartOfAnotherProfileIsNotHandedOver)
{
    LogCapture log;
    QTemporaryDir root;
    // Unlike secondStart, this passes no XDG_RUNTIME_DIR of the parent. Exit code 2 is what the
    // child returns when it finds no instance of its own.
    const ChildResult r = runChild(root.path(), {"ipc-client", QString::number(port), "0", "open", "/tmp/a.tvn"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(queue.count(), 0);
    // An empty queue would also fit a request that was sent and then refused, so the log is
    // checked as well.
    EXPECT_FALSE(log.contains("ipcServer: received request"));
    // The same start in this profile is handed over.
    EXPECT_EQ(secondStart({"notify"}).exitCode, 0);
    EXPECT_TRUE(waitFor([&] { return queue.count() == 1; }, 3000));
}

TEST_F(FirstInstance, BetaStartIgnoresTheReleaseServer)
{
    // Port and runtime folder are those of the running server; the beta flag alone makes the child
    // pass it by.
    EXPECT_EQ(secondStart({"notify"}, true).exitCode, 2);
    EXPECT_EQ(queue.count(), 0);
}

TEST(SingleInstance, NoServerWhenEveryPortIsTaken)
{
    // Keeps listening to the end of the test, so the single port in the list stays occupied for
    // both the server and the client.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress("127.0.0.1"), 0));
    IpcServerPorts::reset({taken.serverPort()});
    IpcRequestQueue queue;
    IpcServerThread server(&queue);
    server.start();
    EXPECT_TRUE(server.wait(3000)); // ends at once
    EXPECT_EQ(server.port(), 0);

    // And a client finds nobody of ours there.
    IpcClient client;
    // The listener lets a connection be made but sends no greeting, so connected() has to mean
    // more than an open socket.
    EXPECT_FALSE(client.connected());
    QList<QString> paths{"/a"};
    EXPECT_FALSE(client.sendOpenRequest(0, paths));
}

// Where nothing listens on any port every attempt is refused at once, and
// the client stops waiting then instead of at its three-second limit.
TEST(SingleInstance, AClientStopsWaitingWhenEveryPortRefuses)
{
    IpcServerPorts::reset({freePort(), freePort()});
    // The clock starts before the client is constructed, since the constructor does the waiting.
    // The bound of 2000 ms lies below the three-second limit, so running into that limit fails the
    // test.
    QElapsedTimer clock;
    clock.start();
    IpcClient client;
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(client.connected());
    EXPECT_FALSE(client.sendRequest(QStringLiteral("notify")));
}
