// The import commands of the Importing page that bring reliefs into the
// library, DXF layouts in as project boards, tracing pictures and G-code
// programs in as new boards and SVG drawings onto the board in front, through
// the importers installed from above.
#include "mainwindow/ImportController.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/SculptingController.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/OperationDialogs.h"

#include "board/Board.h"
#include "carving/CarvingHost.h"
#include "library/dialogs/ColWidget.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "link/dialogs/FileDialog.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardWin.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>

#include <cmath>

namespace {

constexpr MessageID ImportedBoardTooLarge = 73;
constexpr MessageID ScanReadError = 53;

// The file dialog's preview: the drawing fitted into the label on white, or
// "No preview" for anything that is no SVG with a size.
void showSvgPreview(QLabel* label, const QString& path)
{
    SvgImportProvider* reader = SvgImportProvider::instance();
    const QImage picture = reader && QFileInfo(path).isFile() ? reader->previewSvg(path, label->size()) : QImage();
    if (picture.isNull()) {
        label->setPixmap(QPixmap());
        label->setText(ImportController::tr("No preview"));
    } else {
        label->setPixmap(QPixmap::fromImage(picture));
    }
}

// A reader's progress in a progress dialog, as a long G-code read
// shows its own: setValue lets pending events run, so Cancel is seen.
class DialogProgress : public SvgImportProvider::Progress {
public:
    explicit DialogProgress(QProgressDialog* dialog) : m_dialog(dialog) {}
    void setValue(int percent) override
    {
        m_dialog->setValue(percent);
        QCoreApplication::processEvents();
    }
    bool wasCanceled() const override { return m_dialog->wasCanceled(); }

private:
    QProgressDialog* m_dialog;
};

} // namespace

ImportController::ImportController(MainFormShell& window, SculptingController& sculpting, Peers peers)
    : m_window(window)
    , m_sculpting(sculpting)
    , m_peers(std::move(peers))
{
}

void ImportController::importImageFile()
{
    importImage(false);
}

void ImportController::importImage(bool fromClipboard)
{
    ImageImportProvider* wizard = ImageImportProvider::instance();
    if (!wizard || !PatternLibraryProvider::instance())
        return;
    Pattern relief;
    if (wizard->runImageWizard(m_window.ribbon(), fromClipboard, &relief) && relief.body)
        saveReliefToLibrary(relief);
}

void ImportController::importDXFFile()
{
    DxfImportProvider* provider = DxfImportProvider::instance();
    if (!provider)
        return;
    // The workspace runs while the start screen is still open: closing the
    // workspace comes back to it.
    const QPointer<QDialog> start =
        provider->makeStart(m_window.ribbon(), [this](const QString& path) { runDxfImportWizard(path); });
    if (!start)
        return;
    Prompts::instance().dialog(start, QStringLiteral("DxfStart"));
    // A screen that closed itself is gone already (or soon: its deferred
    // deletion goes with it).
    delete start.data();
}

void ImportController::runDxfImportWizard(const QString& path)
{
    if (DxfImportProvider* provider = DxfImportProvider::instance(); provider && !path.isEmpty())
        provider->runWorkspace(m_window.ribbon(), path);
    m_window.refreshActions();
}

Board* ImportController::makeTracingBoard(double length, double width, double depth, const QString& target)
{
    const bool newer = target == QLatin1String(MachineTargets::_tarvishName) ||
                       target == QLatin1String(MachineTargets::_tarvish2Name);
    const int upm = newer ? NewDialog::sizeBasedUpm(length, width) : 128;
    // Half away from zero, as std::lround rounds.
    const long sizes[3] = {std::lround(length * upm), std::lround(width * upm), std::lround(depth * upm)};
    for (const long units : sizes) {
        // A side the project file cannot record would save a board that
        // never reads back.
        if (units < 1 || units > Board::MaxRecordUnits) {
            Prompts::instance().message(Prompts::Kind::Warning, m_window.ribbon(), ImportedBoardTooLarge,
                                        NewDialog::largestSizes(unsigned(upm), false, false), {tr("OK")});
            return nullptr;
        }
    }
    auto* board = new Board(upm, int(sizes[0]), int(sizes[1]), int(sizes[2]), Board::Inches, QString(), false, false,
                            false, false);
    board->machineTarget = target;
    return board;
}

