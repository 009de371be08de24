// What the board editor asks of the main window beyond what every board view
// asks (ViewHost): switching the current tool through its action, the
// reset-tool and auto-join options, the window that parents the editor's
// dialogs, the pattern tool window and the few window commands the editor
// calls. The main window implements it and installs it as the view host; the
// names match the window's own (setTool, mainWindow, activeWin,
// resetToolAfterUse), so one definition there serves every interface.
#pragma once

#include "views/ViewHost.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class Bit;
class Board;
class BoardWin;
class Carving;
class CarvingGroup;
class CarvingNode;
class PatternTools;
class QAction;
class QMenu;
class QWidget;
class TextDialog;

class EditorHost : public ViewHost {
public:
    // The installed view host when it is an editor host, else null.
    static EditorHost* instance();

    // Makes the tool current through its action (which emits toolChanged(int)
    // first); values above the last tool are refused. 20 and 21 select the
    // pointer tool.
    virtual void setTool(int tool) = 0;
    // The window that parents the editor's dialogs and message boxes.
    virtual QWidget* mainWindow() const = 0;
    // The board view the window's commands act on, or null.
    virtual BoardWin* activeWin() const = 0;
    // The companion view that shows the active board turned (look-at), or null.
    virtual BoardWin* slaveWin() const { return nullptr; }
    // The option to return to the pointer tool after a figure is drawn.
    virtual bool resetToolAfterUse() const { return false; }
    // The option that joins trimmed pieces again.
    virtual bool autoJoin() const { return false; }
    // The pattern tool window, or null when the window has none.
    virtual PatternTools* patternTools() { return nullptr; }
    // Adds the window's enabled editing actions to a context menu; false when
    // none was added (none with slicingBoard).
    virtual bool addEnabledActions(QMenu*, bool /*slicingBoard*/) { return false; }
    // The window's Paste action (offered on empty board when enabled), or null.
    virtual QAction* pasteAction() const { return nullptr; }
    // Refreshes the grid and snap toggles from the active view's options.
    virtual void setGridControls() {}
    // The drill and keyhole editors for a carving.
    virtual void editDrill(Carving*) {}
    virtual void editKeyhole(Carving*) {}

    // ---- Messages and the editors of other subsystems ----
    // A catalogue message box (kind: 0 warning, 1 question, 2 information,
    // 3 critical) with the buttons; the index of the button pressed (the
    // escape button when closed). The window routes it through its prompts.
    virtual int message(int kind, int id, const QString& args, const QStringList& buttons, int defaultButton,
                        int escapeButton);
    // The edge-profile command on the selection.
    virtual void edgeProfile() {}
    // The hole-group editors of a mortise group and of a counterbore or countersink group.
    virtual void editMortise(CarvingGroup*) {}
    virtual void editDrillGroup(CarvingGroup*) {}
    // The pattern-along-a-path panel of a carving.
    virtual void openTrajectoryPanel(Carving*) {}
    // The pocket-region dialog on a copy of the carving's data: 0 cancelled,
    // 1 accepted with a bit (the carving takes the copy, with undo), 2
    // accepted without a bit (the region is removed, with undo).
    virtual int editPocketRegion(Board*, Carving*) { return 0; }
    // The profile editor dock for a surface type and its carvings.
    virtual void openProfileEditor(int /*surfaceType*/, const QList<Carving*>&) {}
    // The puff dialog loaded from a puff carving; on acceptance it applies its
    // surfaces to the carvings (with undo) and returns true.
    virtual bool editPuff(Board*, Carving* /*loadFrom*/, const QList<Carving*>&) { return false; }
    // The vector group panel (it makes itself the view's surrogate).
    virtual void openVectorGroupPanel(BoardWin*, CarvingNode* /*group*/) {}
    // The wood vectorizer: the traced outlines of the carvings' relief, each a
    // list of board points; empty when it traced nothing.
    virtual QList<QList<QPointF>> traceOutlines(Board*, const QList<Carving*>&, bool /*holes*/) { return {}; }

    // ---- The context toolbar ----
    // The window's "Make Group", "Duplicate" and "Delete" actions (null
    // without them), its carving depth field (whether it can be edited, and
    // focusing it), and the cut-out and copy-array editors of the selection.
    virtual QAction* groupAction() const { return nullptr; }
    virtual QAction* duplicateAction() const { return nullptr; }
    virtual QAction* deleteAction() const { return nullptr; }
    virtual bool carvingDepthEditable() const { return false; }
    virtual void focusCarvingDepth() {}
    virtual void editCutout() {}
    virtual void editCopyArray() {}

    // ---- The text tool and the keyhole tool ----
    // The window's text dialog, kept between uses; null: the text tool and
    // Edit Text open nothing.
    virtual TextDialog* textDialog() { return nullptr; }
    // Runs the text dialog modally with the view (it draws the preview
    // there); 1 when accepted.
    virtual int runTextDialog(TextDialog* dialog, BoardWin* view);
    // The keyhole dialog for a new keyhole on a board face; true when
    // accepted, the answer then filled.
    struct KeyholeAnswer {
        Bit* bit = nullptr;
        // Inches.
        double depth = 0;
        // From the first end of the slot to the second, board units.
        QPointF slot;
    };
    virtual bool keyholeDialog(Board*, int /*face*/, KeyholeAnswer*) { return false; }
};
