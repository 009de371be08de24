/*
 * Measures the patterns of a collection or a folder tree, scores the records against each other
 * and writes them as CSV. scanPatternQuality() drives it: scanCollection() or scanFolder() feeds
 * addPattern(), which measures, writes a thumbnail if asked to and appends the record to one list.
 * Scoring has to wait until that list is complete, because it relates each record to the largest
 * values found; sorting and writing follow. ScanSettings carries the thumbnail counter through the
 * scan, so the image names stay distinct.
 */
#include "app/PatternQuality.h"

#include "app/PatternFolderWalk.h"
#include "app/ToolModes.h"
#include "library/LibraryCollection.h"
#include "library/LibraryCollectionDB.h"
#include "patterns/Pattern.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QQueue>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

constexpr long long MaxSamples = 500000;

double clamp01(double x)
{
    return x < 0 ? 0 : std::min(x, 1.0);
}

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString quotedWithApostrophes(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// QString::number writes a decimal point whatever the system locale, so a number cannot bring a
// comma into the CSV line.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Passed by reference through one scan. An empty thumbFolder turns thumbnails off.
struct ScanSettings {
    QString thumbFolder;
    int thumbSize = 220;
    int thumbsWritten = 0;
};

void report(const QList<PatternQuality>& records)
{
    if (records.size() % 100 == 0) {
        std::printf("  scanned %d...\n", int(records.size()));
        std::fflush(stdout);
    }
}

void addPattern(const Pattern& pattern, PatternQuality& record, ScanSettings& settings, QList<PatternQuality>& out)
{
    measurePatternQuality(pattern, record);
    // The counter goes up even when the image cannot be written, so numbers may have gaps but are
    // not used twice. They follow the scan order, not the rank in the sorted table.
    if (!settings.thumbFolder.isEmpty())
        record.thumb = writePatternThumbnail(pattern, settings.thumbFolder, settings.thumbsWritten++,
                                             settings.thumbSize);
    out.append(record);
    report(out);
}

bool scanCollection(const QString& path, ScanSettings& settings, QList<PatternQuality>& out)
{
    LibraryCollection* col = LibraryCollection::open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()),
                                                     false, true);
    // SQLite opens any file; one without the collection's tables (or no
    // database at all) is no collection.
    const bool isCollection = col && col->database() &&
                              col->database()->connection().tables().contains(QStringLiteral("Item")) &&
                              col->database()->connection().tables().contains(QStringLiteral("Category"));
    // A database without the tables is closed again and the pointer cleared, so that it takes the
    // same failure path as a file that did not open.
    if (col && !isCollection) {
        col->close();
        LibraryCollection::closeCurrent();
        col = nullptr;
    }
    if (!col) {
        std::fprintf(stderr, "scan-quality: cannot open collection %s\n", path.toUtf8().constData());
        return false;
    }
    // Category paths breadth first; parent links from a file may loop.
    QMap<int, QString> paths;
    // Id 0 is the top of the tree with an empty path, so items directly under it get an empty
    // category. Categories that cannot be reached from it are not scanned.
    paths.insert(0, QString());
    QQueue<int> queue;
    queue.enqueue(0);
    while (!queue.isEmpty()) {
        const int id = queue.dequeue();
        const QString parentPath = paths.value(id);
        for (int child : col->categoryList(id)) {
            // The map doubles as the visited set: the first path found for a category is kept, and
            // the category is queued once.
            if (paths.contains(child))
                continue;
            const QString name = col->catName(child);
            paths.insert(child, parentPath.isEmpty() ? name : parentPath + QLatin1Char('/') + name);
            queue.enqueue(child);
        }
    }
    // QMap iterates by key, so items are read in order of category id, not in the breadth-first
    // order above.
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        for (int itemId : col->itemList(it.key())) {
            CollectionItem* item = col->item(itemId);
            if (!item || !item->itemIsA("Pattern")) {
                delete item;
                continue;
            }
            item->itemLoadDetail();
            // An item that no longer counts as a pattern once its detail is loaded gives no
            // record, but is still unloaded and deleted below.
            if (auto* pattern = dynamic_cast<Pattern*>(item); pattern && item->itemIsA("Pattern")) {
                PatternQuality record;
                record.name = item->itemName;
                record.category = it.value();
                record.relPath = it.value().isEmpty() ? item->itemName : it.value() + QLatin1Char('/') + item->itemName;
                addPattern(*pattern, record, settings, out);
            }
            item->itemUnloadDetail();
            delete item;
        }
    }
    col->close();
    return true;
}

