// The identity provider's sign-in against the stand-in: PKCE values, the
// loopback listener and its browser requests, the code exchange, renewal.
#include "AccountTestSupport.h"
#include "StandInBrowser.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

// What one sign-in reported.
struct Outcome {
    // The lambdas capture a bare this and the connections have no context object, so they last as
    // long as signIn does. The Outcome must not be copied or moved, and no signal may arrive once
    // it is gone.
    explicit Outcome(GoogleSignIn* signIn)
    {
        QObject::connect(signIn, &GoogleSignIn::succeeded, [this](const QString& t) { succeeded << t; });
        QObject::connect(signIn, &GoogleSignIn::failed, [this](const QString& e) { failed << e; });
    }
    // Lists rather than flags, so a test can tell one report from two and can read the text that
    // came with it.
    QStringList succeeded;
    QStringList failed;
};

// Full decoding lets a percent-encoded value such as the redirect address be compared with the
// plain string. A key that is not in the query gives an empty string.
QString item(const QUrl& url, const char* key)
{
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

class GoogleSignInTest : public AccountTest {};

TEST_F(GoogleSignInTest, PkceValuesAndTheAuthorisationAddress)
{
    GoogleSignIn signIn;
    signIn.start();
    ASSERT_TRUE(signIn.listening());
    const QRegularExpression base64url(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // 64 characters lie within the 43 to 128 that PKCE allows for a verifier.
    EXPECT_EQ(signIn.verifier().size(), 64);
    EXPECT_EQ(signIn.state().size(), 32);
    EXPECT_TRUE(base64url.match(signIn.verifier()).hasMatch());
    EXPECT_TRUE(base64url.match(signIn.state()).hasMatch());
    const QUrl opened = browser.opened;
    EXPECT_EQ(browser.opens, 1);
    // The S256 challenge is a SHA-256 digest in base64url without padding: 32 bytes are 256 bits,
    // and at 6 bits a character that needs 43 characters.
    EXPECT_EQ(item(opened, "code_challenge").size(), 43);
    EXPECT_EQ(item(opened, "code_challenge"), GoogleSignIn::challengeOf(signIn.verifier()));
    EXPECT_EQ(item(opened, "code_challenge_method"), QStringLiteral("S256"));
    EXPECT_EQ(item(opened, "state"), signIn.state());
    EXPECT_EQ(item(opened, "redirect_uri"), signIn.redirectUri());
    EXPECT_EQ(item(opened, "client_id"), IdentityRoutes::DemoClientId);
    EXPECT_TRUE(signIn.redirectUri().startsWith(QStringLiteral("http://127.0.0.1:")));
    // The address passes through the browser and may stay in its history, so the client secret
    // must not be part of it.
    EXPECT_FALSE(opened.toString().contains(IdentityRoutes::DemoClientSecret));

    // The first sign-in is still alive here, so two verifiers can be compared: one is made per
    // sign-in, not once per process.
    GoogleSignIn other;
    other.start();
    EXPECT_NE(other.verifier(), signIn.verifier());
}

TEST_F(GoogleSignInTest, SignsInThroughTheBrowser)
{
    QString page;
    browser.action = [&page](const QUrl& url) { page = StandInBrowser::signIn(url, true); };
    GoogleSignIn signIn;
    Outcome outcome(&signIn);
    signIn.start();
    // Either signal ends the wait, so a failure shows at once with its reason instead of running
    // into the time limit.
    ASSERT_TRUE(waitFor([&] { return outcome.succeeded.size() + outcome.failed.size() > 0; }));
    // value(0) gives an empty string for an empty list, where at(0) would be out of range if
    // success had been reported twice and failure not at all.
    ASSERT_EQ(outcome.succeeded.size(), 1) << qPrintable(outcome.failed.value(0));
    EXPECT_FALSE(outcome.succeeded.at(0).isEmpty());
    EXPECT_FALSE(signIn.refreshToken().isEmpty());
    EXPECT_TRUE(page.contains(GoogleSignIn::SucceededPage));
    EXPECT_FALSE(signIn.listening());
    // The code went back with the same redirect address (the provider
    // checks it), once.
    EXPECT_EQ(tokenCount(), 1);
}

TEST_F(GoogleSignInTest, AnotherStateIsCancelledEvenWithACode)
{
    QString page;
    // The consent is real and so is the code in the redirect; the state alone is replaced. The old
    // item has to be removed first, because addQueryItem appends and would leave both values in
    // the query.
    browser.action = [&page](const QUrl& url) {
        QUrl redirect = StandInBrowser::consent(url, true);
        QUrlQuery query(redirect);
        query.removeAllQueryItems(QStringLiteral("state"));
        query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
        redirect.setQuery(query);
        page = QString::fromUtf8(WebServiceProcess::send("GET", redirect).body);
    };
    GoogleSignIn signIn;
    Outcome outcome(&signIn);
    signIn.start();
    ASSERT_TRUE(waitFor([&] { return !outcome.failed.isEmpty(); }));
    EXPECT_EQ(outcome.failed.at(0), QStringLiteral("Sign-in was cancelled."));
    EXPECT_TRUE(page.contains(QStringLiteral("Sign-in was cancelled or failed")));
    // No token request went out, which shows that the state is compared before the code is
    // exchanged.
    EXPECT_EQ(tokenCount(), 0);
}

TEST_F(GoogleSignInTest, DenyEndsInTheProvidersError)
{
    browser.action = [](const QUrl& url) { StandInBrowser::signIn(url, false); };
    GoogleSignIn signIn;
    Outcome outcome(&signIn);
    signIn.start();
    ASSERT_TRUE(waitFor([&] { return !outcome.failed.isEmpty(); }));
    // The provider's own error text is passed on here, unlike a wrong state, which is reported as
    // a cancelled sign-in.
    EXPECT_EQ(outcome.failed.at(0), QStringLiteral("access_denied"));
}

TEST_F(GoogleSignInTest, RequestLineInTwoPiecesAndASecondRequest)
{
    GoogleSignIn signIn;
    Outcome outcome(&signIn);
    signIn.start();
    // The test plays the browser itself from here on, so that it controls how the bytes of the
    // redirect request reach the listener.
    const QUrl redirect = StandInBrowser::consent(browser.opened, true);
    ASSERT_FALSE(redirect.isEmpty());

    QTcpSocket first;
    QTcpSocket second;
    // Both sockets connect before anything is sent, so the second connection already exists when
    // the first one completes the sign-in.
    first.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
    second.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
    ASSERT_TRUE(first.waitForConnected(3000));
    ASSERT_TRUE(second.waitForConnected(3000));
    const QByteArray request = "GET /?" + redirect.query(QUrl::FullyEncoded).toLatin1() +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // "GET /?" is 6 bytes, so a cut at 12 falls 6 characters into the query, well before the end
    // of the request line.
    first.write(request.left(12));
    first.flush();
    // A condition that never holds just runs the event loop for 150 ms. The listener can then read
    // the first piece alone; without the pause both writes could arrive as one.
    waitFor([] { return false; }, 150);
    first.write(request.mid(12));
    first.flush();
    ASSERT_TRUE(waitFor([&] { return !outcome.succeeded.isEmpty(); }));
    // The page is read after the connection has closed, so that readAll sees the whole of it. The
    // result is not checked here because the next expectation fails anyway if the page did not
    // come.
    waitFor([&] { return first.state() == QAbstractSocket::UnconnectedState; }, 3000);
    EXPECT_TRUE(first.readAll().contains("Signed in to Hobbelstane"));

    // An icon request on another connection gets no page.
    second.write("GET /favicon.ico HTTP/1.1\r\n\r\n");
    second.flush();
    EXPECT_TRUE(waitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(second.readAll().isEmpty());
}

TEST_F(GoogleSignInTest, OverlongRequestLineGetsTheFailurePage)
{
    GoogleSignIn signIn;
    Outcome outcome(&signIn);
    signIn.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(signIn.redirectUri()).port()));
    ASSERT_TRUE(socket.waitForConnected(3000));
    // There is no line break in these bytes. The listener therefore has to give up on the length,
    // MaxRequestLine + 16 with the "GET /?" in front, and cannot wait for the line to end.
    socket.write("GET /?" + QByteArray(GoogleSignIn::MaxRequestLine + 10, 'a'));
    socket.flush();
    ASSERT_TRUE(waitFor([&] { return !outcome.failed.isEmpty(); }));
    waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 3000);
    EXPECT_TRUE(socket.readAll().contains("Sign-in was cancelled or failed"));
}

