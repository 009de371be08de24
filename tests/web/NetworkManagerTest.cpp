#include "TestHttpServer.h"
#include "support/Gzip.h"

#include "web/NetworkManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

struct Receiver : NetworkResponse {
    QList<QPair<QUrl, VariantMap>> finished;
    QList<QPair<QUrl, QString>> errors;
    QList<qint64> progress;
    std::function<void()> onFinished;

    void netFinished(QUrl url, QMap<QString, QVariant> reply) override
    {
        finished.append({url, reply});
        if (onFinished)
            onFinished();
    }
    void netProgress(QUrl, qint64 received, qint64) override { progress << received; }
    void netError(QUrl url, QString text) override { errors.append({url, text}); }
};

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    return QTest::qWaitFor(done, ms);
}

QByteArray gzip(const QByteArray& data)
{
    return gzipBytes(data, Z_BEST_COMPRESSION);
}

using Header = QPair<QByteArray, QByteArray>;
const Header kJson{"Content-Type", "application/json"};

NetworkManager* nm()
{
    return NetworkManager::instance();
}

} // namespace

TEST(NetworkManager, BlockingGetSendsTheHeadersAndQuery)
{
    TestHttpServer server;
    server.answer("/check.php", {200, {kJson}, R"({"version":"6.001.00060","ok":true,"n":3})"});
    QUrl url = server.url("/check.php?channel=beta");
    const VariantMap reply = nm()->get(url, {{"b", 2}, {"a", "x y"}}, 5);
    EXPECT_EQ(reply.value("version").toString(), "6.001.00060");
    EXPECT_EQ(reply.value("ok").toBool(), true);
    EXPECT_EQ(reply.value("n").toInt(), 3);
    // Existing query items stay; the map's follow in key order.
    EXPECT_EQ(server.lastRequestLine, "GET /check.php?channel=beta&a=x%20y&b=2 HTTP/1.1");
    EXPECT_EQ(server.lastHeaders.value("user-agent"), "Hobbelstane Plankwise 6.000.00055");
    EXPECT_EQ(server.lastHeaders.value("accept-encoding"), "gzip");
    EXPECT_FALSE(server.lastHeaders.contains("expect"));
}

TEST(NetworkManager, BodiesAreCompactJson)
{
    TestHttpServer server;
    server.answer("/api.php/auth", {200, {kJson}, R"({"token":"t"})"});
    const VariantMap values{{"email", "a@b.c"}, {"n", 1}};
    const struct {
        NetworkManager::CallType type;
        const char* verb;
    } cases[] = {
        {NetworkManager::Post, "POST"}, {NetworkManager::Put, "PUT"}, {NetworkManager::Delete, "DELETE"}};
    for (const auto& c : cases) {
        const VariantMap reply = nm()->_callInternet(c.type, server.url("/api.php/auth"), values, 5, nullptr);
        EXPECT_EQ(reply.value("token").toString(), "t") << c.verb;
        EXPECT_TRUE(server.lastRequestLine.startsWith(QByteArray(c.verb) + " /api.php/auth ")) << c.verb;
        EXPECT_EQ(server.lastBody, R"({"email":"a@b.c","n":1})") << c.verb;
        EXPECT_EQ(server.lastHeaders.value("content-type"), "application/json");
        EXPECT_FALSE(server.lastHeaders.contains("expect"));
    }
    // A kind outside the four sends nothing.
    const int before = server.requests;
    EXPECT_TRUE(
        nm()->_callInternet(NetworkManager::CallType(7), server.url("/api.php/auth"), values, 5, nullptr)
            .isEmpty());
    EXPECT_EQ(server.requests, before);
}

