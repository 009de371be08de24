// How patterns leave the library browser: a collection written out as a
// folder library, one pattern saved as a pattern or OBJ file, a pattern
// published to the store or handed to the sculpting program.
#include "library/dialogs/ColWidget.h"

#include "core/TykSettings.h"
#include "library/LibraryCollection.h"
#include "library/LibraryExport.h"
#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

QString ColWidget::thumbnailTool;

void ColWidget::exportCollectionToFolder(LibraryCollection* collection, const QString& destination, int& exported,
                                         int& failed, LibraryExportProgress* progress)
{
    LibraryExport::exportCollectionToFolder(collection, destination, exported, failed, progress);
}

void ColWidget::savePatternToObj(QTextStream& out, Pattern* pattern)
{
    LibraryExport::savePatternToObj(out, pattern);
}

// Must be called straight from the slot a menu action runs, because the item's id comes from
// sender(). The pattern is found in the menu's collection or, without one, as a file on disk, and
// lives only while the work runs: a callback must not keep the pointer.
void ColWidget::withCommandPattern(bool copy, const std::function<void(const QString&, Pattern*)>& work)
{
    auto* action = qobject_cast<QAction*>(sender());
    const int id = action ? action->data().toInt() : 0;
    if (LibraryCollection* collection = currentMenuCollection()) {
        std::unique_ptr<CollectionItem> item(collection->item(id));
        // The type test has to come before the static_cast below, since a collection can hold
        // items that are not patterns.
        if (item && item->itemIsA("Pattern")) {
            // The detail is loaded before the copy is made, so the duplicate starts from the full
            // pattern, and it is unloaded only after the work is done.
            item->itemLoadDetail();
            auto* pattern = static_cast<Pattern*>(item.get());
            if (copy) {
                Pattern duplicate(*pattern, true);
                work(item->itemName, &duplicate);
            } else {
                work(item->itemName, pattern);
            }
            item->itemUnloadDetail();
        }
        collection->close();
        return;
    }
    const auto path = itemPaths.find(id);
    if (path == itemPaths.end())
        return;
    // A pattern from disk is loaded into a local object, which is already separate from the
    // library, so the copy flag plays no part here.
    Pattern pattern{QString()};
    if (!pattern.load(path->second, true))
        return;
    work(pattern.name, &pattern);
}

void ColWidget::exportItem()
{
    withCommandPattern(true, [this](const QString& name, Pattern* pattern) { exportPatternFile(name, pattern); });
}

void ColWidget::exportObjItem()
{
    withCommandPattern(false, [this](const QString& name, Pattern* pattern) { exportObjFile(name, pattern); });
}

void ColWidget::publishItem()
{
    withCommandPattern(true, [this](const QString&, Pattern* pattern) { publishPattern(pattern); });
}

void ColWidget::openInPatternFennimold()
{
    // The host gets a reference to a pattern that is gone once this callback returns. Without a
    // host the command does nothing.
    withCommandPattern(true, [](const QString&, Pattern* pattern) {
        if (LibraryHost* host = LibraryHost::instance())
            host->launchPatternFennimold(*pattern);
    });
}

namespace {

// The chosen file with the suffix added when none was typed; empty when the
// user chose nothing or declined to replace an existing file.
QString chosenTarget(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                     const QString& suffix)
{
    LibraryPrompts* prompts = LibraryPrompts::instance();
    QString path = prompts->saveFileName(parent, caption, proposed, filter);
    if (path.isEmpty())
        return QString();
    // Only a name with no suffix at all is completed: "leaf" becomes "leaf.ptn", while "leaf.v2"
    // already has the suffix "v2" and stays as typed. This comes before the existence test, so
    // that the question is about the file really written.
    if (QFileInfo(path).suffix().isEmpty())
        path += '.' + suffix;
    if (QFileInfo::exists(path) &&
        prompts->catalogueWarning(40, path, QObject::tr("Replace"), QObject::tr("Cancel"), 1) != 0)
        return QString();
    return path;
}

} // namespace

void ColWidget::exportPatternFile(const QString& name, Pattern* pattern)
{
    const QString path = chosenTarget(this, tr("Save Pattern"), lastFolder() + '/' + name + QStringLiteral(".ptn"),
                                      tr("Patterns (*.ptn)"), QStringLiteral("ptn"));
    if (path.isEmpty())
        return;
    pattern->save(path);
    // Reached only when a file was chosen, so a cancelled dialog leaves the start folder of the
    // next one unchanged.
    setLastFolder(QFileInfo(path).absolutePath());
}

void ColWidget::exportObjFile(const QString& name, Pattern* pattern)
{
    const QString path = chosenTarget(this, tr("Save Obj File"), lastFolder() + '/' + name + QStringLiteral(".obj"),
                                      tr("OBJ Files (*.obj)"), QStringLiteral("obj"));
    if (path.isEmpty())
        return;
    // Written beside the target and renamed over it when complete: a failed
    // write keeps the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        LibraryPrompts::instance()->catalogueCritical(39, QString());
        return;
    }
    QTextStream out(&file);
    savePatternToObj(out, pattern);
    // The stream holds text back in its own buffer; without the flush, commit could put a file
    // with a missing end in place of the old one.
    out.flush();
    // Write errors along the way also surface here, because commit fails after any of them. The
    // target is then left as it was and its folder is not remembered.
    if (!file.commit()) {
        LibraryPrompts::instance()->catalogueCritical(39, QString());
        return;
    }
    setLastFolder(QFileInfo(path).absolutePath());
}

