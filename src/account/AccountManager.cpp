/*
 * Obtains, keeps and drops the account token. Typed logins, the stored token and Google sign-ins
 * all end in requestToken(), reached through _getToken(), whose m_busy flag stops nested calls.
 * Callers first set up m_typedLogin, m_idToken or m_token; requestToken() picks its credentials
 * from them in a fixed order, posts them, and updates the members, the stored secrets and the
 * status from the reply. _setStatus() passes the outcome to the status button and to m_statusText,
 * which registerLogin() returns as its error.
 */
#include "account/AccountManager.h"

#include "account/AccountDialogOpener.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/Base32.h"
#include "core/Lfsr.h"
#include "core/TykSettings.h"
#include "core/Version.h"
#include "web/AccountAddress.h"
#include "widgets/SplashStatus.h"
#include "widgets/StatusButton.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>

AccountManager* AccountManager::s_instance = nullptr;

const QString AccountManager::Unauthorized = QStringLiteral("Unauthorized. Retry login.");
const QString AccountManager::Unreachable = QStringLiteral("The account service cannot be reached.");
const char* const AccountManager::BaseUrlKey = "account/baseUrl";
const char* const AccountManager::EmailKey = "/account/email";

namespace {

const QString TokenName = QStringLiteral("token");
const QString RefreshName = QStringLiteral("refresh");
const char* const DescriptionKey = "/account/L2";
const char* const ComputerIdKey = "/account/L3";
// Keys of an older install, whose values are scrambled with a keystream
// seeded from the computer id beside them: as good as clear text. They are
// read once to sign in and then removed.
const char* const OlderEmailKey = "/account/L0";
const char* const OlderPasswordKey = "/account/L1";
const char* const OlderRefreshKey = "/account/L4";
const char* const OlderTokenKey = "/account/L5";

// Turns each stored byte into one character, with no UTF-8 decoding. Every value starts a new
// keystream from the same seed, so the values can be read in any order.
QString unscramble(const QByteArray& bytes, unsigned seed)
{
    Lfsr keystream(seed);
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes)
        text.append(QChar(keystream.cryptByte(static_cast<unsigned char>(c))));
    return text;
}

} // namespace

// Outside any namespace: the resource initialiser is a global function.
static void initAccountResources()
{
    // Resources in a static library are not registered by themselves; without this call the
    // ":/Account" names could find nothing. Repeating the call does no harm.
    Q_INIT_RESOURCE(account);
}

namespace {

// The values index the array in accountIcon(), so both must keep the same order.
enum AccountIcon { PlainIcon, OkIcon, LoginIcon };

// The account's icons, each made once for the process: an icon made from a
// resource name without a suffix looks its type up in the MIME database,
// milliseconds each time the status changes. Never destroyed: an icon must
// not outlive the application at exit.
const QIcon& accountIcon(AccountIcon which)
{
    // The lambda runs on the first call alone, and registers the resources before an icon is made
    // from them.
    static const QIcon* const icons = [] {
        initAccountResources();
        return new QIcon[3]{QIcon(QStringLiteral(":/Account")), QIcon(QStringLiteral(":/Account OK")),
                            QIcon(QStringLiteral(":/Account Login"))};
    }();
    return icons[which];
}

} // namespace

AccountManager* AccountManager::getInstance()
{
    // s_instance stays null until the constructor returns, so nothing the constructor runs may
    // call getInstance(): it would start building a second account.
    if (!s_instance) {
        s_instance = new AccountManager;
        AccountService::setInstance(s_instance);
        AccountSignIn::setInstance(s_instance);
    }
    return s_instance;
}

void AccountManager::destroyInstance()
{
    if (!s_instance)
        return;
    // Unregisters this object only where it is still the registered one, so a replacement
    // installed meanwhile stays in place.
    if (AccountService::instance() == s_instance)
        AccountService::setInstance(nullptr);
    if (AccountSignIn::instance() == s_instance)
        AccountSignIn::setInstance(nullptr);
    delete s_instance;
    s_instance = nullptr;
}

