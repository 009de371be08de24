/*
 * Gives the board a function that has the main window, if there is one, prepare its panel host,
 * then opens the trajectory panel on a carving and returns whether it opened.
 */
#include "shapes/dialogs/PatternTrajectoryRoutes.h"

#include "board/BoardEditorLauncher.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormEditorHost.h"
#include "shapes/dialogs/PatternTrajectoryWidget.h"

void PatternTrajectoryRoutes::install()
{
    BoardEditorLauncher::trajectoryEditor = [](Carving* carving) {
        // The main window hosts the panel in its central area.
        MainForm* window = EditWin2d::hostingWindow();
        if (window)
            window->editorHost().ensurePanelHost();
        // Without a group host the hosting window, possibly null, becomes the parent.
        VectorGroupHost* host = VectorGroupHost::instance();
        return PatternTrajectoryWidget::open(carving, host ? host->mainWindow() : window) != nullptr;
    };
}
