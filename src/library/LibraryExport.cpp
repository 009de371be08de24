/*
 * Writes a collection out as folders of pattern files, and a single pattern as OBJ text. The
 * folder export walks the categories, turns each into a path checked to lie below the destination,
 * then loads, names and saves the items one at a time. Index entries gather in memory by folder
 * and are written after each category; a file that was there before is described from the disk,
 * not from the item. Nothing is kept between calls.
 */
#include "library/LibraryExport.h"

#include "library/FolderIndex.h"
#include "library/ItemNames.h"
#include "library/LibraryCollection.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <memory>

namespace {

// Compares cleaned path text, so the folders need not exist yet. Cleaning resolves ".." first:
// "/lib/a/../../x" becomes "/x", which is outside "/lib".
bool isInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString cleanPath = QDir::cleanPath(QDir(path).absolutePath());
    // The added slash keeps siblings apart: "/lib/Art2" starts with "/lib/Art" but not with
    // "/lib/Art/".
    return cleanPath == cleanRoot || cleanPath.startsWith(cleanRoot + '/');
}

// The index entry of a pattern file as it is on disk: its own stored name and
// its own thumbnail, whoever wrote it.
FolderIndexEntry entryFromFile(const QString& folder, const QString& fileName)
{
    FolderIndexEntry entry;
    entry.fileName = fileName;
    const QString path = folder + '/' + fileName;
    entry.mtime = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    Pattern pattern;
    if (pattern.load(path, true)) {
        entry.name = pattern.name;
        if (const QImage* thumb = pattern.thumbnail(false, true); thumb && !thumb->isNull()) {
            QBuffer buffer(&entry.png);
            buffer.open(QIODevice::WriteOnly);
            thumb->save(&buffer, "PNG");
            entry.image = QImage::fromData(entry.png, "PNG");
        }
    } else {
        // A file that does not load still gets an entry, with its name if that can be read and
        // without a picture.
        Pattern::readNameOnly(path, &entry.name);
    }
    return entry;
}

} // namespace

namespace LibraryExport {

// Walks from the category up to the root and puts each name in front of the ones found so far:
// "Birds" with parent "Animals" at the top level gives destination/Animals/Birds. An ID below 1
// yields no names and so the destination itself. Callers must test for an empty result before
// making the folder.
QString categoryFolder(LibraryCollection* collection, int category, const QString& destination)
{
    QStringList names;
    QSet<int> seen;
    // Parents come from the file: the walk ends at the root, at a category
    // that is its own parent, and at any category met before.
    for (int id = category; id >= 1 && !seen.contains(id);) {
        seen.insert(id);
        names.prepend(safeItemName(collection->catName(id)));
        const int parent = collection->catParent(id);
        if (parent == id)
            break;
        id = parent;
    }
    const QString folder = names.isEmpty() ? destination : destination + '/' + names.join('/');
    return isInside(folder, destination) ? folder : QString();
}

void exportCollectionToFolder(LibraryCollection* collection, const QString& destination, int& exported,
                              int& failed, LibraryExportProgress* progress)
{
    // Set before the null check, so the caller reads zeros even when there is no collection.
    exported = 0;
    failed = 0;
    if (!collection)
        return;
    int handled = 0;
    // Lives across the categories because two of them can lead to the same folder path; the later
    // write then holds the entries of both.
    QMap<QString, FolderIndex> indexes;
    const QList<int> categories = collection->categoryList();
    for (const int category : categories) {
        const QList<int> ids = collection->itemList(category);
        if (ids.isEmpty())
            continue;
        const QString folder = categoryFolder(collection, category, destination);
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            failed += int(ids.size());
            handled += int(ids.size());
            if (progress)
                progress->setValue(handled);
            continue;
        }
        QHash<QString, int> bases;
        for (const int id : ids) {
            if (progress && progress->wasCanceled())
                return;
            std::unique_ptr<CollectionItem> item(collection->item(id));
            // Passed over without touching either counter, yet counted as handled so that progress
            // keeps step. The type test is also what makes the static_cast below valid.
            if (!item || !item->itemIsA("Pattern")) {
                ++handled;
                continue;
            }
            if (progress) {
                progress->setLabel(QStringLiteral("Exporting: %1").arg(item->itemName));
                progress->setValue(handled);
            }
            item->itemLoadDetail();
            auto* pattern = static_cast<Pattern*>(item.get());
            QString base = safeItemName(item->itemName);
            // Counted by lower-case name, since "Oak" and "oak" are one file where the file system
            // ignores case: the first keeps its name, the second becomes "oak (2)".
            const int uses = ++bases[base.toLower()];
            if (uses > 1)
                base += QStringLiteral(" (%1)").arg(uses);
            const QString fileName = base + QStringLiteral(".ptn");
            const QString path = folder + '/' + fileName;
            bool done = false;
            if (QFileInfo(path).isFile()) {
                // A file already there stays as it is; its index entry is
                // made from the file, not from the item it was not made from.
                indexes[folder].insert(fileName, entryFromFile(folder, fileName));
                done = true;
            } else if (pattern->save(path)) {
                FolderIndexEntry entry;
                entry.fileName = fileName;
                entry.mtime = QFileInfo(path).lastModified().toMSecsSinceEpoch();
                // The name is read back from the saved file so that the index agrees with the
                // disk; the item's own name is the fallback.
                if (!Pattern::readNameOnly(path, &entry.name))
                    entry.name = pattern->name;
                if (const QImage* thumb = pattern->thumbnail(false, true); thumb && !thumb->isNull()) {
                    QBuffer buffer(&entry.png);
                    buffer.open(QIODevice::WriteOnly);
                    thumb->save(&buffer, "PNG");
                    entry.image = QImage::fromData(entry.png, "PNG");
                }
                indexes[folder].insert(fileName, entry);
                done = true;
            } else {
                ++failed;
                qDebug("My Patterns migration: FAILED to export \"%s\" to %s", qUtf8Printable(item->itemName),
                       qUtf8Printable(path));
            }
            if (done)
                ++exported;
            item->itemUnloadDetail();
            ++handled;
        }
        // constFind adds nothing on a miss, whereas operator[] would create an empty index for a
        // folder that received no entry.
        if (const auto index = indexes.constFind(folder); index != indexes.constEnd())
            FolderIndexFile::write(folder, *index);
    }
    if (progress)
        progress->setValue(handled);
}

