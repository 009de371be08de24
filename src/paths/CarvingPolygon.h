// A drawn outline flattened into a polygon of whole-unit points for the polygon booleans, with
// side tables that remember which points came from arcs and from Bezier segments (and where
// on them), so that the outlines rebuilt from boolean results can follow the source curves.
#pragma once

#include "paths/Polygon.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QtGlobal>

class VertexCarving;

// One arc of an outline: its centre, radius, start and end angles (radians, from atan2) and
// whether it runs toward decreasing angles.
struct CarvingArc {
    double cx = 0;
    double cy = 0;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = false;
};

// One cubic Bezier segment of an outline: start, start + outgoing handle, end + incoming handle,
// end.
struct CarvingBezier {
    double x0 = 0, y0 = 0;
    double x1 = 0, y1 = 0;
    double x2 = 0, y2 = 0;
    double x3 = 0, y3 = 0;
};

// Where on the Bezier list a whole-unit point was sampled. A point where one Bezier ends and
// the next begins carries both readings: the first that produced the key, and the other one as
// the alternative (altBezier -1 when there is none).
struct BezierSample {
    qint32 bezier = -1;
    double t = 0;
    qint32 altBezier = -1;
    double altT = 0;
};

using PointKeySet = QSet<quint64>;
using BezierPointMap = QHash<quint64, BezierSample>;

// A point rounded half away from zero to whole units, x in the high and y (two's complement)
// in the low 32 bits.
quint64 pointKey(double x, double y);

// The arcs of the outline's arc segments that have a centre point; empty for a null carving.
QList<CarvingArc> collectCarvingArcs(VertexCarving* carving);

// The outline as a polygon of whole-unit points (arcs one point per unit of length, Beziers
// one per unit of control-polygon length), adding the arc points, the Bezier segments and
// their samples to the tables. Empty for fewer than three distinct outline points, a carving
// without outline points, or one with a coordinate that is not finite or too large to sample.
Polygon::Ring carvingToPolygon(VertexCarving* carving, PointKeySet& arcPoints, QList<CarvingBezier>& beziers,
                               BezierPointMap& bezierPoints);

// The point of the Bezier at t by de Casteljau's construction.
void bezierPoint(const CarvingBezier& b, double t, double* x, double* y);
