// The board checks the main window starts itself: extracting the board's
// patterns into the library.
#include "mainwindow/MainForm.h"

#include "board/Board.h"
#include "views/BoardWin.h"

void MainForm::extractPatternsActionActivated()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    if (!board->extractPatterns())
        qDebug("extract patterns: nothing saved");
}
