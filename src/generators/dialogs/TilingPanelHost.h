// What the main window's tiling dialog asks of the tiling panel: the full
// form on a board, and letting go of that board before it is freed.
// Installed once at start-up.
#pragma once

#include "mainwindow/providers/TilingPanelProvider.h"

class TilingPanelHost : public TilingPanelProvider {
public:
    static void install();

    QWidget* makeTilingPanel(Board* board, QWidget* parent, std::function<void()> changed) override;
    void releaseBoard(QWidget* panel) override;
};
