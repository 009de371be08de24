#include "platform/webservice/IdentityRoutes.h"

#include "platform/webservice/ServiceState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

const QString IdentityRoutes::AuthorisePath = QStringLiteral("/o/oauth2/v2/auth");
const QString IdentityRoutes::DecidePath = QStringLiteral("/o/oauth2/decide");
const QString IdentityRoutes::TokenPath = QStringLiteral("/token");
// Values of the stand-in only, written in the README; the real provider
// issues its own to the program's registration.
const QString IdentityRoutes::DemoClientId =
    QStringLiteral("000000000000-hobbelstanedemo00000000000000000.apps.googleusercontent.com");
const QString IdentityRoutes::DemoClientSecret = QStringLiteral("GOCSPX-HobbelstaneDemoClientSecret0");
const QString IdentityRoutes::DemoName = QStringLiteral("Demo Carver");
const QString IdentityRoutes::DemoEmail = QStringLiteral("demo@hobbelstane.test");

namespace {

constexpr qint64 CodeLifetime = 60;      // seconds
constexpr qint64 IdTokenLifetime = 3600; // seconds
constexpr qint64 ConsentLifetime = 600;  // seconds a consent page stays usable

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

ServiceReply oauthError(const QString& error, const QString& description, int status = 400)
{
    return ServiceReply::json({{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}},
                              status);
}

ServiceReply errorPage(const QString& text)
{
    return ServiceReply::html(
        QStringLiteral("<!doctype html><html><body><h3>Sign-in error</h3><p>%1</p></body></html>")
            .arg(text.toHtmlEscaped()),
        400);
}

bool clientAccepted(const QUrlQuery& form)
{
    return form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded) == IdentityRoutes::DemoClientId &&
           ServiceState::sameSecret(
               form.queryItemValue(QStringLiteral("client_secret"), QUrl::FullyDecoded).toUtf8(),
               IdentityRoutes::DemoClientSecret.toUtf8());
}

QString withQuery(const QString& redirect, const QList<QPair<QString, QString>>& items)
{
    QUrl url(redirect);
    QUrlQuery query(url);
    for (const auto& item : items)
        query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

void IdentityRoutes::install(ServiceRoutes& routes)
{
    routes.add("GET", AuthorisePath, [this](const ServiceCall& c) { return authorise(c); });
    routes.add("POST", DecidePath, [this](const ServiceCall& c) { return decide(c); });
    routes.add("POST", TokenPath, [this](const ServiceCall& c) { return token(c); });
}

bool IdentityRoutes::isLoopbackRedirect(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.port() <= 0)
        return false;
    if (!url.userInfo().isEmpty() || url.hasFragment())
        return false;
    return url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("::1");
}

QString IdentityRoutes::challengeOf(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

ServiceReply IdentityRoutes::authorise(const ServiceCall& call)
{
    const auto item = [&call](const char* key) {
        return call.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    // Without a known client and a loopback redirect the answer stays on this
    // page: sending an error to an unchecked address would make the provider
    // an open redirector.
    if (item("client_id") != DemoClientId)
        return errorPage(QStringLiteral("The client is not registered."));
    const QString redirect = item("redirect_uri");
    if (!isLoopbackRedirect(redirect))
        return errorPage(QStringLiteral("The redirect address must be a loopback address."));
    static const QRegularExpression challengeForm(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    if (item("response_type") != QLatin1String("code") || item("code_challenge_method") != QLatin1String("S256") ||
        !challengeForm.match(item("code_challenge")).hasMatch())
        return errorPage(QStringLiteral("The request needs response type \"code\" and an S256 code challenge."));

    const QString tx = ServiceState::randomToken(24);
    m_pending.insert(tx, {redirect, item("state"), item("code_challenge"), now()});
    const QString page = QStringLiteral(
        "<!doctype html><html><head><meta charset='utf-8'><title>Sign in</title></head><body>"
        "<h3>Sign in to Hobbelstane</h3><p>as <b>%1</b> &lt;%2&gt;</p>"
        "<form method='post' action='%3'><input type='hidden' name='tx' value='%4'>"
        "<button type='submit' name='decision' value='allow'>Allow</button> "
        "<button type='submit' name='decision' value='deny'>Deny</button></form></body></html>")
                             .arg(DemoName.toHtmlEscaped(), DemoEmail.toHtmlEscaped(), DecidePath, tx);
    return ServiceReply::html(page);
}

ServiceReply IdentityRoutes::decide(const ServiceCall& call)
{
    const QUrlQuery form = call.form();
    const QString tx = form.queryItemValue(QStringLiteral("tx"), QUrl::FullyDecoded);
    const auto it = m_pending.find(tx);
    if (it == m_pending.end() || now() - it->created > ConsentLifetime)
        return errorPage(QStringLiteral("This sign-in page has expired."));
    const Pending pending = it.value();
    m_pending.erase(it);
    if (form.queryItemValue(QStringLiteral("decision")) != QLatin1String("allow"))
        return ServiceReply::redirect(withQuery(
            pending.redirect, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                               {QStringLiteral("state"), pending.state}}));
    const QString code = ServiceState::randomToken(32);
    m_codes.insert(ServiceState::digest(code),
                   {pending.redirect, pending.challenge, DemoEmail, now() + CodeLifetime});
    return ServiceReply::redirect(
        withQuery(pending.redirect, {{QStringLiteral("code"), code}, {QStringLiteral("state"), pending.state}}));
}

ServiceReply IdentityRoutes::token(const ServiceCall& call)
{
    const QUrlQuery form = call.form();
    if (!clientAccepted(form))
        return oauthError(QStringLiteral("invalid_client"), QStringLiteral("The OAuth client was not found."), 401);
    const QString grant = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
    if (grant == QLatin1String("authorization_code"))
        return exchangeCode(form);
    if (grant == QLatin1String("refresh_token"))
        return refresh(form);
    return oauthError(QStringLiteral("unsupported_grant_type"), QStringLiteral("Invalid grant_type."));
}

ServiceReply IdentityRoutes::exchangeCode(const QUrlQuery& form)
{
    const auto item = [&form](const char* key) { return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    // A code is used once: it is gone whether or not this exchange succeeds.
    const auto it = m_codes.find(ServiceState::digest(item("code")));
    if (it == m_codes.end())
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("Malformed auth code."));
    const Code code = it.value();
    m_codes.erase(it);
    if (code.expires < now())
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("The auth code has expired."));
    if (item("redirect_uri") != code.redirect)
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("Bad redirect address."));
    if (!ServiceState::sameSecret(challengeOf(item("code_verifier")).toLatin1(), code.challenge.toLatin1()))
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("Invalid code verifier."));

    QJsonObject reply = issueIdToken(code.email);
    const QString refreshToken = ServiceState::randomToken(32);
    QJsonObject identity = m_state.document(QStringLiteral("identity"));
    QJsonObject refreshTokens = identity.value(QStringLiteral("refresh")).toObject();
    refreshTokens.insert(ServiceState::digest(refreshToken), QJsonObject{{QStringLiteral("email"), code.email}});
    identity.insert(QStringLiteral("refresh"), refreshTokens);
    m_state.store(QStringLiteral("identity"), identity);
    reply.insert(QStringLiteral("refresh_token"), refreshToken);
    return ServiceReply::json(reply);
}