TEST_F(GoogleSignInTest, TokenReplyWithoutRefreshTokenStillSucceeds)
{
    ASSERT_TRUE(service.script(QStringLiteral("/token"),
                               {{{QStringLiteral("status"), 200},
                                 {QStringLiteral("body"), QJsonObject{{QStringLiteral("id_token"), QStringLiteral("idt")}}}}}));
    browser.action = [](const QUrl& url) { StandInBrowser::signIn(url, true); };
    GoogleSignIn signIn;
    Outcome outcome(&signIn);
    signIn.start();
    ASSERT_TRUE(waitFor([&] { return !outcome.succeeded.isEmpty(); }));
    EXPECT_EQ(outcome.succeeded.at(0), QStringLiteral("idt"));
    // A missing refresh token is no failure: the sign-in succeeds with the ID token, and the
    // refresh token stays empty.
    EXPECT_TRUE(signIn.refreshToken().isEmpty());
}

TEST_F(GoogleSignInTest, TokenReplyErrors)
{
    struct Case {
        const char* label;
        QJsonObject reply;
        QString expected;
    };
    // The rows follow the order in which a reason is chosen: the description if there is one, else
    // the error code, else a fixed text when the body is not JSON.
    const Case cases[] = {
        {"description", {{QStringLiteral("status"), 400}, {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_grant")}, {QStringLiteral("error_description"), QStringLiteral("Bad code.")}}}}, QStringLiteral("Bad code.")},
        {"error only", {{QStringLiteral("status"), 400}, {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_grant")}}}}, QStringLiteral("invalid_grant")},
        {"no json", {{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("oops")}}, QStringLiteral("Google did not return an ID token.")},
    };
    browser.action = [](const QUrl& url) { StandInBrowser::signIn(url, true); };
    for (const Case& c : cases) {
        // One reply is scripted per turn, to be used up by that turn's code exchange.
        ASSERT_TRUE(service.script(QStringLiteral("/token"), {c.reply}));
        GoogleSignIn signIn;
        Outcome outcome(&signIn);
        signIn.start();
        ASSERT_TRUE(waitFor([&] { return !outcome.failed.isEmpty(); })) << c.label;
        EXPECT_EQ(outcome.failed.at(0), c.expected) << c.label;
    }
}

TEST_F(GoogleSignInTest, ANewSignInEndsTheOneWaiting)
{
    AccountManager* account = AccountManager::getInstance();
    account->signInWithGoogle();
    // The manager may delete the waiting sign-in during the second call. A QPointer then turns
    // null where a plain pointer would dangle.
    QPointer<GoogleSignIn> first = account->googleSignIn();
    ASSERT_TRUE(first);
    Outcome outcome(first.data());
    account->signInWithGoogle();
    // There is no wait before this check, so the old sign-in has to report its end inside the
    // second signInWithGoogle call.
    ASSERT_EQ(outcome.failed.size(), 1);
    EXPECT_EQ(outcome.failed.at(0), QStringLiteral("A new sign-in was started."));
    EXPECT_NE(account->googleSignIn(), first.data());
    EXPECT_TRUE(account->statusText().contains(QStringLiteral("A new sign-in was started.")));
}

TEST_F(GoogleSignInTest, RenewalSendsNothingWithoutARefreshToken)
{
    // Starting from true proves that the function writes the flag. A missing token must not count
    // as an invalid one.
    bool invalid = true;
    EXPECT_TRUE(GoogleSignIn::refreshIdToken(QString(), &invalid).isEmpty());
    EXPECT_FALSE(invalid);
    EXPECT_TRUE(AccountManager::getInstance()->_silentGoogleIdToken().isEmpty());
    EXPECT_EQ(tokenCount(), 0);
}

TEST_F(GoogleSignInTest, InvalidGrantRemovesTheStoredRefreshToken)
{
    storeSecret(QStringLiteral("refresh"), QStringLiteral("revoked-or-unknown"));
    EXPECT_TRUE(AccountManager::getInstance()->_silentGoogleIdToken().isEmpty());
    // A single request: the refusal is not followed by another attempt with the same token.
    EXPECT_EQ(tokenCount(), 1);
    EXPECT_TRUE(storedSecret(QStringLiteral("refresh")).isEmpty());
}

TEST_F(GoogleSignInTest, RenewalKeepsTheRefreshTokenWhenTheProviderStalls)
{
    storeSecret(QStringLiteral("refresh"), QStringLiteral("kept"));
    // A 503 with a body that is not JSON says nothing about the token. Dropping it here would
    // force a new browser sign-in after a passing outage.
    ASSERT_TRUE(service.script(QStringLiteral("/token"), {{{QStringLiteral("status"), 503}, {QStringLiteral("body"), QStringLiteral("busy")}}}));
    EXPECT_TRUE(AccountManager::getInstance()->_silentGoogleIdToken().isEmpty());
    EXPECT_EQ(storedSecret(QStringLiteral("refresh")), QStringLiteral("kept"));
}

} // namespace

// A plain TEST is enough, because the parser is static and works on the body alone, with no
// service or account behind it.
TEST(GoogleSignInTokenReply, ReadsTheTokensOrTheReason)
{
    // The raw strings keep \n as a JSON escape, so the description really holds a line break once
    // parsed; the expected text has a space in its place. An id_token that is a number counts as
    // missing.
    const struct {
        QByteArray body;
        const char* idToken;
        const char* refresh;
        const char* failure;
        // True for invalid_grant and false for invalid_client: the latter is about the application
        // and gives no reason to discard the user's refresh token.
        bool invalidGrant;
    } cases[] = {
        {R"({"id_token":"id","refresh_token":"r"})", "id", "r", "", false},
        {R"({"id_token":"id"})", "id", "", "", false},
        {R"({"error":"invalid_grant","error_description":"Token has been\nrevoked."})", "", "",
         "Token has been revoked.", true},
        {R"({"error":"invalid_client"})", "", "", "invalid_client", false},
        {R"({"id_token":7})", "", "", "Google did not return an ID token.", false},
        {"<html>busy</html>", "", "", "Google did not return an ID token.", false},
        {"", "", "", "Google did not return an ID token.", false},
    };
    for (const auto& c : cases) {
        const GoogleSignIn::TokenReply r = GoogleSignIn::parseTokenReply(c.body);
        EXPECT_EQ(r.idToken, QString::fromLatin1(c.idToken)) << c.body.constData();
        EXPECT_EQ(r.refreshToken, QString::fromLatin1(c.refresh)) << c.body.constData();
        EXPECT_EQ(r.failure, QString::fromLatin1(c.failure)) << c.body.constData();
        EXPECT_EQ(r.invalidGrant, c.invalidGrant) << c.body.constData();
    }
}
