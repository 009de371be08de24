// Pocket floors: each pocket carving's outline rasterised into per-row
// crossings with the depth of its floor, so that conforming vectors can ride
// a pocket's floor before the pocket itself is cut into the face.
#pragma once

#include "board/PocketFloor.h"

#include <QPointF>
#include <QList>

class Board;

namespace PocketFloors {

// Replaces the board's list with the floors of the visible pocket carvings of
// all six faces (null when there are none) and logs their number.
void build(Board& board);

// The floor of one closed outline on a face of the given height: false when
// it has fewer than three points, a point that is not finite, or no row on
// the face.
bool floorFromOutline(const QList<QPointF>& points, double z, int face, int faceHeight, PocketFloor* out);

// The largest floor z among the floors of the face (any face for -1) whose
// outline holds the point by the even-odd rule; a point on a crossing counts
// as past it. 0 when none.
double floorZ(const Board& board, int face, int x, int y);

} // namespace PocketFloors
