// The import commands of the Importing page that bring reliefs into the
// library and DXF layouts in as project boards, through the importers
// installed from above.
#include "mainwindow/FileProviders.h"
#include "mainwindow/ImportProviders.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/Prompts.h"

#include "library/dialogs/ColWidget.h"
#include "patterns/Pattern.h"

#include <QDialog>
#include <QPointer>

namespace {

DxfImportProvider* g_dxfImport = nullptr;

} // namespace

void DxfImportProvider::setInstance(DxfImportProvider* provider)
{
    g_dxfImport = provider;
}

DxfImportProvider* DxfImportProvider::instance()
{
    return g_dxfImport;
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

// Declared for the menus of other builds; no command reaches them.
void MainForm::importSurfaceFile() {}
void MainForm::importCarveOnScanFile() {}
void MainForm::dumpProjectPatterns() {}
void MainForm::importProjectPatterns() {}
