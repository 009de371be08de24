// The offset of a closed outline refitted as a chain of offset cubic Beziers: every segment
// becomes cubics, each is offset, and the chain is repaired (joined at the corners by the corner
// style, trimmed where it comes too close to the source, cut off at self-crossing loops, cleared
// of tiny and backward pieces, merged) before it becomes a carving of Bezier vertices.
#pragma once

#include <QList>
#include <QPointF>

class Carving;

// The join settings of one offset and the round joint the join may ask for.
struct OffsetJoin {
    double gap = 0.75;   // ends closer than this are snapped together
    double distance = 0; // the offset's magnitude
    int cornerStyle = 0;
    bool roundRequested = false;
    QPointF roundCentre;
};

// A closed source's offset, auto-closed, selected and named "Offset"; null for fewer than two
// outline points, no offset piece, a result crossing the source, or nothing left.
Carving* bezierOffsetCarving(Carving* source, int cornerStyle, double distance);

// Makes the cubic of chain[x .. x + 3] end where the cubic of chain[y .. y + 3] starts, in
// place: snapped to their midpoint when close, else met at the crossing of their end tangents
// (mitre corners and inner corners). False, changing nothing, when a joint piece has to go in
// between; a round one when join.roundRequested is then set.
bool joinOffsetRuns(OffsetJoin& join, QList<QPointF>& chain, int x, int y);

// The parameter in [0, limit] of the cubic's point nearest p.
double nearestCubicParameter(const QPointF cubic[4], const QPointF& p, double limit);
// The parameter in [0, 1] of the cubic's point nearest p (a narrower refinement).
double projectOntoCubic(const QPointF cubic[4], const QPointF& p);
