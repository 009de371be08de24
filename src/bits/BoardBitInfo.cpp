// The registration through which the board document answers the bit dialogs.
#include "bits/BoardBitInfo.h"

namespace {
// The pointer is borrowed, so whoever registers must call setInstance(nullptr) before the object
// dies.
BoardBitInfo* registered = nullptr;
}

void BoardBitInfo::setInstance(BoardBitInfo* info)
{
    registered = info;
}

BoardBitInfo* BoardBitInfo::instance()
{
    return registered;
}

// The board is tested first, so a null one never reaches the registered object.
bool BoardBitInfo::metric(const Board* board)
{
    return board && registered && registered->isMetric(board);
}

QString BoardBitInfo::targetName(const Board* board)
{
    return board && registered ? registered->machineTargetName(board) : QString();
}

QString BoardBitInfo::path(const Board* board)
{
    return board && registered ? registered->projectPath(board) : QString();
}

// Callers must test the result for null, as the tree chooser's save handler does.
Undo* BoardBitInfo::undo(Board* board)
{
    return board && registered ? registered->undoHistory(board) : nullptr;
}