void scanFolder(const QString& path, ScanSettings& settings, QList<PatternQuality>& out)
{
    const QString root = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(root).isDir())
        return;
    const QDir rootDir(root);
    PatternFolderWalk::walk(root, [&](const QFileInfo& file, const QString& category) {
        // Printed and flushed before the load, so that if a file brings the process down, the last
        // name on stderr is that file.
        if (qEnvironmentVariableIsSet("PTN_TRACE")) {
            std::fprintf(stderr, "LOADING %s\n", file.filePath().toUtf8().constData());
            std::fflush(stderr);
        }
        Pattern pattern;
        // A file that does not load is left out of the table and the walk goes on.
        if (!pattern.load(file.filePath(), true))
            return;
        PatternQuality record;
        // The relative path keeps prefixes and extension, the other two do not:
        // "01_Basic/02_Oak.ptn" gets the name "Oak" and the category "Basic".
        record.relPath = rootDir.relativeFilePath(file.filePath());
        record.name = PatternFolderWalk::stripOrderPrefix(file.completeBaseName());
        record.category = category;
        addPattern(pattern, record, settings, out);
    });
}

} // namespace

namespace PatternQualityCsv {

void score(QList<PatternQuality>& records)
{
    // The starting values are above zero, so the divisions below stay defined when no raster
    // record raises them.
    double G = 1e-9, L = 1e-9, D = 1;
    int U = 1;
    for (const PatternQuality& r : records) {
        if (r.type != QLatin1String("raster"))
            continue;
        G = std::max(G, r.meanGrad);
        U = std::max(U, r.upi);
        L = std::max(L, r.lapVar);
        D = std::max(D, r.distinctZ);
    }
    for (PatternQuality& r : records) {
        // Scores of raster records lie between 0 and 100, so -1 sorts the others behind them.
        if (r.type != QLatin1String("raster")) {
            r.qualityScore = -1;
            continue;
        }
        // Each term runs from 0 to 1 and the weights add up to 1. With U = 320, a upi of 192 gives
        // a = 128 / 256 = 0.5; if the other terms are full, the score is 85. Half of the scan's
        // maximum is enough for a full b or d. The logarithm in c keeps one very rough relief from
        // flattening the rest: with L = 999, a lapVar of 99 still gives 2 / 3.
        const double a = clamp01(double(r.upi - 64) / std::max(U - 64, 1));
        const double b = clamp01(r.meanGrad / (0.5 * G));
        const double c = clamp01(std::log10(r.lapVar + 1) / std::log10(1 + L));
        const double d = clamp01(r.distinctZ / (0.5 * D));
        const double e = clamp01(r.riseIn / 2.125);
        r.qualityScore = 100 * (0.30 * a + 0.25 * b + 0.20 * c + 0.15 * d + 0.10 * e);
    }
}

QString header()
{
    return QStringLiteral("qualityScore,relPath,name,category,type,upi,widthPx,heightPx,widthIn,heightIn,depthPx,"
                          "riseIn,meanGrad,lapVar,distinctZ,distinctPerKpx,version,author,thumb\n");
}

// The order of the fields must match the column names in header().
QString line(const PatternQuality& r)
{
    // A double quote in a path, an author or a file name is doubled, so
    // that it cannot end its field; names and categories keep their own
    // rule of turning it into an apostrophe.
    const QStringList fields = {
        fixed(r.qualityScore, 1),
        quoted(r.relPath),
        quotedWithApostrophes(r.name),
        quotedWithApostrophes(r.category),
        r.type,
        QString::number(r.upi),
        QString::number(r.widthPx),
        QString::number(r.heightPx),
        fixed(r.widthIn, 2),
        fixed(r.heightIn, 2),
        QString::number(r.depthPx),
        fixed(r.riseIn, 3),
        fixed(r.meanGrad, 4),
        fixed(r.lapVar, 4),
        QString::number(static_cast<long long>(r.distinctZ)),
        fixed(r.distinctPerKpx, 3),
        QString::number(r.version),
        quoted(r.author),
        quoted(r.thumb),
    };
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
}

int thumbSize(const QByteArray& text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    return ok && size >= 1 ? size : 220;
}

} // namespace PatternQualityCsv

