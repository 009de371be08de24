// What the vector group editor asks of the main window: the active board
// view, the tool, the central area it takes over, the carving list, the
// board-view options, the undo actions, the texture choice and the bit
// chooser. The main window implements it and installs it; without one the
// panel stands alone (as in tests) and leaves the window alone.
#pragma once

#include <QString>

class BitSelect;
class Board;
class BoardWin;
class QWidget;
class Undo;

class VectorGroupHost {
public:
    virtual ~VectorGroupHost();

    // Not owned; null removes the registration.
    static void setInstance(VectorGroupHost* host);
    static VectorGroupHost* instance();

    // The window that parents the bit chooser.
    virtual QWidget* mainWindow() const = 0;
    virtual BoardWin* activeWin() const = 0;
    virtual void setActiveWin(BoardWin* view) = 0;
    // 0 is no tool.
    virtual void setTool(int tool) = 0;
    // The widget takes the document tabs' place until showWindow().
    virtual void hideWindow(QWidget* widget) = 0;
    virtual void showWindow() = 0;
    // Hides the carving list; whether it was shown, for a later showCarvList.
    virtual bool hideCarvList() = 0;
    virtual void showCarvList(bool shown) = 0;
    virtual void saveBoardWinOptions() = 0;
    virtual void setBoardWinOptions() = 0;
    virtual void updateActions() = 0;
    // The undo and redo actions follow this history.
    virtual void setUndoState(Undo* history) = 0;
    // Checks the "No Texture" view action.
    virtual void checkNoTexture() = 0;
    // Lets another view stand in for a board view while a panel is open
    // (null ends it).
    virtual void setSurrogate(BoardWin* view, BoardWin* surrogate) = 0;
    // The bit chooser for a face of the board; the caller deletes it. The
    // default is the program's own chooser.
    virtual BitSelect* createBitSelect(Board* board, int face, QWidget* parent, const QString& title);
};
