// The new active view reaching every concern in its fixed order.
#include "mainwindow/MainForm.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/CompileController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/ViewSettingsController.h"

#include "editor/BoardEditor.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "widgets/StartWizard.h"
#include "widgets/ViewArea.h"

#include "board/Board.h"
#include "core/TykSettings.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QTabWidget>
#include <QToolButton>

BoardWin* MainForm::activeWin() const
{
    return m_documentTabs ? m_documentTabs->activeWin() : nullptr;
}

void MainForm::windowActivated(QWidget* page)
{
    if (qobject_cast<StartWizard*>(page) || (!page && !m_documentTabs->currentViewHost()))
        return;
    // Each concern hears of the view in front here, in the order it always
    // has. Two hear twice: the view settings show the grid before the page's
    // host changes and the board's finish after Board Setup; the commands are
    // evaluated once the host changed and again with the page's own board.
    m_viewSettings->setGridControls();
    BoardWin* view = m_documentTabs->showPageHost(page);
    Board* board = view ? view->board() : nullptr;
    updateActions(activeWin());
    m_viewSettings->updateBoardOptions(nullptr);
    m_compiling->showCompileOptions(board);
    m_carvingProps->updateCarvingBitButtons(board);
    {
        CommandRegistry::Context activated = m_commands->context(activeWin());
        activated.pageBoard = board;
        m_commands->refresh(CommandRegistry::Activated, activated);
    }
    // The input bar's Flatten and Pierced boxes followed the page by their
    // rules just before; the tabs' close button shows while a page is open.
    m_documentTabs->showCloseButton(page);
    m_boardSetup->activeViewChanged(board);
    m_viewSettings->showViewFinish(view);
    m_tools->activeViewChanged();
    emit winChanged(view);
}

