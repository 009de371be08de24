#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/DocumentTabsController.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardHost.h"
#include "board/CarvingInfo.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/StatusController.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/OperationsController.h"
#include "mainwindow/OperationDialogs.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "text/TextDialog.h"

#include <QAction>

#include <memory>
#include <utility>

MainFormEditorHost::MainFormEditorHost(MainFormShell& window, MainForm& commands, BoardHost& selection)
    : m_window(window)
    , m_commands(commands)
    , m_selection(selection)
{
}

// ---- What every board view asks ----

void MainFormEditorHost::connectToolChanged(QObject* receiver, std::function<void(int tool)> onTool)
{
    QObject::connect(&m_commands.tools(), &ToolsController::toolChanged, receiver, std::move(onTool));
}

bool MainFormEditorHost::isMainWindow(const QWidget* window) const
{
    return window && window == m_window.ribbon();
}

int MainFormEditorHost::currentTool() const
{
    return m_commands.tools().currentTool();
}

bool MainFormEditorHost::viewLabelsChecked() const
{
    const QAction* labels = m_commands.commands().action(QStringLiteral("Toggle Constraint Labels"));
    return labels && labels->isChecked();
}

void MainFormEditorHost::setStatus(const QString& text)
{
    m_window.setStatus(text);
}

void MainFormEditorHost::clearStatus()
{
    m_commands.status().clearStatus();
}

void MainFormEditorHost::showCarvingInfo(Board* board)
{
    if (!board) {
        clearCarvingInfo();
        return;
    }
    BoardCarving::updateCarvingInfo(board, &m_selection);
}

void MainFormEditorHost::clearCarvingInfo()
{
    CarvingInfo nothing;
    m_selection.setCarvingInfo(nullptr, &nothing);
}

void MainFormEditorHost::updateActions()
{
    m_window.refreshActions();
}

void MainFormEditorHost::trackTask(OfflineTask* task)
{
    m_commands.status().trackTask(static_cast<const OfflineTask*>(task));
}

void MainFormEditorHost::untrackTask(OfflineTask* task)
{
    m_commands.status().untrackTask(static_cast<const OfflineTask*>(task));
}

// ---- What the board editor asks ----

void MainFormEditorHost::setTool(int tool)
{
    m_commands.tools().setTool(tool);
}

QWidget* MainFormEditorHost::mainWindow() const
{
    return m_window.ribbon();
}

BoardWin* MainFormEditorHost::activeWin() const
{
    return m_window.activeView();
}

BoardWin* MainFormEditorHost::slaveWin() const
{
    return m_commands.documentTabs().slaveWin();
}

bool MainFormEditorHost::resetToolAfterUse() const
{
    return m_commands.windowSettings().resetToolAfterUse();
}

bool MainFormEditorHost::autoJoin() const
{
    return m_commands.tools().autoJoin();
}

PatternTools* MainFormEditorHost::patternTools()
{
    return m_commands.sideDock().patternTools();
}

bool MainFormEditorHost::addEnabledActions(QMenu* menu, bool slicingBoard)
{
    return m_commands.commands().addEnabledActions(menu, slicingBoard);
}

QAction* MainFormEditorHost::pasteAction() const
{
    return m_commands.commands().action(QStringLiteral("Paste"));
}

void MainFormEditorHost::setGridControls()
{
    m_commands.viewSettings().setGridControls();
}

void MainFormEditorHost::editDrill(Carving* carving)
{
    m_commands.operations().editDrill(carving);
}

void MainFormEditorHost::editKeyhole(Carving* carving)
{
    m_commands.operations().editKeyhole(carving);
}

int MainFormEditorHost::message(int kind, int id, const QString& args, const QStringList& buttons,
                                int defaultButton, int escapeButton)
{
    Prompts::Kind k = Prompts::Kind::Warning;
    switch (kind) {
    case 1: k = Prompts::Kind::Question; break;
    case 2: k = Prompts::Kind::Information; break;
    case 3: k = Prompts::Kind::Critical; break;
    default: break;
    }
    return Prompts::instance().message(k, m_window.ribbon(), id, args, buttons, defaultButton, escapeButton);
}

