/*
 * Passes each request on to the window or to the part of it that does the work, fetching that part
 * anew at every call, so no pointer to a part is kept here. The parts must therefore exist by the
 * time a request arrives, though not when the adapter is made.
 */
#include "mainwindow/MainFormShellAdapter.h"
#include "mainwindow/DocumentTabsController.h"

#include "mainwindow/MainForm.h"
#include "mainwindow/SideDockController.h"
#include "mainwindow/StatusController.h"

#include "core/MachineTargets.h"

// The machine targets are created with the window as parent, so the window deletes them and the
// adapter must not.
MainFormShellAdapter::MainFormShellAdapter(MainForm& window)
    : m_window(window)
    , m_machineTargets(new MachineTargets(&window))
{
}

RibbonMainWindow* MainFormShellAdapter::ribbon() const
{
    // The address of a reference, so callers never get null here, unlike from activeView().
    return &m_window;
}

BoardWin* MainFormShellAdapter::activeView() const
{
    return m_window.activeWin();
}

void MainFormShellAdapter::openBoard(Board* board)
{
    m_window.documentTabs().createWin(board, nullptr, false);
}

bool MainFormShellAdapter::openFile(const QString& path, bool rememberFolder, bool asTemplate, double width,
                                    double height)
{
    return m_window.fileOpen(path, rememberFolder, asTemplate, width, height);
}

void MainFormShellAdapter::sendSelectionRecord(CarvingInfo* info, bool readControls)
{
    m_window.sendCarvingInfo(info, readControls);
}

QObject* MainFormShellAdapter::panel(const QString& key) const
{
    return m_window.sideDock().panel(key);
}

void MainFormShellAdapter::refreshActions()
{
    m_window.updateActions();
}

void MainFormShellAdapter::setStatus(const QString& text)
{
    m_window.status().setStatus(text);
}

MachineTargets* MainFormShellAdapter::machineTargets() const
{
    return m_machineTargets;
}
