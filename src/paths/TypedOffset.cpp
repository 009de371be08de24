// The exact typed offset: per-segment offsets, corner joins, joint segments, removal of tiny
// reversed pieces and clearance trimming against the outline.
#include "paths/TypedOffset.h"

#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"
#include "geometry/Path.h"
#include "paths/OutlineSimplify.h"
#include "paths/OutlineVertices.h"
#include "paths/SegmentMath.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace SegmentMath;

namespace {

// Twice the signed area of the polygon, with the last point joined to the first. The square (0,0),
// (1,0), (1,1), (0,1) gives 2, and the same points in reverse give -2. The caller uses only the
// sign, as the direction of travel.
double shoelace(const QList<QPointF>& p)
{
    double sum = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF& a = p[i];
        const QPointF& b = p[(i + 1) % p.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

bool mergeSwitchedOff()
{
    // Read at each call, so a change takes effect at the next offset. Only the exact value 1
    // switches merging off.
    return qgetenv("HB_NO_OFFSET_MERGE") == "1";
}

TypedSegment lineSeg(const QPointF& a, const QPointF& b)
{
    TypedSegment s;
    s.kind = TypedSegment::Line;
    s.start = a;
    s.end = b;
    return s;
}

// Reads four points from q, so a caller passing an address inside a list must know that three more
// follow.
TypedSegment bezierSeg(const QPointF* q)
{
    TypedSegment s;
    s.kind = TypedSegment::Bezier;
    s.start = q[0];
    s.control1 = q[1];
    s.control2 = q[2];
    s.end = q[3];
    return s;
}

// Counted per thread, so clear can add to it without a lock. The totals grow from call to call;
// clearanceWork returns those of the calling thread.
thread_local ClearanceWork t_clearanceWork;

// Whether points are clear of the outline: no edge of the closed reference lies nearer than c.
// The edges are filed in a grid by their boxes, so that a point is tested against the edges whose
// boxes come within c of it only (an outline of thousands of edges, as a traced picture's, is
// asked about every few of its own points); the answer is the one every edge would give.
class Clearance {
public:
    Clearance(const QList<QPointF>& ref, double c) : m_ref(ref), m_c(c)
    {
        const qsizetype n = ref.size();
        if (n == 0)
            return;
        double x0 = ref[0].x(), y0 = ref[0].y(), x1 = x0, y1 = y0;
        for (const QPointF& p : ref) {
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
        }
        m_x0 = x0;
        m_y0 = y0;
        // A cell is at least c wide, so the box around a query point spans at most three cells
        // each way. It is also at least 1/256 of the extent, which bounds the grid: 1000 by 500
        // with c = 2 gives cells of 3.90625 and a grid of 257 by 129. The 1e-9 avoids a division
        // by zero when the points coincide.
        m_cell = std::max({c, (x1 - x0) / 256.0, (y1 - y0) / 256.0, 1e-9});
        m_nx = int((x1 - x0) / m_cell) + 1;
        m_ny = int((y1 - y0) / m_cell) + 1;
        m_cells.resize(size_t(m_nx) * size_t(m_ny));
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &a = ref[i], &b = ref[(i + 1) % n];
            // An edge is filed in each cell its box covers, even those the edge itself misses.
            // That costs some extra tests but leaves no near edge out.
            for (int y = cellY(std::min(a.y(), b.y())); y <= cellY(std::max(a.y(), b.y())); ++y)
                for (int x = cellX(std::min(a.x(), b.x())); x <= cellX(std::max(a.x(), b.x())); ++x)
                    m_cells[size_t(y) * size_t(m_nx) + size_t(x)].push_back(int(i));
        }
    }

    bool clear(const QPointF& q) const
    {
        const qsizetype n = m_ref.size();
        ++t_clearanceWork.points;
        if (n == 0)
            return true;
        std::uint64_t edges = 0;
        bool clear = true;
        for (int y = cellY(q.y() - m_c); clear && y <= cellY(q.y() + m_c); ++y)
            for (int x = cellX(q.x() - m_c); clear && x <= cellX(q.x() + m_c); ++x)
                for (int i : m_cells[size_t(y) * size_t(m_nx) + size_t(x)]) {
                    ++edges;
                    // A point at exactly c is clear. The break leaves just the innermost loop; the
                    // flag in the two outer conditions stops the rest.
                    if (distanceToSegment(q, m_ref[i], m_ref[(i + 1) % n]) < m_c) {
                        clear = false;
                        break;
                    }
                }
        t_clearanceWork.edges += edges;
        return clear;
    }

private:
    // Outside the grid (or not a number) a coordinate takes the nearest row or column.
    static int cellOf(double v, double v0, double cell, int count)
    {
        // Compared as a double before the cast, so a huge value cannot overflow the int. Something
        // that is not a number fails both tests and gives 0.
        const double f = std::floor((v - v0) / cell);
        return f >= count - 1 ? count - 1 : f >= 0 ? int(f) : 0;
    }
    int cellX(double x) const { return cellOf(x, m_x0, m_cell, m_nx); }
    int cellY(double y) const { return cellOf(y, m_y0, m_cell, m_ny); }

    // A reference, not a copy: the outline list must outlive this object.
    const QList<QPointF>& m_ref;
    double m_c;
    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<int>> m_cells;
};

TypedSegment subSegment(const TypedSegment& s, double t0, double t1)
{
    if (s.kind == TypedSegment::Bezier) {
        const QPointF q[4] = {s.start, s.control1, s.control2, s.end};
        QPointF out[4];
        cubicSubsegment(q, out, t0, t1);
        return bezierSeg(out);
    }
    // Lines and arcs keep their kind, centre and direction; only the ends move.
    TypedSegment r = s;
    r.start = segmentPointAt(s, t0);
    r.end = segmentPointAt(s, t1);
    return r;
}

// The parts of each segment at least c from the outline, bridged by lines.
QList<TypedSegment> trimToClearance(const QList<TypedSegment>& segments, const QList<QPointF>& ref, double c,
                                    bool closed)
{
    // Tests 17 evenly spaced points on a segment and refines the places where the answer changes.
    // Stretches that pass are collected in order, then joined.
    QList<TypedSegment> runs;
    const Clearance clearance(ref, c);
    for (const TypedSegment& s : segments) {
        auto good = [&](double t) { return clearance.clear(segmentPointAt(s, t)); };
        bool prevGood = good(0);
        double prevT = 0;
        double t0 = 0;
        bool open = prevGood;
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0;
            const bool g = good(t);
            if (g != prevGood) {
                double lo = prevT, hi = t;
                // Halves the interval around the change, with lo keeping the earlier answer and hi
                // the new one. Twenty halvings of a sixteenth leave about 6e-8 in the parameter.
                for (int step = 0; step < 20; ++step) {
                    const double mid = (lo + hi) / 2;
                    if (good(mid) == prevGood)
                        lo = mid;
                    else
                        hi = mid;
                }
                const double tc = (lo + hi) / 2;
                if (g) {
                    t0 = tc;
                    open = true;
                } else {
                    // Pieces covering no more than 0.0001 of the parameter are dropped as slivers.
                    if (open && tc - t0 > 0.0001)
                        runs.append(subSegment(s, t0, tc));
                    open = false;
                }
            }
            prevGood = g;
            prevT = t;
        }
        if (open && 1 - t0 > 0.0001)
            runs.append(subSegment(s, t0, 1));
    }
    QList<TypedSegment> out;
    for (const TypedSegment& r : runs) {
        // A gap left by a removed stretch is closed with a line; ends within 1e-6 count as joined.
        if (!out.isEmpty() && length(r.start - out.last().end) > 1e-6)
            out.append(lineSeg(out.last().end, r.start));
        out.append(r);
    }
    if (closed && out.size() > 1 && length(out.last().end - out.first().start) > 1e-6)
        out.append(lineSeg(out.last().end, out.first().start));
    return out;
}

} // namespace

