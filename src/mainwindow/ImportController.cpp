// The import commands of the Importing page that bring reliefs into the
// library, DXF layouts in as project boards and tracing pictures in as new
// boards, through the importers installed from above.
#include "mainwindow/ImportController.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/SculptingController.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/OperationDialogs.h"

#include "board/Board.h"
#include "library/dialogs/ColWidget.h"
#include "core/MachineTargets.h"
#include "link/dialogs/FileDialog.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardWin.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <cmath>

namespace {

constexpr MessageID ImportedBoardTooLarge = 73;
constexpr MessageID ScanReadError = 53;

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
    m_peers.openTracingBoard(board, &picture);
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

// Declared for the menus of other builds; no command reaches them.
void ImportController::importSurfaceFile() {}
void ImportController::importCarveOnScanFile() {}
void ImportController::dumpProjectPatterns() {}
void ImportController::importProjectPatterns() {}
