#include "AiTestSupport.h"

#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "account/dialogs/AiPatternJob.h"
#include "account/dialogs/AiRelief.h"
#include "account/dialogs/AiGeneratePatternDialog.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QTest>

void AiTest::SetUp()
{
    CredentialStore::usePrivateFileOnly(true);
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    TykSettings settings;
    settings.clear();
    settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
    settings.setValue(QLatin1String(AiRelief::EndpointKey), endpoint().toString());
    settings.sync();
    QFile::remove(CredentialStore::privateFilePath());
    ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail, AccountRoutes::DemoPassword),
              QString());
    // The request token at hand, so that each test counts only the fetches
    // its refusals cause.
    ASSERT_FALSE(AccountManager::getInstance()->assistantToken().isEmpty());
    AiPatternJob::setTiming({20, 20, {}});
    AiGeneratePatternDialog::setWatchdogMs(150000);
}

void AiTest::TearDown()
{
    // Back to the defaults, which also drops a clock function that captured the fixture of this
    // test.
    AiPatternJob::setTiming({});
    AccountManager::destroyInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TykSettings().clear();
    QFile::remove(CredentialStore::privateFilePath());
}

bool AiTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // Events are processed while waiting, so network replies and timers go on. The result is false
    // if the condition still doesn't hold when the time is up.
    return QTest::qWaitFor(condition, timeoutMs);
}

void AiTest::spin(int ms)
{
    QTest::qWait(ms);
}

QUrl AiTest::endpoint() const
{
    return service.url(QStringLiteral("/genpattern_stl.php"));
}

QJsonObject AiTest::replyOf(const QJsonObject& body, int delayMs)
{
    return {{QStringLiteral("status"), 200}, {QStringLiteral("body"), body}, {QStringLiteral("delay"), delayMs}};
}

// Asks the service directly, past the classes under test. A reply without a balance gives -1,
// which can't be mistaken for an empty account.
double AiTest::balance()
{
    AccountManager* account = AccountManager::getInstance();
    const QJsonObject body{{QStringLiteral("op"), QStringLiteral("balance")},
                           {QStringLiteral("token"), account->assistantToken()},
                           {QStringLiteral("cid"), account->assistantCid()}};
    return WebServiceProcess::send("POST", endpoint(), QJsonDocument(body).toJson(QJsonDocument::Compact))
        .json()
        .value(QStringLiteral("balance"))
        .toDouble(-1);
}
