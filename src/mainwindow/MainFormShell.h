// What the main window's host objects ask of the window itself: the window
// that parents their dialogs, the active board view, opening a board or a
// file, sending an edit to the selection, a panel by its key, refreshing the
// actions, the status line and the machine targets. The window answers it
// through a small object of its own; each host object gets it in its
// constructor with the one or two peers it uses besides.
#pragma once

#include <QString>

class Board;
class BoardWin;
class MachineTargets;
class QObject;
class RibbonMainWindow;
struct CarvingInfo;

class MainFormShell {
public:
    virtual ~MainFormShell() = default;

    // The ribbon window itself: the parent of dialogs, what a second start
    // brings to the front.
    virtual RibbonMainWindow* ribbon() const = 0;
    // The board view the window's commands act on, or null.
    virtual BoardWin* activeView() const = 0;
    // A new document tab with a board view of the board, made active.
    virtual void openBoard(Board* board) = 0;
    // Opens a project, pattern or collection file as the File menu does;
    // false when it could not be opened (the user was told).
    virtual bool openFile(const QString& path, bool rememberFolder, bool asTemplate, double width,
                          double height) = 0;
    // One edit to the selection of the active view as one undo step.
    virtual void sendSelectionRecord(CarvingInfo* info, bool readControls) = 0;
    // A dock panel, kept dialog or the media catalogue by its key; null
    // before it is made.
    virtual QObject* panel(const QString& key) const = 0;
    // Every action's enabled and checked state from the active view.
    virtual void refreshActions() = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual MachineTargets* machineTargets() const = 0;
};
