// The body of one whole-board render and its closing task, and the two
// figures the scheduler logs: the name of a task state and the bytes the face
// grids hold.
#pragma once

#include "core/OfflineTask.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class Board;

namespace RenderBody {
// Clears and walks faces 0 and 3 (and the faces the board's kind needs), then
// queues the closing task outside a compile pass.
void renderReal(Board& board);
// The closing task: fixes the rim of through-holes and posts the render's
// completion event to the board.
void renderEnd(Board& board, OfflineTask* task);
// Whether the board's render has been cancelled and may stop at its next
// check: its render group cancelled, outside a compile (a compile's render
// feeds the program and always runs to its end).
bool stopped(const Board& board);
// The faces a render walks, in order.
QList<int> faceOrder(const Board& board);
// Diagnostics of face 0 (HB_ZPROF "x,y,r0,r1"; HB_ZIMG "x,y,r,path"): the
// height profile along 36 rays, and a hill-shaded (or, with HB_ZIMG_DEPTH,
// depth) image of the cells around a point.
void heightProfile(const Board& board, const QString& spec);
void heightImage(const Board& board, const QString& spec);
} // namespace RenderBody

// "New", "Queued", "Running", "Cancelling", "Cancelled", "Failed", "OK".
const char* taskStateName(OfflineTask::State state);
// Six bytes a working cell over the faces that have grids.
qint64 heightMapBytes(const Board& board);
