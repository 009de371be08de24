// The import commands of the Importing page that bring reliefs into the
// library, DXF layouts in as project boards and tracing pictures in as new
// boards, through the importers installed from above.
#include "mainwindow/FileProviders.h"
#include "mainwindow/ImportProviders.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/Prompts.h"

#include "board/Board.h"
#include "library/dialogs/ColWidget.h"
#include "core/MachineTargets.h"
#include "patterns/Pattern.h"

#include <QDialog>
#include <QPointer>

#include <cmath>

namespace {

DxfImportProvider* g_dxfImport = nullptr;
TracingImageProvider* g_tracing = nullptr;

constexpr MessageID BoardTooLarge = 73;

} // namespace

void DxfImportProvider::setInstance(DxfImportProvider* provider)
{
    g_dxfImport = provider;
}

DxfImportProvider* DxfImportProvider::instance()
{
    return g_dxfImport;
}

void TracingImageProvider::setInstance(TracingImageProvider* provider)
{
    g_tracing = provider;
}

TracingImageProvider* TracingImageProvider::instance()
{
    return g_tracing;
}

void MainForm::importImageFile()
{
    importImage(false);
}

void MainForm::importImage(bool fromClipboard)
{
    ImageImportProvider* wizard = ImageImportProvider::instance();
    PatternLibraryProvider* library = PatternLibraryProvider::instance();
    if (!wizard || !library)
        return;
    Pattern relief;
    if (!wizard->runImageWizard(this, fromClipboard, &relief) || !relief.body)
        return;
    if (library->saveToLibrary(&relief, relief.name))
        ColWidget::rescanAll(QStringLiteral("Pattern"));
}

void MainForm::importDXFFile()
{
    DxfImportProvider* provider = DxfImportProvider::instance();
    if (!provider)
        return;
    // The workspace runs while the start screen is still open: closing the
    // workspace comes back to it.
    const QPointer<QDialog> start =
        provider->makeStart(this, [this](const QString& path) { runDxfImportWizard(path); });
    if (!start)
        return;
    Prompts::instance().dialog(start, QStringLiteral("DxfStart"));
    // A screen that closed itself is gone already (or soon: its deferred
    // deletion goes with it).
    delete start.data();
}

void MainForm::runDxfImportWizard(const QString& path)
{
    if (DxfImportProvider* provider = DxfImportProvider::instance(); provider && !path.isEmpty())
        provider->runWorkspace(this, path);
    updateActions(activeWin());
}

Board* MainForm::makeTracingBoard(double length, double width, double depth, const QString& target)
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
            Prompts::instance().message(Prompts::Kind::Warning, this, BoardTooLarge,
                                        NewDialog::largestSizes(unsigned(upm), false, false), {tr("OK")});
            return nullptr;
        }
    }
    auto* board = new Board(upm, int(sizes[0]), int(sizes[1]), int(sizes[2]), Board::Inches, QString(), false, false,
                            false, false);
    board->machineTarget = target;
    return board;
}

void MainForm::importTextureFile()
{
    TracingImageProvider* provider = TracingImageProvider::instance();
    if (!provider)
        return;
    TracingImageProvider::Choice choice;
    if (!provider->runTracingDialog(this, choice))
        return;
    Board* board = makeTracingBoard(choice.length, choice.width, choice.depth, defaultMachineTargetForNewBoard());
    if (!board)
        return;
    QImage picture = choice.image;
    createWin(board, &picture, true);
    updateActions(activeWin());
}

// Declared for the menus of other builds; no command reaches them.
void MainForm::importSurfaceFile() {}
void MainForm::importCarveOnScanFile() {}
void MainForm::dumpProjectPatterns() {}
void MainForm::importProjectPatterns() {}
