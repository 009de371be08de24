// The operations of carvings after they are made: the dialog that made a
// carving brought back by the carving list's edit request and by a double
// click on the board view (drill, keyhole, pocket region, pattern along a
// path, mortise and drill groups, puff), the board's own tracing of the
// carvings' outlines, and the Edge Rout, Edge Profile and Extract Patterns
// commands. An
// accepted dialog writes its result back as one undo step; without a board
// nothing happens. The window makes it after the edit commands; the
// catalogue's handlers of its commands and the window's editor host call it.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>

class Board;
class BoardHost;
class BoardWin;
class Carving;
class CarvingGroup;
class CarvingNode;
class CarvingPropertiesController;
class EditCommandsController;
class MainFormShell;

class OperationsController : public QObject {
    Q_OBJECT
public:
    // What the operations ask of the window besides its shell and the two
    // controllers whose commands a carving's kind reopens.
    struct Peers {
        // Gives the command of a key its check mark from outside what its
        // rule reads (the outcome of Edge Profile).
        std::function<void(const char* key, bool on)> mark;
    };

    // `properties` opens the cut-out and sweep editors and keeps the last
    // bit and settings the choosers start from; `edits` opens the vector
    // group, pocket region and puff; `selection` is the board host a board
    // shows its selection's record through.
    OperationsController(MainFormShell& window, CarvingPropertiesController& properties, EditCommandsController& edits,
                         BoardHost& selection, Peers peers);

    // The operation dialog of a drill or keyhole carving, one undo step when
    // accepted.
    void editDrill(Carving* carving);
    void editKeyhole(Carving* carving);
    // The pocket-region dialog of a double click, the one "Pocket Region"
    // opens: the carving takes the new settings (1) or loses its region (2),
    // with undo in the caller's step; 0 when nothing changed.
    int editPocketRegion(Board* board, Carving* carving);
    // The pattern-along-a-path panel of a double click, the one "Pattern
    // Along Path" opens through the launcher.
    void openTrajectoryPanel(Carving* carving);
    // A double click on a mortise or a counterbore/countersink group: the
    // active view's editor of that group.
    void editMortise(CarvingGroup* group);
    void editDrillGroup(CarvingGroup* group);
    // A double click on a puffed carving: the puff dialog loaded from it,
    // applied to each carving that can be puffed; false when declined.
    bool editPuff(Board* board, Carving* loadFrom, const QList<Carving*>& carvings);
    // "Outline Patterns", "Carving Cutout" and the outline cuts: the board's
    // own tracing of the carvings' relief, each outline as its corners in
    // board units.
    QList<QList<QPointF>> traceOutlines(Board* board, const QList<Carving*>& carvings, bool holes);

public slots:
    // The carving list's edit request: the node alone selected, then the
    // dialog or editor of its kind.
    void editOperation(CarvingNode* node);
    // The edge bit chooser; the rout takes its settings in the same step.
    void edgeRout();
    // The edge profile dialog over the selected closed shapes.
    void edgeProfile();
    // Saves the active board's patterns into a new library category.
    void extractPatterns();

private:
    BoardWin* activeWin() const;
    QWidget* parentWindow() const;

    MainFormShell& m_window;
    CarvingPropertiesController& m_properties;
    EditCommandsController& m_edits;
    BoardHost& m_selection;
    Peers m_peers;
};
