// The wrapped view of one board kind; the drawing is the board view's.
#include "views/FourthAxisBoardWin.h"

FourthAxisBoardWin::FourthAxisBoardWin(ViewArea* host, const char* name, Qt::WindowFlags flags) : BoardWin(host, name, flags) {}

FourthAxisBoardWin::~FourthAxisBoardWin()
{
    m_board = nullptr;
}

void FourthAxisBoardWin::setBoard(Board* board)
{
    setWrappedBoard(board);
}

bool FourthAxisBoardWin::drawBoard(Board* board, int, int stepX, int stepY, bool interruptible, float tx, float ty, float tz,
                     const TykMath::Quaternion& rotation)
{
    return drawWrappedBoard(board, false, stepX, stepY, interruptible, tx, ty, tz, rotation);
}
