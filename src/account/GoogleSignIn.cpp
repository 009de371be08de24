/*
 * Signs in through the browser and a loopback listener, and renews id tokens without either.
 * start() makes the verifier and state, opens the listener and sends the browser to the
 * authorisation address; the browser's return reaches onLoopbackRequest, which compares the state
 * and passes the code to exchangeCode, whose answer onTokenReply reads. Paths that end in finish()
 * share m_done, so at most one of them emits a signal. m_handled and m_done are not reset here, so
 * each sign-in needs its own object. refreshIdToken is static, waits in its own event loop and
 * shares only the settings, form and reply helpers.
 */
#include "account/GoogleSignIn.h"

#include "account/CredentialStore.h"
#include "core/TykSettings.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator64>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

const char* const GoogleSignIn::CLIENT_ID = "google/clientId";
const char* const GoogleSignIn::AUTH_ENDPOINT = "google/authEndpoint";
const char* const GoogleSignIn::TOKEN_ENDPOINT = "google/tokenEndpoint";
const char* const GoogleSignIn::CLIENT_SECRET = "google/clientSecret";

const QString GoogleSignIn::SucceededPage =
    QStringLiteral("Signed in to Hobbelstane. You can close this window and return to Plankwise.");
const QString GoogleSignIn::FailedPage = QStringLiteral("Sign-in was cancelled or failed. You can close this window.");

namespace {

// Names and values are percent-encoded one by one before they are joined, so a '&' or '=' inside a
// value cannot split it: {a: "x y", b: "1&2"} becomes "a=x%20y&b=1%262".
QByteArray formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

QNetworkRequest formRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

// A provider's text shown to the user: short and on one line.
QString shown(QString text)
{
    // Each line break turns into one space, so "\r\n" leaves two; the cut at 200 characters comes
    // afterwards.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.left(200);
}

} // namespace

GoogleSignIn::GoogleSignIn(QObject* parent) : QObject(parent) {}

GoogleSignIn::~GoogleSignIn()
{
    if (m_listener)
        m_listener->deleteLater();
    m_listener = nullptr;
}

QString GoogleSignIn::clientId()
{
    return TykSettings().value(QLatin1String(CLIENT_ID)).toString();
}

QUrl GoogleSignIn::authEndpoint()
{
    return QUrl(TykSettings()
                    .value(QLatin1String(AUTH_ENDPOINT), QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"))
                    .toString());
}

QUrl GoogleSignIn::tokenEndpoint()
{
    return QUrl(
        TykSettings().value(QLatin1String(TOKEN_ENDPOINT), QStringLiteral("https://oauth2.googleapis.com/token")).toString());
}

// Reads the secret from the store entry of the token endpoint's origin, so a changed token
// endpoint setting looks under another origin and may find none.
QString GoogleSignIn::clientSecret()
{
    CredentialStore store(AccountAddress::origin(tokenEndpoint()));
    // A secret put into the settings by hand moves to the credentials once.
    TykSettings settings;
    const QString legacy = settings.value(QLatin1String(CLIENT_SECRET)).toString();
    // The settings entry goes only after the store has taken the secret. If the write fails it
    // stays, and the next call tries again.
    if (!legacy.isEmpty() && store.write(QLatin1String(CLIENT_SECRET), legacy))
        settings.remove(QLatin1String(CLIENT_SECRET));
    return store.read(QLatin1String(CLIENT_SECRET));
}

bool GoogleSignIn::configured()
{
    return !clientId().isEmpty();
}

// Returns `bytes` random bytes from the system generator as unpadded base64url, which needs no
// escaping in an address. Every 3 bytes give 4 characters, so 48 bytes make 64 characters and 24
// make 32.
QString GoogleSignIn::randomUrlToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char((QRandomGenerator64::system()->generate() >> 24) & 0xff);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 challenge is the hash of the verifier's text, not of the random bytes behind it. The
// 32-byte digest gives 43 characters once the padding is dropped.
QString GoogleSignIn::challengeOf(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString GoogleSignIn::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool GoogleSignIn::listening() const
{
    return m_listener && m_listener->isListening();
}

void GoogleSignIn::start()
{
    m_verifier = randomUrlToken(48);
    m_state = randomUrlToken(24);
    const QString challenge = challengeOf(m_verifier);

    const QUrl endpoint = authEndpoint();
    // Both addresses are checked before a port or the browser is opened, because the code and the
    // client secret go to the token endpoint later on.
    if (!AccountAddress::checkCredentials(endpoint, "GoogleSignIn") ||
        !AccountAddress::checkCredentials(tokenEndpoint(), "GoogleSignIn")) {
        finish(false, QStringLiteral("The sign-in address is not a secure one."));
        return;
    }
    m_listener = new QTcpServer(this);
    // Port 0 lets the system pick a free port, and LocalHost keeps the listener off the network
    // interfaces.
    if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
        finish(false, QStringLiteral("Could not start the local listener for sign-in."));
        return;
    }
    // Kept in a member because the listener is already closed when exchangeCode sends redirect_uri
    // again, and the provider expects the same address both times.
    m_port = m_listener->serverPort();
    connect(m_listener, &QTcpServer::newConnection, this, &GoogleSignIn::onConnection);

    // An abandoned browser step must not keep a port open all run.
    m_browserTimer = new QTimer(this);
    m_browserTimer->setSingleShot(true);
    connect(m_browserTimer, &QTimer::timeout, this, [this] {
        abandon(QStringLiteral("Sign-in timed out: the browser step was not finished within 5 minutes."));
    });
    m_browserTimer->start(BrowserStepMs);

    m_authorisation = endpoint;
    QUrlQuery query(m_authorisation);
    const auto add = [&query](const char* key, const QString& value) {
        // Encoded before it is added, since QUrlQuery would leave a '+' in a value as it stands
        // and a server may read that as a space.
        query.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_id", clientId());
    add("redirect_uri", redirectUri());
    add("response_type", QStringLiteral("code"));
    add("scope", QStringLiteral("openid email profile"));
    add("code_challenge", challenge);
    add("code_challenge_method", QStringLiteral("S256"));
    add("state", m_state);
    add("prompt", QStringLiteral("select_account"));
    add("access_type", QStringLiteral("offline"));
    m_authorisation.setQuery(query);

    if (!QDesktopServices::openUrl(m_authorisation))
        emit failed(QStringLiteral("Could not open the browser for Google sign-in."));
}

void GoogleSignIn::abandon(const QString& reason)
{
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        // abort() emits finished at once, which calls onTokenReply. With m_reply already null that
        // call returns, and the caller's reason is the one reported.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    finish(false, reason);
}

void GoogleSignIn::finish(bool ok, const QString& text)
{
    // The listener and both timers stop on every call, even when the end was already reported;
    // only the signal depends on m_done.
    closeListener();
    if (m_browserTimer)
        m_browserTimer->stop();
    if (m_exchangeTimer)
        m_exchangeTimer->stop();
    if (m_done)
        return;
    m_done = true;
    if (ok)
        emit succeeded(text);
    else
        emit failed(text);
}

void GoogleSignIn::closeListener()
{
    if (m_listener)
        m_listener->close();
}

void GoogleSignIn::onConnection()
{
    if (!m_listener)
        return;
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    // Each socket's partial request lives in m_requests until the line is complete or the socket
    // disconnects.
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onLoopbackRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_requests.remove(socket);
            socket->deleteLater();
        });
    }
}

