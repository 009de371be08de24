// Which board view the window's commands act on, the current tool, the
// program's cursors on the window, the side dock's collapse and the search
// for the pattern-sculpting program.
#include "mainwindow/MainForm.h"
#include "mainwindow/ToolsController.h"

#include "editor/BoardEditor.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "widgets/Cursors.h"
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

void MainForm::registerView(QWidget* page, ViewArea* mainHost, ViewArea* secondaryHost)
{
    m_pageHosts.insert(page, mainHost);
    m_hostPages.insert(mainHost, page);
    m_secondaryHosts.insert(mainHost, secondaryHost);
}

void MainForm::unregisterView(QWidget* page)
{
    ViewArea* host = m_pageHosts.take(page);
    if (!host)
        return;
    m_hostPages.remove(host);
    m_secondaryHosts.remove(host);
    if (m_viewHost == host)
        m_viewHost = nullptr;
}

namespace {

// The view that stands in for `view` while one of its edit panels is open, or null.
BoardWin* surrogateOf(const BoardWin* view)
{
    const auto* editor = qobject_cast<const BoardEditor*>(view);
    return editor ? editor->surrogate : nullptr;
}

BoardWin* hostedBoardView(const ViewArea* host)
{
    return host ? qobject_cast<BoardWin*>(host->child()) : nullptr;
}

} // namespace

BoardWin* MainForm::activeWin() const
{
    if (!m_tabWidget)
        return nullptr;
    BoardWin* view = hostedBoardView(mainHostOf(m_tabWidget->currentWidget()));
    if (BoardWin* standIn = surrogateOf(view))
        return standIn;
    return view;
}

BoardWin* MainForm::slaveWin() const
{
    BoardWin* active = activeWin();
    if (!active)
        return nullptr;
    ViewArea* secondary = secondaryHostOf(qobject_cast<ViewArea*>(active->parentWidget()));
    return secondary ? qobject_cast<BoardWin*>(secondary->child()) : nullptr;
}

void MainForm::windowActivated(QWidget* page)
{
    if (qobject_cast<StartWizard*>(page) || (!page && !m_viewHost))
        return;
    // Each concern hears of the view in front here, in the order it always
    // has. Two hear twice: the view settings show the grid before the page's
    // host changes and the board's finish after Board Setup; the commands are
    // evaluated once the host changed and again with the page's own board.
    setGridControls();
    BoardWin* view = showPageHost(page);
    Board* board = view ? view->board() : nullptr;
    updateActions(activeWin());
    updateBoardOptions(nullptr);
    showCompileOptions(board);
    updateCarvingBitButtons(board);
    {
        CommandRegistry::Context activated = commandContext(activeWin());
        activated.pageBoard = board;
        m_commands->refresh(CommandRegistry::Activated, activated);
    }
    showPageCommands(page);
    setBoardControls(board);
    setFinishControls(board);
    showViewFinish(view);
    m_tools->activeViewChanged();
    emit winChanged(view);
}

BoardWin* MainForm::showPageHost(QWidget* page)
{
    ViewArea* newHost = mainHostOf(page);
    // A stand-in view hears when its document stops and starts being shown.
    if (BoardWin* standIn = surrogateOf(hostedBoardView(m_viewHost)))
        emit standIn->shownChanged(false);
    m_viewHost = newHost;
    if (BoardWin* standIn = surrogateOf(hostedBoardView(m_viewHost)))
        emit standIn->shownChanged(true);
    return hostedBoardView(m_viewHost);
}

void MainForm::showCompileOptions(const Board* board)
{
    if (board) {
        if (m_machineBox) {
            const int index = m_machineBox->findText(board->machineTarget, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                m_machineBox->setCurrentIndex(index);
        }
        const bool newerLine = board->isTarvish() || board->isTarvish2();
        if (m_cleaningPassBox) {
            m_cleaningPassBox->setEnabled(true);
            m_cleaningPassBox->setToolTip(tr("Use cleaning pass for rasters"));
            m_cleaningPassBox->setChecked(board->cleaningPass);
        }
        if (m_skipRastersBox) {
            m_skipRastersBox->setEnabled(newerLine);
            m_skipRastersBox->setChecked(newerLine && board->skipRaster);
        }
    } else if (m_skipRastersBox) {
        m_skipRastersBox->setEnabled(false);
        m_skipRastersBox->setChecked(false);
    }
}

void MainForm::showPageCommands(const QWidget* page)
{
    if (m_closeButton)
        m_closeButton->setVisible(page != nullptr);
    // The input bar's Flatten and Pierced boxes follow the page by their
    // rules, evaluated for the page just before.
}

void MainForm::showViewFinish(BoardWin* view)
{
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    view->setSurfaceProperties(GLWin::Finish(qBound(0, board->finish, int(GLWin::HighGloss))));
    board->setFullResPreview(false, true);
    updateBoardOptions(nullptr);
    view->update(false);
}

void MainForm::setMainCursors(QWidget* widget, const QCursor* cursor)
{
    setWidgetCursors(widget, cursor);
}

void MainForm::locationDockTabWidget(Qt::DockWidgetArea area)
{
    m_dockLeft = area == Qt::LeftDockWidgetArea;
    m_form.dockTabWidget->setTabIcon(0, m_dockCollapsed == m_dockLeft ? m_minimizeIcon : m_maximizeIcon);
}

void MainForm::dockTabWidgetChanged(int index)
{
    if (index != 0)
        return;
    QDockWidget* dock = m_form.dockWidget;
    static int firstMaximumWidth = -1;
    static QSize savedSize;
    if (firstMaximumWidth < 0)
        firstMaximumWidth = dock->maximumWidth();
    m_dockCollapsed = !m_dockCollapsed;
    if (!m_dockCollapsed) {
        dock->setMaximumWidth(firstMaximumWidth);
        dock->resize(savedSize);
    } else {
        savedSize = dock->size();
        dock->setMaximumWidth(36);
    }
    m_form.dockTabWidget->setTabIcon(0, m_dockCollapsed == m_dockLeft ? m_minimizeIcon : m_maximizeIcon);
    m_form.dockTabWidget->setCurrentIndex(1);
}

void MainForm::showPatternTab()
{
    QObject* libraries = panel(QLatin1String(LibrariesPanelKey));
    auto* page = qobject_cast<QWidget*>(libraries);
    if (!page)
        return;
    const int index = m_form.dockTabWidget->indexOf(page);
    if (index >= 0)
        m_form.dockTabWidget->setCurrentIndex(index);
    emit patternsPageAsked();
}