// The order matters: migrateOlderLogin() needs m_cid as its seed, and it may write the very
// secrets that are read after it.
AccountManager::AccountManager()
{
    initAccountResources();
    m_okIcon = accountIcon(OkIcon);
    m_loginIcon = accountIcon(LoginIcon);
    m_clock = [] { return QDateTime::currentSecsSinceEpoch(); };
    TykSettings settings;
    m_cid = settings.value(QLatin1String(ComputerIdKey)).toString();
    migrateOlderLogin();
    m_token = readSecret(TokenName);
    // A password taken over from an older install counts as something to sign in with, although it
    // is held in memory only.
    m_needsSignIn = m_token.isEmpty() && readSecret(RefreshName).isEmpty() && m_typedLogin.isEmpty();
    m_loginAction = new QAction(QStringLiteral("Login"), this);
    m_loginAction->setObjectName(QStringLiteral("accountLoginAction"));
    connect(m_loginAction, &QAction::triggered, this, &AccountManager::inetLogin);
    addStatusEntry();
}

void AccountManager::addStatusEntry()
{
    if (StatusButton* button = StatusButton::_pInstance)
        button->addMenuAction(m_loginAction);
}

void AccountManager::inetLogin()
{
    // m_dialogParent is a QPointer, so a parent widget that has been destroyed arrives here as
    // null instead of dangling.
    if (AccountDialogOpener* opener = AccountDialogOpener::instance())
        opener->openSignIn(m_dialogParent);
}

AccountManager::~AccountManager()
{
    if (m_google)
        m_google->deleteLater();
}

// Reads the base address from the settings on each call, so a changed address applies from the
// next request. One slash at the end of the base path is dropped before joining: base path
// "/shop/" with "/api.php/auth" gives "/shop/api.php/auth", and so does "/shop".
QUrl AccountManager::serviceUrl(const QString& path) const
{
    QUrl url(TykSettings().value(QLatin1String(BaseUrlKey), QStringLiteral("https://api.hobbelstane.com")).toString());
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path().chopped(1) + path : url.path() + path);
    return url;
}

// Secrets are filed under the origin of the current service address. After the address changes to
// another origin, the secrets of the former one are no longer found, so they are not sent to the
// new service.
QString AccountManager::readSecret(const QString& name) const
{
    return CredentialStore(AccountAddress::origin(serviceUrl(QString()))).read(name);
}

bool AccountManager::writeSecret(const QString& name, const QString& value)
{
    return CredentialStore(AccountAddress::origin(serviceUrl(QString()))).write(name, value);
}

void AccountManager::migrateOlderLogin()
{
    TykSettings settings;
    const char* const older[] = {OlderEmailKey, OlderPasswordKey, OlderRefreshKey, OlderTokenKey};
    bool any = false;
    // One older key is enough to start the migration; an install without them leaves here and
    // changes nothing.
    for (const char* key : older)
        any = any || settings.contains(QLatin1String(key));
    if (!any)
        return;
    unsigned seed = 0;
    // toUInt() reports success as 0. Without a computer id, or with one that does not decode,
    // there is no seed and the older values cannot be read.
    const bool seeded = !m_cid.isEmpty() && Base32(m_cid).toUInt(&seed) == 0;
    if (seeded) {
        const auto value = [&](const char* key) {
            return unscramble(settings.value(QLatin1String(key)).toByteArray(), seed);
        };
        const QString email = value(OlderEmailKey);
        const QString password = value(OlderPasswordKey);
        if (!email.isEmpty())
            settings.setValue(QLatin1String(EmailKey), email);
        // The older password signs in once, from memory, and is gone after.
        if (!email.isEmpty() && !password.isEmpty())
            m_typedLogin = {email, password};
        // A key that was absent unscrambles to an empty text, and writing an empty secret removes
        // the entry.
        writeSecret(RefreshName, value(OlderRefreshKey));
        writeSecret(TokenName, value(OlderTokenKey));
    } else {
        qDebug("AccountManager: the older login was stored before the computer id was set");
    }
    // The older keys go whether or not they could be read, so the next start finds none and skips
    // the migration.
    for (const char* key : older)
        settings.remove(QLatin1String(key));
}

