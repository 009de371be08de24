// The document files: the one entry that opens every kind of file, the
// Open dialog, recent files, collection import, saving projects without ever
// leaving a half-written file, Save As, save-to-folder, back-ups, close and
// reset; new boards through the new-project dialog (or the new-board form
// alone), a template at a requested size and the named generators; and the
// commands that take the active board somewhere other than its own file:
// sharing it on the store, saving it as a template, and writing its
// constraints to a file of their own. None of these last changes the user's
// board: sharing hands the project's bytes over from memory, and a template
// is made from a copy of the board read back from its own record.
#include "mainwindow/DocumentFilesController.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/CompileController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/providers/NewProjectProvider.h"

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "carving/CarvingHost.h"
#include "constraints/Constraint.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"
#include "core/FileCopy.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "core/MachineTargets.h"
#include "core/MessageCatalogue.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "editor/CarvListWin.h"
#include "library/dialogs/ColWidget.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"
#include "platform/ribbon/RibbonSystemButton.h"
#include "platform/ribbon/RibbonSystemMenu.h"
#include "views/BoardWin.h"
#include "widgets/SamplesDialog.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

const QString DocumentFilesController::FAVORITES_FILENAME = QStringLiteral("My Patterns.mpn5");
const QString DocumentFilesController::MATERIALS_FILENAME = QStringLiteral("materials.mpn5");

namespace {

// The board's dynamic property that marks a suggested, never written path.
constexpr char NeverSavedProperty[] = "neverSaved";

// The comparable form of a path: the file it reaches through links, or the
// absolute path of a file that does not exist.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

// A catalogue argument of a path and an error text: colons in the path
// become slashes (the catalogue splits its arguments at colons), colons in
// the text are kept as part of it.
QString pathAndError(const QString& path, const QString& error)
{
    // With the path C:/jobs/a.tvn and the error "disk full" the single argument reads
    // "C//jobs/a.tvn - disk full". An unreplaced colon would be taken as the start of a second
    // argument.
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
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// Asked after a failed read, to tell a damaged pattern from a collection. The mpn suffix is left
// out on purpose of that test: such a file does not load as a pattern and still has to reach the
// import.
bool hasPatternSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("ptn"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("ptr"), Qt::CaseInsensitive) == 0;
}

// A pattern can load and still have nothing to carve. The body is tested first because it may be
// null; after that either a grid or a profile with entries is enough.
bool hasHeights(const Pattern& pattern)
{
    return pattern.body && (pattern.body->grid || !pattern.body->profile.isEmpty());
}

// Pages of the new-project dialog.
enum NewProjectKind {
    // These numbers are shared with NewProjectProvider: they are compared with the accepted page
    // and the gallery's choice, and passed to takePageBoard. Renumbering them here alone would
    // open the wrong kind of project.
    BoardPage = 0,
    TemplatePage = 1,
    FencePage = 2,
    LithophanePage = 3,
    TiledPage = 4,
    PicturePage = 5,
};

// Catalogue message 37's argument: the path with its colons made slashes,
// then the reason when there is one.
QString saveErrorArgs(const QString& path, const QString& error = QString())
{
    QString shown = path;
    shown.replace(QLatin1Char(':'), QLatin1Char('/'));
    return MessageCatalogue::joinArgs({error.isEmpty() ? shown : shown + QStringLiteral(" - ") + error});
}

} // namespace

