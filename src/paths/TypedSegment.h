// One line, arc or cubic Bezier of an offset outline, and the geometry the exact offset, the
// carving offset and the outline simplification do on such segments and on bare cubic
// Beziers (four points): points and end tangents, moving ends, meeting points of neighbours,
// offsetting and re-merging Beziers, arcs as Beziers and sub-curves. Plain functions on values.
#pragma once

#include <QList>
#include <QPointF>

struct TypedSegment {
    // The numbers of the vertex segment forms.
    enum Kind { Line = 1, Arc = 5, Bezier = 6 };

    int kind = Line;
    QPointF start;
    QPointF end;
    QPointF centre;         // arcs only
    bool clockwise = false; // arcs only: decreasing angle
    QPointF control1;       // Beziers only
    QPointF control2;       // Beziers only

    friend bool operator==(const TypedSegment&, const TypedSegment&) = default;
};

// The point at t in 0..1 (an arc by its angle sweep in its own direction).
QPointF segmentPointAt(const TypedSegment& s, double t);
// Unit tangents in the direction of travel (zero when the segment has no direction there).
QPointF segmentStartTangent(const TypedSegment& s);
QPointF segmentEndTangent(const TypedSegment& s);
// Moves an end onto p: an arc's end stays on its circle; a Bezier is lengthened along its
// end tangent when p lies ahead, or cut near p when p lies behind.
void moveSegmentStart(TypedSegment& s, const QPointF& p);
void moveSegmentEnd(TypedSegment& s, const QPointF& p);
// Where a's end and b's start meet when extended (lines and Beziers along their tangents,
// arcs along their circles), the candidate nearer the hint; the hint with found false when
// they do not meet.
QPointF intersectSegmentEnds(const TypedSegment& a, const TypedSegment& b, const QPointF& hint, bool* found);

// Appends the offset of the cubic p[0..3] by the signed distance d along the left normal
// (-dy, dx) of travel as pieces of four points, splitting while a piece's control polygon turns
// 0.15 radian or more (at most 18 levels deep).
void offsetCubicBezier(const QPointF p[4], QList<QPointF>& out, int depth, double d);
// Merges neighbouring pieces (four points each) pass by pass while the merged curve stays
// within tol of the pieces it replaces. Unchanged for tol <= 0 or fewer than three pieces.
QList<QPointF> mergeOffsetCubics(const QList<QPointF>& pieces, double tol);
// True when a candidate cubic has handles too long for its chord, projecting outside it or
// crossing each other.
bool rejectMergedCubic(const QPointF p[4]);
// The arc from s to e about c the short way round, as cubic pieces of at most a quarter turn
// (four points each).
QList<QPointF> arcToCubics(const QPointF& s, const QPointF& e, const QPointF& c);
// The part of the cubic between t0 and t1.
void cubicSubsegment(const QPointF p[4], QPointF out[4], double t0, double t1);
// The cubic at t.
QPointF cubicPointAt(const QPointF p[4], double t);
