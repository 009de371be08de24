// What a list needs of the main window during an emulated drag: the board
// view that receives rows dragged out of the list. The main window installs
// its implementation; without one, rows dragged out of a list go nowhere.
#pragma once

class QWidget;

class ActiveBoardView {
public:
    virtual ~ActiveBoardView() = default;
    // The active board view, or null.
    virtual QWidget* activeWin() const = 0;

    static ActiveBoardView* instance();
    static void setInstance(ActiveBoardView* view);
};
