#include "shapes/dialogs/ShapeOperationDialogs.h"

#include "shapes/dialogs/EdgeProfileDialog.h"

std::unique_ptr<DrillDialogIF> ShapeOperationDialogs::createDrillDialog(Board*, int, QWidget*)
{
    return nullptr;
}

std::unique_ptr<KeyholeDialogIF> ShapeOperationDialogs::createKeyholeDialog(Board*, int, QWidget*)
{
    return nullptr;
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
