// The account against the stand-in of the account service: sign-in with a
// typed login, with what earlier runs kept, through the identity provider;
// the request token; new customers; and what is (and is not) kept on disk.
#include "AccountTestSupport.h"
#include "LogCapture.h"
#include "StandInBrowser.h"

#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/AccountService.h"
#include "core/Base32.h"
#include "core/Lfsr.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "web/NetworkManager.h"
#include "widgets/AccountSignIn.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

namespace {

const QString& DemoEmail = IdentityRoutes::DemoEmail;
const QString& DemoPassword = AccountRoutes::DemoPassword;

// Plays a new start of the program: the new account knows only what settings and the credential
// store hold. Pointers to the old account dangle afterwards, so callers take the returned one.
AccountManager* restart()
{
    AccountManager::destroyInstance();
    return AccountManager::getInstance();
}

// Gives the suite its own name; the SetUp() and TearDown() of AccountTest run around each test, so
// no login or account object carries over to the next.
class AccountManagerTest : public AccountTest {};

TEST_F(AccountManagerTest, DemoLoginSignsInAndKeepsNoPassword)
{
    // Capturing starts before the account exists, so that the check at the end also covers what is
    // logged while it is made and signs in.
    LogCapture log;
    AccountManager* account = AccountManager::getInstance();
    // The two narrower interfaces must hand out this very object, otherwise their users would see
    // a different sign-in state.
    EXPECT_EQ(AccountService::instance(), account);
    EXPECT_EQ(AccountSignIn::instance(), account);
    EXPECT_TRUE(account->needsSignIn());
    EXPECT_EQ(account->registerLogin(DemoEmail, DemoPassword), QString());
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_FALSE(account->computerId().isEmpty());
    // The login keeps its two places, e-mail and password, but the second stays empty even right
    // after a typed sign-in.
    EXPECT_EQ(account->getLogin(), (QStringList{DemoEmail, QString()}));
    // The services below the account (the news) read the e-mail alone.
    EXPECT_EQ(AccountService::instance()->email(), DemoEmail);
    const QString token = storedSecret(QStringLiteral("token"));
    EXPECT_FALSE(token.isEmpty());

    const QString requestToken = account->assistantToken();
    EXPECT_EQ(requestToken, token);
    EXPECT_EQ(account->customerId(), account->computerId());

    const QByteArray stored = storedBytes();
    // Finding the e-mail shows that the scan reaches the files the account writes; without it, the
    // two absence checks below could pass on an empty result. The password is looked for both
    // plain and in Base64.
    EXPECT_TRUE(stored.contains(DemoEmail.toUtf8()));
    EXPECT_FALSE(stored.contains(DemoPassword.toUtf8()));
    EXPECT_FALSE(stored.contains(DemoPassword.toLatin1().toBase64()));
    const QFileInfo file(credentialsFile());
    ASSERT_TRUE(file.exists());
    // The mask keeps the read, write and execute bits of owner, user, group and others. Qt reports
    // the owner's rights a second time as those of the current user, so the expected value is
    // 0x6600; one bit for group or others fails the test.
    EXPECT_EQ(int(file.permissions() & 0x7777), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser));
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(DemoPassword)) << qPrintable(line);
        EXPECT_FALSE(line.contains(token)) << qPrintable(line);
    }
}

// A refused login must leave nothing behind: no password in memory, no stored token, and the same
// text as return value and as status.
TEST_F(AccountManagerTest, WrongPasswordForgetsTheTypedLogin)
{
    AccountManager* account = AccountManager::getInstance();
    EXPECT_EQ(account->registerLogin(DemoEmail, QStringLiteral("wrong")), AccountManager::Unauthorized);
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(account->getLogin().contains(QStringLiteral("wrong")));
    EXPECT_TRUE(storedSecret(QStringLiteral("token")).isEmpty());
    EXPECT_EQ(account->statusText(), AccountManager::Unauthorized);
}