ClearanceWork clearanceWork()
{
    return t_clearanceWork;
}

// Offsets the outline segment by segment, joins the neighbours, drops reversed scraps and finally
// trims what came too near the outline. For a closed outline a positive distance goes inwards
// whichever way it runs; for an open one the sign picks the side. A false result may leave list
// emptied or partly built, and openOut is written only on success.
bool computeTypedOffset(VertexCarving& carving, QList<TypedSegment>& list, bool* openOut, int style, bool merge,
                        double distance)
{
    QList<Vertex*> vertices = outlineVertices(carving);
    if (vertices.isEmpty())
        return false;
    const bool closed = outlineIsClosed(carving);
    // A last vertex within one unit of the first is taken off, so that no tiny segment arises
    // between them. It is still remembered, because its prevHandle shapes the curve that closes
    // the outline.
    const Vertex* duplicate = nullptr;
    if (closed && vertices.size() >= 2) {
        const QPointF d = vertexPoint(vertices.last()) - vertexPoint(vertices.first());
        if (dot(d, d) < 1.0) {
            duplicate = vertices.last();
            vertices.removeLast();
        }
    }
    const qsizetype n = vertices.size();
    if (n < 2)
        return false;

    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vertex* v : vertices) {
        minX = std::min(minX, v->x());
        maxX = std::max(maxX, v->x());
        minY = std::min(minY, v->y());
        maxY = std::max(maxY, v->y());
    }
    // 0.0004 of the diagonal of the vertex box, but at least 0.5: a diagonal of 1000 gives 0.5,
    // one of 5000 gives 2.
    const double mergeTolerance = std::max(0.5, 0.0004 * std::hypot(maxX - minX, maxY - minY));

    // The side comes from the sampled outline: a vertex polygon of two vertices (a circle of two
    // arcs, a D of a line and an arc) has no area and no orientation.
    const QList<QPointF> reference = sampleOutlinePoints(carving);
    // Turning the sign with the direction of travel keeps inwards the same for both. For a circle
    // of radius 10 and a distance of 2, the counter-clockwise one gets d = 2 and 10 - 2, the
    // clockwise one d = -2 and 10 + (-2): radius 8 either way.
    const double d = closed ? (shoelace(reference) > 0 ? distance : -distance) : distance;
    const double A = std::fabs(distance);

    list.clear();
    // A closed outline has one more segment, from the last vertex back to the first.
    const qsizetype count = closed ? n : n - 1;
    for (qsizetype i = 0; i < count; ++i) {
        const Vertex* v = vertices[i];
        const Vertex* w = vertices[(i + 1) % n];
        const QPointF p0 = vertexPoint(v), p1 = vertexPoint(w);
        const D<double> centre = v->center();
        // An arc vertex whose centre.zero is not set goes to the last branch and is offset as a
        // straight line.
        if (v->form == Vertex::ArcForm && centre.zero) {
            TypedSegment s;
            s.kind = TypedSegment::Arc;
            s.centre = QPointF(centre.dx, centre.dy);
            s.clockwise = v->isArcReversed();
            const double r = length(p0 - s.centre);
            double radius;
            if (closed) {
                // An arc turning with the outline's own direction lies on the inside of its
                // left normal: moving along that normal by d shrinks it.
                radius = s.clockwise ? r + d : r - d;
            } else {
                // The ends must be set before the tangent is asked for, as it is worked out from
                // the segment.
                s.start = p0;
                s.end = p1;
                const QPointF moved = p0 + leftNormal(segmentStartTangent(s)) * d;
                radius = length(moved - s.centre);
            }
            // Keeps the radius positive when the offset is larger than the arc: r = 3 with d = 5
            // would give -2 and becomes 0.5.
            radius = std::max(radius, 0.5);
            s.start = s.centre + unit(p0 - s.centre) * radius;
            s.end = s.centre + unit(p1 - s.centre) * radius;
            list.append(s);
        } else if (v->form == Vertex::BezierForm || v->form == Vertex::HiddenForm) {
            // The closing curve takes its arriving handle from the vertex removed above, if there
            // was one; the first vertex need not hold it.
            const Vertex* incoming = (closed && duplicate && i == count - 1) ? duplicate : w;
            const QPointF q[4] = {p0, p0 + handleOffset(v->nextHandle), p1 + handleOffset(incoming->prevHandle), p1};
            QList<QPointF> pieces;
            offsetCubicBezier(q, pieces, 0, d);
            if (merge && !mergeSwitchedOff())
                pieces = mergeOffsetCubics(pieces, mergeTolerance);
            // The pieces come as groups of four points, one cubic each; the bound skips an
            // incomplete group.
            for (qsizetype k = 0; k + 3 < pieces.size(); k += 4)
                list.append(bezierSeg(&pieces[k]));
        } else {
            const QPointF shift = leftNormal(p1 - p0) * d;
            list.append(lineSeg(p0 + shift, p1 + shift));
        }
    }
    if (list.size() < (closed ? 2 : 1))
        return false;

    // Corner joins.
    const qsizetype segs = list.size();
    const qsizetype joints = closed ? segs : segs - 1;
    // Records the joints that need an extra segment. It is inserted later, so that the indices
    // stay valid while the ends are being moved.
    QList<int> jointStyle(segs, 0);
    QList<QPointF> jointCentre(segs);
    for (qsizetype j = 0; j < joints; ++j) {
        TypedSegment& a = list[j];
        TypedSegment& b = list[(j + 1) % segs];
        const QPointF m = (a.end + b.start) / 2;
        const QPointF ta = segmentEndTangent(a), tb = segmentStartTangent(b);
        // 0.9962 is the cosine of about 5 degrees. Segments this close to parallel have a poorly
        // defined crossing, so both ends simply meet halfway.
        if (dot(ta, tb) > 0.9962) {
            moveSegmentEnd(a, m);
            moveSegmentStart(b, m);
            continue;
        }
        bool found = false;
        const QPointF x = intersectSegmentEnds(a, b, m, &found);
        // Negative when the crossing lies behind the end of a, which means that the two segments
        // overlap and must be cut back. Forward extension is allowed much further: with A = 10 the
        // limits are 50 back and 610 ahead.
        const double s = dot(x - a.end, ta);
        const double limit = s < 0 ? 4 * A + 10 : 60 * A + 10;
        if (!found || length(x - m) > limit) {
            // With no usable crossing, only a small gap is closed at its middle: up to 0.75 for A
            // = 10, up to 4 for A = 100. A wider one stays open at this stage.
            if (length(a.end - b.start) <= std::max(0.75, 0.04 * A)) {
                moveSegmentEnd(a, m);
                moveSegmentStart(b, m);
            }
            continue;
        }
        // Overlapping segments are cut at the crossing whatever the style, as is a crossing that
        // lies beyond the start of b. The style decides only for corners that have opened up.
        if (s < 0 || style == CornerMitre || dot(x - b.start, tb) > 0) {
            moveSegmentEnd(a, x);
            moveSegmentStart(b, x);
            continue;
        }
        jointStyle[j] = style == CornerRound ? CornerRound : CornerBevel;
        if (style == CornerRound) {
            // The arc of a round corner is centred on the original corner, which lies A away from
            // both ends. Of the two points at that distance square to a, the one whose distance to
            // b.start is closer to A is taken.
            const QPointF nrm = leftNormal(ta);
            const QPointF plus = a.end + nrm * A, minus = a.end - nrm * A;
            jointCentre[j] = std::fabs(length(plus - b.start) - A) < std::fabs(length(minus - b.start) - A) ? plus
                                                                                                           : minus;
        }
    }
    // Built into a second list, because inserting into the first would shift the segments that
    // jointStyle and jointCentre refer to.
    if (std::any_of(jointStyle.begin(), jointStyle.end(), [](int s) { return s != 0; })) {
        QList<TypedSegment> rebuilt;
        for (qsizetype j = 0; j < segs; ++j) {
            rebuilt.append(list[j]);
            if (!jointStyle[j])
                continue;
            const TypedSegment& a = list[j];
            const TypedSegment& b = list[(j + 1) % segs];
            // When the ends already coincide there is no arc to draw, and the other branch adds a
            // line instead.
            if (jointStyle[j] == CornerRound && length(a.end - b.start) > 1e-6) {
                const QList<QPointF> pieces = arcToCubics(a.end, b.start, jointCentre[j]);
                for (qsizetype k = 0; k + 3 < pieces.size(); k += 4)
                    rebuilt.append(bezierSeg(&pieces[k]));
            } else {
                rebuilt.append(lineSeg(a.end, b.start));
            }
        }
        list = rebuilt;
    }

    // Tiny segments running against both neighbours are left over from joins: drop them.
    const int open = closed ? 0 : 1;
    bool removed = true;
    while (removed && list.size() >= 4) {
        removed = false;
        const qsizetype c = list.size();
        // In an open list the first and last segments lack a neighbour on one side, so the scan
        // leaves them out.
        for (qsizetype k = open; k <= c - 1 - open; ++k) {
            const qsizetype p = (k - 1 + c) % c, q = (k + 1) % c;
            const QPointF ck = list[k].end - list[k].start;
            const QPointF cp = list[p].end - list[p].start;
            const QPointF cq = list[q].end - list[q].start;
            const double lk = length(ck), lp = length(cp), lq = length(cq);
            if (lk < 1e-9 || lp < 1e-9 || lq < 1e-9)
                continue;
            // A leftover is at most half the distance long, shorter than both neighbours and runs
            // against both, while the neighbours agree with each other. A genuine turn fails the
            // last condition.
            if (!(lk <= 0.5 * A && lk < lp && lk < lq && dot(ck, cp) < 0 && dot(ck, cq) < 0 && dot(cp, cq) > 0))
                continue;
            const QPointF mid = (list[k].start + list[k].end) / 2;
            bool found = false;
            QPointF join = intersectSegmentEnds(list[p], list[q], mid, &found);
            // A crossing far from the scrap would pull the neighbours out of place, so its middle
            // is used instead.
            if (!found || length(join - mid) > std::max(10.0, 4 * A))
                join = mid;
            moveSegmentEnd(list[p], join);
            moveSegmentStart(list[q], join);
            list.removeAt(k);
            removed = true;
            // The removal shifts the indices and changes both neighbours, so the scan starts
            // again. Each round shortens the list, which brings the loop to an end.
            break;
        }
    }

    // Some slack below the full distance, so that the offset's own points, lying about A away, are
    // not cut by small deviations: A = 50 tests against 45, A = 5 against 4. At A = 1 nothing is
    // left and the trimming is skipped.
    const double clearance = A - std::max(1.0, 0.1 * A);
    if (clearance > 1e-6 && reference.size() >= 2)
        list = trimToClearance(list, reference, clearance, closed);
    if (list.isEmpty())
        return false;
    if (openOut)
        *openOut = !closed;
    return true;
}

