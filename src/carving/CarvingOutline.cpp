// Vector outlines built from the curves of a smooth path: one outline vertex
// per curve end, with the segment form, arc centre or Bezier handles of each
// curve and a tangent join where one curve runs on smoothly into the next.
#include "carving/Carving.h"

#include "carving/Cut.h"

#include "curves/SmCurve.h"
#include "curves/SmPointArray.h"
#include "paths/SmPath.h"

#include <QLineF>

#include <cmath>

namespace {

// Exact comparison on purpose: a zero vector stands for "direction not known", while a very short
// but real tangent still counts as a direction.
bool isZero(QPointF p)
{
    return p.x() == 0 && p.y() == 0;
}

// The options come in order of preference. When all of them are zero the result is zero too, which
// smoothJoin turns down, so an unknown direction ends in a corner.
QPointF firstNonZero(std::initializer_list<QPointF> options)
{
    for (QPointF p : options)
        if (!isZero(p))
            return p;
    return QPointF();
}

// Two directions of travel meet smoothly when they point the same way within
// 0.005 radian; a reversal is a corner.
bool smoothJoin(QPointF before, QPointF after)
{
    if (isZero(before) || isZero(after))
        return false;
    // The angle between the two directions comes from their cross and dot products, so neither
    // needs unit length. From (1, 0) to (100, 0.4) the angle is about 0.004 and the join is
    // smooth; to (100, 1) it is about 0.01 and the join is a corner.
    const double cross = before.x() * after.y() - before.y() * after.x();
    const double dot = before.x() * after.x() + before.y() * after.y();
    return dot > 0 && std::abs(std::atan2(cross, dot)) < 0.005;
}

// A stored tangent wins over one worked out from the points. For a Bezier the later options matter
// when a handle lies on the start point: control1 - start is then zero and the next point gives
// the direction. Arcs and full circles have nothing to fall back on, so their tangent may come
// back zero.
QPointF startDirection(const OutlineCurve& c)
{
    switch (c.kind) {
    case OutlineCurve::Line:
        return firstNonZero({c.startTangent, c.end - c.start});
    case OutlineCurve::Bezier:
        return firstNonZero({c.startTangent, c.control1 - c.start, c.control2 - c.start, c.end - c.start});
    case OutlineCurve::Fitted:
        return firstNonZero({c.startTangent, c.editPoints.size() > 1 ? c.editPoints[1] - c.editPoints[0] : QPointF()});
    default:
        return c.startTangent;
    }
}

// Mirrors startDirection from the far end, still pointing along the direction of travel, so the
// result can be compared directly with the start of the next curve.
QPointF endDirection(const OutlineCurve& c)
{
    switch (c.kind) {
    case OutlineCurve::Line:
        return firstNonZero({c.endTangent, c.end - c.start});
    case OutlineCurve::Bezier:
        return firstNonZero({c.endTangent, c.end - c.control2, c.end - c.control1, c.end - c.start});
    // A full circle ends where it began, so its start tangent serves for the end as well.
    case OutlineCurve::FullCircle:
        return firstNonZero({c.endTangent, c.startTangent});
    case OutlineCurve::Fitted: {
        const qsizetype n = c.editPoints.size();
        return firstNonZero({c.endTangent, n > 1 ? c.editPoints[n - 1] - c.editPoints[n - 2] : QPointF()});
    }
    default:
        return c.endTangent;
    }
}

} // namespace

OutlineCurve OutlineCurve::line(QPointF a, QPointF b)
{
    OutlineCurve c;
    c.kind = Line;
    c.start = a;
    c.end = b;
    return c;
}

// No tangents are set here; startDirection and endDirection work them out from the handles.
OutlineCurve OutlineCurve::bezier(QPointF a, QPointF c1, QPointF c2, QPointF b)
{
    OutlineCurve c;
    c.kind = Bezier;
    c.start = a;
    c.control1 = c1;
    c.control2 = c2;
    c.end = b;
    return c;
}

// The tangents have to come from the caller: the direction helpers do not derive them from the
// centre, and an arc without them joins its neighbours with a corner.
OutlineCurve OutlineCurve::arc(QPointF a, QPointF b, QPointF centre, QPointF startTangent, QPointF endTangent)
{
    OutlineCurve c;
    c.kind = Arc;
    c.start = a;
    c.end = b;
    c.centre = centre;
    c.startTangent = startTangent;
    c.endTangent = endTangent;
    return c;
}

