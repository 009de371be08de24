// The carving-making part of outline simplification.
#include "paths/ops/Simplify.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "paths/OutlineSimplify.h"

// Works in three passes: one vertex per fitted segment, then the join kinds, then the handles.
// Sampling and fitting come before the new carving is made, so an outline that cannot be fitted
// returns null with nothing added to the board.
Carving* simplifyCarving(Carving* source, double tolerance, double cornerAngle)
{
    if (!source || !source->board())
        return nullptr;
    bool closed = false;
    const QList<QPointF> points = sampleOutlinePoints(*source, &closed);
    const QList<SimplifySegment> segments = simplifyOutline(points, closed, tolerance, cornerAngle);
    if (segments.isEmpty())
        return nullptr;

    auto* c = new Carving(source->board(), source->face(), Carving::VectorOutline);
    if (const Cut* from = source->currentCut) {
        if (from->bit)
            c->currentCut->setBit(from->bit);
        // A source depth equal to zero is not passed on; the new carving then keeps the depth it
        // was made with.
        if (!Dim(from->depth).isEqual(Dim(0)))
            c->currentCut->setDepth(from->depth);
    }
    QList<Vertex*> made;
    // Each segment adds only its start point, since its end is the next segment's start. Four
    // segments give four vertices when closed, and five when open, through the extra end point
    // below.
    for (const SimplifySegment& s : segments)
        made.append(c->addVertex(s.p0.x(), s.p0.y(), Vertex::OutlinePoint,
                                 s.line ? Vertex::LineForm : Vertex::BezierForm, Vertex::PlainJoin, nullptr));
    if (!closed)
        made.append(c->addVertex(segments.last().p3.x(), segments.last().p3.y(), Vertex::OutlinePoint,
                                 Vertex::LineForm, Vertex::PlainJoin, nullptr));
    c->updateVertices(false);

    // Join kinds first: a tangent join between Beziers turns on the vertex's
    // automatic handles, and the fitted handles set next must stay.
    const QList<int> joins = simplifiedJoinKinds(segments, closed);
    // The first vertex of an open outline has no segment before it, so it gets no join kind.
    for (int k = 0; k < made.size() && k < joins.size(); ++k)
        if (made[k] && !(k == 0 && !closed))
            made[k]->_setIntersect(static_cast<Vertex::Intersect>(joins[k]), true);

    // Handles as fitted, kept from the automatic handle pass.
    for (int k = 0; k < segments.size(); ++k) {
        Vertex* v = made.value(k);
        // The last segment of a closed outline ends at the first vertex: of four segments, number
        // 3 runs from vertex 3 to vertex 0.
        Vertex* w = k + 1 < made.size() ? made[k + 1] : (closed ? made.value(0) : nullptr);
        if (!v || !w)
            continue;
        v->autoHandles = false;
        w->autoHandles = false;
        const SimplifySegment& s = segments[k];
        if (s.line)
            continue;
        // Handles are offsets from their own vertex, not board positions: p0 (10, 10) with p1 (14,
        // 13) gives (4, 3). The incoming handle is therefore measured from p3, where w stands.
        if (v->nextHandle)
            ConsPoint::moveToXY(v->nextHandle, s.p1.x() - s.p0.x(), s.p1.y() - s.p0.y(), SolveInteractive,
                                nullptr);
        if (w->prevHandle)
            ConsPoint::moveToXY(w->prevHandle, s.p2.x() - s.p3.x(), s.p2.y() - s.p3.y(), SolveInteractive,
                                nullptr);
    }

    if (!closed) {
        c->closed = false;
        c->updateVertices(true);
    } else if (!c->setAutoClose(true)) {
        c->updateVertices(true);
    }
    c->setSelected(true, true);
    c->setName(QStringLiteral("Simplified"));
    return c;
}