void MainFormEditorHost::edgeProfile()
{
    m_commands.operations().edgeProfile();
}

void MainFormEditorHost::editMortise(CarvingGroup* group)
{
    m_commands.operations().editMortise(group);
}

void MainFormEditorHost::editDrillGroup(CarvingGroup* group)
{
    m_commands.operations().editDrillGroup(group);
}

void MainFormEditorHost::openTrajectoryPanel(Carving* carving)
{
    m_commands.operations().openTrajectoryPanel(carving);
}

int MainFormEditorHost::editPocketRegion(Board* board, Carving* carving)
{
    return m_commands.operations().editPocketRegion(board, carving);
}

void MainFormEditorHost::openProfileEditor(int surfaceType, const QList<Carving*>& carvings)
{
    m_commands.openProfileEditor(surfaceType, carvings);
}

bool MainFormEditorHost::editPuff(Board* board, Carving* loadFrom, const QList<Carving*>& carvings)
{
    return m_commands.operations().editPuff(board, loadFrom, carvings);
}

void MainFormEditorHost::openVectorGroupPanel(BoardWin* view, CarvingNode* group)
{
    m_commands.openVectorGroupPanel(view, group);
}

QList<QList<QPointF>> MainFormEditorHost::traceOutlines(Board* board, const QList<Carving*>& carvings, bool holes)
{
    return m_commands.operations().traceOutlines(board, carvings, holes);
}

// ---- The context toolbar ----

QAction* MainFormEditorHost::groupAction() const
{
    return m_commands.commands().action(QStringLiteral("Make Group"));
}

QAction* MainFormEditorHost::duplicateAction() const
{
    return m_commands.commands().action(QStringLiteral("Duplicate"));
}

QAction* MainFormEditorHost::deleteAction() const
{
    return m_commands.commands().action(QStringLiteral("Delete"));
}

bool MainFormEditorHost::carvingDepthEditable() const
{
    return m_commands.carvingProperties().carvingDepthEditable();
}

void MainFormEditorHost::focusCarvingDepth()
{
    m_commands.carvingProperties().focusCarvingDepth();
}

void MainFormEditorHost::editCutout()
{
    m_commands.carvingProperties().editCutoutActionActivated(false);
}

void MainFormEditorHost::editCopyArray()
{
    m_commands.carvingProperties().CopyOffsetAction_activated();
}

// ---- The text tool and the keyhole tool ----

TextDialog* MainFormEditorHost::textDialog()
{
    return qobject_cast<TextDialog*>(m_window.panel(QLatin1String(SideDockController::TextDialogKey)));
}

int MainFormEditorHost::runTextDialog(TextDialog* dialog, BoardWin* view)
{
    if (!dialog)
        return 0;
    dialog->execView = view;
    const int result = Prompts::instance().dialog(dialog, QStringLiteral("TextDialog"));
    dialog->execView = nullptr;
    return result;
}

bool MainFormEditorHost::keyholeDialog(Board* board, int face, KeyholeAnswer* answer)
{
    OperationDialogProvider* provider = OperationDialogProvider::instance();
    if (!board || !answer || !provider)
        return false;
    std::unique_ptr<KeyholeDialogIF> dialog = provider->createKeyholeDialog(board, face, m_window.ribbon());
    if (!dialog || Prompts::instance().dialog(dynamic_cast<QDialog*>(dialog.get()), QStringLiteral("KeyholeDialog")) != 1)
        return false;
    answer->bit = dialog->bit();
    answer->depth = dialog->depth();
    const TykMath::Vector2d slot = dialog->slotVector();
    answer->slot = QPointF(slot.x, slot.y);
    return true;
}
