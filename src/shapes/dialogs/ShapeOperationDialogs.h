// The main window's operation dialogs made by this library: the drill dialog
// of a drill carving's edit, the keyhole dialog and the edge profile.
#pragma once

#include "mainwindow/OperationDialogs.h"

class ShapeOperationDialogs : public OperationDialogProvider {
public:
    std::unique_ptr<DrillDialogIF> createDrillDialog(Board* board, int face, QWidget* parent) override;
    std::unique_ptr<KeyholeDialogIF> createKeyholeDialog(Board* board, int face, QWidget* parent) override;
    std::unique_ptr<EdgeProfileDialogIF> createEdgeProfileDialog(QWidget* parent, bool metric) override;

    // Installs the one provider; idempotent.
    static void install();
};