// The board as the view shows it, without its overlay, cropped to what is
// drawn and fitted into the box; null when the view renders nothing.
static QImage boardPicture(BoardWin* view, const QSize& box)
{
    // A null view is an ordinary case: the picture callback given to the store holds a guarded
    // pointer, which is null once the view has closed.
    if (!view)
        return QImage();
    // The view cube is the view's overlay: off for the picture, then back.
    const bool cube = view->cubeShown();
    view->setCubeShown(false);
    const QPixmap shot = view->renderPixmap(0, 0);
    view->setCubeShown(cube);
    // Repaints the view with its cube back in the state it had, even when the picture turns out
    // null.
    view->update(false);
    if (shot.isNull())
        return QImage();
    QImage image = shot.toImage();
    // Without a template provider the picture is used uncropped, margins included.
    if (TemplateCatalogProvider* templates = TemplateCatalogProvider::instance())
        image = templates->cropToContent(image, 8);
    if (image.isNull())
        return image;
    // The tighter side decides: 2000 x 1000 pixels in a 640 x 480 box become 640 x 320. A picture
    // smaller than the box is enlarged in the same way.
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The window, the tabs and the compile controller are kept as references and must outlive this
// object. The peers are callbacks into the rest of the window and are moved in.
DocumentFilesController::DocumentFilesController(MainFormShell& window, DocumentTabsController& tabs,
                                                 CompileController& compiling, Peers peers)
    : m_window(window)
    , m_tabs(tabs)
    , m_compiling(compiling)
    , m_peers(std::move(peers))
{
}

// The start screen is asked for anew at each call and may be null, so callers need not know
// whether there is one.
void DocumentFilesController::hideStartScreen()
{
    QWidget* start = m_peers.startScreen();
    if (start && start->isVisible())
        start->hide();
}

QWidget* DocumentFilesController::window() const
{
    return m_window.ribbon();
}

// Null when the page has no main host or the host's child is not a board view. The loops over all
// pages rely on this to pass over such pages.
BoardWin* DocumentFilesController::viewOfPage(QWidget* page) const
{
    ViewArea* area = m_tabs.mainHostOf(page);
    return area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
}

// Run after a save under a new path. The view area gets the whole path as a file URL, the tab just
// the file name; a view outside a view area, or a window without tabs, is left as it is.
void DocumentFilesController::namePage(BoardWin* view, const QString& path)
{
    auto* area = qobject_cast<ViewArea*>(view->parentWidget());
    if (area)
        area->setWindowName(QUrl::fromLocalFile(path));
    DocumentTabWidget* tabs = m_tabs.tabWidget();
    if (QWidget* page = area && tabs ? m_tabs.pageOf(area) : nullptr)
        tabs->setTabText(tabs->indexOf(page), QFileInfo(path).fileName());
}

// ---- Opening ----

void DocumentFilesController::fileOpen()
{
    fileChoose(QString());
}

bool DocumentFilesController::fileChoose(const QString& folder)
{
    hideStartScreen();
    // A null folder stands for the last project folder. An empty string that is not null counts as
    // a folder given by the caller and is passed on as it is.
    const QString start = folder.isNull() ? TykSettings().getLastDir(TykSettings::Project) : folder;
    const bool templates = TemplateCatalogProvider::isAvailable();
    QStringList filters;
    // The bracket is closed after the optional template suffix, so the pattern list stays one
    // group. The groups are joined with ";;" below, the separator Qt's file dialogs expect.
    filters << QStringLiteral("All (*.tvn *.mpc *.tbn *.ptn *.mpn *.ptr") +
                   (templates ? QStringLiteral(" *.tvt") : QString()) + QLatin1Char(')');
    filters << QStringLiteral("Boards (*.tvn *.mpc *.tbn)");
    if (templates)
        filters << QStringLiteral("Templates (*.tvt)");
    filters << QStringLiteral("Patterns (*.ptn)") << QStringLiteral("Collections (*.mpn)")
            << QStringLiteral("Raw Pattern (*.ptr)");
    const QString answer =
        Prompts::instance().openFileName(window(), tr("Load Board"), start, filters.join(QStringLiteral(";;")));
    if (answer.isEmpty())
        return false;
    return m_window.openFile(QFileInfo(answer).filePath(), true, false, 0, 0);
}

// Works in three stages: bring forward a page that already shows the file, read the file by its
// header, then prepare and show the board. A width and height above 0 ask for the board at that
// size in inches; 0 keeps the authored size. Files that are neither project nor template go to
// openPatternOrCollection and leave no board to show.
bool DocumentFilesController::fileOpen(const QString& path, bool remember, bool asTemplate, double width, double height)
{
    // A file that is open already: its page comes forward, nothing is read.
    if (!asTemplate) {
        // Both sides are compared in canonical form, so a file reached through a link matches the
        // page opened from its real path. Templates skip the search because their boards carry no
        // path and may be opened several times.
        const QString wanted = canonical(path);
        for (QWidget* page : m_tabs.winList()) {
            BoardWin* view = viewOfPage(page);
            Board* board = view ? view->board() : nullptr;
            if (board && !board->filePath().isEmpty() && canonical(board->filePath()) == wanted) {
                m_tabs.tabWidget()->setCurrentWidget(page);
                // The activation is passed on directly, because choosing a tab that is already in
                // front gives no change to react to.
                m_peers.activated(page);
                return true;
            }
        }
    }

    hideStartScreen();

    bool result = false;
    // Kept apart from the result: failed leads to the read error below, while a false result
    // without it means that openPatternOrCollection has already told the user, or that the user
    // declined.
    bool failed = false;
    bool isTemplate = asTemplate;
    Board* board = nullptr;
    QString error;
    {
        // The reader lives in this block only, so the file is released before any message box
        // opens or the board is shown. Its error text has to be copied out before the block ends.
        Fio fio;
        Fio::Header header;
        if (!fio.open(path, Fio::Read)) {
            failed = true;
            error = fio.errorText;
        } else if (header.load(&fio)) {
            // Each refusal from here on sets an error on the reader and leaves the board null; the
            // branch for a null board below then turns that into a failed open.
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
                // The template's own data stands before the board, so the reader must be moved
                // past it before Board::load can start. A missing or unavailable provider ends in
                // the same refusal as a failed read.
                if (templates && templates->available() && templates->skipToBoard(&fio))
                    board = Board::load(&fio);
                if (!board)
                    fio.setError(tr("Not a recognized template file"));
                // Set by the file's type as well as by the caller: a template picked in the
                // ordinary Open dialog is also treated as one, with no path and with its cut-outs
                // unlocked.
                isTemplate = true;
            } else {
                fio.setError(tr("Not a recognized board file"));
            }
            if (board) {
                // The end must be tested while the file is still open, and the answer is kept so
                // that close() runs in either case. Left-over data or a failed close gives a
                // warning only; the board still opens.
                const bool atEnd = fio.assertEOF();
                if (!fio.close() || !atEnd) {
                    Prompts::instance().message(Prompts::Kind::Warning, window(), 41,
                                                MessageCatalogue::joinArgs({path}), {tr("OK")});
                    qDebug("%s contains unknown extra data -- read may not be complete", qPrintable(path));
                }
                // With an empty path the next Save asks for a name, so working on a board made
                // from a template does not overwrite the template.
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
            // No header and no board suffix is not yet an error. The reader lets go of the file
            // first, since openPatternOrCollection opens the same path itself, and the failed
            // header's text is dropped.
            fio.close();
            fio.errorText.clear();
            result = openPatternOrCollection(path);
        }
    }

    if (failed) {
        readError(path, error);
    } else if (result && !m_openCancelled) {
        // Patterns and collections that went into the library are remembered too, although they
        // leave no board. A template opened by newFromTemplate asks not to be remembered.
        if (remember)
            storeFileLocation(QFileInfo(path));
        if (board) {
            // The preview settings, the unlocking, the repair and the scaling all come before the
            // render below, which would otherwise work on a board that is about to change.
            board->setFullResPreview(false, false);
            board->setResolutionSubsampleFactor(board->sizeBasedPreviewSsf(), false);
            TemplateCatalogProvider* templates = TemplateCatalogProvider::instance();
            if (isTemplate && templates) {
                templates->unlockCutouts(board, false);
                templates->repairShrunkRise(board);
            }
            if (width > 0 && height > 0) {
                window()->setCursor(Qt::WaitCursor);
                // A refusal is only logged, and the board opens at its own size. newFromTemplate
                // compares the sizes afterwards and tells the user which of the two happened.
                const bool scaled = templates && templates->scaleBoard(board, width, height);
                window()->unsetCursor();
                qDebug("fileOpen: scale to %g x %g in %s; board now %.3f x %.3f in", width, height,
                       scaled ? "ok" : "REFUSED", board->faceWidthUnits(0) / double(board->unitsPerInch()),
                       board->faceHeightUnits(0) / double(board->unitsPerInch()));
                // Makes up for the depth check that was put off while loading under the same
                // condition. Checked at the authored size, a carving could be reported that fits
                // the new board, or the other way round.
                board->noticeTooDeep(nullptr);
            }
            // The view has to exist before the steps that follow: the update and the duplicate
            // report both reach it through activeView().
            m_tabs.createWin(board, nullptr, false);
            board->render(false, true);
            board->clearObscured();
            if (BoardWin* view = m_window.activeView())
                view->update(false);
            // Comes last because it selects carvings in the new view and waits for an answer.
            reportDuplicateVertices(board);
        }
    }
    // openPatternOrCollection sets this flag when the image wizard is cancelled. It is turned into
    // a plain false without a message, and must be cleared here or the next open would count as
    // cancelled too.
    if (m_openCancelled)
        result = false;
    m_openCancelled = false;
    // Takes away just the minimized bit, so a window that was maximized before it was minimized
    // comes back maximized.
    window()->setWindowState((window()->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    return result && !failed;
}

// Tries the readings from the strictest to the loosest: a pattern file, the raw pattern format,
// and last a collection to be copied. True means the file was dealt with; a cancelled wizard is
// told apart by m_openCancelled.
bool DocumentFilesController::openPatternOrCollection(const QString& path)
{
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
            // Without the image wizard the loaded pattern itself is offered to the library. With
            // it, the wizard's result takes its place, and a result without a body counts as
            // cancelled.
            Pattern relief = pattern;
            bool offer = true;
            if (ImageImportProvider* wizard = ImageImportProvider::instance()) {
                relief = Pattern();
                offer = wizard->runPatternWizard(window(), pattern, &relief) && relief.body;
                if (!offer)
                    m_openCancelled = true;
            }
            if (offer && library->saveToLibrary(&relief, name)) {
                // The rescan follows the save at once, so the new pattern appears in the library
                // panels without a restart.
                ColWidget::rescanAll(QStringLiteral("Pattern"));
                return true;
            }
        }
    } else if (path.endsWith(QLatin1String(".ptr")) && library) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream stream(&file);
            // The raw format is read straight from a data stream, without the header handling of
            // Fio. The name comes from the file, since it is passed in rather than read here.
            std::unique_ptr<Pattern> item(Pattern::fromPtr(stream, name, QString()));
            if (item) {
                if (library->saveToLibrary(item.get(), name))
                    ColWidget::rescanAll(QStringLiteral("Pattern"));
                // True even when the save was declined: the file was recognized, so it must not
                // fall through to the collection import.
                return true;
            }
        }
        unreadable = true;
    } else {
        unreadable = !path.endsWith(QLatin1String(".ptr"));
    }
    // Tested before the import, or a cancelled wizard would still copy the pattern file into the
    // library as a collection.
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