TEST(NetworkManager, ReplyDecoding)
{
    TestHttpServer server;
    const QByteArray json = R"({"title":"Oak leaf","tags":["leaf","oak"],"size":{"w":3}})";
    server.answer("/plain", {200, {kJson}, json});
    server.answer("/gzip", {200, {kJson, {"Content-Encoding", "gzip"}}, gzip(json)});
    server.answer("/array", {200, {kJson}, "[1,2,3]"});
    server.answer("/charset", {200, {{"Content-Type", "application/json; charset=utf-8"}}, json});
    server.answer("/untyped", {200, {}, json});
    server.answer("/broken", {200, {kJson}, "<html>maintenance</html>"});
    server.answer("/badgzip", {200, {kJson, {"Content-Encoding", "gzip"}}, "not compressed at all"});
    server.answer("/cutgzip", {200,
                               {{"Content-Type", "application/zip"}, {"Content-Encoding", "gzip"}},
                               gzip(QByteArray(5000, 'z')).left(20)});
    server.answer("/file", {200,
                            {{"Content-Type", "application/zip"},
                             {"Content-Disposition", "attachment; filename=\"Oak Leaf.zip\""}},
                            "PK\x03\x04rest"});
    server.answer("/noquote",
                  {200, {{"Content-Type", "text/plain"}, {"Content-Disposition", "attachment"}}, "hi"});

    const VariantMap plain = nm()->get(server.url("/plain"), {}, 5);
    EXPECT_EQ(plain.value("title").toString(), "Oak leaf");
    EXPECT_EQ(plain.value("tags").toList().size(), 2);
    EXPECT_EQ(plain.value("size").toMap().value("w").toInt(), 3);
    EXPECT_EQ(nm()->get(server.url("/gzip"), {}, 5), plain);
    EXPECT_TRUE(nm()->get(server.url("/array"), {}, 5).isEmpty());
    EXPECT_TRUE(nm()->get(server.url("/untyped"), {}, 5).isEmpty());
    EXPECT_TRUE(nm()->get(server.url("/broken"), {}, 5).isEmpty());
    EXPECT_TRUE(nm()->get(server.url("/badgzip"), {}, 5).isEmpty());

    const VariantMap charset = nm()->get(server.url("/charset"), {}, 5);
    EXPECT_EQ(charset.keys(), (QStringList{"data", "filename", "mime"}));
    EXPECT_EQ(charset.value("mime").toString(), "application/json; charset=utf-8");
    EXPECT_EQ(charset.value("data").toByteArray(), json);

    const VariantMap file = nm()->get(server.url("/file"), {}, 5);
    EXPECT_EQ(file.value("filename").toString(), "Oak Leaf.zip");
    EXPECT_EQ(file.value("data").toByteArray(), QByteArray("PK\x03\x04rest"));
    EXPECT_EQ(nm()->get(server.url("/noquote"), {}, 5).value("filename").toString(), "");
    // A compressed download cut short does not pass its compressed bytes on.
    EXPECT_TRUE(nm()->get(server.url("/cutgzip"), {}, 5).value("data").toByteArray().isEmpty());

    // The parsed form: the same object, and nothing wherever the map form is empty or is no
    // JSON object (a file, a text that only names JSON as its type).
    const QJsonObject object = nm()->getObject(server.url("/plain"), 5);
    EXPECT_EQ(object.toVariantMap(), plain);
    EXPECT_EQ(nm()->getObject(server.url("/gzip"), 5), object);
    for (const char* path : {"/array", "/untyped", "/broken", "/badgzip", "/charset", "/file", "/cutgzip"})
        EXPECT_TRUE(nm()->getObject(server.url(path), 5).isEmpty()) << path;
    // The unparsed form: the JSON body as sent (inflated), still unchecked; nothing for a
    // reply that is no JSON or that failed on the way.
    EXPECT_EQ(nm()->getJson(server.url("/plain"), 5), json);
    EXPECT_EQ(nm()->getJson(server.url("/gzip"), 5), json);
    EXPECT_EQ(nm()->getJson(server.url("/broken"), 5), QByteArray("<html>maintenance</html>"));
    for (const char* path : {"/untyped", "/badgzip", "/charset", "/file", "/cutgzip"})
        EXPECT_TRUE(nm()->getJson(server.url(path), 5).isNull()) << path;
}

