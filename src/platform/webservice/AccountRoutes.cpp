#include "platform/webservice/AccountRoutes.h"

#include "platform/webservice/IdentityRoutes.h"
#include "platform/webservice/ServiceState.h"

const QString AccountRoutes::AuthPath = QStringLiteral("/api.php/auth");
const QString AccountRoutes::AccountPath = QStringLiteral("/api.php/account");
const QString AccountRoutes::PurchasesPath = QStringLiteral("/api.php/account/purchases");
// The demo login of the stand-in, written in the README.
const QString AccountRoutes::DemoPassword = QStringLiteral("carve-demo-2026");

namespace {

const QString Accounts = QStringLiteral("accounts");
const QString Tokens = QStringLiteral("tokens");

ServiceReply status(int id, const QString& message, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("status"), QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("message"), message}});
    return ServiceReply::json(extra);
}

QString key(const QString& email)
{
    return email.trimmed().toCaseFolded();
}

} // namespace

void AccountRoutes::install(ServiceRoutes& routes)
{
    routes.add("POST", AuthPath, [this](const ServiceCall& c) { return auth(c); });
    routes.add("PUT", AccountPath, [this](const ServiceCall& c) { return createAccount(c); });
    routes.add("POST", PurchasesPath, [this](const ServiceCall& c) { return purchases(c); });
}

int AccountRoutes::addAccount(const QString& name, const QString& email, const QString& password)
{
    if (name.trimmed().isEmpty() || !email.contains(QLatin1Char('@')))
        return 400;
    QJsonObject accounts = m_state.document(Accounts);
    if (accounts.contains(key(email)))
        return 403;
    QJsonObject record{{QStringLiteral("name"), name}, {QStringLiteral("email"), email.trimmed()}};
    if (!password.isEmpty())
        record.insert(QStringLiteral("password"), ServiceState::hashPassword(password));
    accounts.insert(key(email), record);
    return m_state.store(Accounts, accounts) ? 200 : 500;
}

bool AccountRoutes::seedDemoAccount()
{
    const int id = addAccount(IdentityRoutes::DemoName, IdentityRoutes::DemoEmail, DemoPassword);
    return id == 200 || id == 403;
}

QJsonObject AccountRoutes::tokenRecord(const QString& token) const
{
    if (token.isEmpty())
        return {};
    return m_state.document(Tokens)
        .value(QStringLiteral("account"))
        .toObject()
        .value(ServiceState::digest(token))
        .toObject();
}

ServiceReply AccountRoutes::auth(const ServiceCall& call)
{
    const QJsonObject auth = call.json().value(QStringLiteral("auth")).toObject();
    const auto text = [&auth](const char* name) { return auth.value(QLatin1String(name)).toString(); };
    if (text("grant_type") != QLatin1String("REGISTER"))
        return status(400, QStringLiteral("Invalid Request"));
    const QString cid = text("cid");

    if (auth.contains(QStringLiteral("token"))) {
        const QString token = text("token");
        const QJsonObject record = tokenRecord(token);
        if (record.isEmpty() || cid.isEmpty() || record.value(QStringLiteral("cid")).toString() != cid)
            return status(401, QStringLiteral("Unauthorized"));
        return status(200, QStringLiteral("OK"),
                      withAccount({{QStringLiteral("token"), token}, {QStringLiteral("cid"), cid}},
                                  record.value(QStringLiteral("email")).toString()));
    }
    if (auth.contains(QStringLiteral("google_token"))) {
        const QString email = m_identity.emailForIdToken(text("google_token"));
        if (email.isEmpty())
            return status(401, QStringLiteral("Unauthorized"));
        // The provider vouches for the e-mail: its first sign-in makes the
        // account.
        if (!m_state.document(Accounts).contains(key(email)))
            addAccount(m_identity.nameForEmail(email).isEmpty() ? email : m_identity.nameForEmail(email), email, {});
        return issue(email, cid);
    }
    if (auth.contains(QStringLiteral("client"))) {
        const QJsonObject record = m_state.document(Accounts).value(key(text("client"))).toObject();
        const QJsonObject password = record.value(QStringLiteral("password")).toObject();
        if (record.isEmpty() || !ServiceState::checkPassword(password, text("secret")))
            return status(401, QStringLiteral("Unauthorized"));
        return issue(record.value(QStringLiteral("email")).toString(), cid);
    }
    // A computer without an account: a token for creating one.
    return issue(QString(), cid);
}

