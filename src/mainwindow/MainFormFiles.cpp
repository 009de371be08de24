// Opening and saving: the one entry that opens every kind of file, the Open
// dialog, recent files, collection import, saving projects without ever
// leaving a half-written file, Save As, save-to-folder, back-ups, close and
// reset, and the requests a second start hands over.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainFormStartWizardHost.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/OperationDialogs.h"

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"
#include "core/FileCopy.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "core/MachineTargets.h"
#include "core/MessageCatalogue.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "library/dialogs/ColWidget.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"
#include "views/BoardWin.h"
#include "widgets/SamplesDialog.h"
#include "widgets/StartWizard.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// The comparable form of a path: the file it reaches through links, or the
// absolute path of a file that does not exist.
QString canonical(const QString& path)
{
    // canonicalFilePath() gives an empty string for a file that does not exist, hence the second
    // form. Two spellings of one existing file, say a relative path and a link to it, come out
    // equal, which the already-open test in fileOpen and the own-copy test in importCollection
    // both rely on.
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

// A catalogue argument of a path and an error text: colons in the path
// become slashes (the catalogue splits its arguments at colons), colons in
// the text are kept as part of it.
QString pathAndError(const QString& path, const QString& error)
{
    // Works on a copy, so only the shown text changes: "C:/jobs/a.tvn" with "disk full" becomes
    // "C//jobs/a.tvn - disk full" before joinArgs gets it as a single argument.
    QString shown = path;
    shown.replace(QLatin1Char(':'), QLatin1Char('/'));
    return MessageCatalogue::joinArgs({shown + QStringLiteral(" - ") + error});
}

// Files that can only be projects or templates: when they do not read they
// are damaged, never a collection.
bool hasBoardSuffix(const QString& path)
{
    static const QStringList suffixes{QStringLiteral("tvn"), QStringLiteral("mpc"), QStringLiteral("tbn"),
                                      QStringLiteral("tvt")};
    // suffix() is the part after the last dot and case is ignored, so "shelf.v2.TVN" counts as a
    // project.
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool hasPatternSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("ptn"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("ptr"), Qt::CaseInsensitive) == 0;
}

bool hasHeights(const Pattern& pattern)
{
    // A pattern without a body has no heights; one with a body needs a grid or a non-empty
    // profile.
    return pattern.body && (pattern.body->grid || !pattern.body->profile.isEmpty());
}

BoardWin* viewOfPage(const MainForm& form, QWidget* page)
{
    // Gives null for a page without a ViewArea and for an area whose child is not a BoardWin, so
    // callers must test the result before asking for its board.
    ViewArea* area = form.documentTabs().mainHostOf(page);
    return area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
}

} // namespace

// ---- Opening ----

void MainForm::fileOpen()
{
    // The null string matters: fileChoose tests isNull() and then starts in the last project
    // folder. An empty but non-null string would be passed to the dialog as it is.
    fileChoose(QString());
}

bool MainForm::fileChoose(const QString& folder)
{
    // Hidden before the dialog opens, and not shown again here when the user cancels. fileOpen
    // does the same for callers that come with a path already.
    if (m_startWizard && m_startWizard->isVisible())
        m_startWizard->hide();
    const QString start = folder.isNull() ? TykSettings().getLastDir(TykSettings::Project) : folder;
    const bool templates = TemplateCatalogProvider::isAvailable();
    QStringList filters;
    // The template suffix is offered only while a template catalogue is available, both in this
    // combined filter and as an entry of its own below.
    filters << QStringLiteral("All (*.tvn *.mpc *.tbn *.ptn *.mpn *.ptr") +
                   (templates ? QStringLiteral(" *.tvt") : QString()) + QLatin1Char(')');
    filters << QStringLiteral("Boards (*.tvn *.mpc *.tbn)");
    if (templates)
        filters << QStringLiteral("Templates (*.tvt)");
    filters << QStringLiteral("Patterns (*.ptn)") << QStringLiteral("Collections (*.mpn)")
            << QStringLiteral("Raw Pattern (*.ptr)");
    const QString answer =
        Prompts::instance().openFileName(this, tr("Load Board"), start, filters.join(QStringLiteral(";;")));
    if (answer.isEmpty())
        return false;
    // Zero width and height mean that the board keeps the size it has in the file.
    return fileOpen(QFileInfo(answer).filePath(), true, false, 0, 0);
}

