// The wrapped view of one board kind; the drawing is the board view's.
#include "views/RotaryBoardWin.h"

RotaryBoardWin::RotaryBoardWin(ViewArea* host, const char* name, Qt::WindowFlags flags) : BoardWin(host, name, flags) {}

RotaryBoardWin::~RotaryBoardWin()
{
    m_board = nullptr;
}

void RotaryBoardWin::setBoard(Board* board)
{
    setWrappedBoard(board);
}

bool RotaryBoardWin::drawBoard(Board* board, int, int stepX, int stepY, bool interruptible, float tx, float ty, float tz,
                     const TykMath::Quaternion& rotation)
{
    return drawWrappedBoard(board, true, stepX, stepY, interruptible, tx, ty, tz, rotation);
}