ServiceReply IdentityRoutes::refresh(const QUrlQuery& form)
{
    const QString token = form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
    const QJsonObject record = m_state.document(QStringLiteral("identity"))
                                   .value(QStringLiteral("refresh"))
                                   .toObject()
                                   .value(ServiceState::digest(token))
                                   .toObject();
    if (token.isEmpty() || record.isEmpty() || record.value(QStringLiteral("revoked")).toBool())
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("Token has been expired or revoked."));
    return ServiceReply::json(issueIdToken(record.value(QStringLiteral("email")).toString()));
}

QJsonObject IdentityRoutes::issueIdToken(const QString& email)
{
    const QString idToken = ServiceState::randomToken(48);
    QJsonObject identity = m_state.document(QStringLiteral("identity"));
    QJsonObject idTokens = identity.value(QStringLiteral("id")).toObject();
    // Expired tokens are dropped whenever a new one is written.
    for (auto it = idTokens.begin(); it != idTokens.end();)
        it = it.value().toObject().value(QStringLiteral("expires")).toInteger() < now() ? idTokens.erase(it) : it + 1;
    idTokens.insert(ServiceState::digest(idToken), QJsonObject{{QStringLiteral("email"), email},
                                                               {QStringLiteral("expires"), now() + IdTokenLifetime}});
    identity.insert(QStringLiteral("id"), idTokens);
    m_state.store(QStringLiteral("identity"), identity);
    return {{QStringLiteral("access_token"), ServiceState::randomToken(32)},
            {QStringLiteral("expires_in"), int(IdTokenLifetime - 1)},
            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
            {QStringLiteral("scope"), QStringLiteral("openid email profile")},
            {QStringLiteral("id_token"), idToken}};
}

QString IdentityRoutes::emailForIdToken(const QString& idToken) const
{
    if (idToken.isEmpty())
        return {};
    const QJsonObject record = m_state.document(QStringLiteral("identity"))
                                   .value(QStringLiteral("id"))
                                   .toObject()
                                   .value(ServiceState::digest(idToken))
                                   .toObject();
    if (record.value(QStringLiteral("expires")).toInteger() < now())
        return {};
    return record.value(QStringLiteral("email")).toString();
}

QString IdentityRoutes::nameForEmail(const QString& email) const
{
    return email == DemoEmail ? DemoName : QString();
}

bool IdentityRoutes::revoke(const QString& refreshToken)
{
    QJsonObject identity = m_state.document(QStringLiteral("identity"));
    QJsonObject refreshTokens = identity.value(QStringLiteral("refresh")).toObject();
    const QString key = ServiceState::digest(refreshToken);
    if (refreshToken.isEmpty() || !refreshTokens.contains(key))
        return false;
    QJsonObject record = refreshTokens.value(key).toObject();
    record.insert(QStringLiteral("revoked"), true);
    refreshTokens.insert(key, record);
    identity.insert(QStringLiteral("refresh"), refreshTokens);
    return m_state.store(QStringLiteral("identity"), identity);
}