// An empty reason is replaced by the general text for a corrupted file. The path and the reason go
// in as one argument, so colons in either do not split the message.
void DocumentFilesController::readError(const QString& path, const QString& error)
{
    const QString text = error.isEmpty() ? QString::fromLatin1(Fio::corruptedText()) : error;
    Prompts::instance().message(Prompts::Kind::Critical, window(), 43, pathAndError(path, text), {tr("OK")});
}

// The commands and the recent list are refreshed even when storing failed; only the return value
// tells the difference. The settings are written first, so the list sent out already holds the new
// file.
bool DocumentFilesController::storeFileLocation(const QFileInfo& file)
{
    TykSettings settings;
    const bool stored = settings.setLastFile(file, TykSettings::Project);
    m_peers.refreshCommands(CommandRegistry::Stored);
    emit updateRecentFileActions(settings.recentFilesList());
    return stored;
}

void DocumentFilesController::openRecentFile(const QString& path)
{
    // Put off to the next turn of the event loop, so the menu's own click handling has finished
    // before the menu is closed and a page is made. The path is captured by value, and the call is
    // dropped if this controller goes first.
    QTimer::singleShot(0, this, [this, path] {
        if (m_recentFiles)
            if (auto* menu = qobject_cast<QMenu*>(m_recentFiles->window()))
                menu->close();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Running renders are cancelled after the menus are closed and before the file is read, so
        // the open does not compete with them.
        BoardRenderService::cancelRendersForEdit();
        m_window.openFile(path, true, false, 0, 0);
    });
}

// False means nothing was imported, and the user has either declined or seen the reason. fileOpen
// therefore adds no message of its own.
bool DocumentFilesController::importCollection(const QString& path)
{
    // Keeps what follows the last slash: /home/jobs/Leaves.mpn goes to Leaves.mpn in the library
    // folder. A path without a slash gives -1 + 1 = 0 and is kept whole.
    const QString target = TykSettings::libraryDir() + QLatin1Char('/') + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A collection opened from the library folder itself is already there;
    // replacing it would delete the user's only copy.
    if (QFileInfo::exists(target) && canonical(target) == canonical(path))
        return true;
    if (QFileInfo::exists(target)) {
        // Answer 0 is the first button, Replace; every other answer leaves the library's file
        // untouched.
        const int answer = Prompts::instance().message(Prompts::Kind::Warning, mainForm, 40,
                                                       MessageCatalogue::joinArgs({target}),
                                                       {tr("Replace"), tr("Cancel")}, 0, 1);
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

bool DocumentFilesController::samplesFileChoose(const QString& name)
{
    // The samples are looked for under the current working directory, and copied to a folder of
    // the same name in the library.
    const QDir source(QDir::currentPath() + QLatin1Char('/') + name);
    QDir target(TykSettings::libraryDir() + QLatin1Char('/') + name);
    if (!target.exists())
        QDir().mkpath(target.path());
    static const QStringList kinds{QStringLiteral("mpc"), QStringLiteral("tvn"), QStringLiteral("tbn"),
                                   QStringLiteral("mpj"), QStringLiteral("mpw"), QStringLiteral("bmp")};
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files)) {
        // A sample that is already in the library folder is skipped, so work the user saved over
        // it is not replaced by the delivered file.
        if (!kinds.contains(entry.suffix()) || target.exists(entry.fileName()))
            continue;
        const QString error = fileCopy(entry.filePath(), target.filePath(entry.fileName()));
        if (!error.isEmpty()) {
            qDebug("error loading sample: %s", qPrintable(error));
            // One failed copy does not end the loop: the message comes up for that file, the rest
            // are still copied, and the dialog opens with what is there.
            Prompts::instance().message(Prompts::Kind::Critical, window(), 22, QString(), {tr("OK")});
        }
    }
    auto* samples = new SamplesDialog(window(), &target, m_peers.samplesOpener());
    // show() returns at once and nothing here keeps the dialog, so it has to delete itself when it
    // is closed.
    samples->setAttribute(Qt::WA_DeleteOnClose);
    samples->resize(300, 250);
    samples->setMaximumSize(600, 800);
    samples->setWindowTitle(tr("Sample Projects"));
    samples->show();
    return true;
}