void flattenTypedSegments(const QList<TypedSegment>& segments, QList<QPointF>& points)
{
    if (segments.isEmpty())
        return;
    // Only the first start is added; after that each segment adds its inner points and its end.
    // Joints are thus not doubled, and the points are appended to what the list already holds.
    points.append(segments.first().start);
    for (const TypedSegment& s : segments) {
        if (s.kind == TypedSegment::Arc) {
            const double r = length(s.start - s.centre);
            const double a0 = angleOf(s.start - s.centre), a1 = angleOf(s.end - s.centre);
            const double sweep = s.clockwise ? -reduceAngle(a0 - a1) : reduceAngle(a1 - a0);
            // About one point per unit of arc length, with at least two parts: a quarter circle of
            // radius 10 is 15.7 long and gets 16.
            int n = int(std::ceil(std::fabs(sweep) * r));
            if (n < 3)
                n = 2;
            for (int k = 1; k < n; ++k) {
                const double a = a0 + sweep * k / n;
                points.append(s.centre + QPointF(std::cos(a), std::sin(a)) * r);
            }
        } else if (s.kind == TypedSegment::Bezier) {
            const QPointF q[4] = {s.start, s.control1, s.control2, s.end};
            // The length of the control polygon is never less than that of the curve, so the parts
            // average at most one unit, with at least four of them.
            int n = int(std::ceil(length(q[1] - q[0]) + length(q[2] - q[1]) + length(q[3] - q[2])));
            if (n < 5)
                n = 4;
            for (int k = 1; k < n; ++k)
                points.append(cubicPointAt(q, double(k) / n));
        }
        points.append(s.end);
    }
}

