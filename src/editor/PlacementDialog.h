// The drill and mortise placement dialogs, which belong to the surface and
// shape operations above the editor: that subsystem installs a factory; the
// editor arms a dialog when the drill or mortise tool is chosen and keeps it
// while its clicks place holes or mortises.
#pragma once

class Board;
class QWidget;
struct DrillValues;
struct MortiseValues;

class PlacementDialog {
public:
    virtual ~PlacementDialog();
    // Runs modally; 1 when accepted.
    virtual int exec() = 0;
    // Closes a dialog still shown (the editor deletes it afterwards).
    virtual void close() {}
    // What the dialog holds now, read at each placing click: a drill dialog
    // fills the drill values, a mortise dialog the mortise values (units as
    // HoleDialogs.h says); false for a dialog of the other kind.
    virtual bool drillValues(DrillValues*) const { return false; }
    virtual bool mortiseValues(MortiseValues*) const { return false; }
};

class PlacementDialogs {
public:
    virtual ~PlacementDialogs();
    // Not owned; null removes the registration.
    static void setInstance(PlacementDialogs* factory);
    static PlacementDialogs* instance();

    // A placement dialog for the drill tool (DrillDialog) or the mortise tool
    // (MortiseDialog) on a board face, parented to the window; null when the
    // tool has none.
    virtual PlacementDialog* create(int tool, Board* board, int face, QWidget* parent) = 0;
};