// ---- Duplicate vertices ----

QString DocumentFilesController::duplicateVertexReport(Board* board, QList<CarvingNode*>* carvings)
{
    // Turns neighbouring equal points into one line each, so it counts on the list holding equal
    // points side by side. The vertices A A A B B give two lines, "3 times" and "2 times"; A B A
    // would give three.
    QString report;
    const QList<Vertex*>& list = board->duplicateVertices;
    const double upi = board->unitsPerInch();
    int lines = 0;
    for (int i = 0; i < list.size();) {
        Vertex* first = list.at(i);
        int run = 1;
        // Compares through Dim rather than with ==, and against the first vertex of the run
        // instead of the previous one, so small differences cannot add up along the run.
        while (i + run < list.size() && Dim(list.at(i + run)->x()).isEqual(first->x()) &&
               Dim(list.at(i + run)->y()).isEqual(first->y()))
            ++run;
        // The limit counts points, not vertices. Eleven points are listed in full; a twelfth is
        // replaced by the closing line, and the carvings from there on are not gathered.
        if (lines == 11) {
            report += QStringLiteral("\t more follow ...\n");
            break;
        }
        // A vertex may belong to no carving, or to something that is not one; its line then has no
        // name. Each carving is gathered once, however many duplicate points it has.
        auto* carving = first->carving ? dynamic_cast<Carving*>(first->carving) : nullptr;
        QString owner;
        if (carving) {
            owner = QLatin1Char('"') + carving->name + QStringLiteral("\"  ");
            if (carvings && !carvings->contains(carving))
                carvings->append(carving);
        }
        // Positions are shown in inches with three significant digits: 1234 units at 1000 units
        // per inch print as 1.23.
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

void DocumentFilesController::reportDuplicateVertices(Board* board)
{
    if (board->duplicateVertices.isEmpty())
        return;
    QList<CarvingNode*> carvings;
    const QString report = duplicateVertexReport(board, &carvings);
    if (!carvings.isEmpty()) {
        board->clearSelected();
        // Selects the carvings on one face only, that of the first carving found. Carvings on
        // another face are still named in the report.
        const int face = carvings.first()->face();
        for (CarvingNode* node : std::as_const(carvings))
            if (node->face() == face)
                node->setSelected(true, false);
        // Drawn before the question is asked, so the user can see the selected carvings while
        // deciding.
        if (BoardWin* view = m_window.activeView())
            view->update(true);
    }
    const int answer = Prompts::instance().message(Prompts::Kind::Warning, window(), 4,
                                                   MessageCatalogue::joinArgs({report}),
                                                   {tr("Remove Them"), tr("Leave Them")}, 0, 1);
    if (answer == 0) {
        // The checkpoint must come before the removal; taken afterwards, undo would have no state
        // to return to that still holds the vertices.
        if (Undo* history = board->undoHistory())
            history->checkPoint(tr("Remove Duplicate Vertices"));
        const int removed = board->removeDuplicateVertices();
        qDebug("duplicate vertices: removed %d", removed);
        board->renderInBackground(true);
        if (BoardWin* view = m_window.activeView())
            view->update(true);
    } else {
        // Leaving them empties the list, which drops the pointers but not the vertices. The board
        // stays as it was read, and the same list is not reported again.
        board->duplicateVertices.clear();
    }
}

// ---- Saving ----

bool DocumentFilesController::writeProjectFile(Board* board, const QString& path)
{
    // Written beside the target while the record is made, and put in its
    // place only when every byte is on disk: a board that cannot be
    // written, a full disk or a short write leaves the old file.
    QString error;
    // A write that reports success but leaves no file counts as failed as well. In that case the
    // error may be empty, and the message falls back to a general text.
    if (!ProjectFile::writeFile(*board, path, &error) || !QFileInfo::exists(path)) {
        qDebug() << "SaveBoard: cannot write" << path << error;
        Prompts::instance().message(Prompts::Kind::Critical, window(), 37,
                                    pathAndError(path, error.isEmpty() ? tr("unknown internal error") : error),
                                    {tr("OK")});
        return false;
    }
    // The board's path and modified mark are not touched in this method. saveBoard sets them
    // itself, while back-ups and templates depend on their staying as they are.
    Fio::updateDirectoryTimestamp(path);
    return true;
}

bool DocumentFilesController::saveBoard(Board* board, const QString& path, bool remember)
{
    if (!board)
        return false;
    // Background work is stopped before the record is made, so it cannot change the board while
    // its contents are being written.
    board->cancelTasks();
    if (!writeProjectFile(board, path))
        return false;
    // Only now that the file is whole does the board point at it.
    board->setFilePath(path);
    // From here on the path is a real file, so the next Save writes to it without asking.
    setNeverSaved(board, false);
    if (remember)
        storeFileLocation(QFileInfo(path));
    // The undo and redo states are handed back unchanged and only the last flag drops to false. A
    // failed save has returned before this and leaves the history alone.
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, false);
    return true;
}

void DocumentFilesController::fileSave()
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // A board with no file of its own yet, or opened under a suggested name
    // it was never written to, asks where to go.
    const QString path = board->filePath();
    // A file that was moved or deleted since counts as no file: Save then asks for a place instead
    // of quietly making the file again at the old path.
    if (path.isEmpty() || !QFileInfo::exists(path) || neverSaved(board)) {
        fileSaveAs();
        return;
    }
    saveBoard(board, path, true);
}