void ColWidget::exportLibrary()
{
    LibraryCollection* current = currentMenuCollection();
    if (!current)
        return;
    // The URL is copied before the folder dialog, and the collection is opened again from it
    // afterwards. The pointer from the menu is not used past the dialog, as its collection may be
    // closed in the meantime.
    const QUrl url = current->url();
    LibraryPrompts* prompts = LibraryPrompts::instance();
    const QString folder = prompts->existingFolder(
        this, tr("Export Pattern Library — Choose Destination Folder"), TykSettings::libraryDir());
    if (folder.isEmpty())
        return;
    LibraryCollection* collection = LibraryCollection::open(url, false);
    if (!collection) {
        prompts->critical(tr("Export Error"), tr("Could not open pattern library."));
        return;
    }
    int exported = 0;
    int failed = 0;
    {
        // The inner block ends the progress display before the closing message appears.
        const std::unique_ptr<LibraryExportProgress> progress =
            prompts->progress(this, tr("Export Pattern Library"), tr("Exporting pattern library..."),
                              int(collection->itemList().size()));
        exportCollectionToFolder(collection, folder, exported, failed, progress.get());
    }
    collection->close();
    QString text = tr("Exported %1 patterns to:\n%2").arg(exported).arg(folder);
    // The second line is added only when something failed, so a full success shows just the count
    // and the folder.
    if (failed > 0)
        text += tr("\n(%1 could not be saved)").arg(failed);
    prompts->information(tr("Export Complete"), text);
}

// Prepares the pattern's file and a picture of it, then hands both to the store. A file that
// cannot be made ends the publishing with a warning; a picture is tried in three ways, and its
// absence does not stop it.
void ColWidget::publishPattern(Pattern* source)
{
    if (!source || !source->body)
        return;
    // Declared out here because pattern may point to it until the end of the method.
    Pattern reduced;
    Pattern* pattern = source;
    if (source->body->resolution > 256) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        reduced = source->capResolution(256);
        QApplication::restoreOverrideCursor();
        // The reduced copy is used only if it really came out at 256; otherwise the source goes
        // out at its own resolution. A source at 256 or below is never reduced.
        if (reduced.body && reduced.body->resolution == 256) {
            qDebug("publish: %s reduced %d -> %d upi (%dx%d -> %dx%d)", qUtf8Printable(source->name),
                   source->body->resolution, 256, source->width(), source->height(), reduced.width(),
                   reduced.height());
            pattern = &reduced;
        }
    }

    // The pattern and its picture are made in a folder of this user's own
    // (mode 0700) with names nobody else can plant a file or link under.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/hbpubXXXXXX"));
    // Stays empty if the folder, the save or the reading back fails, so the one test below covers
    // all three.
    QByteArray bytes;
    const QString patternPath = work.filePath(QStringLiteral("pattern.ptn"));
    if (work.isValid() && pattern->save(patternPath, 9)) {
        QFile file(patternPath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    if (bytes.isEmpty()) {
        LibraryPrompts::instance()->warningText(tr("Couldn't publish"),
                                                tr("The pattern could not be prepared for upload."));
        return;
    }

    QImage image;
    const QString thumbPath = work.filePath(QStringLiteral("thumb.png"));
    QProcess tool;
    tool.setWorkingDirectory(QCoreApplication::applicationDirPath());
    // With no tool set, the running program starts a second copy of itself to draw the picture.
    const QString program = thumbnailTool.isEmpty() ? QCoreApplication::applicationFilePath() : thumbnailTool;
    tool.start(program, {QStringLiteral("--thumb"), patternPath, thumbPath, QStringLiteral("1000"),
                         QStringLiteral("1000")});
    // These waits block the caller, for at most 5 seconds to start and 60 to finish. A picture is
    // loaded only after a normal exit with code 0; a tool that is still running after that time is
    // killed, and the image stays null for the next attempt.
    if (tool.waitForStarted(5000)) {
        if (tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
            image.load(thumbPath);
        else
            tool.kill();
    }
    QFile::remove(thumbPath);
    if (image.isNull())
        if (LibraryHost* host = LibraryHost::instance())
            image = host->renderStoreThumb(pattern, 1000);
    // The last attempt is a smaller picture from the pattern's own body, possible only when it has
    // a grid.
    if (image.isNull() && pattern->body->grid)
        pattern->body->genThumbnail(image, 400);
    // The file can go now: the tool has finished with it, and the upload uses the bytes read
    // earlier.
    QFile::remove(patternPath);

    // The bytes, picture and name all come from the same pattern, reduced or not. The image may
    // still be null here, and without a store nothing is sent.
    if (LibraryStore* store = LibraryStore::instance())
        store->publishPattern(bytes, image, pattern->name, this);
}
