// The stand-in of the web services as a process, the way the program's tests
// and `make run` use it: start, the account service, the identity provider,
// its state across restarts and the control path.
#include "StandInBrowser.h"
#include "WebServiceProcess.h"

#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString& DemoEmail = IdentityRoutes::DemoEmail;
const QString& DemoPassword = AccountRoutes::DemoPassword;

QJsonObject postJson(WebServiceProcess& service, const QByteArray& method, const QString& path,
                     const QJsonObject& body, int* httpStatus = nullptr)
{
    const WebServiceProcess::Reply reply =
        WebServiceProcess::send(method, service.url(path), QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (httpStatus)
        *httpStatus = reply.status;
    return reply.json();
}

int statusId(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("status")).toObject().value(QStringLiteral("id")).toInt();
}

QJsonObject auth(WebServiceProcess& service, const QJsonObject& credentials)
{
    QJsonObject grant = credentials;
    grant.insert(QStringLiteral("grant_type"), QStringLiteral("REGISTER"));
    return postJson(service, "POST", QStringLiteral("/api.php/auth"),
                    {{QStringLiteral("auth"), grant}, {QStringLiteral("plankwise"), QStringLiteral("6.000.00055")}});
}

QJsonObject login(WebServiceProcess& service, const QString& email, const QString& password)
{
    return auth(service, {{QStringLiteral("client"), email}, {QStringLiteral("secret"), password}});
}

QJsonObject createAccount(WebServiceProcess& service, const QJsonObject& account)
{
    const QJsonObject computer = auth(service, {});
    return postJson(service, "PUT", QStringLiteral("/api.php/account"),
                    {{QStringLiteral("token"), computer.value(QStringLiteral("token"))},
                     {QStringLiteral("cid"), computer.value(QStringLiteral("cid"))},
                     {QStringLiteral("account"), account}});
}

class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()) << qPrintable(service.error()); }
    WebServiceProcess service;
};

TEST_F(WebServiceTest, PrintsItsLoopbackAddressFirst)
{
    EXPECT_EQ(service.base().scheme(), QStringLiteral("http"));
    EXPECT_EQ(service.base().host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(service.base().port(), 0);
}

TEST(WebServiceStart, RefusesAnAddressOffTheLoopback)
{
    QTemporaryDir state;
    QProcess process;
    process.start(WebServiceProcess::programPath(),
                  {QStringLiteral("--address"), QStringLiteral("0.0.0.0"), QStringLiteral("--state"), state.path()});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains("loopback"));
}

TEST(WebServiceStart, HasNoControlPathWithoutTestControl)
{
    WebServiceProcess plain({QStringLiteral("--demo-account")});
    ASSERT_TRUE(plain.start()) << qPrintable(plain.error());
    EXPECT_EQ(WebServiceProcess::send("GET", plain.url(QStringLiteral("/control/counts"))).status, 404);
    EXPECT_FALSE(plain.script(QStringLiteral("/api.php/auth"), {{{QStringLiteral("status"), 429}}}));
    EXPECT_EQ(statusId(login(plain, DemoEmail, DemoPassword)), 200);
}

TEST_F(WebServiceTest, AnswersTheAccountService)
{
    const QJsonObject demo = login(service, DemoEmail, DemoPassword);
    ASSERT_EQ(statusId(demo), 200);
    const QString token = demo.value(QStringLiteral("token")).toString();
    const QString cid = demo.value(QStringLiteral("cid")).toString();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_FALSE(cid.isEmpty());

    // A status in the body, HTTP 200, where the client reads it.
    int http = 0;
    const QJsonObject wrong = postJson(service, "POST", QStringLiteral("/api.php/auth"),
                                       {{QStringLiteral("auth"), QJsonObject{{QStringLiteral("grant_type"), QStringLiteral("REGISTER")},
                                                                             {QStringLiteral("client"), DemoEmail},
                                                                             {QStringLiteral("secret"), QStringLiteral("nope")}}}},
                                       &http);
    EXPECT_EQ(http, 200);
    EXPECT_EQ(statusId(wrong), 401);
    EXPECT_FALSE(wrong.contains(QStringLiteral("token")));

    const QJsonObject again = auth(service, {{QStringLiteral("token"), token}, {QStringLiteral("cid"), cid}});
    EXPECT_EQ(statusId(again), 200);
    EXPECT_EQ(again.value(QStringLiteral("cid")).toString(), cid);
    EXPECT_EQ(statusId(auth(service, {{QStringLiteral("token"), QStringLiteral("unknown")}, {QStringLiteral("cid"), cid}})), 401);
    EXPECT_EQ(statusId(auth(service, {{QStringLiteral("token"), token}, {QStringLiteral("cid"), QStringLiteral("OTHER")}})), 401);

    // A computer the service knows keeps its id; a new one gets a fresh id.
    EXPECT_NE(login(service, DemoEmail, DemoPassword).value(QStringLiteral("cid")).toString(), cid);
    const QJsonObject withCid = auth(service, {{QStringLiteral("client"), DemoEmail},
                                               {QStringLiteral("secret"), DemoPassword},
                                               {QStringLiteral("cid"), cid}});
    EXPECT_EQ(withCid.value(QStringLiteral("cid")).toString(), cid);
}

