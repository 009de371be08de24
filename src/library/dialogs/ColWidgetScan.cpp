// The browser's walks over folder libraries and collection files, and the
// lazy listing of a folder's pattern files through its index cache.
#include "library/dialogs/ColWidget.h"

#include "library/FolderWalk.h"
#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "widgets/SplashStatus.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQueue>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Spaces the event pumps of searches; started on first use, never reset.
QElapsedTimer& pumpTimer()
{
    static QElapsedTimer timer;
    return timer;
}

// A file's modification time in milliseconds since 1970 UTC, as the file
// information gives it, but from the file's status alone: the date-time
// conversion to local time and back cost more than the status itself.
qint64 fileMtime(const QFileInfo& info)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // Whole milliseconds, rounded down: 5 s and 123456789 ns give 5123. If the status can't be
    // read, the file information answers instead.
    if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0)
        return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
#endif
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace

// Keeps the browser responsive during a search, and does nothing for other lists or while the
// browser is hidden. At least 50 ms pass between two pumps; the first call finds the timer invalid
// and pumps at once.
void ColWidget::pumpEvents(DragList* list)
{
    if (list != matchList || !isVisible())
        return;
    QElapsedTimer& timer = pumpTimer();
    if (timer.isValid() && timer.elapsed() < 50)
        return;
    // Restarted before the events are handled, so a nested call from one of their handlers does
    // not pump again straight away.
    timer.start();
    ++searchCounters.pumps;
    // Arbitrary handlers may run here. Callers must afterwards check again whatever those can
    // change, such as the stop flag or the open collection.
    QCoreApplication::processEvents();
}

// Walks the tree breadth first, so a folder's row exists before the rows of its subfolders. stop
// is a reference and is read again after events are pumped, so a handler can end the walk. Returns
// true once at least one folder has been listed, even if nothing in it was shown.
bool ColWidget::scanDirectory(const QString& path, const bool& stop, DragList* list, bool readOnly)
{
    const int collectionIndex = findUrl(QUrl::fromLocalFile(path), true);
    // A null type means that no filter is set and all kinds are shown.
    const bool showPatterns = type.isNull() || type == QLatin1String("Pattern");
    const bool searchList = list == matchList;
    bool listed = false;

    // Each entry pairs a folder's path with the ID that its children use as parent; the starting
    // folder has ID 0, the root.
    QQueue<QPair<QString, int>> queue;
    queue.enqueue({path, 0});
    // Each real folder is walked once, whatever names lead to it.
    QSet<QString> seen{QFileInfo(path).canonicalFilePath()};
    while (!queue.isEmpty()) {
        const auto [folder, folderId] = queue.dequeue();
        const QDir dir(folder);
        // Once stop is set, the remaining folders are taken off the queue without being read.
        if (stop || !dir.exists())
            continue;
        QElapsedTimer listTimer;
        listTimer.start();
        const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        searchCounters.listMs += listTimer.elapsed();
        listed = true;

        for (const QFileInfo& entry : entries) {
            pumpEvents(list);
            if (stop)
                break;
            if (entry.isDir()) {
                if (!FolderWalk::isWalkableFolder(entry) || !FolderWalk::folderHasPatterns(entry.filePath(), 4))
                    continue;
                const QString canonical = entry.canonicalFilePath();
                if (seen.contains(canonical))
                    continue;
                const QString name = entry.fileName();
                // A folder with an order prefix gives way to a sibling that has the same name
                // without the prefix, ignoring case, so the two do not show up as twins.
                if (FolderWalk::hasOrderPrefix(name)) {
                    const QString bare = FolderWalk::stripOrderPrefix(name).toLower();
                    bool duplicate = false;
                    for (const QFileInfo& sibling : entries)
                        if (sibling.isDir() && !FolderWalk::hasOrderPrefix(sibling.fileName()) &&
                            sibling.fileName().toLower() == bare)
                            duplicate = true;
                    if (duplicate || !showPatterns)
                        continue;
                } else if (!showPatterns) {
                    // When only another type is shown, neither branch lets a subfolder through, so
                    // just the files of the starting folder are looked at.
                    continue;
                }
                // Marked only after the tests above, so a folder skipped as a duplicate does not
                // block its sibling if both lead to the same real folder.
                seen.insert(canonical);
                // IDs are handed out in searches too, where no folder row is made but patterns
                // still record the ID as their category.
                const int id = nextId++;
                if (!searchList) {
                    auto* item = new ColWidgetItem(list, collectionIndex, id, folderId,
                                                   FolderWalk::stripOrderPrefix(name), readOnly, false);
                    folderPaths[id] = entry.filePath();
                    const QDir sub(entry.filePath());
                    // Only pattern files directly in the folder count. The row gets an expansion
                    // arrow although it has no children yet, and onFolderExpanded lists the files
                    // when it is opened.
                    if (!sub.entryList({QStringLiteral("*.ptn")}, QDir::Files).isEmpty()) {
                        unexpandedFolders.insert(id);
                        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                    }
                }
                queue.enqueue({entry.filePath(), id});
                continue;
            }
            if (!entry.isFile())
                continue;
            const QString lower = entry.fileName().toLower();
            if (lower.endsWith(QLatin1String(".ptn"))) {
                // Pattern files are read here only for a search; the browse list leaves them until
                // their folder is expanded.
                if (searchList && showPatterns)
                    searchPatternFile(entry, folder, folderId, collectionIndex, list, readOnly);
            } else if (lower.endsWith(QLatin1String(".mps"))) {
                const TykPtrToConst<Surface> surface = Surface::load(entry.filePath(), false);
                if (surface && !surface->thumb(false).isNull())
                    scanItem(findUrl(QUrl::fromLocalFile(entry.filePath()), true), *surface, list, readOnly);
            } else if (lower.endsWith(QLatin1String(".mpn")) || lower.endsWith(QLatin1String(".mpn5"))) {
                // A "My Patterns" file is passed over if a folder of that name lies beside it,
                // with or without an order prefix. The .mpn file also yields to a "My
                // Patterns.mpn5" in the same folder.
                if (lower == QLatin1String("my patterns.mpn") || lower == QLatin1String("my patterns.mpn5")) {
                    bool superseded = false;
                    for (const QFileInfo& sibling : entries)
                        if (sibling.isDir() &&
                            FolderWalk::stripOrderPrefix(sibling.fileName()).compare(QLatin1String("My Patterns"), Qt::CaseInsensitive) == 0)
                            superseded = true;
                    if (lower == QLatin1String("my patterns.mpn") && dir.exists(QStringLiteral("My Patterns.mpn5")))
                        superseded = true;
                    if (superseded) {
                        qDebug("skipping superseded My Patterns %s", qUtf8Printable(entry.filePath()));
                        continue;
                    }
                } else if (lower == QLatin1String("favorites.mpn")) {
                    qDebug("skipping old favorites %s", qUtf8Printable(entry.filePath()));
                    continue;
                }
                scanCollection(QUrl::fromLocalFile(entry.filePath()), stop, list);
            }
        }
    }
    return listed;
}

