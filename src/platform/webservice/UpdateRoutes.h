// The update service and the pattern service's downloads in the stand-in.
// "/check.php" answers a check (a version with minor 000) with the versions
// of that kind and major found in the folder "updates/NAME" ("Firmware",
// "Plankwise", "Readme"; a file's version is the one in its name, such as
// Plankwise_6_012_00123.dmg; a file in its subfolder "mac", "windows" or
// "linux" is listed only to a check whose "os" names that system) and,
// under "files", each one's size and
// SHA-256; asked for a listed version it serves that version's file.
// "/api.php/Patterns/download/id/ID" serves the file in "patterns/ID" (with
// "fmt=mpn5" the one ending ".mpn5"). Both read the stand-in's downloads
// folder, where tests put the files they make.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

class UpdateRoutes {
public:
    static const QString CheckPath;      // "/check.php"
    static const QString PatternsPrefix; // "/api.php/Patterns/download/id/"

    explicit UpdateRoutes(QString folder) : m_folder(std::move(folder)) {}

    void install(ServiceRoutes& routes);
    // A second folder of the same layout, listed after the first: a file
    // of the first wins for a version both hold.
    void setDemoFolder(const QString& folder) { m_demoFolder = folder; }

    // The MIME type the services give a file, by its extension.
    static QByteArray mimeOf(const QString& fileName);

private:
    struct Listed {
        QString text; // "6.012.00123"
        QString file; // its path
    };

    ServiceReply check(const ServiceCall& call);
    ServiceReply pattern(const ServiceCall& call) const;
    // The versions of a kind and major for a system, highest first.
    QList<Listed> listed(const QString& kind, int major, const QString& system) const;
    static ServiceReply serve(const QString& path);
    QByteArray digest(const QString& path);

    QString m_folder;
    QString m_demoFolder;
    // Digests by path, size and time: an installer is hashed once.
    struct Digest {
        qint64 size = -1;
        QDateTime modified;
        QByteArray hex;
    };
    QHash<QString, Digest> m_digests;
};
