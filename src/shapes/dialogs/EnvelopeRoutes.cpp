/*
 * Connects the board's launcher to the envelope panel through a callback that finds a main window,
 * readies its panel host and reports whether a panel opened.
 */
#include "shapes/dialogs/EnvelopeRoutes.h"

#include "board/BoardEditorLauncher.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormEditorHost.h"
#include "shapes/dialogs/EnvelopeEditWidget.h"

#include <QApplication>

void EnvelopeRoutes::install()
{
    BoardEditorLauncher::envelopeEditor = [](Carving* carving) {
        // The main window hosts the panel in its central area.
        MainForm* window = qobject_cast<MainForm*>(QApplication::activeWindow());
        // Reached with no match when a dialog or nothing is active; the first main window found is
        // then kept.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!window)
                window = qobject_cast<MainForm*>(w);
        if (window)
            window->editorHost().ensurePanelHost();
        VectorGroupHost* host = VectorGroupHost::instance();
        return EnvelopeEditWidget::open(carving, host ? host->mainWindow() : window) != nullptr;
    };
}
