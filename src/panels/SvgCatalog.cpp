// The SVG catalogue: requests to the pattern service's search address, the
// reading of their replies, thumbnails, and the user's "My SVGs" folder.
#include "panels/SvgCatalog.h"

#include "core/TykSettings.h"
#include "editor/DropImport.h"
#include "importers/SvgInputGuard.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QUuid>

#include <algorithm>

namespace {
// Marks an id as a file in the user's folder: what follows the prefix is the file name with its
// extension, as in "my:leaf.svg". Ids without it go to the search address.
const QString UserPrefix = QStringLiteral("my:");
constexpr int CollectionsTimeout = 30;
constexpr int PageTimeout = 60;
constexpr int DrawingTimeout = 60;
constexpr int ThumbTimeout = 15;

QString tr(const char* text)
{
    return QCoreApplication::translate("SvgCatalog", text);
}

// Control characters are not in this set, so addUserSvg and renameUserSvg test for them
// separately.
bool isNameBreaker(QChar c)
{
    return QStringLiteral("\\/:*?\"<>|").contains(c);
}

int intOf(const QVariant& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // The range test comes before the cast because casting a double that does not fit an int is
    // undefined. Written as a negated "inside the range", it also turns away NaN, for which both
    // comparisons are false.
    if (!ok || !(d > -2e9 && d < 2e9))
        return 0;
    return int(d);
}

QByteArray readCapped(const QString& path, qint64 cap)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte more than the cap tells a file of exactly the cap, which is accepted,
    // from a larger one, without loading the rest. Callers get the same empty array for an
    // unreadable, an oversized and an empty file.
    QByteArray bytes = f.read(cap + 1);
    if (bytes.size() > cap)
        return {};
    return bytes;
}

// The files of the user folder named "*.svg" (any case), plain files only,
// by name without case.
QFileInfoList userListing()
{
    QDir dir(SvgCatalog::userDir());
    dir.setNameFilters({QStringLiteral("*.svg")});
    dir.setFilter(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryInfoList();
}
} // namespace

QUrl SvgCatalog::searchUrl()
{
    QUrl url = DownloadManager::patternBaseUrl();
    QString path = url.path();
    // Trailing slashes go first, so a base path of "/x/" and one of "/x" both give
    // "/x/search.php".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/search.php"));
    url.setQuery(QString());
    return url;
}

// Decides whether a thumbnail address from a reply may be requested: https to any host, plain http
// only to this machine. A relative address has no host and is refused.
bool SvgCatalog::fetchableThumbUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress only parses literal addresses and does no name lookup, so an ordinary host name
    // gives a null address, which is not loopback.
    return QHostAddress(url.host()).isLoopback();
}

QList<SvgCatalog::Collection> SvgCatalog::parseCollections(const QVariantMap& reply)
{
    QList<Collection> out;
    for (const QVariant& entry : reply.value(QStringLiteral("collections")).toList()) {
        const QVariantMap m = entry.toMap();
        // An entry that is not a map converts to an empty one and is dropped here. A map without a
        // name or count is kept, with an empty name or 0.
        if (m.isEmpty())
            continue;
        out.append({m.value(QStringLiteral("name")).toString(), intOf(m.value(QStringLiteral("count")))});
    }
    return out;
}

SvgCatalog::Page SvgCatalog::parsePage(const QVariantMap& reply, int size, const ThumbFetcher& fetchThumb)
{
    // Fetches one address after another and reports every index, with empty bytes when there is no
    // fetcher; such an item ends up with a null thumbnail.
    return _readPage(reply, size, [&fetchThumb](const QList<QUrl>& urls, const ThumbArrived& arrived) {
        for (qsizetype i = 0; i < urls.size(); ++i)
            arrived(i, fetchThumb ? fetchThumb(urls[i]) : QByteArray());
    });
}

