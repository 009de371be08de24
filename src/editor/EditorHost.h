// What the board editor asks of the main window beyond what every board view
// asks (ViewHost): switching the current tool through its action, the
// reset-tool and auto-join options, the window that parents the editor's
// dialogs, the pattern tool window and the few window commands the editor
// calls. The main window implements it and installs it as the view host; the
// names match the window's own (setTool, mainWindow, activeWin,
// resetToolAfterUse), so one definition there serves every interface.
#pragma once

#include "views/ViewHost.h"

class BoardWin;
class Carving;
class PatternTools;
class QMenu;
class QWidget;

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
    // The option to return to the pointer tool after a figure is drawn.
    virtual bool resetToolAfterUse() const { return false; }
    // The option that joins trimmed pieces again.
    virtual bool autoJoin() const { return false; }
    // The pattern tool window, or null when the window has none.
    virtual PatternTools* patternTools() { return nullptr; }
    // Adds the window's enabled editing actions to a context menu; false when
    // none was added (none with slicingBoard).
    virtual bool addEnabledActions(QMenu*, bool /*slicingBoard*/) { return false; }
    // Refreshes the grid and snap toggles from the active view's options.
    virtual void setGridControls() {}
    // The drill and keyhole editors for a carving.
    virtual void editDrill(Carving*) {}
    virtual void editKeyhole(Carving*) {}
};
