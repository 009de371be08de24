/*
 * Answers what the board views and the board editor ask of the main window by passing each request
 * to the part of the window that handles it. Requests take one of three ways: the shell for the
 * ribbon, status text, active view and panels; the window's controllers for tools, operations and
 * carving properties; and the selection host for carving records. A second object gives the
 * central-area panels similar answers, and it has to be installed before the vector group panel
 * opens. Modal questions run through Prompts, and those made here use the ribbon as parent.
 */
#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/DocumentTabsController.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardEditorLauncher.h"
#include "board/BoardHost.h"
#include "board/CarvingInfo.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/VectorGroupData.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "compiler/dialogs/VectorGroupWidget.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/SideDockController.h"
#include "mainwindow/StatusController.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/OperationsController.h"
#include "mainwindow/OperationDialogs.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "text/TextDialog.h"

#include <QAction>
#include <QObject>

#include <memory>
#include <utility>

namespace {

// The window's answers to the central-area panels (the vector group panel,
// the envelope and pattern trajectory editors): the active view, the tool,
// the central area, the carving list, the view options and the undo
// actions. Lives as the window's child and stays installed for the window's
// life.
class MainFormVectorGroupHost : public QObject, public VectorGroupHost {
public:
    // Making the object is enough to install it: the constructor registers it as the
    // VectorGroupHost instance, and the QObject parent deletes it along with the window.
    explicit MainFormVectorGroupHost(MainForm* window) : QObject(window), w(window) { setInstance(this); }

    QWidget* mainWindow() const override { return w; }
    BoardWin* activeWin() const override { return w->activeWin(); }
    void setActiveWin(BoardWin* view) override { w->documentTabs().setActiveWin(view); }
    void setTool(int tool) override { w->tools().setTool(tool); }
    void hideWindow(QWidget* widget) override { w->sideDock().hideWindow(widget); }
    void showWindow() override { w->sideDock().showWindow(); }
    bool hideCarvList() override { return w->sideDock().hideCarvList(); }
    void showCarvList(bool shown) override { w->sideDock().showCarvList(shown); }
    void saveBoardWinOptions() override { w->viewSettings().saveBoardWinOptions(); }
    // The grid and snapping controls follow the active view's options again.
    void setBoardWinOptions() override { w->viewSettings().setGridControls(); }
    void updateActions() override { w->updateActions(); }
    void setUndoState(Undo* history) override { w->editCommands().setUndoState(history); }
    void checkNoTexture() override
    {
        // Checked even while the action is disabled: the panel's view has no wood.
        w->commands().markOption("No Texture", true);
    }
    // A view that is null or not a BoardEditor is ignored. The surrogate is passed on as it is,
    // null included.
    void setSurrogate(BoardWin* view, BoardWin* surrogate) override
    {
        if (auto* editor = qobject_cast<BoardEditor*>(view))
            editor->setSurrogate(surrogate);
    }

private:
    // Also this object's QObject parent, so it is not owned here.
    MainForm* w;
};

} // namespace

// The three references are kept, not owned, so the shell, the form and the selection host must all
// outlive this object.
MainFormEditorHost::MainFormEditorHost(MainFormShell& window, MainForm& commands, BoardHost& selection)
    : m_window(window)
    , m_commands(commands)
    , m_selection(selection)
{
}

// ---- What every board view asks ----

void MainFormEditorHost::connectToolChanged(QObject* receiver, std::function<void(int tool)> onTool)
{
    // The receiver is the connection's context object: Qt drops the connection when the receiver
    // is destroyed, so the callback may use the receiver without a disconnect of its own.
    QObject::connect(&m_commands.tools(), &ToolsController::toolChanged, receiver, std::move(onTool));
}

bool MainFormEditorHost::isMainWindow(const QWidget* window) const
{
    // Only the ribbon window itself counts; its child widgets give false. The first test keeps a
    // null argument from matching a null ribbon.
    return window && window == m_window.ribbon();
}

int MainFormEditorHost::currentTool() const
{
    return m_commands.tools().currentTool();
}

bool MainFormEditorHost::viewLabelsChecked() const
{
    // The action's check mark is the only state read here; if the catalogue has no such action,
    // labels count as off.
    const QAction* labels = m_commands.commands().action(QStringLiteral("Toggle Constraint Labels"));
    return labels && labels->isChecked();
}

void MainFormEditorHost::setStatus(const QString& text)
{
    m_window.setStatus(text);
}

// Setting the text goes through the shell, but clearing it goes to the status controller, which
// also tracks the tasks below.
void MainFormEditorHost::clearStatus()
{
    m_commands.status().clearStatus();
}

