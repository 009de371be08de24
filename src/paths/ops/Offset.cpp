// The carving offset: the driver, the oval resize, the exact (typed) offset and the polygon stage.
#include "paths/ops/Offset.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"

#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"
#include "core/Undo.h"
#include "paths/TypedOffset.h"
#include "paths/ops/BezierOffset.h"
#include "paths/ops/OffsetBuild.h"
#include "paths/ops/Reconstruct.h"
#include "paths/ops/RoundOffset.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Null for a carving without a board; the constraints below are then activated with a null
// history.
Undo* historyOf(Carving* c)
{
    return c->board() ? c->board()->undoHistory() : nullptr;
}

// A new oval about the source's centre with both half-axes moved by the distance (at least 1).
Carving* resizeOval(Carving* source, double d)
{
    // The construction point is the oval's centre, and everything below is measured from it.
    Vertex* centre = source->first(Vertex::ConstructionPoint);
    if (!centre)
        return nullptr;
    const double x0 = centre->x(), y0 = centre->y();
    // The size from the axis points themselves: the whole-unit extent truncates a 20-wide oval,
    // whose curve reaches 19.99..., to 19.
    double w = 0, h = 0;
    for (Vertex* v : OffsetBuild::outlinePoints(source)) {
        // Twice the farthest reach from the centre gives the full width: points at x0 - 10 and x0
        // + 10 give 20.
        w = std::max(w, 2 * std::fabs(v->x() - x0));
        h = std::max(h, 2 * std::fabs(v->y() - y0));
    }
    // When the outline points show no extent in one direction, both sizes are taken from the
    // carving's own dimensions instead.
    if (w <= 0 || h <= 0) {
        double x = 0, y = 0;
        source->dimensions(&x, &y, &w, &h);
    }
    // Decided from the source's size, before the clamp below, so an oval whose half-axes both
    // shrink to 1 is not turned into a circle by that.
    const bool circle = Dim(w).isEqual(Dim(h));
    // A width of 20 with d = 5 gives a half-axis of 15; with d = -12 it would be -2, and the clamp
    // makes it 1.
    const double rx = std::max(1.0, w / 2 + d);
    const double ry = std::max(1.0, h / 2 + d);

    auto* c = new Carving(source->board(), source->face(), Carving::OvalOutline);
    if (circle)
        c->setAspectRatio(1.0);
    // The centre goes in first, then the four axis points in order round the oval: +x, +y, -x, -y.
    Vertex* C = c->addVertex(x0, y0, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Vertex* A = c->addVertex(x0 + rx, y0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Vertex* B = c->addVertex(x0, y0 + ry, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Vertex* Cx =
        c->addVertex(x0 - rx, y0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Vertex* D = c->addVertex(x0, y0 - ry, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->updateVertices(false);
    // The constraints need all five vertices, so if one could not be added the oval is left
    // without any. The two midpoint constraints tie the centre to the opposite pairs Cx, A and D,
    // B.
    if (C && A && B && Cx && D) {
        Undo* history = historyOf(c);
        (new MidpointCons(C, Cx, A, nullptr))->activate(SolveThorough, history);
        (new MidpointCons(C, D, B, nullptr))->activate(SolveThorough, history);
        (new DistanceCons(Cx, A, ConsValue::zero(), 2, nullptr))->activate(SolveThorough, history);
        (new DistanceCons(D, B, ConsValue::zero(), 1, nullptr))->activate(SolveThorough, history);
        // The points on the horizontal axis may move only in x and those on the vertical axis only
        // in y, which keeps the axes level; circle is passed along to each.
        A->allowMotion(true, false, circle);
        Cx->allowMotion(true, false, circle);
        B->allowMotion(false, true, circle);
        D->allowMotion(false, true, circle);
    }
    c->setSelected(true, true);
    return c;
}

// On a tie the earlier ring wins, and an empty set gives null. The pointer refers into rings, so
// the set has to outlive it.
const Polygon::Ring* mostPoints(const Polygon::RingSet& rings)
{
    const Polygon::Ring* best = nullptr;
    for (const Polygon::Ring& r : rings)
        if (!best || r.size() > best->size())
            best = &r;
    return best;
}

} // namespace

// Samples the outline, offsets the ring, then tries the round Bezier refit where the source has
// Beziers; if that does not apply or fails, the ring offset with the requested corner style is
// rebuilt using arc hints.
Carving* polygonOffsetCarving(Carving* carving, double d, int cornerStyle)
{
    if (!carving || !carving->board())
        return nullptr;
    // An arc grows or shrinks depending on which side it bulges to, so the hints carry both
    // possible radii.
    const QList<CarvingArc> hints = offsetArcHints(collectCarvingArcs(carving), d);
    bool bezier = false;
    for (Vertex* v : OffsetBuild::outlinePoints(carving))
        bezier = bezier || v->form == Vertex::BezierForm || v->form == Vertex::HiddenForm;

    PointKeySet sourceArcPoints;
    QList<CarvingBezier> beziers;
    BezierPointMap bezierPoints;
    Polygon::Ring points = carvingToPolygon(carving, sourceArcPoints, beziers, bezierPoints);
    if (points.size() < 3)
        return nullptr;
    const Polygon::JoinType join = cornerStyle == CarvingCornerRound   ? Polygon::JoinType::Round
                                   : cornerStyle == CarvingCornerBevel ? Polygon::JoinType::Bevel
                                                                       : Polygon::JoinType::Miter;
    // Makes the area positive, so that the negated distance shrinks the ring whichever way it was
    // drawn: a square of side 10 with d = 2 comes out with side 6.
    if (Polygon::area(points) < 0)
        std::reverse(points.begin(), points.end());
    const Polygon::RingSet out = Polygon::offset({points}, -d, join, Polygon::EndType::Polygon);
    if (out.empty())
        return nullptr;
    // The keys come from coordinates and the offset has moved the points, so the source's arc keys
    // cannot be reused and the marks are made afresh from the hints.
    PointKeySet arcPoints;
    if (!hints.isEmpty())
        markArcPoints(out, hints, arcPoints);
    // Holes and separate islands are dropped: the piece with the most points stays.
    const Polygon::Ring* best = mostPoints(out);

    // Both tests must hold: the outline has Bezier vertices, and the sampling recorded Bezier
    // segments.
    if (bezier && !beziers.isEmpty()) {
        // Offset a second time with round joins whatever the corner style; only the refit uses
        // this ring, so the one in best stays ready as the fallback.
        const Polygon::RingSet out2 =
            Polygon::offset({points}, -d, Polygon::JoinType::Round, Polygon::EndType::Polygon);
        const Polygon::Ring* best2 = mostPoints(out2);
        if (best2 && best2->size() >= 4) {
            QList<QPointF> ring;
            ring.reserve(static_cast<qsizetype>(best2->size()));
            for (const Polygon::Point& p : *best2)
                ring.append(QPointF(p.x, p.y));
            if (Carving* r = roundOffsetCarving(carving->board(), carving->face(), carving, ring, d)) {
                r->setSelected(true, true);
                r->setName(QStringLiteral("Offset"));
                return r;
            }
        }
    }

    // Reached for outlines without Beziers and whenever the refit gave nothing.
    Carving* r = reconstructCarving(carving->board(), carving->face(), *best, hints, arcPoints, beziers,
                                    bezierPoints, carving);
    if (r) {
        r->setName(QStringLiteral("Offset"));
        r->setSelected(true, true);
    }
    return r;
}

QList<CarvingArc> offsetArcHints(const QList<CarvingArc>& arcs, double d)
{
    QList<CarvingArc> hints;
    for (const CarvingArc& a : arcs) {
        // The centre stays and only the radius changes. Radius 10 with d = 3 gives hints of 13 and
        // 7; radius 2 gives only 5, since 2 - 3 falls below the limit.
        if (d + a.radius > 0.5) {
            CarvingArc h = a;
            h.radius = a.radius + d;
            hints.append(h);
        }
        if (a.radius - d > 0.5) {
            CarvingArc h = a;
            h.radius = a.radius - d;
            hints.append(h);
        }
    }
    return hints;
}

// The set tells that a point lies on some hinted arc, not on which one. For a hint of radius 13, a
// point 11 from its centre is marked and one 10 away is not.
void markArcPoints(const Polygon::RingSet& polygons, const QList<CarvingArc>& hints, PointKeySet& arcPoints)
{
    for (const Polygon::Ring& ring : polygons)
        for (const Polygon::Point& p : ring)
            for (const CarvingArc& h : hints)
                if (std::fabs(std::hypot(p.x - h.cx, p.y - h.cy) - h.radius) < 2.5) {
                    arcPoints.insert(pointKey(p.x, p.y));
                    // One matching hint is enough, as further ones would insert the same key.
                    break;
                }
}

// Computes the exact segments, checks them where the outline is mixed, and only then creates the
// carving, so a declined offset leaves nothing to remove. Null tells offsetCarving to try its next
// way.
Carving* typedOffsetCarving(Carving* carving, int cornerStyle, bool mixed, double d)
{
    if (!carving || !carving->board())
        return nullptr;
    QList<TypedSegment> segments;
    bool open = false;
    if (!computeTypedOffset(*carving, segments, &open, cornerStyle, true, d) || segments.isEmpty()) {
        qDebug("offset: typed declined -- computeTypedOffset failed");
        return nullptr;
    }
    // The checks work on a flattened copy of the segments; the vertices are still built from the
    // exact ones.
    if (mixed && !OffsetBuild::switchIs("HB_OFFSET_TYPED_FORCE", '1')) {
        QList<QPointF> poly;
        flattenTypedSegments(segments, poly);
        if (poly.isEmpty())
            return nullptr;
        if (polylineSelfIntersects(poly, !open)) {
            qDebug("offset: typed declined -- the offset crosses itself");
            return nullptr;
        }
        // Crossing the source is tested only for closed outlines.
        if (!open && offsetCrossesOutline(*carving, poly)) {
            qDebug("offset: typed declined -- the offset crosses the original outline");
            return nullptr;
        }
    }

    Carving* c = OffsetBuild::newOutline(carving);
    QList<Vertex*> made;
    // One vertex per segment, placed at its start. The kind is cast straight to the vertex form,
    // so the values of the two enums must stay in step.
    for (const TypedSegment& s : std::as_const(segments))
        made.append(c->addVertex(s.start.x(), s.start.y(), Vertex::OutlinePoint,
                                 static_cast<Vertex::Form>(s.kind), Vertex::PlainJoin, nullptr));
    // An open chain needs one more vertex for its far end; in a closed one the last segment ends
    // at the first vertex.
    if (open)
        made.append(c->addVertex(segments.last().end.x(), segments.last().end.y(), Vertex::OutlinePoint,
                                 Vertex::LineForm, Vertex::PlainJoin, nullptr));
    c->updateVertices(false);

    const int n = static_cast<int>(segments.size());
    for (int i = 0; i < n; ++i) {
        const TypedSegment& s = segments[i];
        Vertex* v = made[i];
        // Four closed segments make four vertices, so segment 3 ends at made[0]; four open ones
        // make five, and it ends at made[4].
        Vertex* e = i + 1 < made.size() ? made[i + 1] : made[0];
        if (!v)
            continue;
        if (s.kind == TypedSegment::Arc) {
            v->setCenter(s.centre.x(), s.centre.y(), false, nullptr, true);
            v->reverseArc(s.clockwise);
        } else if (s.kind == TypedSegment::Bezier) {
            // Handles are placed relative to their own vertex: a start of (10, 0) with a control
            // point at (14, 3) moves the handle to (4, 3).
            if (v->nextHandle)
                ConsPoint::moveToXY(v->nextHandle, s.control1.x() - s.start.x(), s.control1.y() - s.start.y(),
                                    SolveInteractive, nullptr);
            v->autoHandles = false;
            if (e)
                e->autoHandles = false;
            // The second control point belongs to the end vertex and is therefore measured from
            // the segment's end, not its start.
            if (e && e->prevHandle)
                ConsPoint::moveToXY(e->prevHandle, s.control2.x() - s.end.x(), s.control2.y() - s.end.y(),
                                    SolveInteractive, nullptr);
        }
    }
    if (open) {
        c->closed = false;
        c->updateVertices(true);
    } else if (!c->setAutoClose(true)) {
        // The explicit update runs only when setAutoClose returned false.
        c->updateVertices(true);
    }
    c->setSelected(true, true);
    c->setName(QStringLiteral("Offset"));
    return c;
}

// Tries the ways in order and takes the first that gives a carving. A path calls this function
// again on its centre lines, an oval is resized directly, and the rest fall through to the polygon
// stage when the finer ways return null.
Carving* offsetCarving(Carving* carving, double d, int cornerStyle)
{
    if (!carving || !carving->board())
        return nullptr;
    // Every way below puts the outline's direction right itself (by the sign of its area), so a
    // reflected copy offsets to the same side as its master without flipping the distance.
    switch (carving->carvingType()) {
    case Carving::PathCarving: {
        Carving* lines = carving->buildSmoothCLinesFromOutline(1.0);
        if (!lines)
            return nullptr;
        Carving* r = offsetCarving(lines, d, cornerStyle);
        // The centre lines are only a temporary source and are removed whether or not the offset
        // succeeded.
        lines->remove(true);
        return r;
    }
    case Carving::OvalOutline: return resizeOval(carving, d);
    default: break;
    }

    if (OffsetBuild::isClosed(carving)) {
        bool lineOrArc = false, bezier = false;
        for (Vertex* v : OffsetBuild::outlinePoints(carving)) {
            lineOrArc = lineOrArc || v->form == Vertex::LineForm || v->form == Vertex::ArcForm;
            bezier = bezier || v->form == Vertex::BezierForm || v->form == Vertex::HiddenForm;
        }
        // The switch matters only for outlines with Beziers; pure line and arc outlines still get
        // the exact offset.
        const bool forced = OffsetBuild::switchIs("HB_OFFSET_TYPED_MIXED", '0') && bezier;
        Carving* r = nullptr;
        // With no line or arc at all, the exact offset is not tried and the Bezier fit goes first.
        if (!lineOrArc || forced) {
            qDebug("offset: source is all beziers; using the bezier fit");
            r = bezierOffsetCarving(carving, cornerStyle, d);
        } else {
            // Passing bezier as mixed turns on the crossing checks, so an outline of lines and
            // arcs alone skips them.
            r = typedOffsetCarving(carving, cornerStyle, bezier, d);
            if (r)
                return r;
            qDebug("offset: typed (line/arc%s) offset DECLINED, falling back to bezier fit",
                   bezier ? "/bezier" : "");
            r = bezierOffsetCarving(carving, cornerStyle, d);
        }
        if (r)
            return r;
    } else if (Carving* r = typedOffsetCarving(carving, cornerStyle, false, d)) {
        return r;
    }
    // The last resort for open and closed outlines alike; an open one is treated as closed here,
    // so its result is a closed ring.
    return polygonOffsetCarving(carving, d, cornerStyle);
}
