/*
 * Forwards each of the board's requests to the part of the window that carries it out, and keeps
 * nothing but two references. The selection record and the panel lookup go through the shell, the
 * rest through controllers reached from the main window. Both references must outlive this object,
 * since they are used without a check on each call.
 */
#include "mainwindow/MainFormBoardHost.h"

#include "library/dialogs/PatternTools.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/FontsController.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/StatusController.h"

MainFormBoardHost::MainFormBoardHost(MainFormShell& window, MainForm& commands)
    : m_window(window)
    , m_commands(commands)
{
}

void MainFormBoardHost::trackTask(const OfflineTask* task)
{
    m_commands.status().trackTask(task);
}

void MainFormBoardHost::untrackTask(const OfflineTask* task)
{
    m_commands.status().untrackTask(task);
}

void MainFormBoardHost::blockInput(bool block)
{
    m_commands.status().blockInput(block);
}

void MainFormBoardHost::setFullResPreview(bool on)
{
    m_commands.viewSettings().setFullResPreview(on);
}

void MainFormBoardHost::sendCarvingInfo(CarvingInfo* info, bool readControls)
{
    m_window.sendSelectionRecord(info, readControls);
}

void MainFormBoardHost::setCarvingInfo(Board* board, CarvingInfo* info)
{
    m_commands.carvingProperties().setCarvingInfo(board, info);
}

void MainFormBoardHost::showLaserSettings(const CarvingInfo* info)
{
    m_commands.laserPage().showLaserSettings(info);
}

void MainFormBoardHost::showPatternTab()
{
    m_commands.sideDock().showPatternTab();
}

ColWidget* MainFormBoardHost::colWidget()
{
    // The panel is found by key on each call. The cast gives null for a missing panel and for one
    // of another type alike, so a caller has to expect null.
    auto* tools = qobject_cast<PatternTools*>(m_window.panel(QLatin1String(SideDockController::PatternToolsKey)));
    return tools ? tools->colWidget() : nullptr;
}

bool MainFormBoardHost::verifyFont(const QFont* font, const QString& patternName)
{
    return m_commands.fonts().verifyFont(font, patternName);
}