// Tests the name by the cheapest means first and loads the pattern only if it may match: the
// folder's index if its entry is current, otherwise a read of the name alone.
void ColWidget::searchPatternFile(const QFileInfo& file, const QString& folder, int folderId, int collectionIndex,
                                  DragList* list, bool readOnly)
{
    ++searchCounters.files;
    // The index is read once per folder and kept in a member, so the folder's other files, and
    // later searches while it is still held, need no second read.
    if (!folderIndexCache.contains(folder)) {
        QElapsedTimer timer;
        timer.start();
        folderIndexCache.insert(folder, FolderIndexFile::read(folder, true));
        searchCounters.indexMs += timer.elapsed();
    }
    const FolderIndex& index = folderIndexCache[folder];
    const auto cached = index.constFind(file.fileName());
    // An entry counts only while its time equals the file's exactly; a file changed in either
    // direction has its name read afresh.
    if (cached != index.constEnd() && cached->mtime == fileMtime(file)) {
        ++searchCounters.cached;
        if (!terms.match(cached->name))
            return;
    } else {
        QElapsedTimer timer;
        timer.start();
        QString name;
        const bool read = Pattern::readNameOnly(file.filePath(), &name) && !name.isEmpty();
        searchCounters.nameMs += timer.elapsed();
        ++searchCounters.nameReads;
        // A file whose name can't be read is not ruled out here. It is loaded in full, and
        // scanItem then tests the name from the loaded pattern.
        if (read && !terms.match(name))
            return;
    }
    ++searchCounters.matches;
    QElapsedTimer timer;
    timer.start();
    Pattern pattern{QString()};
    if (pattern.load(file.filePath(), true) && pattern.thumbnail(true, true) && !pattern.itemThumb().isNull()) {
        // The IDs must be set before scanItem, which copies them into the row. The path stored
        // under the same ID lets fetchItem load the pattern again, as this one lives only until
        // the end of the block.
        const int id = nextId++;
        pattern.itemId = id;
        pattern.categoryId = folderId;
        itemPaths[id] = file.filePath();
        scanItem(collectionIndex, pattern, list, readOnly);
    }
    searchCounters.loadMs += timer.elapsed();
}

