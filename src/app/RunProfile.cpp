#include "app/RunProfile.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "account/CredentialStore.h"
#include "account/dialogs/AssistantPanel.h"
#include "app/BasicLibrary.h"
#include "core/ChildProcess.h"
#include "core/SupportSite.h"
#include "core/TykSettings.h"
#include "web/StoreSite.h"
#include "web/AccountAddress.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/News.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace {

const char* const kFolders[][2] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_STATE_HOME", "home/.local/state"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

QString joinedPath(const QUrl& base, const char* path)
{
    QString text = base.toString(QUrl::StripTrailingSlash);
    return text + QLatin1String(path);
}

} // namespace

RunProfile::RunProfile(const QString& folder) : m_folder(QDir(folder).absolutePath()) {}

RunProfile::~RunProfile()
{
    stopService();
}

QProcessEnvironment RunProfile::environment(const QProcessEnvironment& base) const
{
    QProcessEnvironment env = base;
    for (const auto& entry : kFolders) {
        const QString path = m_folder + QLatin1Char('/') + QLatin1String(entry[1]);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QLatin1String(entry[0]), path);
    }
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

void RunProfile::enter() const
{
    const QProcessEnvironment env = environment(QProcessEnvironment::systemEnvironment());
    for (const auto& entry : kFolders)
        qputenv(entry[0], QFile::encodeName(env.value(QLatin1String(entry[0]))));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    CredentialStore::usePrivateFileOnly(true);
}

bool RunProfile::startService(const QString& program)
{
    stopService();
    const QString state = m_folder + QStringLiteral("/webservice");
    QDir().mkpath(state);
    m_service = std::make_unique<QProcess>();
    m_service->setProcessChannelMode(QProcess::SeparateChannels);
    m_service->setStandardErrorFile(m_folder + QStringLiteral("/webservice.log"));
    // A launcher ended by a signal (a kill from another terminal, a desktop
    // session's end) takes the stand-in with it.
    ChildProcess::endWithThisProcess(*m_service);
    m_service->start(program, {QStringLiteral("--state"), state, QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--demo-account")});
    if (!m_service->waitForStarted(10000)) {
        m_error = QStringLiteral("the web services' stand-in did not start: ") + m_service->errorString();
        m_service.reset();
        return false;
    }
    QDeadlineTimer deadline(15000);
    while (!m_service->canReadLine() && !deadline.hasExpired() && m_service->state() == QProcess::Running)
        m_service->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QString line = QString::fromUtf8(m_service->readLine()).trimmed();
    const QUrl base(line);
    if (!base.isValid() || base.scheme() != QLatin1String("http") || base.port() <= 0) {
        m_error = QStringLiteral("the web services' stand-in gave no address (see %1/webservice.log)").arg(m_folder);
        stopService();
        return false;
    }
    m_base = base;
    return true;
}

qint64 RunProfile::servicePid() const
{
    return m_service ? m_service->processId() : 0;
}

void RunProfile::stopService()
{
    if (!m_service)
        return;
    if (m_service->state() != QProcess::NotRunning) {
        m_service->terminate();
        if (!m_service->waitForFinished(5000)) {
            m_service->kill();
            m_service->waitForFinished(5000);
        }
    }
    m_service.reset();
}

QList<QPair<QString, QString>> RunProfile::serviceSettings(const QUrl& base)
{
    const QString root = base.toString(QUrl::StripTrailingSlash);
    return {
        {QStringLiteral("account/baseUrl"), root},
        {QStringLiteral("account/myAccountUrl"), root},
        {QStringLiteral("account/lostPasswordUrl"), root},
        {QLatin1String(SupportSiteKey), root},
        {QLatin1String(BasicLibrary::BaseUrlKey), root},
        {QStringLiteral("google/clientId"), QString::fromLatin1(DemoClientId)},
        {QStringLiteral("google/authEndpoint"), joinedPath(base, "/o/oauth2/v2/auth")},
        {QStringLiteral("google/tokenEndpoint"), joinedPath(base, "/token")},
        {QStringLiteral("genpattern/stl_endpoint"), joinedPath(base, "/genpattern_stl.php")},
        {QLatin1String(AssistantPanel::EndpointKey), joinedPath(base, "/gimbelot.php")},
        {QLatin1String(DownloadManager::UpdateUrlKey), root},
        {QLatin1String(DownloadManager::PatternUrlKey), root},
        {QLatin1String(News::BaseUrlKey), root},
        {QLatin1String(StoreSite::BaseUrlKey), root},
    };
}

bool RunProfile::writeSettings() const
{
    TykSettings settings;
    for (const auto& entry : serviceSettings(m_base))
        settings.setValue(entry.first, entry.second);
    settings.setValue(QLatin1String(AccountManager::EmailKey), QString::fromLatin1(DemoEmail));
    settings.sync();
    CredentialStore store(AccountAddress::origin(QUrl(joinedPath(m_base, "/token"))));
    return settings.status() == QSettings::NoError &&
           store.write(QStringLiteral("google/clientSecret"), QString::fromLatin1(DemoClientSecret));
}

bool RunProfile::signInDemo()
{
    const QString error = AccountManager::getInstance()->registerLogin(QString::fromLatin1(DemoEmail),
                                                                       QString::fromLatin1(DemoPassword));
    if (!error.isEmpty()) {
        m_error = QStringLiteral("the demo account could not sign in: ") + error;
        return false;
    }
    return true;
}
