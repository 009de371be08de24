// Refitting round-joined offset polygons: corners found by how far the ring turns over a support
// length, each corner rebuilt where the tangents before and after its zone meet, the stretches
// between fitted with cubic Beziers.
#include "paths/ops/RoundOffset.h"

#include "carving/Carving.h"

#include "constraints/Vertex.h"
#include "paths/BezierFit.h"
#include "paths/TypedOffset.h"
#include "paths/SegmentMath.h"
#include "paths/ops/OffsetBuild.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using SegmentMath::length;
using SegmentMath::unit;
using SegmentMath::dot;

// Fits cubic Beziers to a dense offset polygon while keeping its sharp corners. measure supplies
// the lengths along the ring, the turning angles and the corners, all based on one support length;
// roundOffsetCorners hands out just the corner indices, and roundOffsetCarving goes on to build
// the outline. There, fewer than two corners mean one fit round the whole ring, otherwise there is
// a fit from each corner to the next. The result is sampled to test for crossings before a carving
// is made from it.
constexpr double CornerAngle = 0.6981317007977318; // 40 degrees
// The lower limit for the neighbours of a corner: a point that turns less than this ends the
// corner's zone.
constexpr double ZoneAngle = 0.24434609527920612;  // 14 degrees

// Treats a list of points as a closed ring whose indices wrap in both directions. It keeps a
// reference, so the list must outlive it, and wrap needs at least one point.
class Ring {
public:
    explicit Ring(const QList<QPointF>& points) : p(points), n(static_cast<int>(points.size())) {}

    // The second modulo is for negative indices: -1 in a ring of 5 gives -1, then 4.
    int wrap(int i) const { return ((i % n) + n) % n; }
    double edge(int from, int to) const { return length(p[wrap(to)] - p[wrap(from)]); }
    // The point reached walking from i (step -1 or +1) until the walked length reaches len or
    // n steps are taken.
    int walk(int i, int step, double len) const
    {
        // The walk stops on a point, so it can go past len: with edges of length 3 and len 7 it
        // takes three edges and covers 9.
        double walked = 0;
        int j = i;
        for (int k = 0; k < n && walked < len; ++k) {
            walked += edge(j, j + step);
            j = wrap(j + step);
        }
        return j;
    }

    const QList<QPointF>& p;
    const int n;
};

// The measures of one ring: cumulative lengths, the support length, the turning angles and the
// corners.
struct Turning {
    // Holds n + 1 entries: s[i] is the length from point 0 to point i, and s[n] includes the
    // closing edge.
    std::vector<double> s;
    double total = 0;
    double diag = 0;
    // The support length, over which directions are taken.
    double w = 0;
    // In radians: 0 where the ring runs straight on, pi where it turns back on itself.
    std::vector<double> angle;
    std::vector<int> corners;
};

