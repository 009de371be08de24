/*
 * Puts the import dialogs and the scan reader behind provider interfaces, so that callers need not
 * know the dialog classes. The install() methods register a function-local static adapter, so
 * repeated calls hand over the same object. Start screens are returned to the caller and report
 * the chosen file through a callback, while the tracing, model and scan calls fill the caller's
 * output only on success.
 */
#include "app/ImportAdapters.h"

#include "core/dialogs/Prompts.h"
#include "dxf/dialogs/DXFWinDialog.h"
#include "dxf/dialogs/DxfStart.h"
#include "mesh/dialogs/ImportTextureDialog.h"

#include "mesh/ScanData.h"
#include "mesh/dialogs/StlImportDialog.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlStart.h"

void DxfImportAdapter::install()
{
    static DxfImportAdapter adapter;
    DxfImportProvider::setInstance(&adapter);
}

QDialog* DxfImportAdapter::makeStart(QWidget* parent, std::function<void(const QString&)> chosen)
{
    // The screen deletes itself once a button is pressed.
    auto* start = new DxfStart(parent);
    // Direct: the workspace runs inside the start screen's button press.
    QObject::connect(start, &DxfStart::fileChosen, start,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); }, Qt::DirectConnection);
    // Returned without being run here; showing it is up to the caller.
    return start;
}

void DxfImportAdapter::runWorkspace(QWidget* parent, const QString& path)
{
    DXFWinDialog workspace(parent, "ImportDXFDialog");
    workspace.exec(path);
}

void TracingImageAdapter::install()
{
    static TracingImageAdapter adapter;
    TracingImageProvider::setInstance(&adapter);
}

bool TracingImageAdapter::runTracingDialog(QWidget* parent, Choice& out)
{
    ImportTextureDialog dialog(parent, "Import", true);
    if (Prompts::instance().dialog(&dialog, QStringLiteral("ImportTextureDialog")) != QDialog::Accepted ||
        dialog.texture.isNull())
        return false;
    // A deep copy, so the caller's image shares no pixels with the dialog, which is destroyed on
    // return. After a cancel or with a null texture, `out` stays untouched.
    out.image = dialog.texture.copy();
    out.length = dialog.length;
    out.width = dialog.width;
    out.depth = dialog.depth;
    return true;
}

// ---- 3-D models, slices and probe scans ----

namespace {

// Returns a reference, so setRunner can replace the stored function; while it is empty, runWizard
// uses the wizard's own exec.
std::function<int(StlImportWizard&)>& slicerRunner()
{
    static std::function<int(StlImportWizard&)> run;
    return run;
}

// Keeps one dialog for the session's whole life, so a thickness set before run() is already in the
// dialog when it opens.
class ModelImportSession : public ModelImportProvider::Session {
public:
    explicit ModelImportSession(QWidget* parent) : m_dialog(parent, "Import", true) {}

    bool run(Pattern* out) override
    {
        // After Finish the dialog holds the final, trimmed relief.
        if (Prompts::instance().dialog(&m_dialog, QStringLiteral("StlImportDialog")) != QDialog::Accepted ||
            !m_dialog._pattern.body || m_dialog._pattern.width() <= 0 || m_dialog._pattern.height() <= 0)
            return false;
        *out = m_dialog._pattern;
        return true;
    }

    void setBoardThickness(double inches) override { m_dialog._boardThickness = inches; }

private:
    StlImportDialog m_dialog;
};

} // namespace

void ModelImportAdapter::install()
{
    static ModelImportAdapter adapter;
    ModelImportProvider::setInstance(&adapter);
}

std::unique_ptr<ModelImportProvider::Session> ModelImportAdapter::openModelImport(QWidget* parent)
{
    return std::make_unique<ModelImportSession>(parent);
}

bool ModelImportAdapter::readScan(const QString& path, Pattern* out, bool* incomplete)
{
    ScanData scan;
    // A file that reads well but yields no body also counts as failed. Both output pointers are
    // written only on success and must not be null then.
    if (!scan.read(path, true) || !scan.pattern.body)
        return false;
    *out = scan.pattern;
    *incomplete = scan.incomplete;
    return true;
}

void SlicerImportAdapter::install()
{
    static SlicerImportAdapter adapter;
    SlicerImportProvider::setInstance(&adapter);
}

QDialog* SlicerImportAdapter::makeStart(QWidget* parent, int mode, std::function<void(const QString&, int)> chosen)
{
    // The screen deletes itself once a button is pressed.
    auto* start = new StlStart(parent, mode == Dragster ? StlImportWizard::Dragster : StlImportWizard::ModelSlicing);
    // Direct, so `chosen` runs within the button press; a queued call would be lost if the screen
    // were deleted first. The mode passed on is the one the screen reports, not the `mode` it was
    // opened with.
    QObject::connect(start, &StlStart::fileChosen, start,
                     [chosen = std::move(chosen)](const QString& path, int chosenMode) { chosen(path, chosenMode); },
                     Qt::DirectConnection);
    return start;
}

void SlicerImportAdapter::setRunner(std::function<int(StlImportWizard&)> run)
{
    slicerRunner() = std::move(run);
}

bool SlicerImportAdapter::runWizard(const QString& path, int mode)
{
    // No parent: the wizard is a window of its own beside the main window.
    StlImportWizard wizard(mode == Dragster ? StlImportWizard::Dragster : StlImportWizard::ModelSlicing);
    if (slicerRunner()) {
        // fileChosen() takes no argument, so the path must be in fileName before the call.
        wizard.fileName = path;
        wizard.fileChosen();
        return slicerRunner()(wizard) == QDialog::Accepted;
    }
    return wizard.exec(path) == QDialog::Accepted;
}
