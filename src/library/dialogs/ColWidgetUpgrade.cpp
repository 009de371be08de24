// The library's upgrade steps, run by every rescan of a browser between the
// shipped patterns and the library folder: older collection files converted,
// the default collection offered and migrated into a folder library once,
// the order-prefix tidy queued, the default collection made when missing.
#include "library/dialogs/ColWidget.h"

#include "core/TykSettings.h"
#include "library/FolderWalk.h"
#include "library/LibraryCollection.h"
#include "library/LibraryExport.h"
#include "library/LibraryUpgrade.h"
#include "library/dialogs/LibraryPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

// The first flag stands for a migration that was finished, declined or found already done on disk.
// The second marks that the first was checked against the disk once, the third that the prefix
// question is settled.
const QString migratedKey = QStringLiteral("patterns/myPatternsFolderMigrated");
const QString revalidatedKey = QStringLiteral("patterns/migrationFlagRevalidated");
const QString tidiedKey = QStringLiteral("patterns/orderPrefixesRemoved");

// A key that was never written reads as false.
bool setting(const QString& key)
{
    TykSettings settings;
    return settings.value(key, false).toBool();
}

void setSetting(const QString& key, bool value)
{
    TykSettings settings;
    settings.setValue(key, value);
}

} // namespace

// Both flags are shared by all browsers of the process, so each question is put at most once per
// run.
bool ColWidget::migrationOffered = false;
bool ColWidget::tidyOffered = false;

void ColWidget::upgradeLibrary()
{
    upgradeLibrary(QDir::homePath(), TykSettings::libraryDir());
}

// The default collection is made last, so checkMigration() judges the disk as it was before. The
// tidy waits for the event loop and so runs after these steps. Its lambda holds a copy of
// `library`, since the reference may be gone by then, and `this` as context drops the call if the
// browser is destroyed first.
void ColWidget::upgradeLibrary(const QString& home, const QString& library)
{
    LibraryUpgrade::convertOldCollections(home, library);
    checkMigration(library);
    QTimer::singleShot(0, this, [this, library] { offerToStripOrderPrefixes(library); });
    LibraryUpgrade::createDefaultCollection(library);
}

// Decides from the stored flag and from what is on disk whether to ask about migrating. The
// question needs an old collection with patterns in it, no backup and no folder that already holds
// patterns.
void ColWidget::checkMigration(const QString& library)
{
    const QString candidate = LibraryUpgrade::myPatternsFolder(library);
    const bool folderWithPatterns = !candidate.isEmpty() && FolderWalk::folderHasPatterns(candidate, 4);
    const bool hasDefault = QFileInfo::exists(LibraryUpgrade::defaultCollection(library));
    const bool hasBackup = QFileInfo::exists(LibraryUpgrade::backupPath(library));
    bool migrated = setting(migratedKey);
    // Patterns already in the folder count as a finished migration, even when the flag was not
    // stored.
    if (folderWithPatterns && !migrated) {
        setSetting(migratedKey, true);
        migrated = true;
    }
    bool offer = false;
    if (migrated) {
        // Done once per settings store: a set flag is believed unless the old collection is still
        // there with neither migrated patterns nor a backup beside it. In that case the flag is
        // cleared and the offer made again.
        if (!setting(revalidatedKey)) {
            setSetting(revalidatedKey, true);
            if (hasDefault && !folderWithPatterns && !hasBackup) {
                qDebug("My Patterns: \"migrated\" flag set but the library is NOT migrated -- clearing it and "
                       "re-offering");
                setSetting(migratedKey, false);
                offer = true;
            }
        }
    } else {
        offer = true;
    }
    if (offer) {
        if (migrationOffered)
            return;
        // The empty default collection this program makes on a first start
        // holds nothing to migrate: asking would only puzzle a new user.
        if (!folderWithPatterns && hasDefault && !hasBackup &&
            LibraryUpgrade::collectionHasPatterns(LibraryUpgrade::defaultCollection(library))) {
            // Set before the question opens, so a rescan that runs while it is open does not ask a
            // second time.
            migrationOffered = true;
            const bool yes = LibraryPrompts::instance()->question(
                this, tr("Upgrade Pattern Library"),
                tr("Your \"My Patterns\" library can be migrated to the new folder format.\n\nThis makes your "
                   "patterns easier to manage and back up. Your original library will be kept as a backup (My "
                   "Patterns.mpn5.bak).\n\nNote: this may take several minutes if you have a large pattern "
                   "library. You can cancel at any time — your progress is kept and will resume the next time "
                   "you start Plankwise.\n\nMigrate now?"));
            // Yes leaves the flag to migrateMyPatterns(), which sets it after complete success, so
            // a cancelled or failed run can be offered again at the next start. No sets it here.
            if (yes)
                migrateMyPatterns(library);
            else
                setSetting(migratedKey, true);
            return;
        }
        // Affects just the log line below.
        migrated = false;
    }
    if (!migrationOffered)
        qDebug("My Patterns migration not offered: mpn5=%d bak=%d folderWithPatterns=%d flag=%d", int(hasDefault),
               int(hasBackup), int(folderWithPatterns), int(migrated));
}

void ColWidget::migrateMyPatterns()
{
    migrateMyPatterns(TykSettings::libraryDir());
}