bool polylineSelfIntersects(const QList<QPointF>& p, bool closed)
{
    const qsizetype n = p.size();
    if (n < 4)
        return false;
    auto side = [](const QPointF& a, const QPointF& b, const QPointF& q) { return cross(b - a, q - a); };
    for (qsizetype i = 0; i < n - 3; ++i) {
        // Neighbouring edges share a point and are skipped by starting at i + 2. In a closed line
        // the first and last edges meet as well, hence the extra test.
        for (qsizetype k = i + 2; k <= n - 2; ++k) {
            if (closed && i == 0 && k == n - 2)
                continue;
            const QPointF &a = p[i], &b = p[i + 1], &c = p[k], &d = p[k + 1];
            // Both products must be negative, each edge having its ends strictly on opposite sides
            // of the other. Lines that merely touch or overlap do not count.
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0)
                return true;
        }
    }
    return false;
}

bool offsetCrossesOutline(VertexCarving& carving, const QList<QPointF>& points)
{
    const qsizetype n = points.size();
    if (n < 3)
        return false;
    QList<QPointF> outline = sampleOutlinePoints(carving);
    // The closing point is removed because the loop below joins the last point to the first
    // itself.
    if (outline.size() > 1 && outline.last() == outline.first())
        outline.removeLast();
    if (outline.size() < 3)
        return false;
    qsizetype inside = 0;
    for (const QPointF& q : points) {
        bool in = false;
        for (qsizetype i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const QPointF &a = outline[i], &b = outline[j];
            // Even-odd rule: each edge crossed on one side flips the answer. Comparing with > on
            // one end and its opposite on the other counts a shared corner once, and rules out
            // level edges, so the division cannot be by zero.
            if ((a.y() > q.y()) != (b.y() > q.y()) &&
                q.x() < (b.x() - a.x()) * (q.y() - a.y()) / (b.y() - a.y()) + a.x())
                in = !in;
        }
        inside += in ? 1 : 0;
    }
    // A few stray points are tolerated: 400 points allow 10, 100 allow 2. The offset counts as
    // crossing when more than this many lie on both sides.
    qsizetype allowed = n / 40;
    if (allowed < 3)
        allowed = 2;
    return inside > allowed && n - inside > allowed;
}

bool analyticOffsetToPath(VertexCarving& carving, double distance, Path* path)
{
    QList<TypedSegment> segments;
    bool open = true;
    // Uses mitred corners and unmerged curves. The path is written only after the checks below
    // have passed, so a false result leaves it unchanged.
    if (!path || !computeTypedOffset(carving, segments, &open, CornerMitre, false, distance))
        return false;
    QList<QPointF> points;
    flattenTypedSegments(segments, points);
    if (points.isEmpty() || polylineSelfIntersects(points, !open))
        return false;
    if (!open && offsetCrossesOutline(carving, points))
        return false;
    const double z = path->lastZ();
    for (const QPointF& q : points)
        path->put(q.x(), q.y(), z);
    // A closed offset repeats its first point, so that the ring is shut in the path as well.
    if (!open)
        path->put(points.first().x(), points.first().y(), z);
    return true;
}
