// Turning a polygon that came out of the polygon engine back into a drawn outline of lines,
// arcs and Bezier segments, guided by the side tables filled while the sources were flattened.
#pragma once

#include "paths/CarvingPolygon.h"

class Carving;
class CarvingBoard;

// A new vector outline on the board face, closed and selected, whose edges follow the source
// arcs and Beziers wherever the polygon still runs along them; runs of nearly collinear edges
// become single lines. Its cut takes the bit and depth of the template's current cut. Null
// when the polygon has fewer than three points (a repeated last point not counted) or an area
// under 4 square units, or without a board.
Carving* reconstructCarving(CarvingBoard* board, int face, const Polygon::Ring& polygon,
                            const QList<CarvingArc>& arcs, const PointKeySet& arcPoints,
                            const QList<CarvingBezier>& beziers, const BezierPointMap& bezierPoints,
                            Carving* templateCarving);

// The piece of the Bezier between the parameters t0 < t1 (de Casteljau subdivision).
CarvingBezier bezierPiece(const CarvingBezier& b, double t0, double t1);