bool MainForm::fileOpen(const QString& path, bool remember, bool asTemplate, double width, double height)
{
    // A file that is open already: its page comes forward, nothing is read.
    if (!asTemplate) {
        // Skipped for templates, so the same template can be opened several times, each time as a
        // new board. A board made from one has no path and therefore never matches in this loop.
        const QString wanted = canonical(path);
        for (QWidget* page : m_documentTabs->winList()) {
            BoardWin* view = viewOfPage(*this, page);
            Board* board = view ? view->board() : nullptr;
            if (board && !board->filePath().isEmpty() && canonical(board->filePath()) == wanted) {
                m_documentTabs->tabWidget()->setCurrentWidget(page);
                windowActivated(page);
                // Leaves before the recent files are updated and before any scaling: a width and
                // height passed for a board that is already open have no effect.
                return true;
            }
        }
    }

    if (m_startWizard && m_startWizard->isVisible())
        m_startWizard->hide();

    // `result` says that something was opened or imported, `failed` that a read error is still to
    // be shown. Both stay false when the pattern or collection path declined or has already shown
    // its own message, so no second box appears.
    bool result = false;
    bool failed = false;
    bool isTemplate = asTemplate;
    Board* board = nullptr;
    QString error;
    {
        // The reader lives only inside this block, so its error text is copied to `error` before
        // the block ends and shown afterwards.
        Fio fio;
        Fio::Header header;
        if (!fio.open(path, Fio::Read)) {
            failed = true;
            error = fio.errorText;
        } else if (header.load(&fio)) {
            // The version is tested before the type. Each refusal here only sets the reader's
            // error and leaves `board` null, which leads to the common failure branch below.
            if (header.version > 1) {
                // A header of a newer program: its record cannot be trusted.
                fio.setError(QString::fromLatin1(Fio::newerVersionText()));
            } else if (header.type == Fio::FileTypeProject) {
                // At a new size the depths are checked once the board has it.
                if (width > 0 && height > 0)
                    fio.noticeShown |= Carving::DepthCheckedLater;
                board = Board::load(&fio);
                if (!board)
                    fio.setError(tr("Not a recognized board file"));
            } else if (header.type == Fio::FileTypeTemplate) {
                TemplateCatalogProvider* templates = TemplateCatalogProvider::instance();
                if (width > 0 && height > 0)
                    fio.noticeShown |= Carving::DepthCheckedLater;
                // Board::load runs only after skipToBoard has succeeded on the same reader. No
                // provider, an unavailable one or a failed skip all leave `board` null.
                if (templates && templates->available() && templates->skipToBoard(&fio))
                    board = Board::load(&fio);
                if (!board)
                    fio.setError(tr("Not a recognized template file"));
                // Set from the header whatever the caller passed, so a template picked in the
                // ordinary Open dialog is also treated as one.
                isTemplate = true;
            } else {
                fio.setError(tr("Not a recognized board file"));
            }
            if (board) {
                // The end-of-file test needs the file still open, so its result is kept before
                // close(). In the condition below close() stands first, so it runs whatever that
                // result was. Either problem only warns; the board that was read is still opened.
                const bool atEnd = fio.assertEOF();
                if (!fio.close() || !atEnd) {
                    Prompts::instance().message(Prompts::Kind::Warning, this, 41,
                                                MessageCatalogue::joinArgs({path}), {tr("OK")});
                    qDebug("%s contains unknown extra data -- read may not be complete", qPrintable(path));
                }
                // Without a path, the first Save of a board made from a template goes to Save As
                // and cannot overwrite the template.
                board->setFilePath(isTemplate ? QString() : path);
                result = true;
            } else {
                failed = true;
                error = fio.errorText;
            }
        } else if (hasBoardSuffix(path)) {
            // A project or template that does not even have a header is
            // damaged; copying it into the library would hide it there.
            failed = true;
            error = fio.errorText;
        } else {
            // The missing header is no error for this kind of file, so its text is dropped. The
            // reader is closed first because openPatternOrCollection opens the path again by
            // itself.
            fio.close();
            fio.errorText.clear();
            result = openPatternOrCollection(path);
        }
    }

    if (failed) {
        readError(path, error);
    } else if (result && !m_openCancelled) {
        if (remember)
            storeFileLocation(QFileInfo(path));
        // `board` is null after a pattern or collection import; then only the recent files have
        // changed and no tab is made.
        if (board) {
            board->setFullResPreview(false, false);
            board->setResolutionSubsampleFactor(board->sizeBasedPreviewSsf(), false);
            TemplateCatalogProvider* templates = TemplateCatalogProvider::instance();
            if (isTemplate && templates) {
                templates->unlockCutouts(board, false);
                templates->repairShrunkRise(board);
            }
            // Both sizes must be positive: 12 x 0 leaves the board at its own size. A refused
            // scaling is only logged, and the board still opens unscaled.
            if (width > 0 && height > 0) {
                setCursor(Qt::WaitCursor);
                const bool scaled = templates && templates->scaleBoard(board, width, height);
                unsetCursor();
                qDebug("fileOpen: scale to %g x %g in %s; board now %.3f x %.3f in", width, height,
                       scaled ? "ok" : "REFUSED", board->faceWidthUnits(0) / double(board->unitsPerInch()),
                       board->faceHeightUnits(0) / double(board->unitsPerInch()));
                // Makes up for DepthCheckedLater, set before loading: the depth check waits until
                // the board has its final size, so it does not judge depths against the old one.
                board->noticeTooDeep(nullptr);
            }
            // The tab comes before the render and the duplicate report, because both later steps
            // update the view that activeWin() returns.
            m_documentTabs->createWin(board, nullptr, false);
            board->render(false, true);
            board->clearObscured();
            if (BoardWin* view = activeWin())
                view->update(false);
            reportDuplicateVertices(board);
        }
    }
    if (m_openCancelled)
        result = false;
    // Cleared on the way out. If it stayed set, the next file would load but get no tab, and
    // fileOpen would return false for it.
    m_openCancelled = false;
    // Clears the minimized bit and adds the active one while keeping the others, so a maximized
    // window stays maximized. This happens after a failed open too.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    return result && !failed;
}