void ImportController::importTextureFile()
{
    TracingImageProvider* provider = TracingImageProvider::instance();
    if (!provider)
        return;
    TracingImageProvider::Choice choice;
    if (!provider->runTracingDialog(m_window.ribbon(), choice))
        return;
    Board* board = makeTracingBoard(choice.length, choice.width, choice.depth, m_peers.newBoardTarget());
    if (!board)
        return;
    QImage picture = choice.image;
    m_peers.openRenderedBoard(board, &picture);
    m_window.refreshActions();
}

// ---- 3-D models, slices and probe scans ----

bool ImportController::saveReliefToLibrary(Pattern& relief)
{
    PatternLibraryProvider* library = PatternLibraryProvider::instance();
    // The relief's own name (the picture's, the model's) is proposed.
    if (!library || !library->saveToLibrary(&relief, relief.name))
        return false;
    ColWidget::rescanAll(QStringLiteral("Pattern"));
    return true;
}

void ImportController::importStlPattern()
{
    ModelImportProvider* provider = ModelImportProvider::instance();
    if (!provider)
        return;
    const std::unique_ptr<ModelImportProvider::Session> dialog = provider->openModelImport(m_window.ribbon());
    if (!dialog)
        return;
    // The relief goes to the library, and from there most often onto the
    // open board: a relief deeper than that board is said in the dialog.
    if (BoardWin* win = m_window.activeView())
        if (Board* board = win->board(); board && board->unitsPerInch() > 0)
            dialog->setBoardThickness(board->faceDepthUnits(0) / board->unitsPerInch());
    // A save the user cancels goes back to the dialog, its model and sizes
    // kept; cancelling the dialog ends the command.
    for (;;) {
        Pattern relief;
        if (!dialog->run(&relief) || !relief.body)
            return;
        if (saveReliefToLibrary(relief))
            return;
    }
}

void ImportController::fileDownload()
{
    fileDownload(false);
}

void ImportController::fileDownload(bool)
{
    if (!ModelImportProvider::instance())
        return;
    m_peers.hideStartScreen();
    QString chosen;
    {
        const QString title = tr("Load Scanned Pattern");
        FileDialog card(m_window.ribbon(), "Load Scanned Pattern", true);
        card.setObjectName(QStringLiteral("Load Scanned Pattern"));
        card.setWindowTitle(title);
        card.setMode(FileDialog::LoadScan);
        if (Prompts::instance().dialog(&card, QStringLiteral("Load Scanned Pattern")) == QDialog::Accepted)
            chosen = card.file();
    }
    if (!chosen.isEmpty())
        scanDownload(chosen);
}

void ImportController::scanDownload(const QString& path)
{
    ModelImportProvider* provider = ModelImportProvider::instance();
    if (!provider)
        return;
    Pattern scan;
    bool incomplete = false;
    if (!provider->readScan(path, &scan, &incomplete) || !scan.body) {
        Prompts::instance().message(Prompts::Kind::Critical, m_window.ribbon(), ScanReadError, QString(), {tr("OK")});
        return;
    }
    if (incomplete)
        Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), tr("Scan Incomplete"),
                                tr("The scan stopped before its end. The part it did not reach is flat in the "
                                   "relief."),
                                {tr("OK")});
    if (m_sculpting.sculptingProgramFound()) {
        m_sculpting.launchPatternFennimold(scan);
        return;
    }
    ImageImportProvider* wizard = ImageImportProvider::instance();
    Pattern relief;
    if (wizard && wizard->runPatternWizard(m_window.ribbon(), scan, &relief) && relief.body)
        saveReliefToLibrary(relief);
}

