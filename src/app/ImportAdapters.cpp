#include "app/ImportAdapters.h"

#include "dxf/dialogs/DXFWinDialog.h"
#include "dxf/dialogs/DxfStart.h"
#include "mainwindow/Prompts.h"
#include "mesh/dialogs/ImportTextureDialog.h"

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
    out.image = dialog.texture.copy();
    out.length = dialog.length;
    out.width = dialog.width;
    out.depth = dialog.depth;
    return true;
}