bool MainForm::openPatternOrCollection(const QString& path)
{
    // baseName() stops at the first dot, so "oak.v2.ptn" is offered to the library as "oak".
    const QString name = QFileInfo(path).baseName();
    PatternLibraryProvider* library = PatternLibraryProvider::instance();
    Pattern pattern;
    pattern.name = name;
    bool unreadable = false;
    if (pattern.load(path, true)) {
        // Reliefs go through the image wizard to the library's save dialog; a
        // pattern without heights, or one the user did not save, is taken as
        // a collection. Cancelling the wizard opens nothing.
        if (hasHeights(pattern) && library) {
            // This copy is what gets saved when there is no wizard. With one, it is replaced by an
            // empty pattern for the wizard to fill, and an accepted wizard that leaves no body
            // counts as cancelled.
            Pattern relief = pattern;
            bool offer = true;
            if (ImageImportProvider* wizard = ImageImportProvider::instance()) {
                relief = Pattern();
                offer = wizard->runPatternWizard(this, pattern, &relief) && relief.body;
                if (!offer)
                    m_openCancelled = true;
            }
            if (offer && library->saveToLibrary(&relief, name)) {
                ColWidget::rescanAll(QStringLiteral("Pattern"));
                return true;
            }
        }
    } else if (path.endsWith(QLatin1String(".ptr")) && library) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream stream(&file);
            // fromPtr hands over a raw pointer; the unique_ptr frees the pattern on each way out,
            // whether it was saved or not.
            std::unique_ptr<Pattern> item(Pattern::fromPtr(stream, name, QString()));
            if (item) {
                if (library->saveToLibrary(item.get(), name))
                    ColWidget::rescanAll(QStringLiteral("Pattern"));
                // True even when the user declined to save: the raw pattern was readable, so it
                // must not go on to be copied as a collection.
                return true;
            }
        }
        unreadable = true;
    } else {
        // Reached when load() failed and the file is not a ".ptr" or there is no library. "a.mpn"
        // is marked unreadable as a pattern but passes the suffix test below and is imported as a
        // collection. "a.ptr" without a library stays unmarked and is imported as well.
        unreadable = !path.endsWith(QLatin1String(".ptr"));
    }
    if (m_openCancelled)
        return false;
    // A pattern file that does not read is damaged, not a collection:
    // copying it into the library would only hide it there.
    if (unreadable && hasPatternSuffix(path)) {
        readError(path, tr("Not a recognized pattern file"));
        return false;
    }
    return importCollection(path);
}

