// Flattening drawn outlines for the polygon booleans.
#include "paths/CarvingPolygon.h"

#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"
#include "paths/OutlineVertices.h"

#include <cmath>

namespace {

// Sampling stops beyond this many points: a figure that large is no drawing but damage.
constexpr double MaxSamples = 4.0e6;
constexpr double TwoPi = 2 * M_PI;

// The outline points, and how many of them count (a last point within a unit of the first
// closes the outline and is left out of the count, but lends its incoming handle).
struct OutlinePoints {
    QList<Vertex*> points;
    qsizetype count = 0;
    Vertex* closing = nullptr;
};

OutlinePoints outlinePoints(VertexCarving* carving)
{
    OutlinePoints out;
    out.points = outlineVertices(*carving);
    const qsizetype n = out.points.size();
    out.count = n;
    if (n > 1) {
        const double dx = out.points.last()->x() - out.points.first()->x();
        const double dy = out.points.last()->y() - out.points.first()->y();
        if (dx * dx + dy * dy < 1) {
            out.count = n - 1;
            out.closing = out.points.last();
        }
    }
    return out;
}

bool finitePoint(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

void appendPoint(Polygon::Ring& ring, double x, double y)
{
    ring.push_back(Polygon::Point{std::round(x), std::round(y)});
}

double polygonSweep(double a0, double a1, bool clockwise)
{
    if (!clockwise) {
        double s = std::fmod(a1 - a0, TwoPi);
        return s < 0 ? s + TwoPi : s;
    }
    double s = std::fmod(a0 - a1, TwoPi);
    return -(s < 0 ? s + TwoPi : s);
}

// Records a Bezier reading for the key: the first reading keeps the key, a reading on another
// Bezier becomes the alternative when there is none yet.
void recordSample(BezierPointMap& map, quint64 key, qint32 bezier, double t)
{
    auto it = map.find(key);
    if (it == map.end()) {
        map.insert(key, BezierSample{bezier, t, -1, 0});
        return;
    }
    if (it->bezier != bezier && it->altBezier < 0) {
        it->altBezier = bezier;
        it->altT = t;
    }
}

} // namespace

quint64 pointKey(double x, double y)
{
    const auto xi = static_cast<quint32>(static_cast<qint64>(std::round(x)));
    const auto yi = static_cast<quint32>(static_cast<qint64>(std::round(y)));
    return (quint64(xi) << 32) | quint64(yi);
}

void bezierPoint(const CarvingBezier& b, double t, double* x, double* y)
{
    auto lerp = [t](double a, double c) { return a + (c - a) * t; };
    const double ax = lerp(b.x0, b.x1), ay = lerp(b.y0, b.y1);
    const double bx = lerp(b.x1, b.x2), by = lerp(b.y1, b.y2);
    const double cx = lerp(b.x2, b.x3), cy = lerp(b.y2, b.y3);
    const double dx = lerp(ax, bx), dy = lerp(ay, by);
    const double ex = lerp(bx, cx), ey = lerp(by, cy);
    *x = lerp(dx, ex);
    *y = lerp(dy, ey);
}

QList<CarvingArc> collectCarvingArcs(VertexCarving* carving)
{
    QList<CarvingArc> arcs;
    if (!carving)
        return arcs;
    const OutlinePoints o = outlinePoints(carving);
    if (o.points.size() < 2)
        return arcs;
    for (qsizetype k = 0; k < o.count; ++k) {
        const Vertex* v = o.points[k];
        if (v->form != Vertex::ArcForm)
            continue;
        const D<double> c = v->center();
        if (!c.zero)
            continue;
        const Vertex* e = o.points[(k + 1) % o.count];
        const double sx = v->x() - c.dx, sy = v->y() - c.dy;
        arcs.append(CarvingArc{c.dx, c.dy, std::hypot(sx, sy), std::atan2(sy, sx),
                               std::atan2(e->y() - c.dy, e->x() - c.dx), v->isArcReversed()});
    }
    return arcs;
}

Polygon::Ring carvingToPolygon(VertexCarving* carving, PointKeySet& arcPoints, QList<CarvingBezier>& beziers,
                               BezierPointMap& bezierPoints)
{
    Polygon::Ring ring;
    if (!carving)
        return ring;
    const OutlinePoints o = outlinePoints(carving);
    const qsizetype m = o.count;
    if (m < 3)
        return ring;

    // A coordinate that is not finite (a damaged project can hold one) leaves the sample counts
    // undefined: such an outline takes no part. Nothing is added to the tables either.
    bool bezierAware = false;
    for (const Vertex* v : o.points) {
        if (!finitePoint(v->x(), v->y()))
            return ring;
        if (v->form == Vertex::BezierForm || v->form == Vertex::HiddenForm)
            bezierAware = true;
        if (v->form == Vertex::ArcForm) {
            const D<double> c = v->center();
            if (c.zero && !finitePoint(c.dx, c.dy))
                return ring;
        }
        for (const ConsPoint* h : {v->prevHandle, v->nextHandle})
            if (h && !finitePoint(h->x, h->y))
                return ring;
    }

    // What the segments will add, worked out before anything is recorded so that an outline
    // too large to sample leaves the tables as they were.
    struct Segment {
        enum Kind { Line, Arc, Bezier } kind = Line;
        double cx = 0, cy = 0, r = 0, a0 = 0, sweep = 0;
        CarvingBezier bez;
        qint64 count = 1;
    };
    std::vector<Segment> segments(static_cast<size_t>(m));
    double total = 0;
    for (qsizetype k = 0; k < m; ++k) {
        const Vertex* v = o.points[k];
        const Vertex* e = o.points[(k + 1) % m];
        Segment& s = segments[static_cast<size_t>(k)];
        const double sx = v->x(), sy = v->y();
        if (bezierAware && (v->form == Vertex::BezierForm || v->form == Vertex::HiddenForm)) {
            const QPointF out = handleOffset(v->nextHandle);
            const Vertex* inFrom = (k == m - 1 && o.closing) ? o.closing : e;
            const QPointF in = handleOffset(inFrom->prevHandle);
            s.kind = Segment::Bezier;
            s.bez = CarvingBezier{sx, sy, sx + out.x(), sy + out.y(), e->x() + in.x(), e->y() + in.y(), e->x(), e->y()};
            const double len = std::hypot(s.bez.x1 - s.bez.x0, s.bez.y1 - s.bez.y0) +
                               std::hypot(s.bez.x2 - s.bez.x1, s.bez.y2 - s.bez.y1) +
                               std::hypot(s.bez.x3 - s.bez.x2, s.bez.y3 - s.bez.y2);
            const double n = std::ceil(len);
            s.count = n < 9 ? 8 : (n > MaxSamples ? qint64(MaxSamples) + 1 : qint64(n));
        } else if (v->form == Vertex::ArcForm && v->center().zero) {
            const D<double> c = v->center();
            s.kind = Segment::Arc;
            s.cx = c.dx;
            s.cy = c.dy;
            s.r = std::hypot(sx - c.dx, sy - c.dy);
            s.a0 = std::atan2(sy - c.dy, sx - c.dx);
            const double a1 = std::atan2(e->y() - c.dy, e->x() - c.dx);
            s.sweep = polygonSweep(s.a0, a1, v->isArcReversed());
            const double n = std::ceil(std::fabs(s.sweep) * s.r);
            s.count = n < 3 ? 2 : (n > MaxSamples ? qint64(MaxSamples) + 1 : qint64(n));
        }
        total += double(s.count);
        if (total > MaxSamples)
            return ring;
    }

    ring.reserve(static_cast<size_t>(total));
    for (qsizetype k = 0; k < m; ++k) {
        const Segment& s = segments[static_cast<size_t>(k)];
        const Vertex* v = o.points[k];
        switch (s.kind) {
        case Segment::Line:
            appendPoint(ring, v->x(), v->y());
            break;
        case Segment::Arc:
            for (qint64 i = 0; i < s.count; ++i) {
                const double a = s.a0 + double(i) * s.sweep / double(s.count);
                const double x = std::round(s.cx + s.r * std::cos(a));
                const double y = std::round(s.cy + s.r * std::sin(a));
                arcPoints.insert(pointKey(x, y));
                ring.push_back(Polygon::Point{x, y});
            }
            break;
        case Segment::Bezier: {
            const auto b = static_cast<qint32>(beziers.size());
            beziers.append(s.bez);
            for (qint64 i = 0; i < s.count; ++i) {
                const double t = double(i) / double(s.count);
                double x = 0, y = 0;
                bezierPoint(s.bez, t, &x, &y);
                x = std::round(x);
                y = std::round(y);
                recordSample(bezierPoints, pointKey(x, y), b, t);
                ring.push_back(Polygon::Point{x, y});
            }
            // The end point is a sample too (it starts the next segment's points), so that the
            // last edge of the curve is known as a piece of it.
            recordSample(bezierPoints, pointKey(s.bez.x3, s.bez.y3), b, 1.0);
            break;
        }
        }
    }
    return ring;
}
