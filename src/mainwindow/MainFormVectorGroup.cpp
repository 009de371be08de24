// The vector group editor in the main window: the board view's vector group
// action opens the panel, and the window answers the panel's requests (the
// active view, the tool, the central area, the carving list, the view
// options and the undo actions) through VectorGroupHost.
#include "mainwindow/MainForm.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/SideDockController.h"
#include "mainwindow/ToolsController.h"

#include "board/BoardEditorLauncher.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/VectorGroupData.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "compiler/dialogs/VectorGroupWidget.h"
#include "editor/BoardEditor.h"

#include <QAction>
#include <QObject>

namespace {

// Lives as the window's child and stays installed for the window's life.
class MainFormVectorGroupHost : public QObject, public VectorGroupHost {
public:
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
    void setSurrogate(BoardWin* view, BoardWin* surrogate) override
    {
        if (auto* editor = qobject_cast<BoardEditor*>(view))
            editor->setSurrogate(surrogate);
    }

private:
    MainForm* w;
};

} // namespace

void MainForm::ensurePanelHost()
{
    if (!VectorGroupHost::instance())
        new MainFormVectorGroupHost(this);
}

void MainForm::openVectorGroupPanel(BoardWin*, CarvingNode* node)
{
    auto* group = dynamic_cast<CarvingVectorGroup*>(node);
    auto* current = group ? dynamic_cast<VectorGroupData*>(group->vectorGroupData) : nullptr;
    if (!current)
        return;
    current->changed = false;
    // After a member change the panel edits regions rebuilt from the
    // members' present outlines; otherwise a plain copy of the group's data.
    VectorGroupData* copy = nullptr;
    if (group->changed) {
        copy = new VectorGroupData(*current);
        copy->init(group);
    }
    ensurePanelHost();
    VectorGroupWidget::open(group, copy, this);
}

void MainForm::openProfileEditor(int surfaceType, const QList<Carving*>& carvings)
{
    if (BoardEditorLauncher::profileEditor && !carvings.isEmpty())
        BoardEditorLauncher::profileEditor(surfaceType, carvings);
}