void GoogleSignIn::onLoopbackRequest(QTcpSocket* socket)
{
    // Browsers may open further connections, for an icon for instance. Once one request has been
    // judged, the others are read and dropped without an answer.
    if (m_handled || m_done) {
        socket->readAll();
        socket->disconnectFromHost();
        return;
    }
    // The request line may come in several segments: collect until its end.
    QByteArray& request = m_requests[socket];
    // Reads at most one byte past the limit in total. With 8192 bytes and no line end it still
    // waits; the 8193rd byte ends the sign-in.
    request += socket->read(MaxRequestLine + 1 - request.size());
    const qsizetype end = request.indexOf("\r\n");
    if (end < 0) {
        if (request.size() <= MaxRequestLine)
            return;
        m_handled = true;
        replyToBrowser(socket, FailedPage);
        finish(false, QStringLiteral("The browser's sign-in request could not be read."));
        return;
    }
    const Redirect redirect = parseRedirect(request.left(end));
    m_requests.remove(socket);
    m_handled = true;
    // The code counts only when the state matches the one start() sent, which ties the redirect to
    // this sign-in. An error, another state or a missing code all end in failure.
    if (redirect.error.isEmpty() && redirect.state == m_state && !redirect.code.isEmpty()) {
        replyToBrowser(socket, SucceededPage);
        // The listener has done its work once a code is there. finish() is not called yet, because
        // the result depends on the exchange.
        closeListener();
        exchangeCode(redirect.code);
        return;
    }
    replyToBrowser(socket, FailedPage);
    finish(false, redirect.error.isEmpty() ? QStringLiteral("Sign-in was cancelled.") : shown(redirect.error));
}

GoogleSignIn::Redirect GoogleSignIn::parseRedirect(const QByteArray& requestLine)
{
    // The target is the second word of the line: "GET /?code=abc&state=xyz HTTP/1.1" gives
    // "/?code=abc&state=xyz". value(1) is empty when there is no second word, so all three fields
    // come back empty and the caller treats it as a failure.
    const QString target = QString::fromLatin1(requestLine).split(QLatin1Char(' ')).value(1);
    const QUrlQuery query(QUrl(QStringLiteral("http://127.0.0.1") + target));
    return {query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded)};
}