void DocumentFilesController::fileSaveAs()
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The suffix follows the board's machine target, so the filter and the completed name agree
    // with the machine the board is meant for.
    const QString extension = MachineTargets::projectExtension(board->machineTarget);
    const QString filter = QStringLiteral("Pieces (*.") + extension + QLatin1Char(')');
    // A suggested name is proposed as it stands; the dialog asks before it
    // replaces a file that is already there.
    const QString start = neverSaved(board) && !board->filePath().isEmpty()
                              ? board->filePath()
                              : TykSettings().getLastDir(TykSettings::Project);
    QString answer = Prompts::instance().saveFileName(window(), tr("Save File"), start, filter);
    if (answer.isEmpty())
        return;
    // Just a name without any suffix is completed: with the extension mpc, "oak" becomes
    // "oak.mpc", while "oak.tvn" stays as typed.
    if (QFileInfo(answer).suffix().isEmpty())
        answer += QLatin1Char('.') + extension;
    if (!saveBoard(board, answer, true))
        return;
    // The tab and the view area are renamed only after a successful save; after a failed one they
    // still show the old name, which is still the board's path.
    namePage(view, answer);
}

void DocumentFilesController::fileSaveTo(const QString& folder)
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // A board with a file keeps its file name and changes only the folder. For a board without one
    // this value has no name in it and is replaced below.
    QString target = QDir(folder).filePath(QFileInfo(board->filePath()).fileName());
    if (board->filePath().isEmpty()) {
        QString name;
        if (!Prompts::instance().text(window(), tr("Save File As"), tr("Enter filename"), name))
            return;
        const QString extension = QLatin1Char('.') + MachineTargets::projectExtension(board->machineTarget);
        if (!name.endsWith(extension))
            name += extension;
        target = QDir(folder).filePath(name);
    }
    // Asked for both ways of arriving at the name, since no file dialog has checked it. Answer 0
    // is OK; anything else leaves the file and the board as they are.
    if (QFileInfo::exists(target) &&
        Prompts::instance().box(Prompts::Kind::Question, window(), tr("Overwrite File?"), tr("File exists, overwrite?"),
                                {tr("OK"), tr("Cancel")}, 1, 1) != 0)
        return;
    // The save also points the board at the new file, so later saves go to this folder and not to
    // the one it came from.
    if (!saveBoard(board, target, true))
        return;
    namePage(view, target);
}

void DocumentFilesController::backupAll()
{
    qDebug("in DocumentFilesController::backupAll()");
    const QString folder = TykSettings::libraryDir() + QStringLiteral("/backups");
    QDir().mkpath(folder);
    BoardWin* active = m_window.activeView();
    Board* activeBoard = active ? active->board() : nullptr;
    int counter = 1;
    for (QWidget* page : m_tabs.winList()) {
        BoardWin* view = viewOfPage(page);
        Board* board = view ? view->board() : nullptr;
        if (!board)
            continue;
        // The board in front is number 0 wherever its tab stands; the others count from 1 in tab
        // order. With three boards and the middle one active the names are backupFile1,
        // backupFile0 and backupFile2. The names are the same at each run, so a new back-up
        // replaces the last one.
        const QString name = board == activeBoard ? QStringLiteral("backupFile0")
                                                  : QStringLiteral("backupFile") + QString::number(counter++);
        // A back-up is a copy: the board keeps its own path and modified
        // mark, so the next Save still goes to the user's file.
        board->cancelTasks();
        // The result is not used: a board that cannot be written shows its message, and the loop
        // goes on to the next.
        writeProjectFile(board, folder + QLatin1Char('/') + name);
    }
}

void DocumentFilesController::fileClose()
{
    // close() sends the page a close event, so the page can still ask about unsaved work and
    // refuse.
    if (QWidget* page = m_tabs.tabWidget() ? m_tabs.tabWidget()->currentWidget() : nullptr)
        page->close();
}

void DocumentFilesController::fileExit()
{
    window()->close();
}

void DocumentFilesController::confirmReset()
{
    const int answer = Prompts::instance().message(Prompts::Kind::Question, window(), 35, QString(),
                                                   {tr("Ok"), tr("Cancel")}, 0, 1);
    if (answer == 0)
        fileReset();
}

void DocumentFilesController::fileReset()
{
    // The request is made before the window closes, so whatever handles the closing finds it
    // already there.
    m_peers.requestLayoutReset();
    window()->close();
}

// ---- New boards ----

void DocumentFilesController::fileNew()
{
    hideStartScreen();

    // Two separate forms, one for the plain board page and one for the tiled page, so that sizes
    // typed on one do not show on the other. Until a dialog takes them they are owned here and
    // freed on return.
    auto first = std::make_unique<NewDialog>(window(), nullptr, true);
    auto second = std::make_unique<NewDialog>(window(), nullptr, true);
    populateNewDialog(first.get());
    populateNewDialog(second.get());

    NewProjectProvider* provider = NewProjectProvider::instance();
    std::unique_ptr<QDialog> dialog(provider ? provider->makeNewProjectDialog(window(), first.get(), second.get())
                                             : nullptr);
    if (!dialog) {
        // Without the new-project dialog the first form is the whole choice.
        newBoardFromForm(first.get());
        return;
    }
    // The dialog owns the forms from here on.
    NewDialog* firstForm = first.release();
    NewDialog* secondForm = second.release();
    // A rejected dialog ends here; the forms go with it when it is destroyed, and no board has
    // been made yet.
    if (Prompts::instance().dialog(dialog.get(), QStringLiteral("NewProjectDialog")) != QDialog::Accepted)
        return;

    switch (provider->acceptedKind(dialog.get())) {
    case BoardPage: m_tabs.createWin(boardFromNewDialog(firstForm), nullptr, true); break;
    case TiledPage: {
        Board* board = boardFromNewDialog(secondForm);
        // The tiling is read from the dialog while it still exists and is on the board before its
        // page is made.
        provider->copyTiling(dialog.get(), board);
        m_tabs.createWin(board, nullptr, true);
        break;
    }
    case TemplatePage: {
        // Both start at 0, which means the authored size, so a template page that sets no size
        // opens the design unscaled.
        double width = 0, height = 0;
        const QString path = provider->chosenTemplate(dialog.get(), width, height);
        if (!path.isEmpty())
            newFromTemplate(path, width, height);
        break;
    }
    case FencePage:
        // A page that yields no board opens nothing; the same holds for the lithophane page below.
        if (Board* board = provider->takePageBoard(dialog.get(), FencePage))
            openFenceBoard(board);
        break;
    case LithophanePage:
        if (Board* board = provider->takePageBoard(dialog.get(), LithophanePage))
            openLithophaneBoard(board);
        break;
    case PicturePage: {
        GeneratorProvider* generators = GeneratorProvider::instance();
        Board* board = generators ? generators->buildPictureCarving(dialog.get()) : nullptr;
        if (!board)
            break;
        m_tabs.createWin(board, nullptr, true);
        // The carving list is refreshed one turn of the event loop later, when the new page has
        // settled.
        QTimer::singleShot(0, this, [] { CarvingHost::refreshList(); });
        // Started after the board has its page, and while the dialog it reads from is still alive.
        generators->startPictureRelief(dialog.get(), board);
        break;
    }
    default: break;
    }
}