// Exports the collection into a working folder, merges that folder into the library, then sets the
// flag and renames the collection to its backup. Every return before the merge leaves the old
// collection in place and the flag unset.
void ColWidget::migrateMyPatterns(const QString& library)
{
    const QString defaultPath = LibraryUpgrade::defaultCollection(library);
    LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(defaultPath), false);
    if (!collection)
        return;
    const QString folder = LibraryUpgrade::migrationFolder(library);
    LibraryPrompts* prompts = LibraryPrompts::instance();
    int exported = 0;
    int failed = 0;
    // The block ends the life of the progress object, so it is gone before a message is shown. Its
    // cancel state has to be read inside.
    bool cancelled = false;
    {
        const std::unique_ptr<LibraryExportProgress> progress = prompts->progress(
            this, tr("Upgrading Pattern Library"),
            tr("Migrating your pattern library to the new folder format.\nPlease wait — this may take several "
               "minutes for large libraries."),
            int(collection->itemList().size()));
        exportCollectionToFolder(collection, folder, exported, failed, progress.get());
        cancelled = progress->wasCanceled();
    }
    collection->close();
    // Tested before the failures: a run that was both cancelled and had failures counts as paused
    // and shows no message. What was exported so far stays in the folder.
    if (cancelled) {
        qDebug("My Patterns migration paused after %d exported; will resume next launch", exported);
        return;
    }
    // Patterns that did not reach the folder would vanish with the renamed
    // collection: the migration stops as a pause does and says so.
    if (failed > 0) {
        qDebug("My Patterns migration stopped: %d exported, %d failed", exported, failed);
        prompts->information(tr("Upgrade Pattern Library"),
                             tr("%1 pattern(s) could not be copied to the new folder format. Your \"My Patterns\" "
                                "library was left as it is; the upgrade will be offered again next time.")
                                 .arg(failed));
        return;
    }
    LibraryUpgrade::moveLoosePatterns(folder);
    if (!LibraryUpgrade::mergeMoveTree(folder, library)) {
        qDebug("My Patterns migration: some files could not be moved out of %s -- left in place",
               qUtf8Printable(folder));
        // Left in the hidden folder they would be listed nowhere: they go to
        // a folder of the library that the browser shows.
        QString visible = library + QStringLiteral("/Not Migrated");
        // Looks for a free name: with "Not Migrated" taken it tries "Not Migrated (2)", then
        // "(3)", so an earlier leftover folder is not touched.
        for (int n = 2; QFileInfo::exists(visible); ++n)
            visible = library + QStringLiteral("/Not Migrated (%1)").arg(n);
        if (QDir().rename(folder, visible))
            prompts->information(tr("Upgrade Pattern Library"),
                                 tr("Some patterns could not be moved into your library folders. They are in "
                                    "the folder \"%1\" of your library.")
                                     .arg(QFileInfo(visible).fileName()));
    } else {
        // The working folder is deleted only when the merge reported that everything was moved
        // out.
        QDir(folder).removeRecursively();
    }
    // Reached after leftovers too, because by now each pattern has been exported without a
    // failure. QFile::rename() does not overwrite a file that already has the backup's name.
    setSetting(migratedKey, true);
    QFile::rename(defaultPath, LibraryUpgrade::backupPath(library));
    qDebug("migrated My Patterns: %d exported, %d failed", exported, failed);
}

void ColWidget::offerToStripOrderPrefixes()
{
    offerToStripOrderPrefixes(TykSettings::libraryDir());
}

// Asks about the sort numbers at most once per run, and not at all once the stored flag is set.
// The flag is stored after either answer, and also when no prefixes were found.
void ColWidget::offerToStripOrderPrefixes(const QString& library)
{
    if (!tidyOffered && !setting(tidiedKey)) {
        tidyOffered = true;
        if (LibraryUpgrade::hasOrderPrefixes(library)) {
            LibraryPrompts* prompts = LibraryPrompts::instance();
            const bool yes = prompts->question(
                this, tr("Tidy Pattern Names"),
                tr("Your pattern files and folders start with sort numbers, like \"01_Lighthouse.ptn\".\n\nThese "
                   "came from the original library's ordering. Removing them lets the library sort "
                   "alphabetically, in Plankwise and in your file browser.\n\nRemove the numbers?"));
            if (yes) {
                // Override cursors stack, so this one needs its matching restore before the
                // message below is shown.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                int renamed = 0;
                int skipped = 0;
                LibraryUpgrade::stripOrderPrefixes(library, renamed, skipped);
                QApplication::restoreOverrideCursor();
                if (renamed > 0)
                    rescanAfterTidy = true;
                qDebug("removed sort prefixes: %d renamed, %d skipped", renamed, skipped);
                if (skipped > 0)
                    prompts->information(tr("Tidy Pattern Names"),
                                         tr("Renamed %1 item(s). %2 kept their numbers because the shorter name "
                                            "was already in use.")
                                             .arg(renamed)
                                             .arg(skipped));
            }
        }
        setSetting(tidiedKey, true);
    }
    // Cleared before the rescan, because a rescan queues this method again and a flag still set
    // would make it rescan without end.
    if (rescanAfterTidy) {
        rescanAfterTidy = false;
        rescan();
    }
}