void MainForm::readError(const QString& path, const QString& error)
{
    // A reader that failed without giving a reason still yields a message with text.
    const QString text = error.isEmpty() ? QString::fromLatin1(Fio::corruptedText()) : error;
    Prompts::instance().message(Prompts::Kind::Critical, this, 43, pathAndError(path, text), {tr("OK")});
}

bool MainForm::storeFileLocation(const QFileInfo& file)
{
    TykSettings settings;
    const bool stored = settings.setLastFile(file, TykSettings::Project);
    refreshCommands(CommandRegistry::Stored);
    // The list is read back after setLastFile, so the menus show what the settings now hold. It is
    // sent whether or not the new entry was stored.
    emit updateRecentFileActions(settings.recentFilesList());
    return stored;
}

void MainForm::openRecentFile(const QString& path)
{
    // Runs from the event loop once the menu's own click handling has finished, so the menu can be
    // closed and the tabs changed safely outside it. `path` is captured by value because the
    // caller's string may be gone by then, and `this` as context drops the call if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, path] {
        if (m_recentFiles)
            if (auto* menu = qobject_cast<QMenu*>(m_recentFiles->window()))
                menu->close();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Running renders are stopped before the new file is read and rendered.
        BoardRenderService::cancelRendersForEdit();
        fileOpen(path, true, false, 0, 0);
    });
}

bool MainForm::importCollection(const QString& path)
{
    // Takes the part after the last slash: "/home/a/wood.mpn" gives "wood.mpn". Without a slash
    // lastIndexOf returns -1, the start becomes 0 and the whole string is used.
    const QString target = TykSettings::libraryDir() + QLatin1Char('/') + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A collection opened from the library folder itself is already there;
    // replacing it would delete the user's only copy.
    if (QFileInfo::exists(target) && canonical(target) == canonical(path))
        return true;
    if (QFileInfo::exists(target)) {
        const int answer = Prompts::instance().message(Prompts::Kind::Warning, mainForm, 40,
                                                       MessageCatalogue::joinArgs({target}),
                                                       {tr("Replace"), tr("Cancel")}, 0, 1);
        // Only the first button, index 0, replaces the file; any other answer keeps the existing
        // one and reports the import as not done.
        if (answer != 0) {
            qDebug("don't replace file");
            return false;
        }
    }
    qDebug("copying file");
    // The copy replaces the target only once it is complete.
    const QString error = fileCopy(path, target);
    if (!error.isEmpty()) {
        Prompts::instance().message(Prompts::Kind::Critical, mainForm, 43, pathAndError(path, error), {tr("OK")});
        return false;
    }
    ColWidget::rescanAll(QString());
    return true;
}

