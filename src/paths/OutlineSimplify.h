// Simplification of an outline into few lines and cubic Beziers: the outline is flattened into
// a dense polyline, corners sharper than an angle are kept, long straight stretches become
// lines, the rest is fitted with Beziers within a tolerance, and neighbouring lines that stay
// near one chord are merged. The carving-making step lives with the carving operations.
#pragma once

#include <QList>
#include <QPointF>

class VertexCarving;

// The derived distances of one simplification.
struct SimplifyTolerances {
    double T; // the tolerance, at least 0.0001
    double E; // how far points of a straight stretch may lie from its chord
    double S; // shorter straight stretches are fitted as curves
    double D; // how far a line's handles or merged joints may lie from a chord
    static SimplifyTolerances from(double tolerance);
};

struct OutlineSpan {
    int first = 0;
    int last = 0;
    bool straight = false;
};

// One output segment; a line carries its handle points at a third and two thirds of its chord.
struct SimplifySegment {
    QPointF p0, p1, p2, p3;
    bool line = false;
};

// The outline flattened: arcs with a centre at about one point per unit, Beziers at about one
// per unit of control polygon, other segments by their end; a closed outline's last vertex
// within one unit of the first is dropped.
QList<QPointF> sampleOutlinePoints(VertexCarving& carving, bool* closed = nullptr);
// Straight spans at least S long and the curved spans between them, covering the polyline in
// order (neighbours share their end points).
QList<OutlineSpan> findStraightSpans(const QList<QPointF>& points, const SimplifyTolerances& tol);
// One piece between corners: straight spans as lines, curved ones through fitCurvedSpan.
void fitOutlinePiece(const QList<QPointF>& piece, const SimplifyTolerances& tol, QList<SimplifySegment>& out);
// Beziers over the whole run; a Bezier whose handles lie within D of its chord becomes a line.
void fitCurvedSpan(const QList<QPointF>& points, const QPointF& startTangent, const QPointF& endTangent,
                   const SimplifyTolerances& tol, QList<SimplifySegment>& out);
// True for no points; else whether every point lies within distance of the line a b and
// projects strictly inside the chord (false for a chord shorter than 1e-9).
bool pointsNearChord(double distance, const QPointF& a, const QPointF& b, const QList<QPointF>& points);
// The simplified segments of a polyline (closed: without a repeated closing point); empty when
// it is too small. cornerAngle is in degrees.
QList<SimplifySegment> simplifyOutline(const QList<QPointF>& polyline, bool closed, double tolerance,
                                       double cornerAngle);
// The join kind of each vertex of the simplified outline (one per segment, plus the end vertex
// of an open outline): 3 (tangent) where the incoming and outgoing directions agree within a
// cosine of 0.99, else 1; an open outline's ends are 1.
QList<int> simplifiedJoinKinds(const QList<SimplifySegment>& segments, bool closed);