// Works in two passes: the items are all read first, noting which thumbnails need fetching, then
// the fetcher fills those in by position. An item whose thumbnail is refused or fails stays in the
// page without a picture.
SvgCatalog::Page SvgCatalog::_readPage(const QVariantMap& reply, int size, const ThumbsFetcher& fetchThumbs)
{
    Page page;
    const QVariantMap query = reply.value(QStringLiteral("query")).toMap();
    const int pages = intOf(query.value(QStringLiteral("pages")));
    // A missing, zero or unreadable page count becomes 1, so fetchPages stops after this page.
    page.pages = pages >= 2 ? pages : 1;
    page.size = intOf(query.value(QStringLiteral("size")));
    // The addresses to fetch and the item each thumbnail belongs to.
    QList<QUrl> urls;
    // Runs parallel to urls. If item 0 has an inline thumbnail and items 1 and 2 have addresses,
    // owners is {1, 2}, and the arrival with index 0 belongs to item 1. Indexes are kept, not
    // pointers, because appending can move the items.
    QList<qsizetype> owners;
    for (const QVariant& entry : reply.value(QStringLiteral("search")).toList()) {
        const QVariantMap m = entry.toMap();
        Item item;
        item.id = m.value(QStringLiteral("id")).toString();
        // A reply naming "my:" ids would have the panel read the user's files.
        if (item.id.isEmpty() || isUserSvgId(item.id))
            continue;
        item.name = m.value(QStringLiteral("name")).toString();
        if (m.contains(QStringLiteral("thumburl"))) {
            const QUrl url(m.value(QStringLiteral("thumburl")).toString());
            if (fetchableThumbUrl(url)) {
                urls << url;
                // The size before the append below is the index this item is about to get, so this
                // must stay ahead of the append and after the last "continue".
                owners << page.items.size();
            }
        } else if (m.contains(QStringLiteral("thumb"))) {
            item.thumb = thumbFromBytes(
                QByteArray::fromBase64(m.value(QStringLiteral("thumb")).toString().toLatin1()), size);
        }
        page.items.append(item);
    }
    // Each thumbnail is drawn as it arrives, while the others are on their way.
    if (!urls.isEmpty() && fetchThumbs)
        fetchThumbs(urls, [&page, &owners, size](qsizetype i, const QByteArray& bytes) {
            if (i >= 0 && i < owners.size())
                page.items[owners[i]].thumb = thumbFromBytes(bytes, size);
        });
    // The callback above refers to the local page and owners, so a fetcher has to make all its
    // calls before it returns; a later one would write to dead objects.
    return page;
}

// Returns the number of requests made, not of pages taken. With 3 pages reported and page 2 empty,
// it returns 2 and take is called once. MaxPages bounds the loop whatever the replies claim.
int SvgCatalog::fetchPages(const PageFetcher& fetch, const std::function<void(const Page&)>& take)
{
    int fetched = 0;
    for (int page = 1; page <= MaxPages; ++page) {
        const Page got = fetch(page);
        ++fetched;
        if (got.items.isEmpty())
            break;
        if (take)
            take(got);
        // The page count comes from the newest reply, so it may grow or shrink during the run.
        if (page >= got.pages)
            break;
    }
    return fetched;
}

QString SvgCatalog::searchTitle(const QString& text, int count)
{
    // Both values go into one arg call: with chained calls, a "%2" typed in the search text would
    // be replaced by the count.
    return tr("Search: \"%1\" (%2)").arg(text, QString::number(count));
}

QList<SvgCatalog::Collection> SvgCatalog::collections()
{
    const QVariantMap values{{QStringLiteral("src"), QStringLiteral("curated")}, {QStringLiteral("collections"), 1}};
    return parseCollections(NetworkManager::instance()->get(searchUrl(), values, CollectionsTimeout));
}

// The size is not sent to the service; it only sets how large the thumbnails are drawn. An empty
// collection name asks for "All".
SvgCatalog::Page SvgCatalog::listCollection(const QString& collection, const QString& text, int page, int size)
{
    const QVariantMap values{{QStringLiteral("src"), QStringLiteral("curated")},
                             {QStringLiteral("collection"), collection.isEmpty() ? QStringLiteral("All") : collection},
                             {QStringLiteral("q"), text},
                             {QStringLiteral("page"), page}};
    const QVariantMap reply = NetworkManager::instance()->get(searchUrl(), values, PageTimeout);
    // The page's thumbnails are asked for together, not one after another.
    return _readPage(reply, size, [](const QList<QUrl>& urls, const ThumbArrived& arrived) {
        // The outer callback is captured by reference, which relies on getMany delivering its
        // results before it returns. MaxThumbBytes is passed as the limit for these downloads.
        NetworkManager::instance()->getMany(urls, ThumbTimeout, MaxThumbBytes,
                                            [&arrived](qsizetype i, const VariantMap& map) {
                                                arrived(i, map.value(QStringLiteral("data")).toByteArray());
                                            });
    });
}

