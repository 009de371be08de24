// The data side of the SVG library: the pattern service's curated SVG
// collections and the user's own "My SVGs" folder, both addressed by one
// kind of text id ("my:" and a file name for the user's files, the service's
// id for everything else). No state and no widgets; every call runs on the
// GUI thread and the network calls wait in the HTTP client's own loop.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class SvgCatalog {
public:
    struct Collection {
        QString name;
        int count = 0;
    };
    struct Item {
        QString id;
        QString name;
        QPixmap thumb;
    };
    struct Page {
        QList<Item> items;
        int pages = 1;
        int size = 0;
    };

    // The most a drawing or a thumbnail reply may hold.
    static constexpr qint64 MaxSvgBytes = qint64(32) * 1024 * 1024;
    static constexpr qint64 MaxThumbBytes = qint64(8) * 1024 * 1024;
    // Raster thumbnails larger than this on a side are refused.
    static constexpr int MaxThumbSide = 4096;
    // The id part of a temporary file's name is cut to this many characters.
    static constexpr int TempIdChars = 64;

    static QList<Collection> collections();
    static Page listCollection(const QString& collection, const QString& text, int page, int size);
    static QByteArray downloadSvg(const QString& id);
    static QPixmap thumbFromBytes(const QByteArray& bytes, int size);
    static QPixmap tintMonochrome(const QPixmap& pixmap, const QColor& colour);
    static QString writeTempSvg(const QString& id, const QByteArray& bytes);

    static QString userDir();
    static QString userFilePath(const QString& id);
    static QString addUserSvg(const QString& path);
    static QString renameUserSvg(const QString& id, const QString& name, QString* error = nullptr);
    static int userSvgCount();
    static QList<Item> userSvgs(int size);

    // The service's search address ("/search.php" on the pattern service).
    static QUrl searchUrl();
    // Whether a thumbnail address from a reply may be fetched: https, or
    // http on the loopback interface (the local stand-in).
    static bool fetchableThumbUrl(const QUrl& url);

    // Reading the replies, apart from sending them. `fetchThumb` gives the
    // bytes behind a "thumburl"; ids that begin with "my:" are dropped, as a
    // reply may not name the user's own files.
    using ThumbFetcher = std::function<QByteArray(const QUrl&)>;
    static QList<Collection> parseCollections(const QVariantMap& reply);

    // The library's paging through a collection or a search: pages from 1
    // on, each handed to `take`, while the reply counts more pages. A reply
    // may claim any number of pages: paging stops at a page without drawings
    // and after MaxPages. Gives the number of pages fetched.
    static constexpr int MaxPages = 500;
    using PageFetcher = std::function<Page(int page)>;
    static int fetchPages(const PageFetcher& fetch, const std::function<void(const Page&)>& take);
    // The search branch's title, 'Search: "text" (count)', filled in one
    // pass so that a "%" in the text stays as typed.
    static QString searchTitle(const QString& text, int count);
    static Page parsePage(const QVariantMap& reply, int size, const ThumbFetcher& fetchThumb);

private:
    // The page's thumbnail addresses fetched at once: each answer (empty
    // when it failed) handed to `arrived` with its index, in any order.
    using ThumbArrived = std::function<void(qsizetype, const QByteArray&)>;
    using ThumbsFetcher = std::function<void(const QList<QUrl>&, const ThumbArrived&)>;
    static Page _readPage(const QVariantMap& reply, int size, const ThumbsFetcher& fetchThumbs);
};
