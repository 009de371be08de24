// The main window's own life: where it comes back on the screens, the view
// settings it keeps between runs, closing every board before itself and the
// shutdown of what it started.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "mainwindow/ViewSettingsController.h"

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
        restoreGeometry();
    }
}

void MainForm::restoreGeometry()
{
    TykSettings settings;
    const QRect saved = WindowGeometry::savedRect(
        settings.value(QStringLiteral("/window/x"), 0).toInt(), settings.value(QStringLiteral("/window/y"), 0).toInt(),
        settings.value(QStringLiteral("/window/width"), WindowGeometry::defaultWidth).toInt(),
        settings.value(QStringLiteral("/window/height"), WindowGeometry::defaultHeight).toInt());
    QList<QRect> available;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        available.append(screen->availableGeometry());
    const int primary = std::max<qsizetype>(0, screens.indexOf(QGuiApplication::primaryScreen()));
    const QRect client = geometry();
    const QRect frame = frameGeometry();
    const WindowGeometry::Frame margins{client.top() - frame.top(), frame.bottom() - client.bottom()};
    const QRect placed = WindowGeometry::fit(saved, margins, available, primary);
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setGeometry(placed);
    // A window closed maximized comes back maximized, over the normal
    // rectangle it goes back to when the user restores it.
    if (settings.value(QStringLiteral("/window/maximized"), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainForm::recordGeometry()
{
    TykSettings settings;
    if (m_resetGeometry) {
        // The next start comes up with the default size and layout.
        settings.setValue(QStringLiteral("/window/x"), 0);
        settings.setValue(QStringLiteral("/window/y"), 0);
        settings.setValue(QStringLiteral("/window/width"), WindowGeometry::defaultWidth);
        settings.setValue(QStringLiteral("/window/height"), WindowGeometry::defaultHeight);
        settings.setValue(QStringLiteral("/window/screen"), 0);
        settings.setValue(QStringLiteral("/window/maximized"), false);
        settings.setValue(QStringLiteral("/window/fullScreen"), false);
        settings.setValue(QStringLiteral("/windowState"), QByteArray());
        return;
    }
    const bool maximized = isMaximized();
    const bool fullScreen = isFullScreen();
    // A maximized window keeps the size it had before, and that is the size
    // the next start restores.
    const QRect rect = maximized || fullScreen ? normalGeometry() : geometry();
    settings.setValue(QStringLiteral("/window/x"), rect.x());
    settings.setValue(QStringLiteral("/window/y"), rect.y());
    settings.setValue(QStringLiteral("/window/width"), rect.width());
    settings.setValue(QStringLiteral("/window/height"), rect.height());
    settings.setValue(QStringLiteral("/window/screen"), int(QGuiApplication::screens().indexOf(screen())));
    settings.setValue(QStringLiteral("/window/maximized"), maximized);
    settings.setValue(QStringLiteral("/window/fullScreen"), fullScreen);
    settings.setValue(QStringLiteral("/windowState"), saveState(0));
}

// ---- Settings ----

void MainForm::recordSettings()
{
    TykSettings settings;
    settings.setValue(QStringLiteral("/startwizard/startup"), m_startHost->showOnStartup());
    recordGeometry();
    m_viewSettings->recordSettings(settings);
    settings.setValue(QStringLiteral("/state/general/resetTool"), m_resetTool);
}

// ---- Closing ----

void MainForm::closeEvent(QCloseEvent* event)
{
    // Written first: a close the user then cancels still keeps the layout.
    recordSettings();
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

// ---- Carving depth field ----

void MainForm::focusCarvingDepth()
{
    if (!carvingDepthEditable())
        return;
    m_depthEdit->setFocus(Qt::OtherFocusReason);
    m_depthEdit->selectAll();
}

bool MainForm::carvingDepthEditable() const
{
    return m_depthEdit && m_depthEdit->isEnabled();
}
