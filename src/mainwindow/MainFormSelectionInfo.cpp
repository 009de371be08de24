// What the board views ask when their selection changes: the board's summary
// of it on the ribbon, or the empty record when nothing is selected.
#include "mainwindow/MainForm.h"

#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"

void MainForm::showCarvingInfo(Board* board)
{
    if (!board) {
        clearCarvingInfo();
        return;
    }
    BoardCarving::updateCarvingInfo(board, this);
}

void MainForm::clearCarvingInfo()
{
    CarvingInfo nothing;
    setCarvingInfo(nullptr, &nothing);
}
