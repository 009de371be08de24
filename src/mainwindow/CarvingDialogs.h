// The carving dialogs that the shape-operation panels above the main window
// own: the cut-out dialog, and the path offset and simplify dialogs. The
// window reaches them only through these interfaces; without them "Cut Path"
// editing, "Offset Path" and "Simplify Path" do nothing and stay disabled.
#pragma once

#include <QtGlobal>

class Bit;
class Board;
class MainForm;
class QWidget;

// The window's one cut-out dialog. The object registered under
// SideDockController::CutOutDialogKey implements it.
class CutOutDialogIF {
public:
    // exec() answers 1 when accepted, RemoveCutout when the user pressed
    // "Remove Cutout", anything else when cancelled.
    static constexpr int RemoveCutout = 998;

    // What the user changed in the last accepted run. Lengths are in the
    // board's measure unit.
    struct Changes {
        bool minTabsChanged = false;
        quint16 minTabs = 0;
        bool tabSpacingChanged = false;
        quint16 tabSpacing = 0;
        bool tabWidthChanged = false;
        int tabWidth = 0;
        bool tabHeightChanged = false;
        int tabHeight = 0;
        bool insetChanged = false;
        double inset = 0;
        bool maxPassDepthChanged = false;
        double maxPassDepth = 0;
        bool cleanPassChanged = false;
        bool cleanPass = false;
        // The dialog's current bit, null when it has none.
        Bit* bit = nullptr;
    };

    virtual ~CutOutDialogIF() = default;
    virtual void setRemoveButtonShown(bool shown) = 0;
    virtual void setHideCutOutChecked(bool checked) = 0;

    // Loading from the selection while the dialog is hidden. -1 shows a tab
    // value the selected cuts do not share; lengths are in the board's
    // measure unit.
    virtual void setMinTabs(int count) = 0;
    virtual void setTabSpacing(int spacing) = 0;
    virtual void setTabWidth(int width) = 0;
    virtual void setTabHeight(int height) = 0;
    // `mixed`: the cuts' insets (pass depths) differ; the entry shows no
    // value and is not reported as changed until the user types one.
    virtual void setInset(double inset, bool mixed) = 0;
    virtual void setMaxPassDepth(double depth, bool mixed) = 0;
    virtual void setCleanPass(bool on) = 0;
    // Null when the selected cuts do not share one bit.
    virtual void setCurrentBit(Bit* bit) = 0;

    // Runs modally for the board's face.
    virtual int exec(Board* board, int face) = 0;
    virtual Changes changes() const = 0;
};

// Makes the non-modal path offset and simplify dialogs. They call
// CarvingPropertiesController::doPathOffset / doPathSimplify with each try
// and its undoPathTry before the next one.
class PathDialogProvider {
public:
    virtual ~PathDialogProvider() = default;
    // Not owned; null removes it.
    static void setInstance(PathDialogProvider* provider);
    static PathDialogProvider* instance();

    // A new dialog with the window as parent, not yet shown.
    virtual QWidget* createPathOffsetDialog(QWidget& window) = 0;
    virtual QWidget* createPathSimplifyDialog(QWidget& window) = 0;
};