// Builds the vertices in one walk over the curves. `shared` is the vertex where the last curve
// ended and the next one starts, so two lines A-B and B-C give three vertices, not four. Once a
// vertex is shared, the start point of a following line, arc or Bezier is not read: the curves
// must already be in order and touch end to end.
Carving::Carving(CarvingBoard* board, int face, const QList<OutlineCurve>& curves, bool loop)
    : CarvingNode(CarvingNodeType, board, face), surface(new Surface())
{
    name = QStringLiteral("Path");
    init(VectorOutline);
    closed = loop;
    // Without a board no cut is made here, and the placing by moveTo at the end is skipped as
    // well.
    if (board)
        defaultCut = new Cut(this, nullptr, 0, 0, 0, 0);
    currentCut = defaultCut;

    Vertex* shared = nullptr;
    QPointF previousEnd;
    Vertex::Intersect join = Vertex::PlainJoin;
    for (const OutlineCurve& c : curves) {
        const QPointF startDir = startDirection(c);
        // A full circle without a known tangent runs on from what came before.
        const bool smooth = shared && (c.kind == OutlineCurve::FullCircle && isZero(startDir)
                                           ? true
                                           : smoothJoin(previousEnd, startDir));
        // Settled before the switch, because the shared vertex gets its join at the moment this
        // curve takes it over as its start.
        join = smooth ? Vertex::TangentJoin : Vertex::PlainJoin;

        // The vertex the curve starts at: the previous curve's end, or a new
        // first vertex.
        auto startVertex = [&](Vertex::Form form, Vertex::Intersect firstJoin) {
            // `firstJoin` counts for a newly made vertex alone. A shared vertex takes `join`, so a
            // Bezier that opens the path starts with a tangent join, while a later one follows the
            // measured angle.
            if (!shared)
                return addVertex(c.start.x(), c.start.y(), Vertex::OutlinePoint, form, firstJoin, nullptr);
            // The form belongs to the curve leaving the vertex, so it replaces the form the vertex
            // was given as the end of the curve before.
            shared->_setForm(form, false);
            shared->_setIntersect(join, false);
            return shared;
        };

        switch (c.kind) {
        case OutlineCurve::Line: {
            Vertex* a = startVertex(Vertex::LineForm, join);
            Vertex* b = addVertex(c.end.x(), c.end.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin,
                                  nullptr);
            if (a && b)
                addMidpoint(a, b);
            shared = b;
            break;
        }
        case OutlineCurve::Arc: {
            Vertex* a = startVertex(Vertex::ArcForm, join);
            // LineForm is provisional here: when another line, arc, Bezier or fitted curve
            // follows, startVertex puts that curve's form on this vertex.
            Vertex* b = addVertex(c.end.x(), c.end.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin,
                                  nullptr);
            if (a)
                a->setCenter(c.centre.x(), c.centre.y(), true, nullptr, true);
            shared = b;
            break;
        }
        case OutlineCurve::FullCircle: {
            // Adds a vertex of its own even when a shared one exists. This one vertex, with its
            // centre, stands for the whole circle, being both its start and its end.
            Vertex* a = addVertex(c.start.x(), c.start.y(), Vertex::OutlinePoint, Vertex::ArcForm, join, nullptr);
            if (a)
                a->setCenter(c.centre.x(), c.centre.y(), true, nullptr, true);
            shared = a;
            break;
        }
        case OutlineCurve::Bezier: {
            Vertex* a = startVertex(Vertex::BezierForm, Vertex::TangentJoin);
            Vertex* b = addVertex(c.end.x(), c.end.y(), Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin,
                                  nullptr);
            if (a)
                a->setNextBezierControlPoint(c.control1.x(), c.control1.y(), nullptr);
            if (b)
                b->setPrevBezierControlPoint(c.control2.x(), c.control2.y(), nullptr);
            shared = b;
            break;
        }
        case OutlineCurve::Fitted: {
            // This leaves the switch, not the loop: no vertex is added and `shared` stays, but
            // previousEnd is still taken from this curve below.
            if (c.editPoints.isEmpty())
                break;
            // An existing shared vertex stands in for the first edit point. Five edit points
            // therefore add five vertices at the start of a path and four after another curve.
            Vertex* a = shared ? startVertex(Vertex::HiddenForm, join)
                               : addVertex(c.editPoints[0].x(), c.editPoints[0].y(), Vertex::OutlinePoint,
                                           Vertex::HiddenForm, join, nullptr);
            shared = a;
            for (qsizetype i = 1; i < c.editPoints.size(); ++i)
                shared = addVertex(c.editPoints[i].x(), c.editPoints[i].y(), Vertex::OutlinePoint,
                                   Vertex::HiddenForm, Vertex::PlainJoin, nullptr);
            break;
        }
        }
        previousEnd = endDirection(c);
    }
    if (shared)
        shared->_setIntersect(join, false);
    if (board)
        moveTo(nullptr, nullptr);
}