// Adds a collection file's categories and items to the list; a search gets items only. Returns
// false only if the file can't be opened: a skipped, stopped or interrupted scan returns true.
bool ColWidget::scanCollection(const QUrl& url, const bool& stop, DragList* list)
{
    const QString fileName = QFileInfo(url.path()).fileName();
    const bool materials = fileName == QLatin1String("materials.mpn5");
    const bool favorites = fileName == QLatin1String("My Patterns.mpn5");
    if (favorites && !type.isNull() && type != QLatin1String("Pattern"))
        return true;

    // Silences the list's signals while rows are added, until the method returns; this includes
    // the time spent pumping events.
    const QSignalBlocker blocker(list);
    LibraryCollection* collection = LibraryCollection::open(url, false);
    if (!collection)
        return false;
    const bool readOnly = !favorites;
    const int collectionIndex = findUrl(url, true);
    const bool searchList = list == matchList;
    if (!searchList) {
        for (int id : collection->categoryList()) {
            if (stop)
                break;
            // Category 0 is the root and has no row; its direct children carry parent key 0.
            if (id == 0)
                continue;
            new ColWidgetItem(list, collectionIndex, id, collection->catParent(id), collection->catName(id), readOnly,
                              false);
        }
    }
    const QList<int> items = collection->itemList();
    int k = 0;
    for (int id : items) {
        if (stop)
            break;
        ++k;
        // k has already been counted up, so the last item reports 100. The third of 8 items gives
        // 300 / 8 = 37.
        SplashStatus::updateCheckpoint(SplashScanningPatterns, (unsigned char)(100 * k / items.size()));
        std::unique_ptr<CollectionItem> item(collection->item(id));
        if (item) {
            // In the materials collection each item's own flag decides. Elsewhere the whole
            // collection is read-only unless it is "My Patterns.mpn5".
            const bool flag = materials ? item->readOnly : readOnly;
            item->readOnly = flag;
            scanItem(collectionIndex, *item, list, flag);
        }
        pumpEvents(list);
        // An event handled in the pump may have opened another collection.
        if (LibraryCollection::pCol != collection)
            return true;
    }
    collection->close();
    return true;
}

// The common last step of all scans: applies the type filter and, for a search, the terms, then
// makes the row. Items that fail either test leave no trace in the list.
void ColWidget::scanItem(int collectionIndex, const CollectionItem& item, DragList* list, bool readOnly)
{
    if (!type.isNull() && type != QLatin1String(item.itemType()))
        return;
    const bool searchList = list == matchList;
    if (searchList && !terms.match(item.itemName))
        return;
    auto* entry = new ColWidgetItem(list, collectionIndex, item.itemId, item.categoryId, item.itemName,
                                    item.itemThumb(), readOnly, false);
    if (searchList)
        entry->setValue(1, readOnly ? QStringLiteral("Library") : QStringLiteral("My Patterns"));
}

bool ColWidget::scanMaterialCollection()
{
    itemList->clear();
    // scanCollection takes its stop flag by reference; this one stays false, so the scan can't be
    // stopped through it.
    const bool noStop = false;
    return scanCollection(QUrl::fromLocalFile(materialsPath), noStop, itemList);
}

void ColWidget::onFolderExpanded(QTreeWidgetItem* item)
{
    auto* entry = dynamic_cast<ColWidgetItem*>(item);
    if (!entry || entry->id.group < 0 || !unexpandedFolders.contains(entry->id.key))
        return;
    // Removed before the listing starts, so that each folder is listed once per mark and expanding
    // it again adds no second set of rows.
    unexpandedFolders.remove(entry->id.key);
    // The arrow no longer shows unconditionally, so a folder whose listing yields no rows loses
    // it.
    entry->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    const auto found = folderPaths.find(entry->id.key);
    const QString folder = found != folderPaths.end() ? found->second : QString();
    const int columns = entry->treeWidget() ? entry->treeWidget()->columnCount() : 1;
    // The index of shipped patterns is tried first because it needs no file access per pattern;
    // the disk is read only if the folder is not covered by it.
    if (!expandShippedFolder(entry, folder, entry->readOnly, columns))
        expandFolderFromDisk(entry, folder, entry->readOnly, columns);
}