void measurePatternQuality(const Pattern& pattern, PatternQuality& r)
{
    const Pattern::Data* body = pattern.body;
    // Without a body the record keeps its defaults; its type stays empty, so score() gives it -1
    // as well.
    if (!body)
        return;
    r.author = body->authorId.toString();
    r.version = body->recordVersion;
    r.upi = body->resolution;
    r.widthPx = body->width();
    r.heightPx = body->height();
    r.depthPx = body->depth;
    const bool vector = body->renderMode == Pattern::Outline || body->renderMode == Pattern::Centerline;
    r.type = vector ? QStringLiteral("vector") : QStringLiteral("raster");
    // A resolution of 0 gives sizes of 0 instead of a division by zero.
    r.widthIn = r.upi ? double(r.widthPx) / r.upi : 0;
    r.heightIn = r.upi ? double(r.heightPx) / r.upi : 0;
    const int w = r.widthPx, h = r.heightPx;
    // Leaving here keeps the metrics and the step at 0. A raster relief that is too small or has
    // no cells is still scored, with those zeros.
    if (vector || w < 3 || h < 3 || (!body->grid && !body->isReduced()))
        return;

    int s = 1;
    // The step grows until the sampled grid fits the limit: 2000 x 1000 cells are too many at step
    // 1, while step 2 gives 1000 x 500 = 500000, which is just allowed. The product is taken in
    // long long so that large reliefs do not overflow int.
    while (static_cast<long long>(w / s) * (h / s) > MaxSamples)
        ++s;
    r.step = s;
    std::unordered_set<long long> distinct;
    double gradSum = 0, lapSum = 0, lapSquares = 0;
    long long gradN = 0, lapN = 0;
    float lowest = 0, highest = 0;
    bool first = true;
    auto z = [body](int x, int y) { return double(body->cell(x, y)); };
    for (int y = 0; y < h; y += s) {
        for (int x = 0; x < w; x += s) {
            const double here = z(x, y);
            // Heights are rounded before they are counted, so 10.2 and 10.4 are one level.
            distinct.insert(std::llround(here));
            if (x + 1 < w && y + 1 < h) {
                // The neighbours are the adjacent cells, not the next samples, so the slope is
                // measured at full resolution whatever the step. The last row and column have no
                // such neighbour and are left out.
                const double dx = z(x + 1, y) - here, dy = z(x, y + 1) - here;
                gradSum += std::sqrt(dx * dx + dy * dy);
                ++gradN;
            }
            if (x > 0 && x < w - 1 && y > 0 && y < h - 1) {
                // Zero on a flat or evenly sloping surface, large at sharp detail: a cell of 12
                // among neighbours of 10 gives 40 - 48 = -8. Border cells lack a neighbour and are
                // skipped.
                const double lap = z(x - 1, y) + z(x + 1, y) + z(x, y - 1) + z(x, y + 1) - 4 * here;
                lapSum += lap;
                lapSquares += lap * lap;
                ++lapN;
            }
            const float f = body->cell(x, y);
            // The first sample sets both bounds; otherwise a relief lying wholly above 0 would be
            // measured from 0.
            if (first || f < lowest)
                lowest = f;
            if (first || f > highest)
                highest = f;
            first = false;
        }
    }
    r.meanGrad = gradN ? gradSum / gradN : 0;
    if (lapN) {
        const double mean = lapSum / lapN;
        // Variance as the mean of the squares less the square of the mean: values of -8 and 8 give
        // 64 - 0 = 64.
        r.lapVar = lapSquares / lapN - mean * mean;
    }
    // Heights are divided by the resolution just like widths, so a range of 64 at a upi of 128 is
    // 0.5. A flat relief gives 0.
    r.riseIn = highest > lowest && r.upi ? (double(highest) - lowest) / r.upi : 0;
    r.distinctZ = double(distinct.size());
    const long long samples = static_cast<long long>(w / s) * (h / s);
    // Levels per thousand samples: 500 levels over 250000 samples give 2.
    r.distinctPerKpx = samples ? r.distinctZ / (samples / 1000.0) : 0;
}

QString writePatternThumbnail(const Pattern& pattern, const QString& folder, int index, int size)
{
    QImage image = pattern.getImage(false);
    if (image.isNull()) {
        // genThumbnail() is the fallback, called when the pattern has no image of its own.
        if (!pattern.body || !pattern.body->genThumbnail(image, size) || image.isNull())
            return QString();
    }
    // Images are shrunk but not enlarged: with a size of 220, 800 x 400 becomes 220 x 110.
    if (image.width() > size || image.height() > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString name = QString::number(index) + QStringLiteral(".png");
    return image.save(folder + QLatin1Char('/') + name, "PNG") ? name : QString();
}

int scanPatternQuality(const QString& source, const QString& output)
{
    ScanSettings settings;
    settings.thumbFolder = qEnvironmentVariable("PTN_THUMBS");
    settings.thumbSize = PatternQualityCsv::thumbSize(qgetenv("PTN_THUMB_SIZE"));
    if (!settings.thumbFolder.isEmpty())
        QDir().mkpath(settings.thumbFolder);

    QList<PatternQuality> records;
    const QFileInfo info(source);
    // Both an existing file and one of the endings are needed; anything else is treated as a
    // folder, and a path that is none yields a table with just the header.
    const bool collection = info.isFile() && (source.endsWith(QLatin1String(".mpn5"), Qt::CaseInsensitive) ||
                                              source.endsWith(QLatin1String(".mpn"), Qt::CaseInsensitive));
    if (collection) {
        if (!scanCollection(source, settings, records))
            return 1;
    } else {
        scanFolder(source, settings, records);
    }

    PatternQualityCsv::score(records);
    // The stable sort keeps equal scores in scan order, which includes the records at -1.
    std::stable_sort(records.begin(), records.end(), [](const PatternQuality& a, const PatternQuality& b) {
        return a.qualityScore > b.qualityScore;
    });

    QString text = PatternQualityCsv::header();
    for (const PatternQuality& r : records)
        text += PatternQualityCsv::line(r);
    const QByteArray bytes = text.toUtf8();
    // QSaveFile replaces the target on commit(), so a failed write leaves an earlier table as it
    // was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "scan-quality: cannot write %s\n", output.toUtf8().constData());
        return 1;
    }
    std::printf("scan-quality: scored %d patterns -> %s\n", int(records.size()), output.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

namespace ToolModes {

int scanQuality(const QString& source, const QString& output)
{
    return scanPatternQuality(source, output);
}

} // namespace ToolModes