bool MainForm::samplesFileChoose(const QString& name)
{
    const QDir source(QDir::currentPath() + QLatin1Char('/') + name);
    QDir target(TykSettings::libraryDir() + QLatin1Char('/') + name);
    if (!target.exists())
        QDir().mkpath(target.path());
    static const QStringList kinds{QStringLiteral("mpc"), QStringLiteral("tvn"), QStringLiteral("tbn"),
                                   QStringLiteral("mpj"), QStringLiteral("mpw"), QStringLiteral("bmp")};
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files)) {
        // Files already in the library folder are skipped, so a sample the user has changed there
        // survives. A copy that fails shows a message and the loop goes on with the next file.
        if (!kinds.contains(entry.suffix()) || target.exists(entry.fileName()))
            continue;
        const QString error = fileCopy(entry.filePath(), target.filePath(entry.fileName()));
        if (!error.isEmpty()) {
            qDebug("error loading sample: %s", qPrintable(error));
            Prompts::instance().message(Prompts::Kind::Critical, this, 22, QString(), {tr("OK")});
        }
    }
    auto* samples = new SamplesDialog(this, &target, m_startHost.get());
    samples->setAttribute(Qt::WA_DeleteOnClose);
    samples->resize(300, 250);
    samples->setMaximumSize(600, 800);
    samples->setWindowTitle(tr("Sample Projects"));
    samples->show();
    return true;
}

// ---- Duplicate vertices ----

QString MainForm::duplicateVertexReport(Board* board, QList<CarvingNode*>* carvings)
{
    QString report;
    const QList<Vertex*>& list = board->duplicateVertices;
    const double upi = board->unitsPerInch();
    int lines = 0;
    // The loop moves on by `run`, which is at least 1. Each vertex is compared with the first of
    // its run, so equal positions must be neighbours in the list: A A A B B gives two lines, "3
    // times" and "2 times".
    for (int i = 0; i < list.size();) {
        Vertex* first = list.at(i);
        int run = 1;
        while (i + run < list.size() && Dim(list.at(i + run)->x()).isEqual(first->x()) &&
               Dim(list.at(i + run)->y()).isEqual(first->y()))
            ++run;
        // After eleven lines the rest is replaced by one closing line. Carvings that occur only in
        // the later runs are then not added to `carvings` and so do not get selected.
        if (lines == 11) {
            report += QStringLiteral("\t more follow ...\n");
            break;
        }
        // Only the first vertex of a run names the owner. Without a carving, or with a node that
        // is not a Carving, the line shows just the position.
        auto* carving = first->carving ? dynamic_cast<Carving*>(first->carving) : nullptr;
        QString owner;
        if (carving) {
            owner = QLatin1Char('"') + carving->name + QStringLiteral("\"  ");
            if (carvings && !carvings->contains(carving))
                carvings->append(carving);
        }
        // Positions are divided by the units per inch and shown with three significant digits:
        // 1850 units at 200 per inch print as 9.25, and 12.3456 inches as 12.3.
        report += QStringLiteral("\t%1(%2, %3) %4 times\n")
                      .arg(owner)
                      .arg(double(float(first->x() / upi)), 0, 'g', 3)
                      .arg(double(float(first->y() / upi)), 0, 'g', 3)
                      .arg(run);
        ++lines;
        i += run;
    }
    return report;
}

void MainForm::reportDuplicateVertices(Board* board)
{
    if (board->duplicateVertices.isEmpty())
        return;
    QList<CarvingNode*> carvings;
    const QString report = duplicateVertexReport(board, &carvings);
    if (!carvings.isEmpty()) {
        board->clearSelected();
        // Only the carvings on the first one's face are selected; those on other faces appear in
        // the report alone. The view is updated before the question, so the user sees which
        // carvings are meant while answering.
        const int face = carvings.first()->face();
        for (CarvingNode* node : std::as_const(carvings))
            if (node->face() == face)
                node->setSelected(true, false);
        if (BoardWin* view = activeWin())
            view->update(true);
    }
    const int answer = Prompts::instance().message(Prompts::Kind::Warning, this, 4,
                                                   MessageCatalogue::joinArgs({report}),
                                                   {tr("Remove Them"), tr("Leave Them")}, 0, 1);
    if (answer == 0) {
        // The checkpoint must come before the removal, or undo could not bring the vertices back.
        // A board may have no history, in which case they are removed without one.
        if (Undo* history = board->undoHistory())
            history->checkPoint(tr("Remove Duplicate Vertices"));
        const int removed = board->removeDuplicateVertices();
        qDebug("duplicate vertices: removed %d", removed);
        board->renderInBackground(true);
        if (BoardWin* view = activeWin())
            view->update(true);
    } else {
        // Drops only the list of findings; the vertices stay in the board.
        board->duplicateVertices.clear();
    }
}

