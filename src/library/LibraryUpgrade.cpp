/*
 * Carries an older library over to the current layout by converting, moving and renaming files;
 * the steps share no state but what is on disk. Converting and creating the default collection
 * both stand back when that file exists, so creation does nothing after a successful conversion.
 * Loose patterns are gathered into their subfolder before a tree is merged into the library,
 * because that step also drops the outdated index cache. Moves and renames look for a taken name
 * first and then number the file, drop it or skip it.
 */
#include "library/LibraryUpgrade.h"

#include "library/FolderIndex.h"
#include "library/FolderWalk.h"
#include "library/LibraryCollection.h"
#include "library/LibraryCollectionDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// QDir::Hidden is not asked for, so hidden folders stay out of every search built on this.
QFileInfoList subfolders(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
}

bool isMyPatterns(const QString& name)
{
    return FolderWalk::stripOrderPrefix(name).compare(QLatin1String("My Patterns"), Qt::CaseInsensitive) == 0;
}

// The first of "name (2).suffix", "name (3).suffix", ... not yet in folder.
QString numberedFree(const QString& folder, const QFileInfo& file)
{
    // The number goes before the last suffix only: "Oak.v2.ptn" splits into "Oak.v2" and "ptn" and
    // becomes "Oak.v2 (2).ptn". A name without a suffix gets no trailing dot.
    const QString base = file.completeBaseName();
    const QString suffix = file.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = suffix.isEmpty() ? QStringLiteral("%1/%2 (%3)").arg(folder, base).arg(n)
                                                   : QStringLiteral("%1/%2 (%3).%4").arg(folder, base).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// exists() follows links and is false for one whose target is missing, so the link test is needed
// to see that such a name is in use.
bool taken(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

namespace LibraryUpgrade {

QString oldDefaultCollection(const QString& home)
{
    return home + QStringLiteral("/Library/Hobbelstane/My Patterns.mpn");
}

QString oldFavouritesCollection(const QString& home)
{
    return home + QStringLiteral("/Library/Hobbelstane/favorites.mpn");
}

QString defaultCollection(const QString& library)
{
    return library + QStringLiteral("/My Patterns.mpn5");
}

QString backupPath(const QString& library)
{
    return defaultCollection(library) + QStringLiteral(".bak");
}

QString migrationFolder(const QString& library)
{
    return library + QStringLiteral("/._migration_tmp");
}

bool convertOldCollections(const QString& home, const QString& library)
{
    const QString target = defaultCollection(library);
    if (QFileInfo::exists(target))
        return false;
    QString source;
    // The favourites are a substitute for a missing default collection only; they are not tried
    // when converting the default collection fails.
    if (QFileInfo::exists(oldDefaultCollection(home))) {
        qDebug("converting My Patterns");
        source = oldDefaultCollection(home);
    } else if (QFileInfo::exists(oldFavouritesCollection(home))) {
        qDebug("converting favorites");
        source = oldFavouritesCollection(home);
    } else {
        return false;
    }
    const bool ok = LibraryCollectionDB::convert(source, target);
    qDebug("convert returned %s", ok ? "Success" : "Failure");
    return ok;
}

QString myPatternsFolder(const QString& library)
{
    for (const QFileInfo& folder : subfolders(library))
        if (isMyPatterns(folder.fileName()))
            return folder.filePath();
    return QString();
}

bool mergeMoveTree(const QString& from, const QString& to)
{
    // Made before anything is moved, so a target that cannot be created leaves the source
    // untouched.
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    QDir source(from);
    // Hidden and System bring in index caches and links whose target is missing. An entry left out
    // here would stay behind and keep the source folder from being removed.
    const QFileInfoList files = source.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        QString target = to + '/' + file.fileName();
        if (taken(target)) {
            // The source's copy is deleted and the one in the target stays; this does not make the
            // result false.
            if (file.fileName().startsWith('.')) {
                QFile::remove(file.filePath());
                continue;
            }
            target = numberedFree(to, file);
        }
        // A failed move is remembered but does not stop the others; the file stays in the source.
        if (!QFile::rename(file.filePath(), target))
            ok = false;
    }
    const QFileInfoList folders =
        source.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& folder : folders) {
        // A link is moved as it is, never followed.
        if (folder.isSymLink()) {
            // Recursing through a link would empty the folder it points to. As a link cannot be
            // merged, a taken name gets a number instead.
            const QString target = taken(to + '/' + folder.fileName()) ? numberedFree(to, folder)
                                                                       : to + '/' + folder.fileName();
            if (!QFile::rename(folder.filePath(), target))
                ok = false;
            continue;
        }
        // A folder of the same name is merged by this call. If a plain file has the name, the
        // inner mkpath fails, the subtree stays where it was and the result is false.
        if (!mergeMoveTree(folder.filePath(), to + '/' + folder.fileName()))
            ok = false;
    }
    // rmdir removes empty folders only, so whatever could not be moved keeps its folder.
    QDir().rmdir(from);
    return ok;
}

void moveLoosePatterns(const QString& folder)
{
    const QString mine = folder + QStringLiteral("/My Patterns");
    QDir().mkpath(mine);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ptn")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        // The plain name is tried first. With "Birds.ptn" and "Birds (2).ptn" already in the
        // subfolder, the loop stops at "Birds (3).ptn".
        QString target = mine + '/' + file.fileName();
        for (int n = 2; taken(target); ++n)
            target = QStringLiteral("%1/%2 (%3).ptn").arg(mine, file.completeBaseName()).arg(n);
        QFile::rename(file.filePath(), target);
    }
    // The folder's index cache lists the files that just left it; merged
    // into the library it would describe files that are not there.
    if (!files.isEmpty())
        QFile::remove(folder + '/' + FolderIndexFile::fileName);
}