// Returns one of three shapes: the typed login with its password, the kept e-mail with an empty
// password, or an empty list. Callers must check the size before they use an element, and
// requestToken() also checks that the password is not empty.
QStringList AccountManager::getLogin() const
{
    if (!m_typedLogin.isEmpty())
        return m_typedLogin;
    const QString email = TykSettings().value(QLatin1String(EmailKey)).toString();
    if (email.isEmpty())
        return {};
    return {email, QString()};
}

QString AccountManager::email() const
{
    const QStringList login = getLogin();
    return login.isEmpty() ? QString() : login.first();
}

// A temporary login is held in memory for the next token request, and the kept e-mail is removed
// until that request succeeds. A lasting one must have exactly two entries; any other size changes
// nothing.
void AccountManager::saveLogin(const QStringList& login, bool temporary)
{
    TykSettings settings;
    if (temporary) {
        m_typedLogin = login;
        settings.remove(QLatin1String(EmailKey));
        return;
    }
    if (login.size() != 2)
        return;
    // Only the e-mail is kept: the password stays in no file.
    settings.setValue(QLatin1String(EmailKey), login.at(0));
    // The refresh token belongs to an earlier Google sign-in. If it stayed, a later silent sign-in
    // could bring back that account in place of the one just typed in.
    m_typedLogin.clear();
    writeSecret(RefreshName, QString());
}

// An empty token drops the held one and removes its stored entry. The member is set first, so the
// token serves this process even when the store does not take it.
void AccountManager::storeToken(const QString& token)
{
    m_token = token;
    if (!writeSecret(TokenName, token))
        qDebug("AccountManager: the account token could not be kept");
}

// The id is written at once because later starts send it beside the stored token; without an id,
// requestToken() does not use that token.
void AccountManager::adoptComputerId(const QString& cid)
{
    m_cid = cid;
    TykSettings().setValue(QLatin1String(ComputerIdKey), cid);
}

void AccountManager::_getOSVersion(QString& os, QString& version)
{
    NetworkManager::getOS(os, version);
}

bool AccountManager::_getToken(bool signingIn)
{
    // A nested event loop (a blocking request keeps serving events) may come
    // back here: answer from what is held and send nothing.
    if (m_busy)
        return !m_token.isEmpty();
    // Held across the whole exchange, including the second round, because requestToken() calls
    // itself directly and not through this guard.
    m_busy = true;
    const bool ok = requestToken(signingIn);
    m_busy = false;
    return ok;
}