ServiceReply AccountRoutes::issue(const QString& email, const QString& cid)
{
    QJsonObject tokens = m_state.document(Tokens);
    QJsonObject computers = tokens.value(QStringLiteral("computers")).toObject();
    QString computer = cid;
    if (computer.isEmpty() || !computers.contains(computer)) {
        computer = ServiceState::randomHex(10);
        computers.insert(computer, true);
    }
    const QString token = ServiceState::randomToken(32);
    QJsonObject account = tokens.value(QStringLiteral("account")).toObject();
    account.insert(ServiceState::digest(token),
                   QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("cid"), computer}});
    tokens.insert(QStringLiteral("account"), account);
    tokens.insert(QStringLiteral("computers"), computers);
    if (!m_state.store(Tokens, tokens))
        return status(500, QStringLiteral("Server error"));
    return status(200, QStringLiteral("OK"),
                  withAccount({{QStringLiteral("token"), token}, {QStringLiteral("cid"), computer}}, email));
}

QJsonObject AccountRoutes::withAccount(QJsonObject reply, const QString& email) const
{
    const QJsonObject record = m_state.document(Accounts).value(key(email)).toObject();
    if (!email.isEmpty() && !record.isEmpty()) {
        reply.insert(QStringLiteral("name"), record.value(QStringLiteral("name")));
        reply.insert(QStringLiteral("email"), record.value(QStringLiteral("email")));
    }
    return reply;
}

ServiceReply AccountRoutes::createAccount(const ServiceCall& call)
{
    const QJsonObject body = call.json();
    const QJsonObject account = body.value(QStringLiteral("account")).toObject();
    const QString name = account.value(QStringLiteral("name")).toString();
    const QString email = account.value(QStringLiteral("email")).toString();
    const QString secret = account.value(QStringLiteral("secret")).toString();
    if (name.isEmpty() || email.isEmpty() || secret.isEmpty())
        return status(400, QStringLiteral("Invalid Request"));
    const QJsonObject record = tokenRecord(body.value(QStringLiteral("token")).toString());
    if (record.isEmpty() || record.value(QStringLiteral("cid")).toString() != body.value(QStringLiteral("cid")).toString())
        return status(401, QStringLiteral("Unauthorized"));
    const int id = addAccount(name, email, secret);
    return status(id, id == 200 ? QStringLiteral("OK")
                      : id == 403 ? QStringLiteral("User already exists")
                                  : QStringLiteral("Invalid Request"));
}

ServiceReply AccountRoutes::purchases(const ServiceCall& call)
{
    const QJsonObject body = call.json();
    const QString cid = body.value(QStringLiteral("cid")).toString();
    const QJsonObject record = tokenRecord(body.value(QStringLiteral("token")).toString());
    const QString email = record.value(QStringLiteral("email")).toString();
    if (record.isEmpty() || email.isEmpty() || cid.isEmpty() || record.value(QStringLiteral("cid")).toString() != cid)
        return status(401, QStringLiteral("Unauthorized"));
    // Entries read "Title (id:checksum)", one list per kind of store item.
    QJsonArray patterns, projects, collections;
    if (key(email) == key(IdentityRoutes::DemoEmail) && m_catalogue) {
        for (const QJsonValue& value : m_catalogue()) {
            const QJsonObject item = value.toObject();
            const QString entry = QStringLiteral("%1 (%2:%3)")
                                      .arg(item.value(QStringLiteral("title")).toString())
                                      .arg(item.value(QStringLiteral("id")).toInt())
                                      .arg(item.value(QStringLiteral("checksum")).toString());
            const QString kind = item.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("Pattern"))
                patterns.append(entry);
            else if (kind == QLatin1String("Library"))
                collections.append(entry);
            else
                projects.append(entry);
        }
    }
    return status(200, QStringLiteral("OK"),
                  {{QStringLiteral("patterns"), patterns},
                   {QStringLiteral("projects"), projects},
                   {QStringLiteral("collections"), collections}});
}