bool ColWidget::expandShippedFolder(ListItem* entry, const QString& folder, bool readOnly, int columns)
{
    // A relative path, so it is resolved against the process's current directory.
    const QString dataPath = QDir(QStringLiteral("data")).absolutePath();
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    // The slash keeps a neighbour such as "data2" from passing as a folder inside "data".
    if (!(absolute == dataPath || absolute.startsWith(dataPath + '/')))
        return false;
    loadDataIndex();
    const QList<ShippedPattern>& index = shippedIndex();
    if (index.isEmpty() || !(absolute == dataPath || absolute.startsWith(dataPath + '/')))
        return false;
    // With data path /app/data and folder /app/data/Bark, mid(10) gives "Bark" and rel becomes
    // "Bark/". For the data folder itself rel stays empty, which every indexed path starts with.
    QString rel = absolute.mid(dataPath.size() + 1);
    if (!rel.isEmpty())
        rel += '/';
    QList<QTreeWidgetItem*> children;
    for (const ShippedPattern& shipped : index) {
        // A slash after the prefix means a deeper folder: for "Bark/", the path "Bark/oak.ptn" is
        // taken and "Bark/Old/elm.ptn" is left for its own folder.
        if (!shipped.relativePath.startsWith(rel) || shipped.relativePath.indexOf('/', rel.size()) >= 0)
            continue;
        const int id = nextId++;
        itemPaths[id] = dataPath + '/' + shipped.relativePath;
        children << new ColWidgetItem(columns, entry->id.group, id, entry->id.key, shipped.name, shipped.thumbnail,
                                      readOnly, false);
    }
    entry->addChildren(children);
    // True even if no pattern matched; the caller then does not look on the disk.
    return true;
}

// Lists the folder's pattern files in name order, taking names and thumbnails from the index cache
// where it is current and loading the other files. The rows are built without a parent and added
// together at the end.
void ColWidget::expandFolderFromDisk(ListItem* entry, const QString& folder, bool readOnly, int columns)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Has to stay alive and unchanged until the end, because kept holds iterators into it.
    const FolderIndex old = FolderIndexFile::read(folder, false);
    // The cache's entries still current, and those made here; the cache is
    // rewritten when any was made or any of the old ones is gone.
    std::vector<FolderIndex::const_iterator> kept;
    FolderIndex fresh;
    bool rebuilt = false;
    QList<QTreeWidgetItem*> children;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    kept.reserve(size_t(files.size()));
    children.reserve(files.size());
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!name.endsWith(QLatin1String(".ptn"), Qt::CaseInsensitive))
            continue;
        // Taken before the file is loaded, so if the file changes during the load, the cached time
        // is the older one and the next listing reads it again.
        const qint64 mtime = fileMtime(file);
        const int id = nextId++;
        itemPaths[id] = file.filePath();
        const auto cached = old.constFind(name);
        if (cached != old.constEnd() && cached->mtime == mtime && !cached->image.isNull()) {
            children << new ColWidgetItem(columns, entry->id.group, id, entry->id.key, cached->name, cached->image,
                                          readOnly, false);
            kept.push_back(cached);
            continue;
        }
        Pattern pattern{QString()};
        QImage thumbnail;
        if (pattern.load(file.filePath(), true)) {
            if (!pattern.body || !pattern.body->genThumbnail(thumbnail, 32)) {
                // Drops whatever the failed attempt may have left, before the pattern's own
                // thumbnail is tried. The copy is needed because the pattern is destroyed at the
                // end of this pass.
                thumbnail = QImage();
                if (const QImage* made = pattern.thumbnail(false, true))
                    thumbnail = made->copy();
            }
        }
        if (thumbnail.isNull()) {
            // A file that gives no picture gets no row, so its path is withdrawn as well. It is
            // not cached either, and the next listing tries it again.
            itemPaths.erase(id);
            continue;
        }
        children << new ColWidgetItem(columns, entry->id.group, id, entry->id.key, pattern.itemName, thumbnail,
                                      readOnly, false);
        FolderIndexEntry made;
        made.fileName = file.fileName();
        made.mtime = mtime;
        made.name = pattern.itemName;
        // The buffer writes the PNG straight into the entry's byte array, so saving has to come
        // before the entry is copied into fresh.
        QBuffer buffer(&made.png);
        buffer.open(QIODevice::WriteOnly);
        thumbnail.save(&buffer, "PNG");
        made.image = thumbnail;
        fresh.insert(made.fileName, made);
        rebuilt = true;
    }
    entry->addChildren(children);
    // A smaller count means that an old entry's file is gone, has changed or had no usable
    // picture. With 5 old entries, 4 kept and none made, the cache is rewritten with those 4; with
    // all 5 kept and none made, nothing is written.
    if (rebuilt || qsizetype(kept.size()) != old.size()) {
        for (const auto& cached : kept)
            fresh.insert(cached.key(), *cached);
        FolderIndexFile::write(folder, fresh);
    }
    QApplication::restoreOverrideCursor();
}