// The reply cap bounds what a body may hold as received and once inflated:
// a few kilobytes of gzip that inflate past it are no reply.
TEST(NetworkManager, RepliesPastTheirCapAreRefused)
{
    EXPECT_EQ(NetworkManager::DefaultReplyCap, 64 * 1024 * 1024);
    // Long enough to compress below its own size.
    const QByteArray json = R"({"title":"Oak leaf","notes":")" + QByteArray(400, 'a') + R"("})";
    ASSERT_LT(gzip(json).size(), json.size());
    const QByteArray bomb = gzip(QByteArray(8 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 64 * 1024);
    struct Case {
        QByteArray body, encoding;
        qint64 cap;
        bool decoded;
        const char* label;
    };
    const Case cases[] = {
        {json, "", json.size(), true, "plain, at the cap"},
        {json, "", json.size() - 1, false, "plain, a byte past"},
        {gzip(json), "gzip", json.size(), true, "inflates to the cap"},
        {gzip(json), "gzip", json.size() - 1, false, "inflates a byte past"},
        {bomb, "gzip", 1024 * 1024, false, "8 MiB from a few kilobytes, cap 1 MiB"},
    };
    for (const Case& c : cases) {
        const VariantMap map = NetworkManager::decodeBody(c.body, c.encoding, "application/json", {}, c.cap);
        EXPECT_EQ(map.value("title").toString() == "Oak leaf", c.decoded) << c.label;
    }
    bool ok = true;
    EXPECT_TRUE(NetworkManager::gunzip(bomb, &ok, 1024 * 1024).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(NetworkManager::gunzip(bomb, &ok).size(), 8 * 1024 * 1024); // within the default
    EXPECT_TRUE(ok);
    // A body that does not inflate is no reply of any type.
    EXPECT_TRUE(NetworkManager::decodeBody("not gzip", "gzip", "application/zip", {}).isEmpty());
}

// Each request may set its own cap: a reply past it is aborted while it is
// received (its declared length is enough) and reaches the receiver as a
// failed transfer; within it, the same reply decodes.
TEST(NetworkManager, ARequestsOwnCapEndsALargerTransfer)
{
    TestHttpServer server;
    const QByteArray body = R"({"title":"Oak leaf","notes":")" + QByteArray(200 * 1024, 'a') + R"("})";
    server.answer("/big", {200, {kJson}, body});
    server.answer("/gzip", {200, {kJson, {"Content-Encoding", "gzip"}}, gzip(body)});
    struct Case {
        const char* path;
        qint64 cap;
        bool decoded;
    };
    const Case cases[] = {
        {"/big", 64 * 1024, false},
        {"/big", body.size(), true},
        {"/gzip", 64 * 1024, false}, // small on the wire, past the cap once inflated
        {"/gzip", NetworkManager::DefaultReplyCap, true},
    };
    for (const Case& c : cases) {
        Receiver r;
        nm()->get(server.url(c.path), {}, 5, &r, c.cap);
        ASSERT_TRUE(waitFor([&] { return !r.finished.isEmpty(); })) << c.path << " " << c.cap;
        EXPECT_EQ(r.finished[0].second.value("title").toString() == "Oak leaf", c.decoded) << c.path << " " << c.cap;
        EXPECT_TRUE(r.errors.isEmpty());
        // Blocking calls keep the same cap.
        EXPECT_EQ(nm()->get(server.url(c.path), {}, 5, nullptr, c.cap).isEmpty(), !c.decoded) << c.path;
    }
}

TEST(NetworkManager, ErrorStatusReachesTheReceiverAsAnEmptyReply)
{
    TestHttpServer server;
    server.answer("/gone", {404, {kJson}, R"({"error":"no such pattern"})"});
    server.answer("/denied", {403, {}, ""});
    Receiver r;
    nm()->get(server.url("/gone"), {}, 5, &r);
    ASSERT_TRUE(waitFor([&] { return !r.finished.isEmpty(); }));
    EXPECT_TRUE(r.finished[0].second.isEmpty());
    EXPECT_EQ(r.finished[0].first, server.url("/gone"));
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(nm()->lastError(), "ContentNotFoundError");

    EXPECT_TRUE(nm()->get(server.url("/denied"), {}, 5).isEmpty());
    EXPECT_EQ(nm()->lastError(), "ContentAccessDenied");

    // Nobody listening on the port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closed = probe.serverPort();
    probe.close();
    EXPECT_TRUE(nm()->get(QUrl(QString("http://127.0.0.1:%1/x").arg(closed)), {}, 5).isEmpty());
    EXPECT_EQ(nm()->lastError(), "ConnectionRefusedError");
}

TEST(NetworkManager, ErrorNames)
{
    const struct {
        QNetworkReply::NetworkError code;
        const char* name;
    } cases[] = {
        {QNetworkReply::NoError, ""},
        {QNetworkReply::ConnectionRefusedError, "ConnectionRefusedError"},
        {QNetworkReply::SslHandshakeFailedError, "SslHandshakeFailedError"},
        {QNetworkReply::ProxyAuthenticationRequiredError, "ProxyAuthenticationRequiredError"},
        {QNetworkReply::ContentReSendError, "ContentReSendError"},
        {QNetworkReply::ProtocolFailure, "ProtocolFailure"},
        {QNetworkReply::UnknownContentError, "UnknownContentError"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkManager::errorName(c.code), c.name);
}

TEST(NetworkManager, SilentServerTimesOut)
{
    TestHttpServer server;
    server.answer("/slow", {200, {}, "", true});
    Receiver r;
    QElapsedTimer clock;
    clock.start();
    nm()->get(server.url("/slow"), {}, 1, &r);
    ASSERT_TRUE(waitFor([&] { return !r.errors.isEmpty(); }, 5000));
    EXPECT_EQ(r.errors[0].second, "request timed out");
    EXPECT_GE(clock.elapsed(), 1000);
    // No finished call follows the time-out.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(r.finished.isEmpty());

    clock.restart();
    EXPECT_TRUE(nm()->get(server.url("/slow"), {}, 0).isEmpty());
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(NetworkManager, ProgressKeepsASlowTransferAlive)
{
    TestHttpServer server;
    // Eight bytes 300 ms apart: 2.4 s in all, longer than the 1 s time-out.
    server.answer("/trickle", {200, {kJson}, R"({"a":1})", false, 300});
    const VariantMap reply = nm()->get(server.url("/trickle"), {}, 1);
    EXPECT_EQ(reply.value("a").toInt(), 1);

    // Small transfers report no progress; large ones do.
    server.answer("/small", {200, {{"Content-Type", "application/octet-stream"}}, QByteArray(4000, 's')});
    server.answer("/large", {200, {{"Content-Type", "application/octet-stream"}}, QByteArray(300000, 'l')});
    Receiver small, large;
    nm()->get(server.url("/small"), {}, 5, &small);
    nm()->get(server.url("/large"), {}, 5, &large);
    ASSERT_TRUE(waitFor([&] { return !small.finished.isEmpty() && !large.finished.isEmpty(); }));
    EXPECT_TRUE(small.progress.isEmpty());
    EXPECT_FALSE(large.progress.isEmpty());
    EXPECT_EQ(large.finished[0].second.value("data").toByteArray().size(), 300000);
}

TEST(NetworkManager, AbortedRequestsAreNeverReported)
{
    TestHttpServer server;
    server.answer("/a", {200, {kJson}, R"({"a":1})"});
    server.answer("/slow", {200, {}, "", true});

    // abort with a receiver drops all its requests, whatever the URL.
    Receiver r;
    nm()->get(server.url("/a"), {}, 5, &r);
    nm()->get(server.url("/slow"), {}, 5, &r);
    nm()->abort(QUrl(), &r);
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(r.finished.isEmpty());
    EXPECT_TRUE(r.errors.isEmpty());

    // A reply that already finished but is not yet delivered is dropped too.
    Receiver other;
    other.onFinished = [&] { nm()->abort(QUrl(), &r); };
    nm()->get(server.url("/a"), {}, 5, &r);
    nm()->get(server.url("/a"), {}, 5, &other);
    ASSERT_TRUE(waitFor([&] { return !other.finished.isEmpty(); }));
    waitFor([] { return false; }, 200);
    EXPECT_LE(r.finished.size(), 1); // either delivered first, or dropped by the abort
    const qsizetype seen = r.finished.size();
    waitFor([] { return false; }, 200);
    EXPECT_EQ(r.finished.size(), seen);

    // abort by URL ends a blocking call with an empty map.
    QTimer::singleShot(200, [&] { nm()->abort(server.url("/slow"), nullptr); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(nm()->get(server.url("/slow"), {}, 30).isEmpty());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(NetworkManager, DeliveriesComeInFinishingOrderOnALaterTurn)
{
    TestHttpServer server;
    server.answer("/one", {200, {kJson}, R"({"n":1})"});
    server.answer("/two", {200, {kJson}, R"({"n":2})"});
    Receiver r;
    // A receiver may start a new request inside its handler.
    bool chained = false;
    r.onFinished = [&] {
        if (!chained) {
            chained = true;
            nm()->get(server.url("/two"), {}, 5, &r);
        }
    };
    nm()->get(server.url("/one"), {}, 5, &r);
    EXPECT_TRUE(r.finished.isEmpty()); // never in the same call
    ASSERT_TRUE(waitFor([&] { return r.finished.size() == 2; }));
    EXPECT_EQ(r.finished[0].second.value("n").toInt(), 1);
    EXPECT_EQ(r.finished[1].second.value("n").toInt(), 2);
}

// Several addresses asked at once: each answered as get() would, in the
// order asked, whatever order the answers come in; failures, time-outs and
// aborts answer an empty map without holding up the rest.
TEST(NetworkManager, ManyAtOnceAnswerByIndex)
{
    TestHttpServer server;
    const QByteArray png = "\x89PNG\r\n\x1a\nrest";
    server.answer("/a", {200, {kJson}, R"({"a":1})"});
    server.answer("/t.png", {200, {{"Content-Type", "image/png"}}, png});
    server.answer("/gone", {404, {kJson}, R"({"error":"gone"})"});
    server.answer("/slow", {200, {}, "", true});
    // Four bytes 300 ms apart: about a second together, nearly four one after another.
    server.answer("/trickle", {200, {kJson}, "{  }", false, 300});

    const QList<QUrl> urls{server.url("/t.png"),   server.url("/slow"),   server.url("/a"),
                           server.url("/gone"),    server.url("/t.png"),  server.url("/trickle"),
                           server.url("/trickle"), server.url("/trickle")};
    QList<qsizetype> heard;
    QList<VariantMap> heardMaps(urls.size());
    QElapsedTimer clock;
    clock.start();
    const QList<VariantMap> maps =
        nm()->getMany(urls, 1, NetworkManager::DefaultReplyCap, [&](qsizetype i, const VariantMap& map) {
            heard << i;
            heardMaps[i] = map;
        });
    ASSERT_EQ(maps.size(), urls.size());
    EXPECT_EQ(maps[0].value("data").toByteArray(), png);
    EXPECT_EQ(maps[0].value("mime").toString(), "image/png");
    EXPECT_TRUE(maps[1].isEmpty()); // timed out
    EXPECT_EQ(maps[2].value("a").toInt(), 1);
    EXPECT_TRUE(maps[3].isEmpty());
    EXPECT_EQ(maps[4], maps[0]);
    // Each is heard once, with the map returned for it.
    QList<qsizetype> sorted = heard;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(heardMaps, maps);
    // The time-out (within two ticks of a second) ends it: one after
    // another the trickles alone would take nearly four.
    EXPECT_LT(clock.elapsed(), 3500);

    EXPECT_TRUE(nm()->getMany({}, 5).isEmpty());

    // An abort by address ends that request of the call, with an empty map.
    QTimer::singleShot(200, [&] { nm()->abort(server.url("/slow"), nullptr); });
    clock.restart();
    const QList<VariantMap> aborted = nm()->getMany({server.url("/slow"), server.url("/a")}, 30);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(aborted.size(), 2);
    EXPECT_TRUE(aborted[0].isEmpty());
    EXPECT_EQ(aborted[1].value("a").toInt(), 1);
}

TEST(NetworkManager, StatusListeners)
{
    struct Listener : NetworkStatus {
        QList<bool> accessible, online;
        bool answer = false;
        int asked = 0;
        void netAccessible(bool a) override { accessible << a; }
        void netOnline(bool o) override { online << o; }
        bool netProxyAuth(const QNetworkProxy&, QAuthenticator*) override
        {
            ++asked;
            return answer;
        }
    } l;
    nm()->registerStatusUpdate(&l);
    nm()->registerStatusUpdate(nullptr);
    // The state after construction is "none yet".
    EXPECT_EQ(l.accessible, QList<bool>{false});
    EXPECT_EQ(l.online, QList<bool>{false});
    nm()->inetOnline(true);
    EXPECT_EQ(l.online, (QList<bool>{false, true}));
    nm()->deregisterStatusUpdate(&l);
    nm()->inetOnline(false);
    EXPECT_EQ(l.online.size(), 2);
}

TEST(NetworkManager, UnansweredProxyLoginFails)
{
    // The test server plays a proxy that wants a login nobody gives.
    TestHttpServer proxy;
    proxy.answer("/x", {407, {{"Proxy-Authenticate", "Basic realm=\"shop\""}}, ""});
    const QNetworkProxy saved = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()));
    const VariantMap reply = nm()->get(QUrl("http://shop.invalid/x"), {}, 5);
    QNetworkProxy::setApplicationProxy(saved);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(nm()->lastError(), "ProxyAuthenticationRequiredError");
}

TEST(NetworkManager, ShutdownEndsEverything)
{
    TestHttpServer server;
    server.answer("/slow", {200, {}, "", true});
    Receiver r;
    nm()->get(server.url("/slow"), {}, 1, &r);
    QTimer::singleShot(100, [] { NetworkManager::shutdown(); });
    EXPECT_TRUE(nm()->get(server.url("/slow"), {}, 30).isEmpty()); // made before the shutdown
    waitFor([] { return false; }, 1500);
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_TRUE(r.finished.isEmpty());
    // A new instance serves again.
    server.answer("/a", {200, {kJson}, R"({"a":1})"});
    EXPECT_EQ(nm()->get(server.url("/a"), {}, 5).value("a").toInt(), 1);
}

// A receiver that goes away takes its requests and queued deliveries with it,
// while the client runs and after it is shut down (the end of the program),
// when no client is made again to forget them.
TEST(NetworkManager, AReceiverThatGoesAwayIsForgotten)
{
    TestHttpServer server;
    server.answer("/a", {200, {kJson}, R"({"a":1})"});
    server.answer("/slow", {200, {}, "", true});
    int heard = 0;
    auto receiver = [&heard] {
        auto* r = new Receiver;
        r->onFinished = [&heard] { ++heard; };
        return r;
    };

    // One waiting, one answered but not yet delivered (its delivery is queued
    // by the time the other receiver hears its own).
    Receiver* waiting = receiver();
    nm()->get(server.url("/slow"), {}, 5, waiting);
    delete waiting;
    Receiver* queued = receiver();
    Receiver watcher;
    watcher.onFinished = [&] { delete std::exchange(queued, nullptr); };
    nm()->get(server.url("/a"), {}, 5, &watcher);
    nm()->get(server.url("/a"), {}, 5, queued);
    ASSERT_TRUE(waitFor([&] { return !watcher.finished.isEmpty(); }));
    waitFor([] { return false; }, 300);
    EXPECT_LE(heard, 1); // delivered before the watcher's, or never
    EXPECT_EQ(queued, nullptr);

    // After the shutdown (which ended the request) no client is made again.
    Receiver* late = receiver();
    const int requests = server.requests;
    nm()->get(server.url("/slow"), {}, 5, late);
    ASSERT_TRUE(waitFor([&] { return server.requests > requests; }));
    NetworkManager::shutdown();
    delete late;
    EXPECT_EQ(NetworkManager::existing(), nullptr);
    waitFor([] { return false; }, 200);
    EXPECT_LE(heard, 1);
}