void ImportController::importSTLFile()
{
    runStlStart(SlicerImportProvider::ModelSlicing);
}

void ImportController::importCO2CarFile()
{
    runStlStart(SlicerImportProvider::Dragster);
}

void ImportController::runStlStart(int mode)
{
    SlicerImportProvider* provider = SlicerImportProvider::instance();
    if (!provider)
        return;
    m_peers.hideStartScreen();
    // Queued: the wizard starts once the start screen has closed.
    const QPointer<QDialog> start = provider->makeStart(m_window.ribbon(), mode, [this](const QString& path, int chosenMode) {
        QMetaObject::invokeMethod(
            this, [this, path, chosenMode] { runStlImportWizard(path, chosenMode); }, Qt::QueuedConnection);
    });
    if (!start)
        return;
    Prompts::instance().dialog(start, QStringLiteral("StlStart"));
    // A screen that closed itself is gone already (or soon: its deferred
    // deletion goes with it).
    delete start.data();
}

void ImportController::runStlImportWizard(const QString& path, int mode)
{
    SlicerImportProvider* provider = SlicerImportProvider::instance();
    if (!provider || path.isEmpty())
        return;
    const bool accepted = provider->runWizard(path, mode);
    // Model slices may have gone to the library; a dragster body is a board.
    if (accepted && mode != SlicerImportProvider::Dragster)
        ColWidget::rescanAll(QStringLiteral("Pattern"));
    m_window.refreshActions();
}

// ---- G-code programs and SVG drawings ----

void ImportController::importGCodeFile()
{
    GCodeImportProvider* provider = GCodeImportProvider::instance();
    if (!provider)
        return;
    // As the other file commands do: the start screen would stay over the
    // new board's page.
    m_peers.hideStartScreen();
    RibbonMainWindow* parent = m_window.ribbon();
    Prompts& prompts = Prompts::instance();
    TykSettings settings;
    const QString file =
        prompts.openFileName(parent, tr("Import G-Code"), settings.getLastDir(TykSettings::GCode),
                             tr("G-Code (*.nc *.ngc *.gcode *.gc *.tap *.cnc);;All Files (*)"));
    if (file.isEmpty())
        return;
    settings.setLastFile(QFileInfo(file), TykSettings::GCode);

    QString error;
    std::unique_ptr<GCodeImportProvider::Session> session = provider->analyze(parent, file, error);
    if (!session) {
        // A cancel ends silently.
        if (!error.isEmpty() && !isCanceledImport(error))
            prompts.box(Prompts::Kind::Warning, parent, tr("Import G-Code"), error, {tr("OK")});
        return;
    }
    {
        std::unique_ptr<QDialog> dialog(provider->makeDialog(parent, *session, file));
        if (!dialog || prompts.dialog(dialog.get(), QStringLiteral("GCodeImportDialog")) != QDialog::Accepted)
            return;
    }
    error.clear();
    Board* board = provider->buildBoard(*session, file, m_peers.newBoardTarget(), error);
    if (!board) {
        prompts.box(Prompts::Kind::Warning, parent, tr("Import G-Code"),
                    error.isEmpty() ? tr("The file could not be imported.") : error, {tr("OK")});
        return;
    }
    m_peers.openRenderedBoard(board, nullptr);
    m_window.refreshActions();
}

bool ImportController::isCanceledImport(const QString& messages)
{
    return messages.startsWith(QLatin1String("Import canceled"));
}