// The form stays with the caller, which fills it beforehand and frees it afterwards. A cancelled
// form makes no board.
void DocumentFilesController::newBoardFromForm(NewDialog* form)
{
    if (Prompts::instance().dialog(form, QStringLiteral("NewDialog")) == QDialog::Accepted)
        m_tabs.createWin(boardFromNewDialog(form), nullptr, true);
}

void DocumentFilesController::fileNewFromGallery()
{
    NewProjectProvider* provider = NewProjectProvider::instance();
    if (!provider || !provider->offersGallery())
        return;
    std::unique_ptr<QDialog> gallery(provider->makeGalleryDialog(window()));
    if (!gallery ||
        Prompts::instance().dialog(gallery.get(), QStringLiteral("TemplateGalleryDialog")) != QDialog::Accepted)
        return;
    // The choice is copied out and the gallery destroyed before anything is opened, so the next
    // dialog or the new page does not come up beside it.
    const NewProjectProvider::GalleryChoice choice = provider->galleryChoice(gallery.get());
    gallery.reset();
    switch (choice.kind) {
    case BoardPage: {
        NewDialog form(window(), nullptr, true);
        populateNewDialog(&form);
        newBoardFromForm(&form);
        break;
    }
    case TemplatePage:
        if (!choice.templatePath.isEmpty())
            newFromTemplate(choice.templatePath, choice.widthIn, choice.heightIn);
        break;
    // Here this kind stands for any named generator, not just the fence: the name decides in
    // newFromGenerator, which also knows the lithophane.
    case FencePage:
        if (!newFromGenerator(choice.generator))
            m_window.setStatus(tr("The \"%1\" maker made no project.").arg(choice.generator));
        break;
    default: break;
    }
}

void DocumentFilesController::fileSignMaker()
{
    NewProjectProvider* provider = NewProjectProvider::instance();
    if (!provider || !provider->offersSignMaker())
        return;
    // The questionnaire only gathers the answers; it builds nothing yet, as
    // its last page tells the user.
    std::unique_ptr<QDialog> wizard(provider->makeSignMaker(qobject_cast<MainForm*>(window()), m_window.activeView()));
    if (wizard)
        Prompts::instance().dialog(wizard.get(), QStringLiteral("SignMakerWizard"));
}

void DocumentFilesController::populateNewDialog(NewDialog* dialog)
{
    for (const char* name :
         {MachineTargets::_tarvish2Name, MachineTargets::_tarvishName, MachineTargets::_klmName}) {
        const QString target = QLatin1String(name);
        // Uses the window's own table of machine targets when there is one, and a temporary
        // default table otherwise, so the form can be filled in either case.
        const int version = m_window.machineTargets() ? m_window.machineTargets()->targetVersion(target)
                                             : MachineTargets().targetVersion(target);
        dialog->addMachine(target, version);
    }
}

Board* DocumentFilesController::boardFromNewDialog(NewDialog* dialog)
{
    // The first entry of the scale box is inches; any other index, including none chosen, is taken
    // as metric.
    const auto measure = dialog->form().scaleBox->currentIndex() == 0 ? Board::Inches : Board::Metric;
    // The sizes are already in units of the dialog's resolution and go over without conversion.
    // The board is returned unowned; the callers hand it to createWin.
    auto* board = new Board(int(dialog->upm), dialog->widthUnits, dialog->heightUnits, dialog->thicknessUnits,
                            measure, QString(), false, false, false, false);
    // Rotary and fourth axis exclude each other, and a flat board sets neither. The part-off
    // allowance is taken over for rotary boards only.
    if (dialog->kind == NewDialog::RotaryKind) {
        board->partOff = dialog->partOffUnits;
        board->rotary = true;
    } else if (dialog->kind == NewDialog::FourthAxisKind) {
        board->fourthAxis = true;
    }
    board->machineTarget = dialog->machineTarget();
    // Named from the start as its compile would name it: the status text and
    // the save question begin with the board's name.
    board->setName(board->defaultName());
    return board;
}

QString DocumentFilesController::defaultMachineTargetForNewBoard() const
{
    return QLatin1String(MachineTargets::_tarvish2Name);
}

bool DocumentFilesController::newFromTemplate(const QString& path, double widthIn, double heightIn)
{
    qInfo("newFromTemplate: %s at %g x %g in (0 = as authored)", qPrintable(QFileInfo(path).fileName()),
          widthIn, heightIn);
    // Opened without being remembered and marked as a template, so the recent files keep to the
    // user's own files and the new board has no path.
    if (!m_window.openFile(path, false, true, widthIn, heightIn))
        return false;

    // The open returns just true or false, so the new board is fetched from the view in front.
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (board) {
        NewProjectProvider* provider = NewProjectProvider::instance();
        const QString description = provider ? provider->templateDescription(path).trimmed() : QString();
        // The description fills only notes that are empty or blank; notes the author stored in the
        // board win over it.
        if (!description.isEmpty() && board->notes().trimmed().isEmpty()) {
            board->setNotes(description);
            // The carving list's notes button shows that the project has notes.
            if (auto* list =
                    qobject_cast<CarvListWin*>(m_window.panel(QLatin1String(SideDockController::CarvListWinKey))))
                list->setBoardWin(view);
        }
    }

    if (widthIn > 0 && heightIn > 0 && board && board->unitsPerInch() > 0) {
        const double width = board->faceWidthUnits(0) / double(board->unitsPerInch());
        const double height = board->faceHeightUnits(0) / double(board->unitsPerInch());
        // A hundredth of an inch is allowed on each side: for 12 x 8 asked, 12.004 x 8 counts as
        // scaled and 12.02 x 8 does not. Either way the board is open, so the method still returns
        // true.
        if (std::abs(width - widthIn) < 0.01 && std::abs(height - heightIn) < 0.01)
            m_window.setStatus(
                tr("Scaled the template to %1 x %2 in.").arg(widthIn, 0, 'g', -1).arg(heightIn, 0, 'g', -1));
        else
            m_window.setStatus(tr("The design could not be resized, so it opened at its own size "
                         "(%1 x %2 in).")
                          .arg(width, 0, 'g', -1)
                          .arg(height, 0, 'g', -1));
    }
    return true;
}

