// The pattern service's store records, lookups and searches in the stand-in:
// one route per request path of the store's vocabulary, answered from a
// catalogue of store items (patterns, projects, pattern collections). The
// catalogue is the file "store/catalogue.json" of the downloads folder when
// one is there (tests write it: {"items":[{...}]}), else a small seeded one
// for `make run`. Downloads of the items are the update routes' work; a
// project with an archive there is listed by that archive's MD5.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

class StoreRoutes {
public:
    static const QString RecordPrefix;      // "/api.php/Store/id/"
    static const QString PatternLinkPrefix; // "/api.php/Store/link/fileId/"
    static const QString ProjectLinkPrefix; // "/api.php/Store/link/id/"
    static const QString LookupByIdPrefix;  // ".../thumbnail/title/id/"
    static const QString LookupByTitlePrefix;
    static const QString SearchProjectsPrefix; // "/api.php/Patterns/id/kind/title/filterproj/"
    static const QString SearchPrefix;         // "/api.php/Patterns/id/kind/title/"
    static const QString CataloguePath;        // "/api.php/Patterns/checksum/fileId/title/kind/id/"
    static const QString ThumbnailPath;        // "/detail.php" (?id=N): the item's picture bytes

    StoreRoutes(QString folder, std::function<QUrl()> base) : m_folder(std::move(folder)), m_base(std::move(base)) {}

    void install(ServiceRoutes& routes);

    // The seeded catalogue: a few patterns, projects and collections with
    // pictures drawn here.
    static QJsonArray seededItems();
    // The catalogue the routes answer from.
    const QJsonArray& catalogue() { return items(); }
    // A small RGB picture as PNG bytes: rings in one colour on a lighter
    // ground, so each seeded item shows a picture of its own.
    static QByteArray ringPicture(int width, int height, quint32 colour);

private:
    ServiceReply record(const ServiceCall& call);
    ServiceReply link(const ServiceCall& call, bool byFileId);
    ServiceReply lookup(const ServiceCall& call, bool byId);
    ServiceReply search(const ServiceCall& call, bool projects);
    ServiceReply catalogue(const ServiceCall& call);
    ServiceReply thumbnail(const ServiceCall& call);

    // The items, re-read when the catalogue file changes.
    const QJsonArray& items();
    // The archive the download route serves for a store id ("patterns/ID"
    // of the folder); empty when there is none.
    QString servedArchive(int id) const;
    // Lists each served project's archive by its MD5.
    void listServedDigests();
    // The value segment after `prefix`, percent-decoded; null when the raw
    // path does not continue the prefix with exactly one segment.
    static QString valueAfter(const ServiceCall& call, const QString& prefix);
    // The item's page on the store site.
    QString pageOf(const QJsonObject& item) const;

    QString m_folder;
    std::function<QUrl()> m_base;
    QJsonArray m_items;
    bool m_loaded = false;
    qint64 m_fileSize = -1;
    QDateTime m_fileTime;
    struct Digest {
        qint64 size = -1;
        QDateTime modified;
        QString hex;
    };
    QHash<QString, Digest> m_digests;
};