// ---- Saving ----

bool MainForm::writeProjectFile(Board* board, const QString& path)
{
    // Written beside the target while the record is made, and put in its
    // place only when every byte is on disk: a board that cannot be
    // written, a full disk or a short write leaves the old file.
    QString error;
    // A reported success is not enough: the file must also exist afterwards. If it does not and
    // there is no error text, the box says "unknown internal error".
    if (!ProjectFile::writeFile(*board, path, &error) || !QFileInfo::exists(path)) {
        qDebug() << "SaveBoard: cannot write" << path << error;
        Prompts::instance().message(Prompts::Kind::Critical, this, 37,
                                    pathAndError(path, error.isEmpty() ? tr("unknown internal error") : error),
                                    {tr("OK")});
        return false;
    }
    Fio::updateDirectoryTimestamp(path);
    return true;
}

bool MainForm::saveBoard(Board* board, const QString& path, bool remember)
{
    if (!board)
        return false;
    // Tasks working on the board are stopped before its contents are written.
    board->cancelTasks();
    if (!writeProjectFile(board, path))
        return false;
    // Only now that the file is whole does the board point at it.
    board->setFilePath(path);
    // Without this the next Save would still take the path for a mere suggestion and ask for a
    // name again.
    setNeverSaved(board, false);
    if (remember)
        storeFileLocation(QFileInfo(path));
    // The undo and redo flags are passed back unchanged, so edits made before the save can still
    // be undone; only the third flag is set to false.
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, false);
    return true;
}

void MainForm::fileSave()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // A board with no file of its own yet, or opened under a suggested name
    // it was never written to, asks where to go.
    const QString path = board->filePath();
    // The existence test also covers a file deleted or moved since it was opened: Save then asks
    // for a place instead of silently creating it again.
    if (path.isEmpty() || !QFileInfo::exists(path) || neverSaved(board)) {
        fileSaveAs();
        return;
    }
    saveBoard(board, path, true);
}

void MainForm::fileSaveAs()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const QString extension = MachineTargets::projectExtension(board->machineTarget);
    const QString filter = QStringLiteral("Pieces (*.") + extension + QLatin1Char(')');
    // A suggested name is proposed as it stands; the dialog asks before it
    // replaces a file that is already there.
    const QString start = neverSaved(board) && !board->filePath().isEmpty()
                              ? board->filePath()
                              : TykSettings().getLastDir(TykSettings::Project);
    QString answer = Prompts::instance().saveFileName(this, tr("Save File"), start, filter);
    if (answer.isEmpty())
        return;
    // Any suffix the user typed is kept: "shelf" gets the target's extension, while "shelf.v2"
    // stays as it is because "v2" counts as a suffix.
    if (QFileInfo(answer).suffix().isEmpty())
        answer += QLatin1Char('.') + extension;
    // A failed save has already shown its message; the window and tab names stay as they were,
    // like the board's path.
    if (!saveBoard(board, answer, true))
        return;
    auto* area = qobject_cast<ViewArea*>(view->parentWidget());
    if (area)
        area->setWindowName(QUrl::fromLocalFile(answer));
    if (QWidget* page = area ? m_documentTabs->pageOf(area) : nullptr)
        m_documentTabs->tabWidget()->setTabText(m_documentTabs->tabWidget()->indexOf(page), QFileInfo(answer).fileName());
}