bool createDefaultCollection(const QString& library)
{
    // Past this test the file is known to be absent, so the open below starts a new collection and
    // never touches an existing one.
    if (!myPatternsFolder(library).isEmpty() || QFileInfo::exists(defaultCollection(library)))
        return false;
    LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(defaultCollection(library)), true);
    if (!collection)
        return false;
    collection->setName(QStringLiteral("My Patterns"));
    collection->addCategory(0, QStringLiteral("My Patterns"));
    collection->close();
    return true;
}

// A file that cannot be opened gives false just as an empty one does, so false alone does not
// prove that the file is empty.
bool collectionHasPatterns(const QString& file)
{
    // Read through a connection of its own: opening the file as a collection
    // would replace the current collection under its browser.
    LibraryCollectionDB db;
    if (!db.openDB(QUrl::fromLocalFile(file), false, true))
        return false;
    const bool any = !db.getIntList(QStringLiteral("Item"), QStringLiteral("ID"), QString()).isEmpty();
    db.closeDB();
    return any;
}

// Checks this folder's own pattern files before going into subfolders, and stops at the first
// prefix found.
bool hasOrderPrefixes(const QString& folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ptn")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files)
        if (FolderWalk::hasOrderPrefix(file))
            return true;
    for (const QFileInfo& sub : subfolders(folder)) {
        if (FolderWalk::hasOrderPrefix(sub.fileName()))
            return true;
        if (FolderWalk::isWalkableFolder(sub) && hasOrderPrefixes(sub.filePath()))
            return true;
    }
    return false;
}

// The counters are added to and never reset, because the recursion shares them; the caller must
// set them to zero first.
void stripOrderPrefixes(const QString& folder, int& renamed, int& skipped)
{
    auto renameStripped = [&](const QFileInfo& entry) {
        const QString target = folder + '/' + FolderWalk::stripOrderPrefix(entry.fileName());
        // When two names differ only in their prefix, the first one renamed takes the short name
        // and the second is skipped.
        if (taken(target) || !QFile::rename(entry.filePath(), target)) {
            ++skipped;
            return false;
        }
        ++renamed;
        return true;
    };
    bool renamedHere = false;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ptn")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files)
        if (FolderWalk::hasOrderPrefix(file.fileName()) && renameStripped(file))
            renamedHere = true;
    if (renamedHere)
        QFile::remove(folder + '/' + FolderIndexFile::fileName);
    for (const QFileInfo& sub : subfolders(folder)) {
        if (!FolderWalk::isWalkableFolder(sub))
            continue;
        // Contents come before the folder's own rename: the other way round, sub.filePath() would
        // name a folder that is no longer there.
        stripOrderPrefixes(sub.filePath(), renamed, skipped);
        if (FolderWalk::hasOrderPrefix(sub.fileName()))
            renameStripped(sub);
    }
}

} // namespace LibraryUpgrade