// A stored token is enough for needsSignIn() to be false, although the new account is not signed
// in until signInWithStored() has asked the service. That takes one request, and the computer id
// comes out the same as before the restart.
TEST_F(AccountManagerTest, SecondStartSignsInFromTheStoredToken)
{
    ASSERT_EQ(AccountManager::getInstance()->registerLogin(DemoEmail, DemoPassword), QString());
    const QString cid = AccountManager::getInstance()->computerId();
    AccountManager* account = restart();
    EXPECT_FALSE(account->needsSignIn());
    EXPECT_FALSE(account->isSignedIn());
    const int before = authCount();
    EXPECT_TRUE(account->signInWithStored());
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->computerId(), cid);
    EXPECT_EQ(authCount(), before + 1);
}

TEST_F(AccountManagerTest, NothingStoredSendsTheSplashToItsLoginPage)
{
    AccountManager* account = AccountManager::getInstance();
    EXPECT_FALSE(account->signInWithStored());
    EXPECT_TRUE(account->needsSignIn());
    EXPECT_FALSE(account->isSignedIn());
    // With nothing to present, the account must answer without asking the service at all.
    EXPECT_EQ(authCount(), 0);
}

TEST_F(AccountManagerTest, RefusedTokenFallsBackToTheRefreshTokenOnce)
{
    // Set before the sign-in starts, because the browser looks for an action at the moment an
    // address is opened.
    browser.action = [](const QUrl& url) { StandInBrowser::signIn(url, true); };
    AccountManager* account = AccountManager::getInstance();
    account->signInWithGoogle();
    // signInWithGoogle() returns before the sign-in is complete; the consent and what follows it
    // need the event loop to run.
    ASSERT_TRUE(waitFor([&] { return account->isSignedIn(); })) << qPrintable(account->statusText());
    EXPECT_FALSE(storedSecret(QStringLiteral("refresh")).isEmpty());
    // This way in has no typed login, so the list is empty instead of holding an e-mail and an
    // empty password.
    EXPECT_TRUE(account->getLogin().isEmpty());

    // The bad token replaces the good one before the restart, so the new account can find no
    // other. The refresh token stays as it was.
    storeSecret(QStringLiteral("token"), QStringLiteral("no-longer-valid"));
    account = restart();
    const int auths = authCount();
    const int renewals = tokenCount();
    EXPECT_TRUE(account->signInWithStored());
    // Two authentications and one renewal: the stored token is refused, the refresh token is
    // traded for a new one, and that is tried. A higher count would mean that the account keeps
    // retrying.
    EXPECT_EQ(authCount(), auths + 2);
    EXPECT_EQ(tokenCount(), renewals + 1);
    const QString token = storedSecret(QStringLiteral("token"));
    EXPECT_FALSE(token.isEmpty());
    EXPECT_NE(token, QStringLiteral("no-longer-valid"));
}

// Only a real refusal may cost the user the sign-in. When the service cannot be reached,
// signInWithStored() reports false, yet the account still counts as signed in and the token stays
// stored.
TEST_F(AccountManagerTest, AStoppedServiceKeepsTheTokenAndTheSignIn)
{
    ASSERT_EQ(AccountManager::getInstance()->registerLogin(DemoEmail, DemoPassword), QString());
    const QString token = storedSecret(QStringLiteral("token"));
    service.stop();
    AccountManager* account = restart();
    EXPECT_FALSE(account->signInWithStored());
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_FALSE(account->needsSignIn());
    EXPECT_EQ(account->statusText(), AccountManager::Unreachable);
    EXPECT_EQ(storedSecret(QStringLiteral("token")), token);
    // A passing refusal (too many requests) drops nothing either.
    ASSERT_TRUE(service.start());
    // The restarted service may have another address, and secrets are filed by the origin of the
    // address. The setting therefore comes first, since storeSecret() reads it to choose the
    // place, and the token is then stored again under the new origin.
    TykSettings().setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
    storeSecret(QStringLiteral("token"), token);
    // The HTTP status is 200 and the refusal is only in the body, as status id 429, so the account
    // has to judge the reply by its body.
    ASSERT_TRUE(service.script(QStringLiteral("/api.php/auth"),
                               {{{QStringLiteral("status"), 200},
                                 {QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QJsonObject{{QStringLiteral("id"), 429}}}}}}}));
    account = restart();
    EXPECT_FALSE(account->signInWithStored());
    EXPECT_EQ(account->statusText(), QStringLiteral("Too many requests"));
    EXPECT_EQ(storedSecret(QStringLiteral("token")), token);
}

