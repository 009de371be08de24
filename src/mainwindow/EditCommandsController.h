// The edit and carving commands of the menus, the ribbon and the tool bars:
// the clipboard, undo and redo, selection, groups, the boolean operations and
// the pattern commands run the matching operation of the active board view's
// editor (which names its own undo step); the carving commands send one
// request to the selection through the window; the tab, tilt and pattern
// replacement commands have logic of their own. Without an active board view
// nothing happens. The window makes it before its ribbon; the catalogue's
// handlers of these commands call it.
#pragma once

#include "mainwindow/CommandRegistry.h"

#include <QObject>
#include <QString>

#include <functional>

class Board;
class BoardEditor;
class BoardWin;
class MainFormShell;
class Undo;

class EditCommandsController : public QObject {
    Q_OBJECT
public:
    // What the commands ask of the window besides its shell.
    struct Peers {
        // An undone or redone resize gave the view's board another size or
        // unit: the Board Setup page and the tool bar show it as it is.
        std::function<void(BoardWin* view, Board* board)> boardResized;
        // Paste of an image on the clipboard: the image import.
        std::function<void()> pasteImage;
        // Makes a tool current (the pointer after a pocket region or when the
        // tilt panel closes).
        std::function<void(int tool)> setTool;
        // The tilt panel hides when the tool changes.
        std::function<void()> hideTiltOnToolChange;
        // The cut-out dialog of the selection, with its "Remove Cutout" button.
        std::function<void(bool showRemove)> editCutout;
        // The status line back to its resting text.
        std::function<void()> clearStatus;
        // The registry whose rules give Undo, Redo and Paste their states.
        std::function<CommandRegistry&()> commands;
        // What the state rules read, for the states of a view.
        std::function<CommandRegistry::Context(BoardWin* view)> context;
    };

    EditCommandsController(MainFormShell& window, Peers peers);

public slots:
    // ---- Their states ----
    // Undo and Redo follow the history that changed while it is the active
    // view's.
    void setUndoState(Undo* history);
    // Paste follows the clipboard (and the active view).
    void updatePasteAction();

    // ---- The editor's operations ----
    void editUndo();
    void editRedo();
    void editCopy();
    void editCut();
    // An image on the clipboard goes to the image import, whatever is selected.
    void editPaste();
    void editDuplicate();
    void editDelete();
    void editSelectAll();
    void editText();
    void groupCarvings();
    void groupCarvingsAction_activated();
    void ungroupCarvings();
    void ungroupCarvingsAction_activated();
    void groupAnchorActivated();
    void removeCutout();
    void booleanUnion();
    void booleanSubtract();
    void booleanIntersect();
    void booleanExclude();
    void cropPattern();
    void cleanUpPattern();
    void vectorize();
    void makeVectorGroup();
    // ---- Requests to the selection ----
    void regionAction_toggled(bool on);
    void selectSurfacingTool();
    void puffing();
    void moveToTop();
    void moveToBottom();
    void reverseBit();
    void decorateWithTextActionActivated();
    void removeTextDecorationActionActivated();
    void makePatternActionActivated();
    void makePocketRegion();
    void joinUnion();
    void editEnvelopeActivated();
    void patternTrajectoryActivated();
    void tiltChanged();
    // The tab dialog, then one request with its tabs.
    void placeTabsActionActivated();
    // ---- Commands with logic of their own ----
    // The pattern selected in the library in place of the selected one.
    void replacePattern();
    // The cut-out dialog for a selection that is cut out already, else the
    // view's cut-out of the selected patterns.
    void carvingCutout();
    // ---- Tilt panel ----
    void showTilt();
    void tiltClosing();

private:
    BoardWin* activeWin() const;
    // Sends one request; `raise` fills the record.
    template <typename Raise> void request(Raise raise);
    bool hasBoard() const;
    // Undo or redo in the active editor, the size shown following a resize.
    void undoOrRedo(void (BoardEditor::*operation)());

    MainFormShell& m_window;
    Peers m_peers;
};
