/*
 * Stores small named secrets per service origin, in the desktop keyring or in a private JSON file.
 * backend() probes the keyring once and remembers the choice for the process, and read(), write()
 * and remove() each follow it. Keyring jobs are asynchronous, so runJob() waits for them in a
 * local event loop with a time limit. The file holds one object per origin, and each change reads
 * it whole and replaces it whole.
 */
#include "account/CredentialStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <cstdio>
#include <optional>

namespace {

const QString KeyringService = QStringLiteral("Hobbelstane");
constexpr int KeyringWaitMs = 5000;
constexpr qint64 MaxFileBytes = 1024 * 1024;

bool s_fileOnly = false;
std::optional<CredentialStore::Backend> s_backend;

// Runs a keyring job to its end; false when it failed or did not answer.
bool runJob(QKeychain::Job* job, QKeychain::Error* error = nullptr)
{
    // The jobs live on their callers' stacks and are read after they finish, so they must not
    // delete themselves.
    job->setAutoDelete(false);
    // Without this fallback a keyring that cannot be used makes the job fail, and the secret is
    // not put in plain text settings.
    job->setInsecureFallback(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(KeyringWaitMs);
    job->start();
    // The job may finish inside start(). Entering the loop then would wait out the full five
    // seconds, as quit() has already been called.
    if (!finished)
        loop.exec();
    if (error)
        *error = finished ? job->error() : QKeychain::OtherError;
    return finished && job->error() == QKeychain::NoError;
}

// A file that is absent, too large or not valid JSON reads as an empty object.
QJsonObject readFile()
{
    QFile file(CredentialStore::privateFilePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeFile(const QJsonObject& contents)
{
    const QString path = CredentialStore::privateFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // QTemporaryFile creates its file with mode 0600; the rename keeps it.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    const QByteArray bytes = QJsonDocument(contents).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // From here the destructor no longer deletes the file, so a failed rename has to remove it.
    file.setAutoRemove(false);
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(file.fileName());
        return false;
    }
    return true;
}

} // namespace

CredentialStore::CredentialStore(const QString& origin) : m_origin(origin) {}

QString CredentialStore::privateFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Hobbelstane/credentials.json"));
}

void CredentialStore::usePrivateFileOnly(bool only)
{
    s_fileOnly = only;
    // Forgets the remembered choice, so the keyring is probed again once the override is lifted.
    s_backend.reset();
}

CredentialStore::Backend CredentialStore::backend()
{
    if (s_fileOnly)
        return PrivateFile;
    if (!s_backend) {
        // The Secret Service lives on the session bus: without one there is
        // nothing to ask.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            s_backend = PrivateFile;
        } else {
            QKeychain::ReadPasswordJob probe(KeyringService);
            probe.setKey(QStringLiteral("probe"));
            QKeychain::Error error = QKeychain::NoError;
            runJob(&probe, &error);
            // The probe entry need not exist: "not found" also proves that the keyring answers.
            // Any other error, a time-out included, selects the file.
            s_backend = error == QKeychain::NoError || error == QKeychain::EntryNotFound ? Keyring : PrivateFile;
        }
    }
    return *s_backend;
}

// Returns an empty text for an absent entry and for a failure alike. The keyring key is the
// origin, a space and the name, which keeps the secrets of different services apart.
QString CredentialStore::read(const QString& name) const
{
    if (backend() == Keyring) {
        QKeychain::ReadPasswordJob job(KeyringService);
        job.setKey(m_origin + QLatin1Char(' ') + name);
        return runJob(&job) ? job.textData() : QString();
    }
    return readFile().value(m_origin).toObject().value(name).toString();
}

bool CredentialStore::write(const QString& name, const QString& value)
{
    if (value.isEmpty())
        return remove(name);
    if (backend() == Keyring) {
        QKeychain::WritePasswordJob job(KeyringService);
        job.setKey(m_origin + QLatin1Char(' ') + name);
        job.setTextData(value);
        return runJob(&job);
    }
    // Starts from the present contents, so other names and other origins survive the rewrite.
    QJsonObject contents = readFile();
    QJsonObject entries = contents.value(m_origin).toObject();
    entries.insert(name, value);
    contents.insert(m_origin, entries);
    return writeFile(contents);
}

bool CredentialStore::remove(const QString& name)
{
    if (backend() == Keyring) {
        QKeychain::DeletePasswordJob job(KeyringService);
        job.setKey(m_origin + QLatin1Char(' ') + name);
        QKeychain::Error error = QKeychain::NoError;
        runJob(&job, &error);
        // An entry that was not there counts as removed.
        return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }
    QJsonObject contents = readFile();
    QJsonObject entries = contents.value(m_origin).toObject();
    if (!entries.contains(name))
        return true;
    entries.remove(name);
    // The last entry takes its origin's object with it, so no empty objects pile up.
    if (entries.isEmpty())
        contents.remove(m_origin);
    else
        contents.insert(m_origin, entries);
    return writeFile(contents);
}