TEST_F(WebServiceTest, CreatesCustomers)
{
    const QJsonObject account{{QStringLiteral("name"), QStringLiteral("Åse Brødsjø")},
                              {QStringLiteral("email"), QStringLiteral("ase@example.test")},
                              {QStringLiteral("secret"), QStringLiteral("bjørk-ÿ-€")}};
    EXPECT_EQ(statusId(createAccount(service, account)), 200);
    EXPECT_EQ(statusId(login(service, QStringLiteral("ase@example.test"), QStringLiteral("bjørk-ÿ-€"))), 200);
    EXPECT_EQ(statusId(createAccount(service, account)), 403);

    QJsonObject noEmail = account;
    noEmail.remove(QStringLiteral("email"));
    EXPECT_EQ(statusId(createAccount(service, noEmail)), 400);
    // Without a token of this computer nothing is created.
    const QJsonObject stranger = postJson(
        service, "PUT", QStringLiteral("/api.php/account"),
        {{QStringLiteral("token"), QStringLiteral("forged")},
         {QStringLiteral("account"), QJsonObject{{QStringLiteral("name"), QStringLiteral("X")},
                                                 {QStringLiteral("email"), QStringLiteral("x@example.test")},
                                                 {QStringLiteral("secret"), QStringLiteral("pw")}}}});
    EXPECT_EQ(statusId(stranger), 401);
}

TEST(WebServiceState, KeepsCustomersAcrossRestartsWithoutSecrets)
{
    QTemporaryDir state;
    const QString password = QStringLiteral("restart-pass-4711");
    QString token;
    {
        WebServiceProcess first;
        ASSERT_TRUE(first.start(state.path())) << qPrintable(first.error());
        ASSERT_EQ(statusId(createAccount(first, {{QStringLiteral("name"), QStringLiteral("Kept")},
                                                 {QStringLiteral("email"), QStringLiteral("kept@example.test")},
                                                 {QStringLiteral("secret"), password}})),
                  200);
        token = login(first, QStringLiteral("kept@example.test"), password).value(QStringLiteral("token")).toString();
        ASSERT_FALSE(token.isEmpty());
    }
    WebServiceProcess second;
    ASSERT_TRUE(second.start(state.path())) << qPrintable(second.error());
    EXPECT_EQ(statusId(login(second, QStringLiteral("kept@example.test"), password)), 200);

    const QFileInfoList files = QDir(state.path()).entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& info : files) {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_FALSE(info.permissions() & others) << qPrintable(info.fileName());
        EXPECT_TRUE(info.permissions() & QFileDevice::WriteOwner) << qPrintable(info.fileName());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << qPrintable(info.fileName());
        EXPECT_FALSE(bytes.contains(token.toUtf8())) << qPrintable(info.fileName());
        EXPECT_FALSE(bytes.contains(DemoPassword.toUtf8())) << qPrintable(info.fileName());
    }
}

// The test's own loopback listener for the provider's redirect.
class RedirectListener {
public:
    RedirectListener()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                buffer += socket->readAll();
                if (!buffer.contains("\r\n\r\n"))
                    return;
                target = QString::fromLatin1(buffer.split(' ').value(1));
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    QString redirect() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    QUrlQuery query() const { return QUrlQuery(QUrl(QStringLiteral("http://x") + target)); }

    QTcpServer server;
    QByteArray buffer;
    QString target;
};

struct Pkce {
    QString verifier = QStringLiteral("v") + QString(63, QLatin1Char('k'));
    QString challenge() const
    {
        return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }
};

