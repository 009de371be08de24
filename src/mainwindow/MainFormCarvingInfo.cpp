// The board commands of the carving pages and tool bars (skipping rasters,
// the bit buttons of the newer machine line) and the window's seam to the
// carving properties: every record sent to the selection goes through
// sendCarvingInfo.
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/CarvingPropertyParts.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/CompileController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/PanelRegistry.h"

#include "board/Board.h"
#include "core/Undo.h"
#include "mainwindow/ComboToolButton.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QToolButton>

#include <algorithm>

using namespace CarvingProperties;

void MainForm::sendCarvingInfo(CarvingInfo* info, bool readControls)
{
    // The controller gets the record as a raw pointer, along with the flag, and this wrapper
    // neither checks nor deletes it. Records for the selection should keep coming through here, so
    // that there stays one seam to the controller.
    m_carvingProps->apply(info, readControls);
}

// ---- Board and view commands ----

void MainForm::updateComboButtons()
{
    for (ComboToolButton* button : findChildren<ComboToolButton*>())
        button->updateDefaultAction();
}

// Each callback captures the window and reads its members only when it runs, so the controllers
// named below need not exist yet when this is called, but they must by the time a callback fires.
// The callbacks must not run after the window is gone.
CarvingPropertiesController::Peers MainForm::makeCarvingPropertiesPeers()
{
    using Controller = CarvingPropertiesController;
    Controller::Peers peers;
    // The context takes the address of the caller's record, so it is good only while this call
    // lasts.
    peers.refreshRecord = [this](BoardWin* view, const CarvingInfo& record, Board* recordBoard) {
        CommandRegistry::Context context = m_commands->context(view);
        context.record = &record;
        context.recordBoard = recordBoard;
        m_commands->refresh(CommandRegistry::Record, context);
    };
    // The window keeps ownership; the caller gets a plain pointer that may be null before the host
    // is made.
    peers.boardHost = [this]() -> BoardHost* { return m_boardHost.get(); };
    peers.showLaser = [this](const CarvingInfo* record) { m_laserPage->showLaserSettings(record); };
    // Without a recent files page the request is dropped.
    peers.enableRecentFiles = [this](bool enabled) {
        if (RibbonRecentFilesPage* recent = m_files->recentFilesPage())
            recent->setEnabled(enabled);
    };
    peers.updateComboButtons = [this] { updateComboButtons(); };
    // A repeated "on" must not stack connections, or one tool change would call hideTilt several
    // times. Qt can detect the duplicate because the slot is a member function and not a lambda;
    // so on, on, off leaves nothing connected.
    peers.watchToolForTilt = [this](bool on) {
        if (on)
            connect(m_tools.get(), &ToolsController::toolChanged, m_carvingProps.get(), &Controller::hideTilt,
                    Qt::UniqueConnection);
        else
            disconnect(m_tools.get(), &ToolsController::toolChanged, m_carvingProps.get(), &Controller::hideTilt);
    };
    peers.createPanel = [this](const QString& key) { return PanelRegistry::create(key, *this, this); };
    return peers;
}