void MainForm::fileSaveTo(const QString& folder)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // Uses the board's own file name in the new folder. For a board without a path this is
    // replaced below by a name the user enters.
    QString target = QDir(folder).filePath(QFileInfo(board->filePath()).fileName());
    if (board->filePath().isEmpty()) {
        QString name;
        if (!Prompts::instance().text(this, tr("Save File As"), tr("Enter filename"), name))
            return;
        const QString extension = QLatin1Char('.') + MachineTargets::projectExtension(board->machineTarget);
        // Tests for the full extension, unlike Save As: if the target's extension is "tvn",
        // "shelf.v2" becomes "shelf.v2.tvn".
        if (!name.endsWith(extension))
            name += extension;
        target = QDir(folder).filePath(name);
    }
    // No file dialog has asked about replacing here, so this does. Cancel is the default button,
    // and only the answer 0 goes on to write.
    if (QFileInfo::exists(target) &&
        Prompts::instance().box(Prompts::Kind::Question, this, tr("Overwrite File?"), tr("File exists, overwrite?"),
                                {tr("OK"), tr("Cancel")}, 1, 1) != 0)
        return;
    if (!saveBoard(board, target, true))
        return;
    auto* area = qobject_cast<ViewArea*>(view->parentWidget());
    if (area)
        area->setWindowName(QUrl::fromLocalFile(target));
    if (QWidget* page = area ? m_documentTabs->pageOf(area) : nullptr)
        m_documentTabs->tabWidget()->setTabText(m_documentTabs->tabWidget()->indexOf(page), QFileInfo(target).fileName());
}

void MainForm::backupAll()
{
    qDebug("in MainForm::backupAll()");
    const QString folder = TykSettings::libraryDir() + QStringLiteral("/backups");
    QDir().mkpath(folder);
    BoardWin* active = activeWin();
    Board* activeBoard = active ? active->board() : nullptr;
    int counter = 1;
    for (QWidget* page : m_documentTabs->winList()) {
        BoardWin* view = viewOfPage(*this, page);
        Board* board = view ? view->board() : nullptr;
        if (!board)
            continue;
        // The active board takes number 0 and the others count up in tab order: with three boards
        // and the second one active, the names end in 1, 0 and 2. The names are the same on each
        // run, so a new back-up replaces the previous one.
        const QString name = board == activeBoard ? QStringLiteral("backupFile0")
                                                  : QStringLiteral("backupFile") + QString::number(counter++);
        // A back-up is a copy: the board keeps its own path and modified
        // mark, so the next Save still goes to the user's file.
        board->cancelTasks();
        // A board that cannot be written shows its message, and the loop still goes on to the
        // remaining boards.
        writeProjectFile(board, folder + QLatin1Char('/') + name);
    }
}

void MainForm::fileClose()
{
    // Closes the page through its own close(), so its close handling runs and can refuse. Without
    // a tab widget or a current page nothing happens.
    if (QWidget* page = m_documentTabs->tabWidget() ? m_documentTabs->tabWidget()->currentWidget() : nullptr)
        page->close();
}

void MainForm::fileExit()
{
    close();
}

void MainForm::confirmReset()
{
    const int answer = Prompts::instance().message(Prompts::Kind::Question, this, 35, QString(),
                                                   {tr("Ok"), tr("Cancel")}, 0, 1);
    if (answer == 0)
        fileReset();
}

void MainForm::fileReset()
{
    // Must be set before close(), which delivers the close event within the call; set afterwards,
    // it would come too late for that handling.
    m_resetGeometry = true;
    close();
}

// ---- Boards under a suggested name ----

namespace {

// The board's dynamic property that marks a suggested, never written path.
constexpr char NeverSavedProperty[] = "neverSaved";

} // namespace

void MainForm::setNeverSaved(Board* board, bool on)
{
    // Setting an invalid QVariant removes a dynamic property in Qt, so a board that has been
    // written carries no mark at all.
    if (board)
        board->setProperty(NeverSavedProperty, on ? QVariant(true) : QVariant());
}

bool MainForm::neverSaved(const Board* board)
{
    // A property that was never set reads as an invalid variant, which toBool() turns into false;
    // a null board also counts as not marked.
    return board && board->property(NeverSavedProperty).toBool();
}