QUrl authorisation(const WebServiceProcess& service, const QString& redirect, const QString& challenge,
                   const QString& clientId = IdentityRoutes::DemoClientId)
{
    QUrl url = service.url(IdentityRoutes::AuthorisePath);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), clientId);
    q.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    q.addQueryItem(QStringLiteral("code_challenge"), challenge);
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    q.addQueryItem(QStringLiteral("state"), QStringLiteral("st4te"));
    url.setQuery(q);
    return url;
}

WebServiceProcess::Reply tokenRequest(const WebServiceProcess& service, const QList<QPair<QString, QString>>& fields)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), IdentityRoutes::DemoClientId);
    form.addQueryItem(QStringLiteral("client_secret"), IdentityRoutes::DemoClientSecret);
    for (const auto& f : fields)
        form.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    return WebServiceProcess::send("POST", service.url(IdentityRoutes::TokenPath),
                                   form.toString(QUrl::FullyEncoded).toLatin1(), "application/x-www-form-urlencoded");
}

WebServiceProcess::Reply exchange(const WebServiceProcess& service, const QString& code, const QString& verifier,
                                  const QString& redirect)
{
    return tokenRequest(service, {{QStringLiteral("code"), code},
                                  {QStringLiteral("code_verifier"), verifier},
                                  {QStringLiteral("redirect_uri"), redirect},
                                  {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}});
}

TEST_F(WebServiceTest, PlaysTheIdentityProvidersCodeFlow)
{
    RedirectListener listener;
    const Pkce pkce;
    QString page;
    const QUrl redirect = StandInBrowser::consent(authorisation(service, listener.redirect(), pkce.challenge()), true, &page);
    EXPECT_TRUE(page.contains(IdentityRoutes::DemoEmail));
    EXPECT_TRUE(page.contains(QStringLiteral("Allow")) && page.contains(QStringLiteral("Deny")));
    ASSERT_TRUE(redirect.toString().startsWith(listener.redirect()));
    EXPECT_EQ(WebServiceProcess::send("GET", redirect).status, 200);
    const QString code = listener.query().queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    EXPECT_EQ(listener.query().queryItemValue(QStringLiteral("state")), QStringLiteral("st4te"));
    ASSERT_FALSE(code.isEmpty());

    const WebServiceProcess::Reply tokens = exchange(service, code, pkce.verifier, listener.redirect());
    ASSERT_EQ(tokens.status, 200) << tokens.body.constData();
    const QString idToken = tokens.json().value(QStringLiteral("id_token")).toString();
    const QString refreshToken = tokens.json().value(QStringLiteral("refresh_token")).toString();
    ASSERT_FALSE(idToken.isEmpty());
    ASSERT_FALSE(refreshToken.isEmpty());
    EXPECT_EQ(statusId(auth(service, {{QStringLiteral("google_token"), idToken}})), 200);
    EXPECT_EQ(statusId(auth(service, {{QStringLiteral("google_token"), QStringLiteral("forged")}})), 401);

    // A code is good once.
    const WebServiceProcess::Reply reused = exchange(service, code, pkce.verifier, listener.redirect());
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json().value(QStringLiteral("error")).toString(), QStringLiteral("invalid_grant"));

    // Renewal, then revocation.
    const WebServiceProcess::Reply renewed = tokenRequest(
        service, {{QStringLiteral("refresh_token"), refreshToken}, {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}});
    const QString newId = renewed.json().value(QStringLiteral("id_token")).toString();
    EXPECT_FALSE(newId.isEmpty());
    EXPECT_NE(newId, idToken);
    EXPECT_EQ(statusId(auth(service, {{QStringLiteral("google_token"), newId}})), 200);
    ASSERT_TRUE(service.revoke(refreshToken));
    const WebServiceProcess::Reply refused = tokenRequest(
        service, {{QStringLiteral("refresh_token"), refreshToken}, {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}});
    EXPECT_EQ(refused.json().value(QStringLiteral("error")).toString(), QStringLiteral("invalid_grant"));
}

