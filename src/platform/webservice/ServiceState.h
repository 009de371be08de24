// What the stand-in keeps between runs: JSON documents in its state folder,
// each a file of mode 0600 replaced whole on every change. Secrets never go
// in: passwords are kept as salted PBKDF2 hashes and tokens as SHA-256
// digests, so a copy of the folder signs nobody in.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

class ServiceState {
public:
    // An empty folder keeps everything in memory.
    explicit ServiceState(const QString& folder);

    bool open(QString* error);
    QString folder() const { return m_folder; }

    // The named document ("accounts", "tokens", ...); empty when new.
    QJsonObject document(const QString& name) const;
    bool store(const QString& name, const QJsonObject& document);

    // Values from the system's secure generator, written in base64url.
    static QString randomToken(int bytes);
    // Upper-case hexadecimal digits, two per byte.
    static QString randomHex(int bytes);
    static QString digest(const QString& secret);
    static QJsonObject hashPassword(const QString& password);
    static bool checkPassword(const QJsonObject& record, const QString& password);
    // Equal texts, compared without an early way out.
    static bool sameSecret(const QByteArray& a, const QByteArray& b);

private:
    QString path(const QString& name) const;

    QString m_folder;
    QHash<QString, QJsonObject> m_documents;
};