// False for a ring without length.
bool measure(const Ring& ring, double d, Turning& out)
{
    const QList<QPointF>& p = ring.p;
    const int n = ring.n;

    double minX = p[0].x(), maxX = minX, minY = p[0].y(), maxY = minY;
    for (const QPointF& q : p) {
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    const double diag = std::hypot(maxX - minX, maxY - minY);
    out.diag = diag;
    std::vector<double>& s = out.s;
    s.assign(size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        s[size_t(i)] = s[size_t(i - 1)] + ring.edge(i - 1, i);
    const double total = s[size_t(n)];
    out.total = total;
    if (total < 1e-9)
        return false;
    // With a ring length of 100, a distance of 5 and a diagonal of 30, this is min(25, 5.5) = 5.5,
    // well above the floor of 0.15.
    double w = std::max(std::min(0.25 * total, 1.1 * std::fabs(d)), 0.005 * diag);
    // A support length near zero would let a walk end after the smallest edge, so a hundredth of
    // the ring is used.
    if (w < 1e-9)
        w = 0.01 * total;
    out.w = w;

    // How far the ring turns at each point, measured over the support length either side.
    std::vector<double>& angle = out.angle;
    angle.assign(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // The directions are chords over the support length, not single edges, so a join rounded
        // by many small edges still shows its full turn at one point.
        const QPointF u = unit(p[i] - p[ring.walk(i, -1, w)]);
        const QPointF v = unit(p[ring.walk(i, +1, w)] - p[i]);
        // Without a direction on both sides the angle stays 0, and the point cannot become a
        // corner.
        if (length(u) < 1e-9 || length(v) < 1e-9)
            continue;
        // Rounding can push the product of two unit vectors just past 1, for which acos has no
        // result.
        angle[size_t(i)] = std::acos(std::clamp(dot(u, v), -1.0, 1.0));
    }
    // Corners: sharp enough, and no point within w/2 either side turns more.
    std::vector<int>& corners = out.corners;
    for (int i = 0; i < n; ++i) {
        const double a = angle[size_t(i)];
        if (a < CornerAngle)
            continue;
        bool largest = true;
        for (int step : {+1, -1}) {
            double walked = 0;
            int j = i;
            for (int k = 0; k < n && largest; ++k) {
                walked += ring.edge(j, j + step);
                j = ring.wrap(j + step);
                if (walked > w / 2)
                    break;
                // A neighbour that turns equally far does not rule the point out; one that turns
                // further does.
                largest = angle[size_t(j)] <= a;
            }
        }
        if (largest)
            corners.push_back(i);
    }
    return true;
}

} // namespace

QList<int> roundOffsetCorners(const QList<QPointF>& polygon, double d)
{
    QList<int> out;
    Turning t;
    // The temporary Ring lasts for the measure call, which is enough because the results in t hold
    // no reference to it.
    if (polygon.size() >= 2 && measure(Ring(polygon), d, t))
        for (int c : t.corners)
            out.append(c);
    return out;
}

Carving* roundOffsetCarving(CarvingBoard* board, int face, Carving* source, const QList<QPointF>& p, double d)
{
    const int n = static_cast<int>(p.size());
    if (n < 4)
        return nullptr;
    const Ring ring(p);
    Turning turning;
    if (!measure(ring, d, turning))
        return nullptr;
    const std::vector<double>& s = turning.s;
    const std::vector<double>& angle = turning.angle;
    const std::vector<int>& corners = turning.corners;
    const double total = turning.total;
    const double w = turning.w;
    // 0.15 percent of the bounding diagonal: a diagonal of 200 allows a deviation of 0.3.
    const double tolerance = std::max(0.0001, 0.0015 * turning.diag);

    QList<QPointF> cubics;
    const int m = static_cast<int>(corners.size());
    if (m < 2) {
        QList<QPointF> run = p;
        run.append(p[0]);
        // The loop begins and ends at p[0], with a tangent taken across its two neighbours.
        // Passing t and -t gives both ends the same line, so the seam is smooth. If the neighbours
        // coincide, the first edge gives the direction.
        QPointF t = unit(p[1] - p[n - 1]);
        if (length(t) < 1e-9)
            t = unit(p[1] - p[0]);
        fitCubicBeziers(run, 0, n, cubics, 0, t, -t, tolerance);
    } else {
        std::vector<int> zs(static_cast<size_t>(m)), ze(static_cast<size_t>(m));
        std::vector<QPointF> K(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k) {
            const int c = corners[size_t(k)];
            const int before = corners[size_t((k + m - 1) % m)];
            const int after = corners[size_t((k + 1) % m)];
            // Lengths along the ring to the corners on either side. For the first corner the
            // previous one lies near the ring's end, so the difference is negative: positions 10
            // and 90 on a ring of 100 give -80, then 20.
            double spanBack = s[size_t(c)] - s[size_t(before)];
            double spanAhead = s[size_t(after)] - s[size_t(c)];
            if (spanBack < 0)
                spanBack += total;
            if (spanAhead < 0)
                spanAhead += total;
            // Taking at most 0.45 of the span from each end keeps the zones of neighbouring
            // corners from meeting.
            const double limits[2] = {std::min(w, 0.45 * spanBack), std::min(w, 0.45 * spanAhead)};
            // The corner zone: the neighbours that still turn noticeably, within the limits.
            for (int side = 0; side < 2; ++side) {
                const int step = side == 0 ? -1 : +1;
                double walked = 0;
                int j = c;
                for (int q = 0; q < n; ++q) {
                    const double next = walked + ring.edge(j, j + step);
                    const int to = ring.wrap(j + step);
                    // The test comes before the step, so the zone stays short of its limit and may
                    // consist of the corner point alone.
                    if (next >= limits[side] || angle[size_t(to)] < ZoneAngle)
                        break;
                    walked = next;
                    j = to;
                }
                (side == 0 ? zs : ze)[size_t(k)] = j;
            }
            // The corner point: where the tangents one support length outside the zone meet.
            const QPointF& ps = p[zs[size_t(k)]];
            const QPointF& pe = p[ze[size_t(k)]];
            const QPointF tin = unit(ps - p[ring.walk(zs[size_t(k)], -1, w)]);
            const QPointF tout = unit(p[ring.walk(ze[size_t(k)], +1, w)] - pe);
            const QPointF nrm(tout.y(), -tout.x());
            // nrm is perpendicular to the outgoing tangent, so den is near zero when the two
            // tangents are parallel. They have no single meeting point then, and the polygon's own
            // corner stays.
            const double den = dot(tin, nrm);
            QPointF corner = p[c];
            if (std::fabs(den) >= 1e-9) {
                // Follows the incoming tangent to the line through pe along tout. With ps (0, 0),
                // tin (1, 0), pe (4, 3) and tout (0, 1), nrm is (1, 0), den is 1 and the lines
                // meet at (4, 0).
                const QPointF meet = ps + tin * (dot(pe - ps, nrm) / den);
                // Nearly parallel tangents can meet far away. A meeting point more than 1.5
                // support lengths from either zone end, or lying behind the zone's start, is
                // refused.
                const bool nearZone = length(meet - ps) <= 1.5 * w && length(meet - pe) <= 1.5 * w;
                if (nearZone && dot(meet - ps, unit(pe - ps)) >= 0)
                    corner = meet;
            }
            K[size_t(k)] = corner;
        }
        for (int k = 0; k < m; ++k) {
            const int k1 = (k + 1) % m;
            // Each stretch goes from one rebuilt corner to the next by way of the points between
            // the two zones. Points strictly inside a zone are left out, since the rebuilt corner
            // stands in their place.
            QList<QPointF> run{K[size_t(k)], p[ze[size_t(k)]]};
            if (ze[size_t(k)] != zs[size_t(k1)]) {
                int j = ze[size_t(k)];
                for (int q = 0; q < n; ++q) {
                    j = ring.wrap(j + 1);
                    run.append(p[j]);
                    if (j == zs[size_t(k1)])
                        break;
                }
            }
            run.append(K[size_t(k1)]);
            // Points repeated in place (a corner that is its own zone) carry no direction.
            QList<QPointF> clean;
            for (const QPointF& q : std::as_const(run))
                if (clean.isEmpty() || length(q - clean.last()) > 1e-9)
                    clean.append(q);
            const int last = static_cast<int>(clean.size()) - 1;
            if (last < 1)
                continue;
            // Both tangents point into the stretch, which is why the last one goes from the end
            // back to the point before it.
            fitCubicBeziers(clean, 0, last, cubics, 0, unit(clean[1] - clean[0]),
                            unit(clean[last - 1] - clean[last]), tolerance);
        }
    }
    if (cubics.size() < 4)
        return nullptr;

    // A fit that would cross itself gives way to the polygon itself.
    QList<QPointF> samples;
    for (qsizetype i = 0; i + 3 < cubics.size(); i += 4) {
        const QPointF c[4] = {cubics[i], cubics[i + 1], cubics[i + 2], cubics[i + 3]};
        // About one sample per unit of control polygon length, and at least 2: a length of 7.2
        // gives 8 samples. The cubic's end is not sampled, because the next cubic starts there;
        // the first sample is repeated after the loop to close the ring.
        int q = static_cast<int>(std::ceil(length(c[1] - c[0]) + length(c[2] - c[1]) + length(c[3] - c[2])));
        if (q < 3)
            q = 2;
        for (int j = 0; j < q; ++j)
            samples.append(cubicPointAt(c, double(j) / q));
    }
    samples.append(samples.first());
    if (polylineSelfIntersects(samples, true)) {
        Carving* c = OffsetBuild::newOutline(board, face, source);
        for (const QPointF& q : p)
            c->addVertex(q.x(), q.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->updateVertices(false);
        if (!c->setAutoClose(true))
            c->updateVertices(true);
        c->setSelected(true, true);
        c->setName(QStringLiteral("Offset"));
        return c;
    }
    // The joins are all plain, so smoothness between cubics rests on the fitted handles alone.
    return OffsetBuild::bezierOutline(board, face, source, cubics, false);
}