// The names are matched exactly. False covers an unknown name, a missing provider, a cancelled
// dialog and a dialog that made no board.
bool DocumentFilesController::newFromGenerator(const QString& name)
{
    if (name == QLatin1String("lithophane")) {
        GeneratorProvider* generators = GeneratorProvider::instance();
        if (!generators)
            return false;
        std::unique_ptr<QDialog> dialog(generators->makeLithophaneDialog(window()));
        if (!dialog ||
            Prompts::instance().dialog(dialog.get(), QStringLiteral("LithophaneDialog")) != QDialog::Accepted)
            return false;
        Board* board = generators->takeLithophaneBoard(dialog.get());
        if (!board)
            return false;
        openLithophaneBoard(board);
        return true;
    }
    if (name == QLatin1String("fence")) {
        NewProjectProvider* provider = NewProjectProvider::instance();
        if (!provider)
            return false;
        std::unique_ptr<QDialog> dialog(provider->makeFenceDialog(window()));
        if (!dialog ||
            Prompts::instance().dialog(dialog.get(), QStringLiteral("FenceDialog")) != QDialog::Accepted)
            return false;
        Board* board = provider->takeFenceBoard(dialog.get());
        if (!board)
            return false;
        openFenceBoard(board);
        return true;
    }
    qInfo("No maker called \"%s\"", qPrintable(name));
    return false;
}

void DocumentFilesController::openLithophaneBoard(Board* board)
{
    // The page comes first, because the texture is to be shown in the view it makes.
    m_tabs.createWin(board, nullptr, true);
    m_peers.showLithophaneTexture();
}

void DocumentFilesController::openFenceBoard(Board* board)
{
    // Replaces whatever target the board came with, since the fence pages ask for no machine here.
    // It is set before the page is made, so the page opens with the right one.
    board->machineTarget = defaultMachineTargetForNewBoard();
    m_tabs.createWin(board, nullptr, true);
}

// ---- Sharing ----

void DocumentFilesController::fileShareProject()
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    ProjectShareProvider* store = ProjectShareProvider::instance();
    if (!board || !store)
        return;
    // Drops the last suffix only: "oak.sign.mpc" gives "oak.sign". A board without a path gives an
    // empty base and gets the stand-by name.
    const QString base = QFileInfo(board->filePath()).completeBaseName();
    const QString name = base.isEmpty() ? tr("My Project") : base;
    // The bytes a save would write, made in memory: no file in the shared
    // temporary folder, whose name another user could plant a link on.
    board->cancelTasks();
    QByteArray bytes;
    QString error;
    // A record without any bytes is refused too, so an empty project cannot reach the store.
    if (!ProjectFile::toBytes(*board, bytes, &error) || bytes.isEmpty()) {
        Prompts::instance().message(Prompts::Kind::Critical, window(), 37,
                                    saveErrorArgs(name + QStringLiteral(".tvn"),
                                                  error.isEmpty() ? tr("unknown internal error") : error),
                                    {tr("OK")});
        return;
    }
    const QStringList bits =
        TemplateCatalogProvider::instance() ? TemplateCatalogProvider::instance()->bitNames(board) : QStringList();
    QStringList boards;
    // Without units per inch the sizes cannot be worked out and the list stays empty. At 1000
    // units per inch, 12000 x 7250 x 750 units read 12" x 7.25" x 0.75".
    if (const int upi = board->unitsPerInch(); upi > 0)
        boards << tr("One board, %1\" x %2\" x %3\"")
                      .arg(QString::number(board->faceWidthUnits(0) / double(upi), 'g', 4),
                           QString::number(board->faceHeightUnits(0) / double(upi), 'g', 4),
                           QString::number(board->faceDepthUnits(0) / double(upi), 'g', 3));
    const QSize box(1600, 1200);
    // The store may ask for the picture again through the callback, when the view may have closed.
    // The guarded pointer is then null, and boardPicture answers with a null image.
    QPointer<BoardWin> shown(view);
    store->share(window(), bytes, name + QStringLiteral(".tvn"), boardPicture(view, box), name, bits, boards,
                 [shown, box] { return boardPicture(shown, box); });
}

