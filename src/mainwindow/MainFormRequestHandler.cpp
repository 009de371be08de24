/*
 * Carries out what another start of the program asks for: a mode number decides whether the paths
 * are opened in the window, imported as collections or taken as the source and target of a
 * conversion. Opening goes through the shell and importing through the function given at
 * construction, so the window must outlive this object.
 */
#include "mainwindow/MainFormRequestHandler.h"

#include "mainwindow/MainFormShell.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonMainWindow.h"

#include <utility>

MainFormRequestHandler::MainFormRequestHandler(MainFormShell& window, CollectionImport importCollection)
    : m_window(window)
    , m_importCollection(std::move(importCollection))
{
}

void MainFormRequestHandler::processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths)
{
    qWarning("processIpcOpenRequest: called with mode: %u", mode);
    switch (mode) {
    case 0:
        // Each path is tried in turn whatever became of the one before, since the result of the
        // call is not looked at.
        for (const QString& path : std::as_const(paths))
            m_window.openFile(path, false, false, 0.0, 0.0);
        break;
    case 2:
        for (const QString& path : std::as_const(paths))
            m_importCollection(path);
        break;
    case 4:
        // The source comes first and the target second; with any other number of paths nothing is
        // read or written.
        if (paths.size() == 2) {
            Pattern pattern;
            if (!pattern.load(paths.at(0), true))
                qWarning("Read of %s failed", qPrintable(paths.at(0)));
            else if (!pattern.save(paths.at(1)))
                qWarning("Save to %s failed", qPrintable(paths.at(1)));
        }
        break;
    case 5:
        qWarning("processIpcOpenRequest: test mode not implemented.");
        break;
    default:
        qWarning("processIpcOpenRequest: invalid mode.");
        break;
    }
}

void MainFormRequestHandler::userNotify()
{
    RibbonMainWindow* window = m_window.ribbon();
    if (window->isMinimized())
        window->showNormal();
    // Restoring comes first, because raising a minimized window does not unfold it.
    window->raise();
    window->activateWindow();
}