QByteArray SvgCatalog::downloadSvg(const QString& id)
{
    if (id.isEmpty())
        return {};
    // The user's own drawings are read from disk, with no request, under the same size cap as
    // downloads.
    if (isUserSvgId(id))
        return readUserSvg(userDir(), id, MaxSvgBytes);
    const QVariantMap values{{QStringLiteral("src"), QStringLiteral("curated")}, {QStringLiteral("id"), id}};
    const QByteArray bytes = NetworkManager::instance()
                                 ->get(searchUrl(), values, DrawingTimeout, nullptr, MaxSvgBytes)
                                 .value(QStringLiteral("data"))
                                 .toByteArray();
    // A reply that is not a drawing, such as an error page, becomes empty, so callers need only
    // test for empty bytes.
    return looksLikeSvg(bytes) ? bytes : QByteArray();
}

QPixmap SvgCatalog::thumbFromBytes(const QByteArray& bytes, int size)
{
    if (bytes.isEmpty())
        return {};
    const QByteArray head = bytes.left(256).trimmed();
    // A comment or doctype may come before the root element, so "<svg" anywhere in the first 256
    // bytes is enough to try the drawing path.
    const bool svg = head.startsWith("<?xml") || head.startsWith("<svg") || head.contains("<svg");
    // The renderer draws the guard's clean copy: a drawing from the service
    // never has it read a picture or another file it names.
    QByteArray clean;
    QString refusal;
    if (svg && size > 0 && size <= MaxThumbSide && SvgInputGuard::check(bytes, &refusal) == SvgInputGuard::Accepted &&
        SvgInputGuard::cleanCopy(bytes, false, &clean, &refusal) == SvgInputGuard::Accepted) {
        QSvgRenderer renderer(clean);
        if (renderer.isValid()) {
            // The drawing is scaled to fit the square and centred. At size 64, a 200 x 100
            // document becomes 64 x 32, drawn at x 0 and y 16. A document without a usable size
            // fills the whole square.
            QSizeF doc = renderer.defaultSize();
            if (doc.width() <= 0 || doc.height() <= 0)
                doc = QSizeF(size, size);
            doc.scale(size, size, Qt::KeepAspectRatio);
            QPixmap pixmap(size, size);
            // A new QPixmap has undefined contents, so it must be cleared before painting.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(0, 0, size, size);
            renderer.render(&painter, QRectF((size - doc.width()) / 2, (size - doc.height()) / 2, doc.width(),
                                             doc.height()));
            return pixmap;
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Bitmaps are not scaled to the requested size; they keep their own dimensions up to
    // MaxThumbSide. A format whose header gives no size is refused too.
    const QSize declared = reader.size();
    // A picture that claims a huge size is refused before it is decoded.
    if (!declared.isValid() || declared.width() > MaxThumbSide || declared.height() > MaxThumbSide)
        return {};
    const QImage image = reader.read();
    // Checked again after decoding, since the decoded picture need not match the size the header
    // declared.
    if (image.isNull() || image.width() > MaxThumbSide || image.height() > MaxThumbSide)
        return {};
    return QPixmap::fromImage(image);
}

// Recolours a single-colour symbol and hands anything else back unchanged. One pass over the
// pixels decides, a second rewrites them, keeping only their opacity.
QPixmap SvgCatalog::tintMonochrome(const QPixmap& pixmap, const QColor& colour)
{
    if (pixmap.isNull())
        return pixmap;
    // This format does not premultiply colours by alpha, so half-transparent edges show their true
    // channel values in the test below.
    const QImage source = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = source.width();
    const int h = source.height();
    if (w <= 0 || h <= 0)
        return pixmap;
    qint64 visible = 0;
    qint64 coloured = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            // Nearly transparent pixels are ignored, as their colour hardly shows.
            if (qAlpha(p) < 32)
                continue;
            ++visible;
            const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
            // The gap between the strongest and weakest channel measures colourfulness: black,
            // white and grey give 0, while 25 or more counts as coloured.
            if (hi - lo >= 25)
                ++coloured;
        }
    }
    // Left alone when nothing is visible, when over 5% of the visible pixels are coloured, or when
    // over 90% of the area is covered, where a tint would give a solid block. In a 100 x 100
    // picture with 2000 visible pixels, 100 coloured ones still allow the tint and 101 prevent it;
    // 9001 visible pixels also prevent it.
    if (visible == 0 || coloured * 20 > visible || visible * 10 > qint64(w) * h * 9)
        return pixmap;
    QImage out(w, h, QImage::Format_ARGB32);
    const QRgb rgb = colour.rgb();
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(in[x]);
            if (a == 0) {
                line[x] = 0;
                continue;
            }
            // Lifts partial opacity so thin, soft lines stay readable: 128 becomes 192, while 255
            // stays 255.
            const int alpha = 255 - ((255 - a) * (255 - a)) / 255;
            line[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
        }
    }
    QPixmap result = QPixmap::fromImage(out);
    // The rebuilt image starts with a ratio of 1; without this, a high-density pixmap would show
    // larger than before.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

