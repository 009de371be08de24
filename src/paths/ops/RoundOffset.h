// A round-joined offset polygon turned back into a smooth carving: its sharp corners are
// rebuilt as points and the stretches between them fitted with cubic Beziers.
#pragma once

#include <QList>
#include <QPointF>

class Carving;
class CarvingBoard;

// A new auto-closed outline of Bezier vertices on the board face with the source cut's bit and
// depth, or, when the fitted curve would cross itself, one of the polygon's points as lines
// (then also selected and named "Offset"). The polygon is implicitly closed. Null for fewer
// than four points, no length, or no fitted cubic.
// The indices of the polygon's corners as the refit finds them: points where the ring turns at
// least 40 degrees over the support length (a quarter of its length or 1.1 |distance|, at least
// 0.5 percent of its bounding diagonal) and no point within half that length turns more.
QList<int> roundOffsetCorners(const QList<QPointF>& polygon, double distance);

Carving* roundOffsetCarving(CarvingBoard* board, int face, Carving* source, const QList<QPointF>& polygon,
                            double distance);