namespace {

// The curves of a smooth path as the outline builder reads them.
QList<OutlineCurve> outlineCurves(const SmPath* path)
{
    QList<OutlineCurve> out;
    if (!path)
        return out;
    for (const SmCurve* curve : path->curves()) {
        double sx = 0, sy = 0, ex = 0, ey = 0;
        // A curve whose ends cannot be read is dropped. The next one then runs on from the last
        // vertex made, since the constructor does not read its start point.
        if (!curve || !curve->startPt(sx, sy) || !curve->endPt(ex, ey))
            continue;
        const QPointF s(sx, sy), e(ex, ey);
        switch (curve->type()) {
        case SmCurve::KindLine:
            out.append(OutlineCurve::line(s, e));
            break;
        case SmCurve::KindArc: {
            double cx = 0, cy = 0;
            curve->getCenter(cx, cy);
            const QPointF c(cx, cy);
            // The direction of travel is perpendicular to the radius, turned
            // by the arc's sense.
            const double sense = curve->isClockwise() ? -1.0 : 1.0;
            // Turns the radius by a quarter. With the centre at (0, 0) and p at (10, 0) this gives
            // (0, 10), or (0, -10) for a clockwise arc. The length is the radius, which does no
            // harm as smoothJoin looks at the angle alone.
            auto tangent = [&](QPointF p) { return QPointF(-(p.y() - cy) * sense, (p.x() - cx) * sense); };
            // Coinciding ends mean a whole turn, not an arc of no length, and such a curve needs
            // the one-vertex form.
            if (QLineF(s, e).length() < 1e-9) {
                OutlineCurve full;
                full.kind = OutlineCurve::FullCircle;
                full.start = full.end = s;
                full.centre = c;
                full.startTangent = full.endTangent = tangent(s);
                out.append(full);
            } else {
                out.append(OutlineCurve::arc(s, e, c, tangent(s), tangent(e)));
            }
            break;
        }
        case SmCurve::KindEllipse: {
            double cx = 0, cy = 0;
            curve->getCenter(cx, cy);
            // An ellipse keeps just its start point and centre here. With no tangent set, the
            // constructor joins it smoothly to whatever vertex came before.
            OutlineCurve full;
            full.kind = OutlineCurve::FullCircle;
            full.start = full.end = s;
            full.centre = QPointF(cx, cy);
            out.append(full);
            break;
        }
        default: {
            SmPointArray points;
            // Exactly four control points make one cubic segment that the outline can hold as it
            // is. A Bezier with another count goes on to be described by its edit points, like the
            // other curve kinds.
            if (curve->type() == SmCurve::KindBezier) {
                curve->getControlPoints(&points);
                if (points.getNumberOfPoints() == 4) {
                    out.append(OutlineCurve::bezier(s, QPointF(points.x(1), points.y(1)),
                                                    QPointF(points.x(2), points.y(2)), e));
                    break;
                }
                points.reset();
            }
            curve->getEditPoints(&points);
            OutlineCurve fitted;
            fitted.kind = OutlineCurve::Fitted;
            fitted.start = s;
            fitted.end = e;
            for (long i = 0; i < points.getNumberOfPoints(); ++i)
                fitted.editPoints.append(QPointF(points.x(int(i)), points.y(int(i))));
            out.append(fitted);
            break;
        }
        }
    }
    return out;
}

} // namespace

// A null path gives an open outline without vertices. Otherwise the carving keeps its own copy of
// the path, so the caller's path is not held on to.
Carving::Carving(CarvingBoard* board, int face, const SmPath* path)
    : Carving(board, face, outlineCurves(path), path && path->isLoop())
{
    if (path)
        smPath = new SmPath(*path);
}