// Returns the path of a new temporary file, or an empty string on failure. On success the file is
// left in place, so removing it is up to the caller.
QString SvgCatalog::writeTempSvg(const QString& id, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QString part = id.left(TempIdChars);
    for (QChar& c : part) {
        // Only ASCII letters, digits, "_" and "-" survive, so no separator from the id reaches the
        // path: "a/b:3" becomes "a_b_3". The random part of the name keeps ids that reduce to the
        // same text apart.
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                          u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    const QString name = QStringLiteral("hbsvg_%1_%2.svg")
                             .arg(part, QUuid::createUuid().toString(QUuid::Id128));
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QFile f(path);
    // New-only: the shared temporary folder may hold a file or a link
    // planted at the name; neither is opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    if (!written) {
        QFile::remove(path);
        return {};
    }
    return path;
}

// The folder is created on demand, so listing, adding and reading need no setup step.
QString SvgCatalog::userDir()
{
    const QString dir = TykSettings::libraryDir() + QStringLiteral("/My SVGs");
    if (!QFileInfo(dir).isDir())
        QDir().mkpath(dir);
    return dir;
}

// Maps an id to a path without checking that the file exists. An empty result means the id is not
// a usable user id.
QString SvgCatalog::userFilePath(const QString& id)
{
    if (!isUserSvgId(id))
        return {};
    // Only the last component of what follows the prefix, whatever system's
    // separators or drive colon come before it: an id never names a file
    // outside the folder.
    QString name = id.mid(UserPrefix.size());
    // lastIndexOf gives -1 when nothing is found, so a plain name has a cut of -1 and is kept
    // whole from position 0. "my:sub/a.svg" leads to "a.svg" directly in the folder.
    const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')),
                                    name.lastIndexOf(QLatin1Char(':'))});
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        userSvgFileName(UserPrefix + name).isEmpty())
        return {};
    return userDir() + QLatin1Char('/') + name;
}

