// The body of one whole-board render and its closing task, and the two
// figures the scheduler logs: the name of a task state and the bytes the face
// grids hold.
#pragma once

#include "core/OfflineTask.h"

#include <QtGlobal>

class Board;

namespace RenderBody {
// Clears and walks faces 0 and 3 (and the faces the board's kind needs), then
// queues the closing task outside a compile pass.
void renderReal(Board& board);
// The closing task: fixes the rim of through-holes and posts the render's
// completion event to the board.
void renderEnd(Board& board, OfflineTask* task);
// The faces a render walks, in order.
QList<int> faceOrder(const Board& board);
} // namespace RenderBody

// "New", "Queued", "Running", "Cancelling", "Cancelled", "Failed", "OK".
const char* taskStateName(OfflineTask::State state);
// Six bytes a working cell over the faces that have grids.
qint64 heightMapBytes(const Board& board);