// Makes one token request, or two when the stored token is refused. Credentials are tried in this
// order: stored token, Google id token, typed login, stored refresh token. With signingIn false, a
// request without any of them still goes out to register the computer, as createLogin() needs.
bool AccountManager::requestToken(bool signingIn)
{
    const QUrl url = serviceUrl(QStringLiteral("/api.php/auth"));
    // Checked before any credentials are gathered, so neither the password nor a token goes to an
    // address that fails. The typed login is dropped here too, since it must not outlast its one
    // attempt.
    if (!AccountAddress::checkCredentials(url, "AccountManager")) {
        m_typedLogin.clear();
        _setStatus(accountIcon(PlainIcon), QStringLiteral("The account service address is not secure."),
                   m_loginIcon);
        return false;
    }

    VariantMap auth{{QStringLiteral("grant_type"), QStringLiteral("REGISTER")}};
    VariantMap body;
    Credentials sent = NoCredentials;
    const QStringList login = getLogin();
    // The stored token is used only together with the computer id. Callers that want other
    // credentials tried must therefore clear m_token first, as registerLogin() and
    // onGoogleSignInSucceeded() do.
    if (!m_token.isEmpty() && !m_cid.isEmpty()) {
        auth.insert(QStringLiteral("token"), m_token);
        auth.insert(QStringLiteral("cid"), m_cid);
        body.insert(QStringLiteral("token"), m_token);
        sent = StoredToken;
    } else {
        if (!m_idToken.isEmpty()) {
            auth.insert(QStringLiteral("google_token"), m_idToken);
            sent = IdToken;
        } else if (login.size() == 2 && !login.at(1).isEmpty()) {
            auth.insert(QStringLiteral("client"), login.at(0));
            auth.insert(QStringLiteral("secret"), login.at(1));
            sent = TypedLogin;
        } else {
            // Comes last because it goes to the identity provider for a new id token. It returns
            // an empty text when no refresh token is stored, and sent then stays NoCredentials.
            const QString idToken = _silentGoogleIdToken();
            if (!idToken.isEmpty()) {
                auth.insert(QStringLiteral("google_token"), idToken);
                sent = RefreshedIdToken;
            }
        }
        if (!m_cid.isEmpty())
            auth.insert(QStringLiteral("cid"), m_cid);
    }

    VariantMap reply;
    if (sent == NoCredentials && signingIn) {
        // Nothing to sign in with: a request without credentials would only
        // register the computer, which is no sign-in.
    } else {
        QString os;
        QString version;
        _getOSVersion(os, version);
        const QString description = TykSettings().value(QLatin1String(DescriptionKey)).toString();
        body.insert(QStringLiteral("auth"), auth);
        body.insert(QStringLiteral("plankwise"), QString::fromLatin1(Version::fullVersionOrEmpty()));
        body.insert(QStringLiteral("os"), os);
        body.insert(QStringLiteral("os_version"), version);
        body.insert(QStringLiteral("description"), description.isEmpty() ? QStringLiteral("--none--") : description);
        reply = NetworkManager::instance()->post(url, body, TokenTimeoutSeconds);
    }
    // The typed password served this one request.
    const QStringList typed = m_typedLogin;
    // Cleared before the reply is looked at, so the password is gone on every path below. The copy
    // in typed serves for saving the e-mail and for the second round.
    m_typedLogin.clear();

    // A reply without "status" means no usable answer. It becomes status 0, which is neither
    // success nor refusal and so drops no stored secret.
    const bool answered = reply.contains(QStringLiteral("status"));
    QString statusText;
    const int status = answered ? _processStatus(reply, statusText) : 0;
    if (status == 200) {
        const QString token = reply.value(QStringLiteral("token")).toString();
        // A token got without credentials only registers the computer (for
        // making an account): it is no sign-in and is not kept.
        if (sent == NoCredentials)
            m_token = token;
        else
            storeToken(token);
        // The service may assign another computer id with the token. It has to be adopted, because
        // the two are sent together from then on.
        const QString cid = reply.value(QStringLiteral("cid")).toString();
        if (!cid.isEmpty() && cid != m_cid)
            adoptComputerId(cid);
        if (signingIn)
            m_name = reply.value(QStringLiteral("name")).toString();
        // Only now is the e-mail of a typed login kept, so one that fails is not remembered.
        if (signingIn && typed.size() == 2)
            saveLogin(typed, false);
        if (signingIn) {
            m_signedIn = true;
            m_needsSignIn = false;
            _setStatus(accountIcon(PlainIcon), QStringLiteral("Signed in"), m_okIcon);
        }
        return true;
    }

    // Only these two ids count as a refusal of the credentials. Others, such as 429 or 0, leave
    // the stored token in place.
    const bool refused = status == 401 || status == 403;
    if (refused && sent == StoredToken) {
        // The service no longer takes the stored token: try once more with
        // the login or the refresh token.
        storeToken(QString());
        // The typed login was cleared above and has to be put back for the second round. That
        // round cannot come here again: m_token is now empty, so sent can no longer be StoredToken
        // and the recursion ends after one step.
        m_typedLogin = typed;
        return requestToken(signingIn);
    }
    if (!refused && (sent != NoCredentials || !signingIn)) {
        // No answer, a time-out or a passing refusal (too many requests):
        // the service did not say the sign-in is bad, so nothing is dropped.
        _setStatus(accountIcon(PlainIcon), statusText.isEmpty() ? Unreachable : statusText,
                   m_loginIcon);
        // A stored token that was not refused still counts as signed in, so a start without a
        // network keeps the account. The method returns false all the same, and callers must not
        // read that as signed out.
        if (signingIn && sent == StoredToken) {
            m_signedIn = true;
            m_needsSignIn = false;
        }
        return false;
    }
    _setStatus(accountIcon(PlainIcon), Unauthorized, m_loginIcon);
    m_signedIn = false;
    // A refused typed login leaves m_needsSignIn as it was and raises no splash error;
    // registerLogin() hands the text to its caller instead.
    if (typed.isEmpty()) {
        SplashStatus::updateCheckpoint(SplashLoginError, 0);
        m_needsSignIn = true;
    }
    return false;
}