// Copies a drawing into the user's folder and returns its new id, or an empty string on failure.
// Characters that cannot be in a name are dropped here, whereas renameUserSvg refuses them.
QString SvgCatalog::addUserSvg(const QString& path)
{
    const QByteArray bytes = readCapped(path, MaxSvgBytes);
    if (bytes.isEmpty() || !looksLikeSvg(bytes))
        return {};
    QString base;
    for (const QChar c : QFileInfo(path).completeBaseName().trimmed()) {
        if (!isNameBreaker(c) && c.category() != QChar::Other_Control)
            base += c;
    }
    // Runs of full stops and stops at the ends would make a name the shared
    // "my:" rule refuses.
    while (base.contains(QLatin1String("..")))
        base.replace(QLatin1String(".."), QLatin1String("."));
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    // The cut leaves room for a number and the extension; a name with nothing left becomes "svg".
    base = base.left(200).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("svg");
    const QDir dir(userDir());
    QString candidate = base + QStringLiteral(".svg");
    // Tries "leaf.svg", "leaf (2).svg", "leaf (3).svg" and so on until a name is free.
    for (int n = 2;; ++n) {
        const QFileInfo info(dir.filePath(candidate));
        // exists() follows links and is false for a dangling one, so links are asked about
        // separately; such a name counts as taken.
        if (!info.exists() && !info.isSymLink())
            break;
        // Adding the same drawing again under the same name returns the stored copy's id instead
        // of making a numbered duplicate. Only the names tried on the way are compared, not the
        // whole folder.
        if (info.isFile() && !info.isSymLink() && readCapped(info.filePath(), MaxSvgBytes) == bytes)
            return UserPrefix + candidate;
        candidate = QStringLiteral("%1 (%2).svg").arg(base, QString::number(n));
    }
    const QString target = dir.filePath(candidate);
    QFile f(target);
    // If another program takes the name after the check above, the open fails and nothing is
    // overwritten.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    if (!written) {
        // A partly written file would otherwise show up in the listing as one of the user's
        // drawings.
        QFile::remove(target);
        return {};
    }
    return UserPrefix + candidate;
}

// Returns the id under the new name, which replaces the one passed in; on failure the result is
// empty and error, if given, holds a message for the user. On success error is not touched.
QString SvgCatalog::renameUserSvg(const QString& id, const QString& name, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return QString();
    };
    const QString current = userFilePath(id);
    const QFileInfo currentInfo(current);
    if (current.isEmpty() || !currentInfo.isFile() || currentInfo.isSymLink())
        return fail(tr("That SVG is no longer in the library."));
    QString wanted = name.trimmed();
    for (const QChar c : wanted) {
        if (isNameBreaker(c) || c.category() == QChar::Other_Control)
            return fail(tr("A name cannot contain  \\ / : * ? \" < > |"));
    }
    // Stops at the ends are dropped without complaint: "..leaf." becomes "leaf". This can expose
    // spaces, hence the second trim.
    while (wanted.startsWith(QLatin1Char('.')))
        wanted.remove(0, 1);
    while (wanted.endsWith(QLatin1Char('.')))
        wanted.chop(1);
    wanted = wanted.trimmed();
    // The extension is added here, so the name is expected without it, in the form userSvgs gives
    // in Item::name.
    const QString newName = wanted + QStringLiteral(".svg");
    if (wanted.isEmpty() || QFileInfo(wanted).fileName() != wanted || userSvgFileName(UserPrefix + newName).isEmpty())
        return fail(tr("That is not a usable name."));
    const QString target = userDir() + QLatin1Char('/') + newName;
    const QFileInfo targetInfo(target);
    // A target that resolves to the file itself, as with an unchanged name, is a success with
    // nothing to move. This has to come before the next test, which would report the file as its
    // own duplicate.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == currentInfo.canonicalFilePath())
        return UserPrefix + newName;
    if (targetInfo.exists() || targetInfo.isSymLink())
        return fail(tr("\"%1\" is already in the library.").arg(wanted));
    // QFile::rename does not overwrite, so a file that appears at the target in the meantime makes
    // this fail.
    if (!QFile::rename(current, target))
        return fail(tr("\"%1\" could not be renamed.").arg(currentInfo.completeBaseName()));
    return UserPrefix + newName;
}

// Counts by name only; the files are not opened, so one that is not a valid drawing counts too.
int SvgCatalog::userSvgCount()
{
    return int(userListing().size());
}

QList<SvgCatalog::Item> SvgCatalog::userSvgs(int size)
{
    QList<Item> out;
    for (const QFileInfo& info : userListing()) {
        Item item;
        item.id = UserPrefix + info.fileName();
        item.name = info.completeBaseName();
        // A size of 0 lists the names without reading any file. A file that is too large or cannot
        // be drawn is still listed, with a null thumbnail, so the list matches userSvgCount.
        if (size > 0)
            item.thumb = thumbFromBytes(readCapped(info.filePath(), MaxSvgBytes), size);
        out.append(item);
    }
    return out;
}