void ImportController::importSvgFile()
{
    if (!m_window.activeView())
        m_peers.newProject();
    BoardWin* view = m_window.activeView();
    if (!view || !view->board()) {
        qInfo("No Board ... cancelled");
        return;
    }

    RibbonMainWindow* parent = m_window.ribbon();
    TykSettings settings;
    QFileDialog dialog(parent, tr("Import SVG File"), settings.getLastDir(TykSettings::Svg), tr("SVG Files (*.svg);;"));
    dialog.setObjectName(QStringLiteral("ImportSvgFile"));
    // The preview needs the dialog's own layout.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* preview = new QLabel(tr("No preview"), &dialog);
        preview->setObjectName(QStringLiteral("svgPreview"));
        preview->setMinimumSize(240, 240);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        connect(&dialog, &QFileDialog::currentChanged, preview,
                [preview](const QString& path) { showSvgPreview(preview, path); });
    }
    if (Prompts::instance().dialog(&dialog, dialog.objectName()) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return;

    settings.setLastFile(QFileInfo(path), TykSettings::Svg);
    QString messages;
    if (!importSvgFromPath(path, messages, false, nullptr, -1, false, QString())) {
        // The user's own cancel needs no word.
        if (!isCanceledImport(messages))
            Prompts::instance().box(Prompts::Kind::Warning, parent, tr("Import Error"), messages, {tr("OK")});
        return;
    }
    UserSvgProvider* mine = UserSvgProvider::instance();
    if (mine && !mine->addUserSvg(path).isEmpty())
        mine->refreshMine();
    else
        qInfo("could not add %s to %s", qPrintable(path), "My SVGs");
    if (!messages.isEmpty())
        Prompts::instance().box(Prompts::Kind::Warning, parent, tr("Import Warnings"), messages, {tr("OK")});
}

bool ImportController::importSvgFromPath(const QString& path, QString& messages, bool useNano,
                                         const TykMath::Point2d* at, int face, bool resolveFills,
                                         const QString& resolvedOut)
{
    if (!m_window.activeView())
        m_peers.newProject();
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board) {
        messages = tr("No board is open.");
        return false;
    }
    // A face the board does not have is taken as "the face shown", as a
    // negative one is.
    if (face < 0 || face >= Board::FaceCount)
        face = view->selFaceIndex >= 0 && view->selFaceIndex < Board::FaceCount ? view->selFaceIndex : 0;

    SvgImportProvider* reader = SvgImportProvider::instance();
    if (!reader) {
        messages = tr("This build cannot import SVG files.");
        return false;
    }
    SvgImportProvider::Request request;
    request.path = path;
    request.fillResolving = useNano || qEnvironmentVariableIsSet("HB_SVG_NANO");
    request.resolveFills = resolveFills;
    request.at = at;
    request.resolvedOut = resolvedOut;
    // A drawing of thousands of shapes reads for a while: either reader
    // shows its progress once it has taken 400 ms and can be cancelled, which
    // leaves the board as it was. Renders asked for meanwhile (a timer's, a
    // posted one) wait until the read is over.
    QProgressDialog dialog(tr("Reading SVG..."), tr("Cancel"), 0, 100, m_window.ribbon());
    dialog.setWindowTitle(tr("Import SVG"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    DialogProgress progress(&dialog);
    request.progress = &progress;
    QPointer<Board> alive(board);
    ++board->renderDeferral;
    QList<Carving*> placed;
    const bool ok = reader->importSvg(board, face, board->undoHistory(), request, messages, placed);
    dialog.close();
    if (!alive)
        return false;
    if (--board->renderDeferral == 0 && board->renderRequested && !ok) {
        board->renderRequested = false;
        board->render(false, true);
    }
    if (!ok)
        return false;
    board->renderRequested = board->renderDeferral > 0 && board->renderRequested;
    if (!placed.isEmpty())
        board->orientPlaced(placed);
    board->render(false, true);
    CarvingHost::refreshList();
    m_window.refreshActions();
    return true;
}

// Declared for the menus of other builds; no command reaches them.
void ImportController::importSurfaceFile() {}
void ImportController::importCarveOnScanFile() {}
void ImportController::dumpProjectPatterns() {}
void ImportController::importProjectPatterns() {}