void DocumentFilesController::fileSaveAsTemplate()
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    TemplateCatalogProvider* templates = TemplateCatalogProvider::instance();
    if (!board || !templates || !templates->available())
        return;
    Prompts& prompts = Prompts::instance();
    const QString base = QFileInfo(board->filePath()).completeBaseName();
    TemplateSaveAnswers answers;
    // False means the user cancelled; nothing has been written or changed by then.
    if (!templates->askToSave(window(), base.isEmpty() ? tr("My Template") : base, board, &answers))
        return;
    const QString path = answers.path;
    if (QFileInfo::exists(path) &&
        prompts.box(Prompts::Kind::Question, window(), tr("Save as Template"),
                    tr("A template called \"%1\" is already in %2.  Replace it?").arg(answers.name, answers.category),
                    {tr("Yes"), tr("No")}, -1, 1) != 0)
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        prompts.message(Prompts::Kind::Critical, window(), 37, saveErrorArgs(folder), {tr("OK")});
        return;
    }
    // The conventions go onto a copy read back from the board's own record:
    // the user's board, its file, its mark and its reliefs stay as they are
    // whatever happens below.
    board->cancelTasks();
    QString error;
    std::unique_ptr<Board> copy(ProjectFile::copy(*board, &error));
    if (!copy) {
        prompts.message(Prompts::Kind::Critical, window(), 37,
                        saveErrorArgs(path, error.isEmpty() ? tr("unknown internal error") : error), {tr("OK")});
        return;
    }
    // Locks and shrinking are applied to the copy in memory, before it is written, so they end up
    // in the template file alone.
    if (answers.lockStructure)
        templates->applyLockConvention(copy.get());
    const double factor = 0.15;
    // The reliefs are stored at 0.15 of their drawn size. fileOpen is the other end of this: it
    // runs repairShrunkRise on each template it opens.
    const int shrunk = templates->shrinkPatterns(copy.get(), factor);
    qDebug("Save as Template: stored %d relief(s) at %.2fx the drawn size", shrunk, factor);
    // The file is written before the catalogue record is made, so a failed write leaves no entry
    // that points at nothing.
    if (!writeProjectFile(copy.get(), path))
        return;

    TemplateRecord record;
    record.path = path;
    record.name = answers.name;
    record.category = answers.category;
    record.description = answers.description;
    record.bits = answers.bits;
    record.machineTarget = board->machineTargetName();
    if (const int upi = board->unitsPerInch(); upi > 0) {
        // The names turn here: the record's length is the face's width and its width is the face's
        // height. A face 24 in wide and 12 in high is recorded with length 24 and width 12.
        record.length = board->faceWidthUnits(0) / double(upi);
        record.width = board->faceHeightUnits(0) / double(upi);
        record.thickness = board->faceDepthUnits(0) / double(upi);
    }
    // The thumbnail comes from the user's own view, since the copy has none. A null picture is
    // allowed; the template is then saved without one.
    const QImage picture = boardPicture(view, QSize(640, 480));
    if (picture.isNull())
        qDebug("Save as Template: the board view did not render -- no thumbnail");
    if (answers.estimateCarveTime) {
        // Minus one stands for no time, so a quality the estimate does not fill in is recorded as
        // unknown and not as zero seconds.
        int seconds[4] = {-1, -1, -1, -1};
        m_compiling.estimateCarveTimes(copy.get(), seconds);
        for (int i = 0; i < 4; ++i)
            record.carveSeconds[size_t(i)] = seconds[i];
    }
    if (!templates->save(record, picture.isNull() ? nullptr : &picture)) {
        prompts.message(Prompts::Kind::Critical, window(), 37, saveErrorArgs(path), {tr("OK")});
        return;
    }
    m_window.setStatus(tr("Saved template \"%1\" in %2.").arg(answers.name, answers.category));
}

void DocumentFilesController::dumpConstraints()
{
    Prompts& prompts = Prompts::instance();
    QString path = prompts.saveFileName(window(), tr("Save Constraints"), QString(), tr("Constraints (*.mcn)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mcn");
    // The path may have gained its suffix just above, after the dialog made its own check, so the
    // final name is tested here. Cancel is the answer to fall back on.
    if (QFileInfo::exists(path) &&
        prompts.message(Prompts::Kind::Warning, window(), 40, MessageCatalogue::joinArgs({path}),
                        {tr("Replace"), tr("Cancel")}, 1, 1) != 0)
        return;
    QByteArray bytes;
    QString error;
    {
        // The record is made in memory first. The block closes the writer before the bytes are
        // used, and nothing on disk is touched unless all of them were produced.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        // A true return with an error text still counts as a failure. The first error is kept: one
        // from close() is taken only when there was none before.
        if (!Constraint::saveAll(&fio, false) || !fio.errorText.isEmpty())
            error = fio.errorText.isEmpty() ? tr("unknown internal error") : fio.errorText;
        if (!fio.close() && error.isEmpty())
            error = fio.errorText.isEmpty() ? tr("unknown internal error") : fio.errorText;
    }
    // Written beside the target and put in its place whole.
    if (error.isEmpty()) {
        // QSaveFile replaces the target at commit(). After a failed open or a short write commit()
        // is not reached, and the destructor drops the partial file, leaving the old one in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = file.errorString().isEmpty() ? tr("unknown internal error") : file.errorString();
    }
    if (!error.isEmpty())
        prompts.message(Prompts::Kind::Critical, window(), 37, saveErrorArgs(path, error), {tr("OK")});
}

// ---- The never-saved mark ----

void DocumentFilesController::setNeverSaved(Board* board, bool on)
{
    // Setting an invalid QVariant removes a dynamic property, so switching the mark off leaves no
    // trace on the board.
    if (board)
        board->setProperty(NeverSavedProperty, on ? QVariant(true) : QVariant());
}

bool DocumentFilesController::neverSaved(const Board* board)
{
    // A board that never had the mark gives an invalid QVariant, which reads as false; so does a
    // null board.
    return board && board->property(NeverSavedProperty).toBool();
}

// ---- Recent files ----

RibbonRecentFilesPage* DocumentFilesController::recentFilesPage() const
{
    return m_recentFiles;
}

void DocumentFilesController::createFileMenu(RibbonBar* bar)
{
    RibbonSystemButton* button =
        bar->addSystemButton(ActionIcons::icon(QStringLiteral(":/Plankwise 5 Logo")), tr("&File"));
    RibbonSystemMenu* menu = button ? button->systemMenu() : nullptr;
    if (!menu)
        return;
    // These are the names under which the commands are looked up, in menu order. Each must match
    // its command letter for letter, including whether it ends in three dots or in the single
    // ellipsis character.
    static const char* const entries[] = {
        "New Project", "New from Gallery…", "Sign Maker…", "Open Board", "Save Board", "Save Board As",
        "Save as Template",
        "Share Project on Mallowyard...", "Compile Board", "Manage ...", "Help...", "Exit",
    };
    // Read as UTF-8 because of the ellipsis characters; as Latin-1 those names would turn into
    // other text and find no command.
    for (const char* entry : entries)
        menu->addAction(m_peers.action(QString::fromUtf8(entry)));
    RibbonRecentFilesPage* page = menu->addPageRecentFile(tr("Recent Documents"));
    m_recentFiles = page;
    if (!page)
        return;
    page->setSize(9);
    connect(page, &RibbonRecentFilesPage::openRecentFile, this, &DocumentFilesController::openRecentFile);
    // The page is told of changes only through this signal, which storeFileLocation and
    // showRecentFiles send. Nothing fills it here, so it stays empty until one of them runs.
    connect(this, &DocumentFilesController::updateRecentFileActions, page,
            &RibbonRecentFilesPage::updateRecentFileActions);
}

void DocumentFilesController::showRecentFiles()
{
    TykSettings settings;
    // Pruned before the list is read, so entries dropped from the settings do not appear on the
    // page.
    settings.pruneRecentFilesList();
    emit updateRecentFileActions(settings.recentFilesList());
}
