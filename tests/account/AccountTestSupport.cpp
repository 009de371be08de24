/*
 * Gives each account test a fresh world and takes it down again. SetUp() starts the service,
 * clears the settings and points them at it, then routes opened http addresses to the test's
 * browser; TearDown() undoes this in an order that lets the account go before its stored data. The
 * helpers read and write secrets under the origin of the service address, so they follow whatever
 * address the settings hold.
 */
#include "AccountTestSupport.h"

#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/TykSettings.h"
#include "platform/webservice/IdentityRoutes.h"
#include "web/AccountAddress.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QTest>

void AccountTest::SetUp()
{
    // Comes before any credential is read or written, so that the tests stay with the private
    // file.
    CredentialStore::usePrivateFileOnly(true);
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    TykSettings settings;
    settings.clear();
    settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
    settings.setValue(QLatin1String(GoogleSignIn::CLIENT_ID), IdentityRoutes::DemoClientId);
    settings.setValue(QLatin1String(GoogleSignIn::AUTH_ENDPOINT), service.url(IdentityRoutes::AuthorisePath).toString());
    settings.setValue(QLatin1String(GoogleSignIn::TOKEN_ENDPOINT), service.url(IdentityRoutes::TokenPath).toString());
    settings.sync();
    QFile::remove(credentialsFile());
    // Written after the old credentials file is removed, which would otherwise take the secret
    // with it.
    CredentialStore(AccountAddress::origin(GoogleSignIn::tokenEndpoint()))
        .write(QLatin1String(GoogleSignIn::CLIENT_SECRET), IdentityRoutes::DemoClientSecret);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
}

void AccountTest::TearDown()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    AccountManager::destroyInstance();
    // No event loop runs between tests, so objects waiting in deleteLater() are deleted here
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TykSettings().clear();
    QFile::remove(credentialsFile());
}

bool AccountTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QString AccountTest::credentialsFile()
{
    return CredentialStore::privateFilePath();
}

QString AccountTest::storedSecret(const QString& name)
{
    // Creates the account if there is none yet. storeSecret() goes by the setting instead and
    // leaves the account alone.
    return CredentialStore(AccountAddress::origin(AccountManager::getInstance()->serviceUrl(QString()))).read(name);
}

void AccountTest::storeSecret(const QString& name, const QString& value)
{
    const QUrl base(TykSettings().value(QLatin1String(AccountManager::BaseUrlKey)).toString());
    CredentialStore(AccountAddress::origin(base)).write(name, value);
}

QByteArray AccountTest::storedBytes()
{
    // Writes pending settings out first, as the scan sees only what is in files.
    TykSettings().sync();
    QByteArray all;
    // The folders may lie inside one another, so the same bytes can turn up more than once: the
    // result suits a search, not a count.
    for (const QString& root : {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                QDir::homePath()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // Files of 4 MiB or more, and those that cannot be opened, are left out.
            if (file.size() < 4 * 1024 * 1024 && file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
    }
    return all;
}