TEST_F(WebServiceTest, RefusesBadCodeExchanges)
{
    const Pkce pkce;
    const QString redirect = QStringLiteral("http://127.0.0.1:45678");
    struct Case {
        const char* label;
        QString verifier;
        QString redirect;
    };
    const Case cases[] = {
        {"wrong verifier", QStringLiteral("w") + QString(63, QLatin1Char('k')), redirect},
        {"other redirect", pkce.verifier, QStringLiteral("http://127.0.0.1:45679")},
    };
    for (const Case& c : cases) {
        const QUrl back = StandInBrowser::consent(authorisation(service, redirect, pkce.challenge()), true);
        const QString code = QUrlQuery(back).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        ASSERT_FALSE(code.isEmpty()) << c.label;
        const WebServiceProcess::Reply reply = exchange(service, code, c.verifier, c.redirect);
        EXPECT_EQ(reply.json().value(QStringLiteral("error")).toString(), QStringLiteral("invalid_grant")) << c.label;
        // The failed attempt used the code up.
        EXPECT_EQ(exchange(service, code, pkce.verifier, redirect).status, 400) << c.label;
    }
    const QUrl back = StandInBrowser::consent(authorisation(service, redirect, pkce.challenge()), true);
    QUrlQuery form;
    const WebServiceProcess::Reply badClient = WebServiceProcess::send(
        "POST", service.url(IdentityRoutes::TokenPath),
        QStringLiteral("client_id=%1&client_secret=wrong&grant_type=authorization_code&code=%2")
            .arg(IdentityRoutes::DemoClientId, QUrlQuery(back).queryItemValue(QStringLiteral("code")))
            .toLatin1(),
        "application/x-www-form-urlencoded");
    EXPECT_EQ(badClient.status, 401);
}

TEST_F(WebServiceTest, RefusesRedirectsOffTheLoopbackAndBadRequests)
{
    const Pkce pkce;
    const struct {
        const char* label;
        QString redirect;
        QString challenge;
        QString client;
    } cases[] = {
        {"other host", QStringLiteral("http://evil.example:8080"), pkce.challenge(), IdentityRoutes::DemoClientId},
        {"https on loopback", QStringLiteral("https://127.0.0.1:8080"), pkce.challenge(), IdentityRoutes::DemoClientId},
        {"no port", QStringLiteral("http://127.0.0.1"), pkce.challenge(), IdentityRoutes::DemoClientId},
        {"user info", QStringLiteral("http://a@127.0.0.1:80"), pkce.challenge(), IdentityRoutes::DemoClientId},
        {"short challenge", QStringLiteral("http://127.0.0.1:80"), QStringLiteral("abc"), IdentityRoutes::DemoClientId},
        {"unknown client", QStringLiteral("http://127.0.0.1:80"), pkce.challenge(), QStringLiteral("someone-else")},
    };
    for (const auto& c : cases) {
        const WebServiceProcess::Reply reply =
            WebServiceProcess::send("GET", authorisation(service, c.redirect, c.challenge, c.client));
        EXPECT_EQ(reply.status, 400) << c.label;
        EXPECT_TRUE(reply.header("Location").isEmpty()) << c.label;
    }
    EXPECT_EQ(WebServiceProcess::send("GET", authorisation(service, QStringLiteral("http://[::1]:9"), pkce.challenge())).status,
              200);
}

TEST_F(WebServiceTest, DenyRedirectsWithAccessDenied)
{
    const Pkce pkce;
    const QUrl back =
        StandInBrowser::consent(authorisation(service, QStringLiteral("http://127.0.0.1:45678"), pkce.challenge()), false);
    const QUrlQuery query(back);
    EXPECT_EQ(back.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")), QStringLiteral("st4te"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("code")));
}

TEST_F(WebServiceTest, ScriptedRepliesAndCounts)
{
    ASSERT_TRUE(service.script(QStringLiteral("/api.php/auth"),
                               {{{QStringLiteral("status"), 429}, {QStringLiteral("body"), QStringLiteral("slow down")},
                                 {QStringLiteral("contentType"), QStringLiteral("text/plain")}},
                                {{QStringLiteral("delay"), 700}}}));
    const WebServiceProcess::Reply limited =
        WebServiceProcess::send("POST", service.url(QStringLiteral("/api.php/auth")), "{}");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body, QByteArray("slow down"));

    QElapsedTimer clock;
    clock.start();
    const QJsonObject delayed = login(service, DemoEmail, DemoPassword);
    EXPECT_GE(clock.elapsed(), 650);
    EXPECT_EQ(statusId(delayed), 200); // the route's own reply after the delay

    // A client that gives up before the delay ends gets nothing.
    ASSERT_TRUE(service.script(QStringLiteral("/api.php/account"), {{{QStringLiteral("delay"), 3000}}}));
    const WebServiceProcess::Reply gaveUp =
        WebServiceProcess::send("PUT", service.url(QStringLiteral("/api.php/account")), "{}", "application/json", 300);
    EXPECT_EQ(gaveUp.status, 0);

    EXPECT_EQ(service.count(QStringLiteral("/api.php/auth")), 2);
    EXPECT_EQ(service.count(QStringLiteral("/api.php/account")), 1);
    EXPECT_EQ(service.count(IdentityRoutes::TokenPath), 0);
    // The stand-in is still there after the abandoned request.
    EXPECT_EQ(statusId(login(service, DemoEmail, DemoPassword)), 200);
}