// Returns the status id, or 0 when the reply has none. statusText is set for the listed ids and
// otherwise left alone: for 500 it stays empty, and requestToken() then shows Unreachable.
int AccountManager::_processStatus(const VariantMap& reply, QString& statusText)
{
    const int id = reply.value(QStringLiteral("status")).toMap().value(QStringLiteral("id")).toInt();
    if (id != 200)
        qDebug("AccountManager: the account service answered status %d", id);
    switch (id) {
    case 400:
        statusText = QStringLiteral("Invalid Request");
        break;
    case 401:
        statusText = QStringLiteral("Unauthorized");
        break;
    case 403:
        statusText = QStringLiteral("An account with this e-mail address already exists.");
        break;
    case 429:
        statusText = QStringLiteral("Too many requests");
        break;
    default:
        break;
    }
    return id;
}

// Gives empty lists unless the status is 200. Entries that are not strings are skipped: from a
// list holding one title and the number 5, only the title is kept.
AccountManager::Purchases AccountManager::parsePurchases(const VariantMap& reply)
{
    Purchases out;
    out.status = reply.value(QStringLiteral("status")).toMap().value(QStringLiteral("id")).toInt();
    if (out.status != 200)
        return out;
    const auto texts = [&reply](const char* name) {
        QStringList list;
        for (const QVariant& v : reply.value(QLatin1String(name)).toList())
            if (v.typeId() == QMetaType::QString)
                list << v.toString();
        return list;
    };
    out.patterns = texts("patterns");
    out.projects = texts("projects");
    out.collections = texts("collections");
    return out;
}

AccountManager::Purchases AccountManager::fetchPurchases()
{
    // The token request can succeed without a sign-in, when it just registers the computer, so
    // holding a token is not enough here.
    if (!m_signedIn || m_token.isEmpty() || m_cid.isEmpty())
        return {};
    // The token travels in the body only, and only to a secure address.
    const QUrl url = serviceUrl(QStringLiteral("/api.php/account/purchases"));
    if (!AccountAddress::checkCredentials(url, "AccountManager"))
        return {};
    const VariantMap body{{QStringLiteral("token"), m_token}, {QStringLiteral("cid"), m_cid}};
    const Purchases out = parsePurchases(NetworkManager::instance()->post(url, body, PurchasesTimeoutSeconds));
    if (out.status != 200)
        qDebug("AccountManager: the purchase lists answered status %d", out.status);
    return out;
}

// Returns an empty text on success, otherwise the error to show. With an empty e-mail it tries
// what is already stored. Otherwise the stored token is dropped first, because requestToken()
// would prefer it to the typed login.
QString AccountManager::registerLogin(const QString& email, const QString& password)
{
    if (!email.isEmpty()) {
        saveLogin({email, password}, true);
        storeToken(QString());
    }
    if (_getToken(true))
        return {};
    // m_statusText can be empty, for instance when a nested call is turned away by m_busy before
    // it sets a status.
    return m_statusText.isEmpty() ? Unauthorized : m_statusText;
}

QString AccountManager::createLogin(const QString& name, const QString& email, const QString& password)
{
    if (!_getToken(false))
        return QStringLiteral("Failed to acquire token");
    const VariantMap account{{QStringLiteral("name"), name},
                             {QStringLiteral("email"), email},
                             {QStringLiteral("secret"), password}};
    // Built after _getToken(), which may have replaced both the token and the computer id.
    const VariantMap body{{QStringLiteral("token"), m_token},
                          {QStringLiteral("plankwise"), QString::fromLatin1(Version::fullVersionOrEmpty())},
                          {QStringLiteral("cid"), m_cid},
                          {QStringLiteral("account"), account}};
    const VariantMap reply = NetworkManager::instance()->put(serviceUrl(QStringLiteral("/api.php/account")), body, CreateTimeoutSeconds);
    QString statusText;
    if (_processStatus(reply, statusText) != 200) {
        if (!statusText.isEmpty())
            m_statusText = statusText;
        return QStringLiteral("Failed to create account");
    }
    // The next token request signs in with the new account's login.
    m_token.clear();
    return {};
}

