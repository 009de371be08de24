#include "platform/webservice/ServiceState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cstdio>

namespace {

constexpr int PasswordRounds = 20000;
constexpr qint64 MaxDocumentBytes = 16 * 1024 * 1024;
const char* const Documents[] = {"accounts", "tokens", "identity"};

} // namespace

ServiceState::ServiceState(const QString& folder) : m_folder(folder) {}

bool ServiceState::open(QString* error)
{
    if (m_folder.isEmpty())
        return true;
    QDir dir(m_folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create the state folder %1").arg(m_folder);
        return false;
    }
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : Documents) {
        QFile file(path(QLatin1String(name)));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDocumentBytes) {
            *error = QStringLiteral("cannot read %1").arg(file.fileName());
            return false;
        }
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
        if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
            *error = QStringLiteral("%1 is not a state document").arg(file.fileName());
            return false;
        }
        m_documents.insert(QLatin1String(name), doc.object());
    }
    return true;
}

QString ServiceState::path(const QString& name) const
{
    return QDir(m_folder).filePath(name + QStringLiteral(".json"));
}

QJsonObject ServiceState::document(const QString& name) const
{
    return m_documents.value(name);
}

bool ServiceState::store(const QString& name, const QJsonObject& document)
{
    m_documents.insert(name, document);
    if (m_folder.isEmpty())
        return true;
    // A temporary file is created with mode 0600, so the contents are never
    // readable by others, not even before the rename.
    QTemporaryFile file(QDir(m_folder).filePath(name + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return false;
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.setAutoRemove(false);
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path(name)).constData()) != 0) {
        QFile::remove(file.fileName());
        return false;
    }
    return true;
}

namespace {

QByteArray randomBytes(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : raw)
        c = char(random->generate() & 0xff);
    return raw;
}

} // namespace

QString ServiceState::randomToken(int bytes)
{
    return QString::fromLatin1(
        randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ServiceState::randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex().toUpper());
}

QString ServiceState::digest(const QString& secret)
{
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject ServiceState::hashPassword(const QString& password)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, PasswordRounds, 32);
    return QJsonObject{{QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                       {QStringLiteral("rounds"), PasswordRounds},
                       {QStringLiteral("hash"), QString::fromLatin1(key.toHex())}};
}

bool ServiceState::checkPassword(const QJsonObject& record, const QString& password)
{
    const QByteArray salt = QByteArray::fromHex(record.value(QStringLiteral("salt")).toString().toLatin1());
    const QByteArray hash = QByteArray::fromHex(record.value(QStringLiteral("hash")).toString().toLatin1());
    const int rounds = record.value(QStringLiteral("rounds")).toInt();
    if (salt.isEmpty() || hash.isEmpty() || rounds <= 0)
        return false;
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, hash.size());
    return sameSecret(key, hash);
}

bool ServiceState::sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
