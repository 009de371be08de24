// The main window's way into the template catalogue: opening packed
// templates and preparing a template's board as a new project.
#pragma once

#include "mainwindow/FileProviders.h"

class TemplateCatalogAdapter : public TemplateCatalogProvider {
public:
    // Installs the one adapter; idempotent.
    static void install();

    bool available() const override;
    bool skipToBoard(Fio* fio) override;
    void unlockCutouts(Board* board, bool recordUndo) override;
    void repairShrunkRise(Board* board) override;
    bool scaleBoard(Board* board, double width, double height) override;
};