// The message is put into the markup unescaped, so it has to be fixed text such as the two page
// constants.
void GoogleSignIn::replyToBrowser(QTcpSocket* socket, const QString& message)
{
    // Turned into UTF-8 before its size is taken, because Content-Length counts bytes and not
    // characters.
    const QByteArray page =
        QStringLiteral("<!doctype html><html><head><meta charset='utf-8'><title>Hobbelstane</title></head><body "
                       "style='font-family:sans-serif;text-align:center;margin-top:48px;color:#222'><h3>%1</h3></body>"
                       "</html>")
            .arg(message)
            .toUtf8();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(page.size()) + "\r\n\r\n" + page);
    socket->flush();
    socket->disconnectFromHost();
}

// Trades the code for tokens. The verifier is sent here for the first time; the provider hashes it
// and compares the result with the challenge from start().
void GoogleSignIn::exchangeCode(const QString& code)
{
    m_access = new QNetworkAccessManager(this);
    m_reply = m_access->post(formRequest(tokenEndpoint()),
                             formBody({{QStringLiteral("client_id"), clientId()},
                                       {QStringLiteral("client_secret"), clientSecret()},
                                       {QStringLiteral("code"), code},
                                       {QStringLiteral("code_verifier"), m_verifier},
                                       {QStringLiteral("redirect_uri"), redirectUri()},
                                       {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}}));
    connect(m_reply, &QNetworkReply::finished, this, &GoogleSignIn::onTokenReply);
    m_exchangeTimer = new QTimer(this);
    m_exchangeTimer->setSingleShot(true);
    connect(m_exchangeTimer, &QTimer::timeout, this,
            [this] { abandon(QStringLiteral("Google did not answer the sign-in in time.")); });
    m_exchangeTimer->start(ExchangeTimeoutMs);
}

void GoogleSignIn::onTokenReply()
{
    QNetworkReply* reply = m_reply;
    // Null when abandon() has already taken the reply.
    if (!reply)
        return;
    m_reply = nullptr;
    // One byte past the cap tells a reply that is too large.
    const QByteArray body = reply->read(NetworkManager::DefaultReplyCap + 1);
    reply->deleteLater();
    m_access->deleteLater();
    m_access = nullptr;
    const TokenReply answer = parseTokenReply(body);
    if (!answer.idToken.isEmpty()) {
        // Stored before finish(), so that a slot connected to succeeded can already call
        // refreshToken().
        m_refreshToken = answer.refreshToken;
        finish(true, answer.idToken);
        return;
    }
    finish(false, answer.failure);
}

// Works on the body alone, whatever the HTTP status, because a refusal also arrives as a JSON
// object. The default failure text stays when the body is too large, is no object or names no
// error.
GoogleSignIn::TokenReply GoogleSignIn::parseTokenReply(const QByteArray& body)
{
    TokenReply answer;
    answer.failure = QStringLiteral("Google did not return an ID token.");
    if (body.size() > NetworkManager::DefaultReplyCap)
        return answer;
    // A body that does not parse gives an empty object, so the lookups below yield empty strings.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    answer.idToken = object.value(QStringLiteral("id_token")).toString();
    if (!answer.idToken.isEmpty()) {
        answer.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
        answer.failure.clear();
        return answer;
    }
    const QJsonValue description = object.value(QStringLiteral("error_description"));
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (description.isString())
        answer.failure = shown(description.toString());
    else if (error.isString())
        answer.failure = shown(error.toString());
    // Tested on the error code even when the description is what the user sees. Other errors leave
    // the flag false.
    answer.invalidGrant = error.toString() == QLatin1String("invalid_grant");
    return answer;
}

// Blocks the caller for up to ExchangeTimeoutMs, but serves events meanwhile, so other code of the
// program can run before it returns.
QString GoogleSignIn::refreshIdToken(const QString& refreshToken, bool* invalidGrant)
{
    if (invalidGrant)
        *invalidGrant = false;
    if (refreshToken.isEmpty())
        return {};
    const QUrl endpoint = tokenEndpoint();
    if (!AccountAddress::checkCredentials(endpoint, "GoogleSignIn"))
        return {};
    QNetworkAccessManager access;
    QNetworkReply* reply = access.post(formRequest(endpoint),
                                       formBody({{QStringLiteral("client_id"), clientId()},
                                                 {QStringLiteral("client_secret"), clientSecret()},
                                                 {QStringLiteral("refresh_token"), refreshToken},
                                                 {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}}));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ExchangeTimeoutMs);
    loop.exec();
    QString idToken;
    // The loop ends on the reply or on the timer, and isFinished() tells which. After a timeout
    // the result is empty and invalidGrant stays false, so a slow network is not taken for a
    // refused token.
    if (reply->isFinished()) {
        const TokenReply answer = parseTokenReply(reply->read(NetworkManager::DefaultReplyCap + 1));
        idToken = answer.idToken;
        if (idToken.isEmpty() && invalidGrant)
            *invalidGrant = answer.invalidGrant;
    } else {
        reply->abort();
    }
    // The access manager goes with this call; the reply must not outlive it.
    delete reply;
    return idToken;
}
