// The pattern service's lookups: the store record of an item, a pattern
// looked up by id or title, the search by title and kind, the store pages of
// patterns and projects, the download of a store item into a library item,
// and the icon of a search result. Static, usable without the store item
// panel. Each request blocks in a local event loop for at most its time-out
// and answers empty on any failure (no connection, time-out, error status, a
// reply cut short or past the web client's default reply cap).
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>

class CollectionItem;

class PatternQuorrel {
public:
    enum ItemEnum { Project = 0, Pattern = 1, Library = 2 };

    struct ResultsType {
        int id = 0;
        QString title;
        QUrl url; // the item's download address
        QIcon icon;
    };

    struct InfoType {
        int id = 0;
        QString checksum;
        QString title;
        float price = 0;
        QString keywords;
        QString description;
        QByteArray detail; // picture file bytes
    };

    // Time-outs, in seconds.
    static constexpr int RecordTimeout = 15;
    static constexpr int LookupTimeout = 30;
    static constexpr int DownloadTimeout = 60;
    static constexpr int IconSize = 120;
    // Tests shorten every time-out to `seconds`; 0 restores them.
    static void setTimeoutOverride(int seconds) { s_timeoutOverride = seconds; }

    static QList<ResultsType> searchPatterns(const QString& text, ItemEnum kind);
    static InfoType getPatternInfo(const QString& key);
    static QUrl findPatternInStore(const QUuid& fileId);
    static QUrl findProjectInStore(int id);
    // A new library item the caller owns, or null.
    static CollectionItem* downloadItem(const QUrl& url);
    // The icon of a result: the picture scaled into a black square (a plain
    // black one when the bytes are no picture).
    static QIcon makeIcon(const QByteArray& picture);
    static QIcon makeIcon(const QImage& picture);
    // Store pictures are outside input: decoded under an allocation limit
    // and a pixel count; null when the bytes are no picture or too large.
    static QImage decodePicture(const QByteArray& bytes);
    static constexpr int PictureAllocationMb = 64;
    static constexpr qint64 MaxPicturePixels = qint64(8192) * 8192;
    // The store record of an item ("title", "price", "description", "link",
    // "detail"); empty when the service gave none.
    static QMap<QString, QVariant> storeRecord(const QString& id);
    // The catalogue import: the store's items from id `fromId` on (its
    // "search" list); empty on any failure.
    static QUrl catalogueImportUrl(int fromId);
    static QMap<QString, QVariant> catalogueImport(int fromId);

    // ---- The request addresses and the reading of their replies, on their own ----
    static QUrl searchUrl(const QString& text, ItemEnum kind);
    static QUrl lookupUrl(const QString& key);
    static QUrl patternLinkUrl(const QUuid& fileId);
    static QUrl projectLinkUrl(int id);
    static QUrl recordUrl(const QString& id);
    static QUrl downloadUrl(int id);
    // The kind of a kind text; outside the table (or missing) it is Project.
    static ItemEnum kindOf(const QString& text);
    static QList<ResultsType> parseSearch(const QMap<QString, QVariant>& reply, ItemEnum kind);
    static InfoType parseInfo(const QMap<QString, QVariant>& reply);
    static QUrl parseLink(const QMap<QString, QVariant>& reply);
    // The item a download reply ("filename", "data") holds, or null.
    static CollectionItem* itemFromReply(const QMap<QString, QVariant>& reply);

private:
    // The pattern service's base with `encodedPath` (segments already
    // percent-encoded) after it.
    static QUrl _address(const QString& encodedPath, const QString& base = QString());
    static QString _base();
    static QUrl _searchUrl(const QString& text, ItemEnum kind, const QString& base);
    static QList<ResultsType> _parseSearch(const QMap<QString, QVariant>& reply, ItemEnum kind, const QUrl& base);
    static QUrl _downloadUrl(const QUrl& base, const QString& path, int id);
    static QString _segment(const QString& value);
    static QMap<QString, QVariant> _get(const QUrl& url, int timeout);

    static inline int s_timeoutOverride = 0;
};