QString AccountManager::assistantToken()
{
    const qint64 now = m_clock();
    // Reuses the token for up to an hour after it was fetched: one fetched at second 1000 serves
    // through 4600, and at 4601 a new one is requested.
    if (!m_requestToken.isEmpty() && now - m_fetchedAt <= RequestTokenLifetime)
        return m_requestToken;
    if (_getToken(false)) {
        m_requestToken = m_token;
        // Kept as a pair with the token, so customerId() goes on giving the id that belongs to it
        // even if m_cid changes.
        m_requestCid = m_cid;
        m_fetchedAt = now;
    } else {
        m_requestToken.clear();
        m_requestCid.clear();
    }
    return m_requestToken;
}

QString AccountManager::_silentGoogleIdToken()
{
    const QString refresh = readSecret(RefreshName);
    if (refresh.isEmpty())
        return {};
    bool invalidGrant = false;
    const QString idToken = GoogleSignIn::refreshIdToken(refresh, &invalidGrant);
    // The refresh token is dropped only when the provider says it is no longer valid. Any other
    // failure keeps it for the next attempt.
    if (idToken.isEmpty() && invalidGrant)
        writeSecret(RefreshName, QString());
    return idToken;
}

bool AccountManager::googleSignInAvailable() const
{
    return GoogleSignIn::configured();
}

// Clears the tokens in memory and in the store. The computer id stays, so the next token request
// still carries it.
void AccountManager::signOut()
{
    storeToken(QString());
    writeSecret(RefreshName, QString());
    m_requestToken.clear();
    m_requestCid.clear();
    m_typedLogin.clear();
    m_name.clear();
    m_signedIn = false;
    m_needsSignIn = true;
    _setStatus(accountIcon(PlainIcon), QStringLiteral("Signed out"), m_loginIcon);
}

bool AccountManager::signInWithStored()
{
    return _getToken(true);
}

void AccountManager::signInWithGoogle()
{
    // One sign-in at a time: a new one ends the one still waiting.
    if (m_google)
        m_google->abandon(QStringLiteral("A new sign-in was started."));
    auto* google = new GoogleSignIn(this);
    m_google = google;
    // Connected before start(), so an outcome reported while it is still running is not lost. Both
    // slots find their object through sender().
    connect(google, &GoogleSignIn::succeeded, this, &AccountManager::onGoogleSignInSucceeded);
    connect(google, &GoogleSignIn::failed, this, &AccountManager::onGoogleSignInFailed);
    google->start();
}

void AccountManager::onGoogleSignInSucceeded(QString idToken)
{
    auto* google = qobject_cast<GoogleSignIn*>(sender());
    // With the stored token dropped, the id token is the first choice in requestToken(). It is
    // cleared right after the call, so no later request can send it again.
    m_idToken = idToken;
    storeToken(QString());
    const bool ok = _getToken(true);
    m_idToken.clear();
    // Stored after the token request, and only if that succeeded: a sign-in the service refuses
    // leaves no new refresh token behind.
    if (ok && google && !google->refreshToken().isEmpty())
        writeSecret(RefreshName, google->refreshToken());
    if (!ok)
        _setStatus(accountIcon(PlainIcon), QStringLiteral("Google sign-in could not be completed."),
                   m_loginIcon);
    if (google)
        google->deleteLater();
}

void AccountManager::onGoogleSignInFailed(QString error)
{
    _setStatus(accountIcon(PlainIcon), QStringLiteral("Google sign-in failed: ") + error, m_loginIcon);
    if (auto* google = qobject_cast<GoogleSignIn*>(sender()))
        google->deleteLater();
}

// Whether the state is good is told from stateIcon alone: copies of a QIcon share their cache key,
// so callers must pass m_okIcon itself and not an icon made anew. A good state empties
// m_statusText, so a non-empty text means the last status was not good.
void AccountManager::_setStatus(const QIcon& icon, const QString& text, const QIcon& stateIcon)
{
    const bool ok = stateIcon.cacheKey() == m_okIcon.cacheKey();
    if (StatusButton* button = StatusButton::_pInstance) {
        button->setStatus(text, icon, !ok);
        button->setIcon(&stateIcon, ok ? 0 : 10);
    }
    if (ok)
        m_statusText.clear();
    else
        m_statusText = text;
}
