// The main window's own life: its saved place restored on its first show,
// its settings written and every board closed before itself, and the
// shutdown of what it started.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/WindowSettings.h"

#include "core/TykSettings.h"
#include "mainwindow/WindowGeometry.h"
#include "web/NetworkManager.h"
#include "widgets/FractionEdit.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The window is placed from the saved geometry on its first show only: later
// shows (after a minimize, or a second window in tests) keep where it is.
bool geometryRestored = false;

} // namespace

// ---- Window geometry ----

void MainForm::showEvent(QShowEvent* event)
{
    RibbonMainWindow::showEvent(event);
    if (!geometryRestored) {
        geometryRestored = true;
        m_settings->restoreGeometry();
    }
}

// ---- Closing ----

void MainForm::closeEvent(QCloseEvent* event)
{
    // Written first: a close the user then cancels still keeps the layout.
    m_settings->recordSettings();
    if (!m_documentTabs->closeAllPages()) {
        // The user kept a board: the window and the boards after it stay.
        event->ignore();
        return;
    }
    // A client already shut down is not made again to be stopped.
    if (NetworkManager* network = NetworkManager::existing())
        network->abortAll();
    RibbonMainWindow::closeEvent(event);
}

void MainForm::changeEvent(QEvent* event)
{
    RibbonMainWindow::changeEvent(event);
}
