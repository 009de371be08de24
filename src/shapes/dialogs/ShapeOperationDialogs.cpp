#include "shapes/dialogs/ShapeOperationDialogs.h"

#include "shapes/dialogs/EdgeProfileDialog.h"
#include "shapes/dialogs/HoleDialogAdapters.h"
#include "shapes/dialogs/KeyholeDialog.h"

// Lengths in the board's measure unit, as the window's drill edit passes them.
std::unique_ptr<DrillDialogIF> ShapeOperationDialogs::createDrillDialog(Board* board, int face, QWidget* parent)
{
    if (!board)
        return nullptr;
    return std::make_unique<MeasureDrillDialog>(board, face, parent);
}

// Depth and length in inches, the slot in board units: the dialog's own.
std::unique_ptr<KeyholeDialogIF> ShapeOperationDialogs::createKeyholeDialog(Board* board, int face,
                                                                            QWidget* parent)
{
    if (!board)
        return nullptr;
    return std::make_unique<KeyholeDialog>(board, face, parent, "KeyholeDialog", true);
}

std::unique_ptr<EdgeProfileDialogIF> ShapeOperationDialogs::createEdgeProfileDialog(QWidget* parent,
                                                                                    bool metric)
{
    auto dialog = std::make_unique<EdgeProfileDialog>(parent, metric);
    dialog->setObjectName(QStringLiteral("EdgeProfileDialog"));
    return dialog;
}

void ShapeOperationDialogs::install()
{
    static ShapeOperationDialogs provider;
    OperationDialogProvider::setInstance(&provider);
}