TEST_F(AccountManagerTest, RequestTokenLivesAnHour)
{
    AccountManager* account = AccountManager::getInstance();
    ASSERT_EQ(account->registerLogin(DemoEmail, DemoPassword), QString());
    qint64 now = 1000000;
    // The account reads the time from the variable, so the test moves the clock by changing it,
    // without waiting.
    account->setClock([&now] { return now; });
    const QString first = account->assistantToken();
    ASSERT_FALSE(first.isEmpty());
    // Counted after the first call, so it does not matter whether that one needed a request.
    const int after = authCount();
    // The limit is inclusive: at 1003600, exactly 3600 seconds on, the same token is returned
    // without a request; at 1003601 a new one is fetched.
    now += 3600;
    EXPECT_EQ(account->assistantToken(), first);
    EXPECT_EQ(authCount(), after);
    now += 1;
    EXPECT_FALSE(account->assistantToken().isEmpty());
    EXPECT_EQ(authCount(), after + 1);
    // Forgetting forces a request although the token just fetched is still within its hour.
    account->forgetAssistantToken();
    account->assistantToken();
    EXPECT_EQ(authCount(), after + 2);
}

TEST_F(AccountManagerTest, AWebClientShutDownAndMadeAgainIsTheOneAsked)
{
    AccountManager* account = AccountManager::getInstance();
    ASSERT_EQ(account->registerLogin(DemoEmail, DemoPassword), QString());
    const int before = authCount();
    // The client the account first talked through goes (as at exit, or
    // between tests); the next request is sent through the new one.
    NetworkManager::shutdown();
    // A token still held would be returned without any request, and the new web client would go
    // untested.
    account->forgetAssistantToken();
    EXPECT_FALSE(account->assistantToken().isEmpty());
    EXPECT_EQ(authCount(), before + 1);
}

TEST_F(AccountManagerTest, ARequestInsideAnothersEventLoopSendsNothing)
{
    AccountManager* account = AccountManager::getInstance();
    ASSERT_EQ(account->registerLogin(DemoEmail, DemoPassword), QString());
    const int before = authCount();
    // The reply is held back for 600 ms, so the timer of 100 ms below fires while the outer
    // _getToken() is still waiting in its event loop.
    ASSERT_TRUE(service.script(QStringLiteral("/api.php/auth"), {{{QStringLiteral("delay"), 600}}}));
    bool nested = false;
    bool nestedResult = false;
    QTimer::singleShot(100, [&] {
        nested = true;
        nestedResult = account->_getToken(false);
    });
    EXPECT_TRUE(account->_getToken(false));
    // Makes sure the inner call really ran; otherwise the single request counted below would prove
    // nothing.
    EXPECT_TRUE(nested);
    EXPECT_TRUE(nestedResult); // a token is held
    EXPECT_EQ(authCount(), before + 1);
}

TEST_F(AccountManagerTest, CreatesCustomers)
{
    AccountManager* account = AccountManager::getInstance();
    const QString email = QStringLiteral("åse@example.test");
    // Mixes letters that Latin-1 has with the euro sign, which it lacks, so creating and signing
    // in must encode the password alike and without loss.
    const QString password = QStringLiteral("bjørk-€-ÿ");
    EXPECT_EQ(account->createLogin(QStringLiteral("Åse"), email, password), QString());
    // Creating a customer does not sign in; that takes a registerLogin() of its own.
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(account->registerLogin(email, password), QString());
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->getLogin().value(0), email);

    // The second attempt with the same e-mail returns a general message, while statusText()
    // carries the reason the service gave.
    EXPECT_EQ(account->createLogin(QStringLiteral("Åse"), email, password), QStringLiteral("Failed to create account"));
    EXPECT_TRUE(account->statusText().contains(QStringLiteral("already exists")));
    EXPECT_FALSE(storedBytes().contains(password.toUtf8()));
}

