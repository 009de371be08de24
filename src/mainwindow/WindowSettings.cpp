/*
 * Carries the main window's state from one run to the next through TykSettings. Restoring is split
 * in two: restoreSettings hands the layout and options to the window and the parts, and
 * restoreGeometry places the window. Saving is one path, since recordSettings calls recordGeometry
 * itself. A pending reset changes only what recordGeometry writes, while the reset-tool option is
 * held here between reading and writing.
 */
#include "mainwindow/WindowSettings.h"

#include "core/Cache.h"
#include "core/TykSettings.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "mainwindow/SideDockController.h"
#include "mainwindow/ViewSettingsController.h"
#include "mainwindow/WindowGeometry.h"
#include "platform/ribbon/RibbonMainWindow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

// The parts are held by reference, so the controllers must outlive this object.
WindowSettings::WindowSettings(MainFormShell& window, Parts parts)
    : m_window(window)
    , m_parts(std::move(parts))
{
}

// ---- Settings ----

void WindowSettings::restoreSettings()
{
    RibbonMainWindow* window = m_window.ribbon();
    TykSettings settings;
    // Without the key the layout stays as the window was built. The 0 is a version number that
    // must equal the one recordGeometry passes to saveState, or the saved layout is refused.
    if (settings.contains(QStringLiteral("/windowState")))
        window->restoreState(settings.value(QStringLiteral("/windowState")).toByteArray(), 0);

    m_parts.viewSettings.restoreSettings(settings);
    // The member is set first, so the option holds even while the page's box does not exist yet.
    m_resetTool = settings.value(QStringLiteral("/state/general/resetTool"), true).toBool();
    if (QCheckBox* box = m_parts.resetToolBox())
        box->setChecked(m_resetTool);

    // The default of -1 means no budget was saved, and the cache keeps its size. The sign is
    // tested before the cast because unsigned(-1) would be a huge budget; a saved 0 is passed on.
    if (renderCache) {
        const int budget = settings.value(QStringLiteral("/state/general/renderCache"), -1).toInt();
        if (budget >= 0)
            renderCache->setMaxSize(unsigned(budget));
    }

    m_parts.startScreen.setShowOnStartup(settings.value(QStringLiteral("/startwizard/startup"), true).toBool());
    m_parts.boardSetup.setStandardUnits(settings.value(QStringLiteral("/state/general/standard"), true).toBool());
    m_parts.sideDock.setProfileDockPreference(
        settings.value(QStringLiteral("/state/profile/dockPreference"), 0).toInt());
}

void WindowSettings::recordSettings()
{
    TykSettings settings;
    settings.setValue(QStringLiteral("/startwizard/startup"), m_parts.startScreen.showOnStartup());
    // Uses its own TykSettings object. After a reset request the view settings and the reset-tool
    // option below are still written with their current values.
    recordGeometry();
    m_parts.viewSettings.recordSettings(settings);
    settings.setValue(QStringLiteral("/state/general/resetTool"), m_resetTool);
}

// ---- Window geometry ----

void WindowSettings::restoreGeometry()
{
    RibbonMainWindow* window = m_window.ribbon();
    TykSettings settings;
    const QRect saved = WindowGeometry::savedRect(settings.value(QStringLiteral("/window/x"), 0).toInt(),
        settings.value(QStringLiteral("/window/y"), 0).toInt(),
        settings.value(QStringLiteral("/window/width"), WindowGeometry::defaultWidth).toInt(),
        settings.value(QStringLiteral("/window/height"), WindowGeometry::defaultHeight).toInt());
    // Keeps the order of screens(), so the primary screen's index below is valid in this list too.
    QList<QRect> available;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        available.append(screen->availableGeometry());
    // indexOf gives -1 when the primary screen is not in the list; that becomes 0, the first
    // screen.
    const int primary = std::max<qsizetype>(0, screens.indexOf(QGuiApplication::primaryScreen()));
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    // With a client top of 131 and a frame top of 100 the upper margin is 31. When both rectangles
    // are equal the margins are 0, and fit falls back to its defaults of 34 and 4.
    const WindowGeometry::Frame margins {client.top() - frame.top(), frame.bottom() - client.bottom()};
    const QRect placed = WindowGeometry::fit(saved, margins, available, primary);
    // The flags are cleared before the rectangle is set, so that it applies to the window in its
    // normal state.
    window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window->setGeometry(placed);
    // A window closed maximized comes back maximized, over the normal
    // rectangle it goes back to when the user restores it.
    if (settings.value(QStringLiteral("/window/maximized"), false).toBool())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void WindowSettings::recordGeometry()
{
    RibbonMainWindow* window = m_window.ribbon();
    TykSettings settings;
    // Returns before the current rectangle and layout are read, so they cannot overwrite the
    // defaults.
    if (m_resetRequested) {
        // The next start comes up with the default size and layout.
        settings.setValue(QStringLiteral("/window/x"), 0);
        settings.setValue(QStringLiteral("/window/y"), 0);
        settings.setValue(QStringLiteral("/window/width"), WindowGeometry::defaultWidth);
        settings.setValue(QStringLiteral("/window/height"), WindowGeometry::defaultHeight);
        settings.setValue(QStringLiteral("/window/screen"), 0);
        settings.setValue(QStringLiteral("/window/maximized"), false);
        settings.setValue(QStringLiteral("/window/fullScreen"), false);
        // The key still exists on the next start, but an empty state restores nothing and the
        // built layout stays.
        settings.setValue(QStringLiteral("/windowState"), QByteArray());
        return;
    }
    const bool maximized = window->isMaximized();
    const bool fullScreen = window->isFullScreen();
    // A maximized window keeps the size it had before, and that is the size
    // the next start restores.
    const QRect rect = maximized || fullScreen ? window->normalGeometry() : window->geometry();
    // These are client-area values, matching the setGeometry call in restoreGeometry; frame
    // positions would shift the window at each start. A 1024 by 768 window closed maximized writes
    // 1024 and 768 here.
    settings.setValue(QStringLiteral("/window/x"), rect.x());
    settings.setValue(QStringLiteral("/window/y"), rect.y());
    settings.setValue(QStringLiteral("/window/width"), rect.width());
    settings.setValue(QStringLiteral("/window/height"), rect.height());
    settings.setValue(QStringLiteral("/window/screen"), int(QGuiApplication::screens().indexOf(window->screen())));
    settings.setValue(QStringLiteral("/window/maximized"), maximized);
    settings.setValue(QStringLiteral("/window/fullScreen"), fullScreen);
    settings.setValue(QStringLiteral("/windowState"), window->saveState(0));
}
