// The main window's answers to what every board view asks of it (ViewHost)
// and what the board editor asks beyond that (EditorHost): the current tool
// and its change, the status line, the selection's record on the ribbon, the
// action states, the window's Paste, Make Group, Duplicate and Delete, its
// carving depth field, the message boxes through the prompts, the text and
// keyhole dialogs, the editors of other subsystems and the central-area
// panels (the vector group panel on its group's data, the profile editor of a
// double-clicked surface, and the window's answers to those panels, installed
// on first use). The window makes it and installs it as the view host while
// it lives; the calls reach the window's own commands until a controller owns
// each part.
#pragma once

#include "editor/EditorHost.h"

class BoardHost;
class MainForm;
class MainFormShell;

class MainFormEditorHost : public EditorHost {
public:
    // `commands` is the window whose parts answer the calls the shell does
    // not cover; `selection` shows a board's selection on the ribbon (the
    // window's board host).
    MainFormEditorHost(MainFormShell& window, MainForm& commands, BoardHost& selection);

    // ---- What every board view asks ----
    void connectToolChanged(QObject* receiver, std::function<void(int tool)> onTool) override;
    bool isMainWindow(const QWidget* window) const override;
    int currentTool() const override;
    bool viewLabelsChecked() const override;
    void setStatus(const QString& text) override;
    void clearStatus() override;
    void showCarvingInfo(Board* board) override;
    void clearCarvingInfo() override;
    void updateActions() override;
    void trackTask(OfflineTask* task) override;
    void untrackTask(OfflineTask* task) override;

    // ---- What the board editor asks ----
    void setTool(int tool) override;
    QWidget* mainWindow() const override;
    BoardWin* activeWin() const override;
    BoardWin* slaveWin() const override;
    bool resetToolAfterUse() const override;
    bool autoJoin() const override;
    PatternTools* patternTools() override;
    bool addEnabledActions(QMenu* menu, bool slicingBoard) override;
    QAction* pasteAction() const override;
    void setGridControls() override;
    void editDrill(Carving* carving) override;
    void editKeyhole(Carving* carving) override;
    // The editor's catalogue boxes go through the prompts.
    int message(int kind, int id, const QString& args, const QStringList& buttons, int defaultButton,
                int escapeButton) override;
    void edgeProfile() override;
    void editMortise(CarvingGroup* group) override;
    void editDrillGroup(CarvingGroup* group) override;
    void openTrajectoryPanel(Carving* carving) override;
    int editPocketRegion(Board* board, Carving* carving) override;
    void openProfileEditor(int surfaceType, const QList<Carving*>& carvings) override;
    bool editPuff(Board* board, Carving* loadFrom, const QList<Carving*>& carvings) override;
    void openVectorGroupPanel(BoardWin* view, CarvingNode* group) override;
    QList<QList<QPointF>> traceOutlines(Board* board, const QList<Carving*>& carvings, bool holes) override;
    // Installs the window as the host of the central-area panels (vector
    // groups, envelopes, pattern trajectories) unless one is installed.
    void ensurePanelHost();

    // ---- The context toolbar ----
    QAction* groupAction() const override;
    QAction* duplicateAction() const override;
    QAction* deleteAction() const override;
    bool carvingDepthEditable() const override;
    void focusCarvingDepth() override;
    void editCutout() override;
    void editCopyArray() override;

    // ---- The text tool and the keyhole tool ----
    // The window's text dialog (the TextDialog panel), run through the
    // prompts with the view that draws its preview; the keyhole tool's
    // dialog comes from the operation dialogs.
    TextDialog* textDialog() override;
    int runTextDialog(TextDialog* dialog, BoardWin* view) override;
    bool keyholeDialog(Board* board, int face, KeyholeAnswer* answer) override;

private:
    MainFormShell& m_window;
    MainForm& m_commands;
    BoardHost& m_selection;
};