// The status id in the body decides about success: a reply with id 200 and a customer id but no
// token still signs in, and no token is stored.
TEST_F(AccountManagerTest, ReplyWithoutTokenSucceedsWithAnEmptyToken)
{
    ASSERT_TRUE(service.script(QStringLiteral("/api.php/auth"),
                               {{{QStringLiteral("status"), 200},
                                 {QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QJsonObject{{QStringLiteral("id"), 200}}},
                                                                      {QStringLiteral("cid"), QStringLiteral("CID42")}}}}}));
    AccountManager* account = AccountManager::getInstance();
    EXPECT_EQ(account->registerLogin(DemoEmail, DemoPassword), QString());
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->computerId(), QStringLiteral("CID42"));
    EXPECT_TRUE(storedSecret(QStringLiteral("token")).isEmpty());
}

TEST_F(AccountManagerTest, OlderScrambledLoginSignsInOnceAndIsRemoved)
{
    Base32 cid;
    cid.fromUInt(0x5eed1234u);
    unsigned seed = 0;
    // The number behind the id seeds the keystream, so it is read back from the Base32 text form's
    // object and not assumed equal to the constant above.
    ASSERT_EQ(cid.toUInt(&seed), 0);
    // Each call starts a new keystream from the same seed, so e-mail and password are scrambled
    // independently and the same text gives the same bytes again, which the last check relies on.
    // Characters above 255 would go in as 0.
    const auto scramble = [seed](const QString& text) {
        Lfsr keystream(seed);
        QByteArray bytes;
        for (QChar c : text)
            bytes.append(char(keystream.cryptByte(static_cast<unsigned char>(c.unicode() < 256 ? c.unicode() : 0))));
        return bytes;
    };
    {
        // The block ends the life of this settings object before the account is made and looks for
        // the older entries.
        TykSettings settings;
        settings.setValue(QStringLiteral("/account/L3"), cid.toString());
        settings.setValue(QStringLiteral("/account/L0"), scramble(DemoEmail));
        settings.setValue(QStringLiteral("/account/L1"), scramble(DemoPassword));
    }
    AccountManager* account = AccountManager::getInstance();
    EXPECT_FALSE(account->needsSignIn());
    EXPECT_TRUE(account->signInWithStored());
    EXPECT_EQ(account->getLogin(), (QStringList{DemoEmail, QString()}));
    TykSettings settings;
    // L4 and L5 were not written above; they are checked as well, so that the sign-in does not
    // leave entries of the older kind behind.
    for (const char* key : {"/account/L0", "/account/L1", "/account/L4", "/account/L5"})
        EXPECT_FALSE(settings.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(storedBytes().contains(scramble(DemoPassword)));
}

TEST_F(AccountManagerTest, CredentialsGoOnlyToSecureAddresses)
{
    // The rule itself is the web client's (tests/web); here the account keeps to it.
    LogCapture log;
    // A plain http address on a host other than this computer; it must be in place before the
    // account sends its first request.
    TykSettings().setValue(QLatin1String(AccountManager::BaseUrlKey), QStringLiteral("http://accounts.example.test"));
    AccountManager* account = AccountManager::getInstance();
    EXPECT_FALSE(account->registerLogin(DemoEmail, DemoPassword).isEmpty());
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_TRUE(log.contains(QStringLiteral("refusing to send credentials to host accounts.example.test")));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(DemoPassword)) << qPrintable(line);
}

TEST_F(AccountManagerTest, GoogleButtonFollowsTheClientId)
{
    AccountManager* account = AccountManager::getInstance();
    EXPECT_TRUE(account->googleSignInAvailable());
    // The same account object changes its answer, so availability has to be worked out on each
    // call and not remembered from the start.
    TykSettings().remove(QLatin1String(GoogleSignIn::CLIENT_ID));
    EXPECT_FALSE(account->googleSignInAvailable());
}

} // namespace