// Both branches end at m_selection: a board has its record worked out by BoardCarving, while a
// null board sends the empty record of clearCarvingInfo.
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
    // Clearing means sending a default-made record with no board. The record lives on this stack
    // frame, so its address must not be kept after the call.
    CarvingInfo nothing;
    m_selection.setCarvingInfo(nullptr, &nothing);
}

void MainFormEditorHost::updateActions()
{
    m_window.refreshActions();
}

void MainFormEditorHost::trackTask(OfflineTask* task)
{
    // The cast only adds const; the task stays the caller's, and untrackTask takes the same
    // pointer.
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

// The catalogue owns the action. Callers should allow for null, as viewLabelsChecked does, since
// the lookup goes by name.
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
    // Kinds 1, 2 and 3 become question, information and critical; every other number, such as 0 or
    // 7, stays a warning. The return value is whatever Prompts answers, unchanged.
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
    // The editor is a hook that may be unset, and an unset hook or an empty list makes this call
    // do nothing.
    if (BoardEditorLauncher::profileEditor && !carvings.isEmpty())
        BoardEditorLauncher::profileEditor(surfaceType, carvings);
}

bool MainFormEditorHost::editPuff(Board* board, Carving* loadFrom, const QList<Carving*>& carvings)
{
    return m_commands.operations().editPuff(board, loadFrom, carvings);
}

// The view argument is unused. The node must be a CarvingVectorGroup that already carries
// VectorGroupData; a null node, another kind of carving or a group without data ends the call
// silently.
void MainFormEditorHost::openVectorGroupPanel(BoardWin*, CarvingNode* node)
{
    auto* group = dynamic_cast<CarvingVectorGroup*>(node);
    auto* current = group ? dynamic_cast<VectorGroupData*>(group->vectorGroupData) : nullptr;
    if (!current)
        return;
    // Two flags are in play: this one belongs to the group's data and is cleared before a copy is
    // taken, while group->changed below decides whether regions are rebuilt.
    current->changed = false;
    // After a member change the panel edits regions rebuilt from the
    // members' present outlines; otherwise a plain copy of the group's data.
    VectorGroupData* copy = nullptr;
    // With group->changed false, copy stays null and the panel is opened with the group alone.
    // With it true, init runs on the copy and not on the group's current data. The copy is handed
    // to open and is not deleted here.
    if (group->changed) {
        copy = new VectorGroupData(*current);
        copy->init(group);
    }
    // This must come before open, because the panel reaches the window through the installed host.
    ensurePanelHost();
    VectorGroupWidget::open(group, copy, &m_commands);
}

void MainFormEditorHost::ensurePanelHost()
{
    // The first call makes the host and later calls find it, so there is never a second one from
    // here. The pointer need not be stored: the constructor registers the object and the form owns
    // it.
    if (!VectorGroupHost::instance())
        new MainFormVectorGroupHost(&m_commands);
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
    // Gives null when the panel is absent or is not a TextDialog; runTextDialog accepts that null.
    return qobject_cast<TextDialog*>(m_window.panel(QLatin1String(SideDockController::TextDialogKey)));
}

int MainFormEditorHost::runTextDialog(TextDialog* dialog, BoardWin* view)
{
    // A missing dialog reports 0, the value of QDialog::Rejected, so callers see it as a cancel.
    if (!dialog)
        return 0;
    // The view is set only for the length of the modal run and cleared afterwards, so the dialog,
    // which can be shown again, does not hold a pointer to a view that may since have closed.
    dialog->execView = view;
    const int result = Prompts::instance().dialog(dialog, QStringLiteral("TextDialog"));
    dialog->execView = nullptr;
    return result;
}

// Returns true only when the dialog was accepted, and writes to answer only then; on every false
// return the caller's values are untouched.
bool MainFormEditorHost::keyholeDialog(Board* board, int face, KeyholeAnswer* answer)
{
    OperationDialogProvider* provider = OperationDialogProvider::instance();
    if (!board || !answer || !provider)
        return false;
    std::unique_ptr<KeyholeDialogIF> dialog = provider->createKeyholeDialog(board, face, m_window.ribbon());
    // The provider returns an interface, so it is cast across to QDialog to be run. The 1 is
    // QDialog::Accepted.
    if (!dialog || Prompts::instance().dialog(dynamic_cast<QDialog*>(dialog.get()), QStringLiteral("KeyholeDialog")) != 1)
        return false;
    // The values are read while the unique_ptr still holds the dialog, which is destroyed on
    // return.
    answer->bit = dialog->bit();
    answer->depth = dialog->depth();
    const TykMath::Vector2d slot = dialog->slotVector();
    answer->slot = QPointF(slot.x, slot.y);
    return true;
}