TEST_F(WebServiceTest, LogsPathsAndStatusesButNoSecrets)
{
    const QString token = login(service, DemoEmail, DemoPassword).value(QStringLiteral("token")).toString();
    service.stop();
    const QByteArray log = service.standardError();
    EXPECT_TRUE(log.contains("POST /api.php/auth -> 200"));
    EXPECT_FALSE(log.contains(DemoPassword.toUtf8()));
    EXPECT_FALSE(log.contains(token.toUtf8()));
}

} // namespace

TEST(WebServiceDownloads, ServesArchivesOfItsFolderOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"basic-library-6.zip", ".hidden.zip", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("PK\x03\x04 ") + name);
    }
    WebServiceProcess service(
        {QStringLiteral("--test-control"), QStringLiteral("--downloads-folder"), folder.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());

    const auto get = [&](const QString& path) { return WebServiceProcess::send("GET", service.url(path)); };
    const WebServiceProcess::Reply archive = get(QStringLiteral("/downloads/basic-library-6.zip"));
    EXPECT_EQ(archive.status, 200);
    EXPECT_EQ(archive.body, QByteArray("PK\x03\x04 basic-library-6.zip"));
    EXPECT_EQ(archive.header("Content-Type"), QByteArray("application/zip"));
    EXPECT_EQ(archive.header("Content-Length"), QByteArray::number(archive.body.size()));
    for (const char* path : {"/downloads/.hidden.zip", "/downloads/notes.txt", "/downloads/missing.zip",
                             "/downloads/..%2Fbasic-library-6.zip", "/downloads/"})
        EXPECT_EQ(get(QString::fromLatin1(path)).status, 404) << path;

    // A scripted binary body, sent without a length.
    const QByteArray binary("\x00\x01\xff zip", 7);
    ASSERT_TRUE(service.script(QStringLiteral("/downloads/basic-library-6.zip"),
                               {{{QStringLiteral("bodyBase64"), QString::fromLatin1(binary.toBase64())},
                                 {QStringLiteral("status"), 200},
                                 {QStringLiteral("noLength"), true}}}));
    const WebServiceProcess::Reply scripted = get(QStringLiteral("/downloads/basic-library-6.zip"));
    EXPECT_EQ(scripted.status, 200);
    EXPECT_EQ(scripted.body, binary);
    EXPECT_TRUE(scripted.header("Content-Length").isEmpty());
}

TEST(WebServiceDownloads, ServesTheBuildsBasicLibraryByDefault)
{
    WebServiceProcess service(QStringList{});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    const WebServiceProcess::Reply archive =
        WebServiceProcess::send("GET", service.url(QStringLiteral("/downloads/basic-library-6.zip")));
    EXPECT_EQ(archive.status, 200);
    EXPECT_TRUE(archive.body.startsWith("PK\x03\x04"));
}

// The help topics' pages and the site search answer, so that Help opens a
// page of the stand-in under make run; other paths stay unknown.
TEST_F(WebServiceTest, AnswersTheSupportSitesHelpPages)
{
    const struct {
        const char* path;
        int status;
        const char* says;
    } rows[] = {
        {"/getting-started", 200, "<h1>Getting started</h1>"},
        {"/learning_guide", 200, "<h1>Learning guide</h1>"},
        {"/stl-importer-faq", 200, "<h1>3D model import</h1>"},
        {"/", 200, "<h1>Support</h1>"},
        {"/?s=import%20tracing%20image", 200, "Articles about &quot;import tracing image&quot;."},
        {"/no-such-help", 404, ""},
    };
    for (const auto& row : rows) {
        const auto reply = WebServiceProcess::send("GET", QUrl(service.base().toString() + QLatin1String(row.path)));
        EXPECT_EQ(reply.status, row.status) << row.path;
        EXPECT_TRUE(reply.body.contains(row.says)) << row.path << ": " << reply.body.constData();
    }
}