void savePatternToObj(QTextStream& out, Pattern* pattern)
{
    out << "#Generated by Hobbelstane Plankwise V4" << "\n";
    if (!pattern || !pattern->body || !pattern->body->grid)
        return;
    Pattern::Data* data = pattern->body;
    // Called before the sizes and the grid pointer are read, so that all three describe the same
    // grid; the pointer is tested again afterwards.
    data->ensureFullRes();
    if (!data->grid)
        return;
    const int w = data->width();
    const int h = data->height();
    // A depth of 0 gives no scale of its own: the heights are then taken as
    // fractions of the rise rather than written as infinities.
    const float scale = data->depth != 0 ? data->rise / float(data->depth) : data->rise;
    const float* grid = data->grid;
    const double step = 0.0078125;
    // Vertices go out row by row, and the face numbers below depend on exactly this order.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            out << "v " << double(c) * step << " " << double(r) * step << " "
                << double(grid[qsizetype(r) * w + c] * scale) << "\n";
    auto at = [&](int r, int c) { return grid[qsizetype(r) * w + c]; };
    for (int r = 0; r + 1 < h; ++r) {
        for (int c = 0; c + 1 < w; ++c) {
            // OBJ counts vertices from 1. With w = 4, r = 1 and c = 2 the square has a = 7, b = 8,
            // cc = 11 and d = 12.
            const unsigned a = unsigned(r) * unsigned(w) + unsigned(c) + 1;
            const unsigned b = a + 1;
            const unsigned cc = a + unsigned(w);
            const unsigned d = cc + 1;
            // Each triangle is tested by its own three corners, on the unscaled heights: with only
            // the corner at r + 1, c + 1 at zero, this one is written and the next is left out.
            if (at(r, c) != 0 && at(r, c + 1) != 0 && at(r + 1, c) != 0)
                out << "f " << a << " " << b << " " << cc << "\n";
            if (at(r + 1, c) != 0 && at(r, c + 1) != 0 && at(r + 1, c + 1) != 0)
                out << "f " << cc << " " << b << " " << d << "\n";
        }
    }
}

} // namespace LibraryExport
