// Outline simplification: flattening, corner search, straight spans, Bezier fits and line
// merging.
#include "paths/OutlineSimplify.h"

#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"
#include "paths/BezierFit.h"
#include "paths/OutlineVertices.h"
#include "paths/SegmentMath.h"

#include <algorithm>
#include <cmath>

using namespace SegmentMath;

// Every distance limit below is derived here from one tolerance. sampleOutlinePoints turns a
// carving into a dense polyline, and simplifyOutline takes such a polyline, measures turns, cuts
// it at corners and hands each piece to fitOutlinePiece. That splits the piece with
// findStraightSpans, so straight spans become lines and fitCurvedSpan fits the rest. Neighbouring
// lines are merged last, and simplifiedJoinKinds then reads the directions at the joints. Segments
// stay in outline order and share end points, which the merge and the join kinds rely on.
SimplifyTolerances SimplifyTolerances::from(double tolerance)
{
    SimplifyTolerances t;
    t.T = std::max(tolerance, 0.0001);
    t.E = std::max(0.001 * t.T, 1e-6);
    // The floors take over for small tolerances: 0.5 gives S = 10, but 0.1 would give 2 and is
    // raised to 4.
    t.S = std::max(20 * t.T, 4.0);
    t.D = 0.1 * t.T;
    return t;
}

namespace {

SimplifySegment lineSegment(const QPointF& a, const QPointF& b)
{
    return SimplifySegment{a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b, true};
}

// The projection parameter of q on the chord a b and its distance from the chord's line.
void project(const QPointF& q, const QPointF& a, const QPointF& b, double* t, double* dist)
{
    const QPointF ab = b - a;
    // Callers rule out a chord of zero length first, since both results divide by it. t is not
    // clamped, so a value below 0 or above 1 tells that q projects beyond an end.
    const double l2 = dot(ab, ab);
    *t = dot(q - a, ab) / l2;
    *dist = std::fabs(cross(ab, q - a)) / std::sqrt(l2);
}

} // namespace

QList<QPointF> sampleOutlinePoints(VertexCarving& carving, bool* closedOut)
{
    QList<Vertex*> vertices = outlineVertices(carving);
    const bool closed = outlineIsClosed(carving);
    if (closedOut)
        *closedOut = closed;
    QList<QPointF> points;
    if (vertices.isEmpty())
        return points;
    if (closed && vertices.size() > 1) {
        const QPointF d = vertexPoint(vertices.last()) - vertexPoint(vertices.first());
        if (dot(d, d) < 1.0)
            vertices.removeLast();
    }
    const qsizetype n = vertices.size();
    // A closed outline has one more segment, from the last vertex back to the first, so its
    // polyline ends on its starting point again; simplifyOutline drops that repeat.
    const qsizetype segments = closed ? n : n - 1;
    points.append(vertexPoint(vertices.first()));
    for (qsizetype i = 0; i < segments; ++i) {
        const Vertex* v = vertices[i];
        const Vertex* w = vertices[(i + 1) % n];
        const QPointF p0 = vertexPoint(v), p3 = vertexPoint(w);
        const D<double> centre = v->center();
        if (v->form == Vertex::ArcForm && centre.zero) {
            const QPointF c(centre.dx, centre.dy);
            const double r = length(p0 - c);
            const double a0 = angleOf(p0 - c), a1 = angleOf(p3 - c);
            const double sweep = v->isArcReversed() ? -reduceAngle(a0 - a1) : reduceAngle(a1 - a0);
            // Steps of at most one unit along the arc: a quarter turn of radius 10 is 15.7 long
            // and gets 16 steps, so 15 points between its ends. Short arcs still get one middle
            // point, which keeps their bulge.
            int count = int(std::ceil(std::fabs(sweep) * r));
            if (count < 3)
                count = 2;
            for (int k = 1; k < count; ++k) {
                const double a = a0 + sweep * k / count;
                points.append(c + QPointF(std::cos(a), std::sin(a)) * r);
            }
        } else if (v->form == Vertex::BezierForm || v->form == Vertex::HiddenForm) {
            const QPointF p1 = p0 + handleOffset(v->nextHandle);
            const QPointF p2 = p3 + handleOffset(w->prevHandle);
            // The control polygon is never shorter than its curve, so this count keeps the average
            // step at one unit or less.
            int count = int(std::ceil(length(p1 - p0) + length(p2 - p1) + length(p3 - p2)));
            if (count < 5)
                count = 4;
            const QPointF q[4] = {p0, p1, p2, p3};
            for (int k = 1; k < count; ++k) {
                const double t = double(k) / count, u = 1 - t;
                points.append(q[0] * (u * u * u) + q[1] * (3 * u * u * t) + q[2] * (3 * u * t * t) +
                              q[3] * (t * t * t));
            }
        }
        // The end vertex is added from its own position, not computed from the arc or curve, so
        // rounding never moves a vertex.
        points.append(p3);
    }
    return points;
}

QList<OutlineSpan> findStraightSpans(const QList<QPointF>& p, const SimplifyTolerances& tol)
{
    QList<OutlineSpan> spans;
    const int m = int(p.size());
    int i = 0, e = 0;
    while (i < m - 1) {
        int a = i + 1;
        // Grows the chord from i one point at a time and rechecks all points between, as each new
        // end tilts the chord. The first failure ends the search, so a is the last end that
        // passed.
        for (int j = i + 2; j <= m - 1; ++j) {
            const QPointF chord = p[j] - p[i];
            const bool degenerate = dot(chord, chord) < 1e-18;
            double previous = 0;
            bool ok = true;
            for (int k = i + 1; k < j && ok; ++k) {
                double t = 0, dist = 0;
                if (degenerate)
                    dist = length(p[k] - p[i]);
                else
                    project(p[k], p[i], p[j], &t, &dist);
                // Being near the chord is not enough: the projections must also advance, or a run
                // that doubles back on itself would count as straight.
                ok = dist <= tol.E && t >= previous - 1e-9 && t <= 1.000000001;
                previous = t;
            }
            if (!ok)
                break;
            a = j;
        }
        // A stretch that is too short moves i on by one point only and leaves e alone, so its
        // points join the curved span still open since e. With a long one from 5 to 20 and e = 0,
        // the spans are 0 to 5 curved, then 5 to 20 straight.
        if (length(p[a] - p[i]) >= tol.S) {
            if (e < i)
                spans.append({e, i, false});
            spans.append({i, a, true});
            e = a;
            i = a;
        } else {
            ++i;
        }
    }
    if (e < m - 1)
        spans.append({e, m - 1, false});
    return spans;
}

void fitCurvedSpan(const QList<QPointF>& points, const QPointF& startTangent, const QPointF& endTangent,
                   const SimplifyTolerances& tol, QList<SimplifySegment>& out)
{
    if (points.size() < 2)
        return;
    QList<QPointF> cubics;
    fitCubicBeziers(points, 0, int(points.size()) - 1, cubics, 0, startTangent, endTangent, tol.T);
    // The fit yields four points per Bezier, with both end points included in each group.
    for (qsizetype k = 0; k + 3 < cubics.size(); k += 4) {
        const QPointF p0 = cubics[k], p1 = cubics[k + 1], p2 = cubics[k + 2], p3 = cubics[k + 3];
        const QPointF d = p3 - p0;
        // A Bezier that ends where it starts has no chord to measure against and stays a curve.
        bool flat = length(d) > 1e-9;
        for (const QPointF& h : {p1, p2}) {
            if (!flat)
                break;
            double t = 0, dist = 0;
            project(h, p0, p3, &t, &dist);
            flat = dist <= tol.D && t >= -1e-9 && t <= 1.000000001;
        }
        out.append(flat ? lineSegment(p0, p3) : SimplifySegment{p0, p1, p2, p3, false});
    }
}

void fitOutlinePiece(const QList<QPointF>& piece, const SimplifyTolerances& tol, QList<SimplifySegment>& out)
{
    for (const OutlineSpan& span : findStraightSpans(piece, tol)) {
        if (span.straight) {
            out.append(lineSegment(piece[span.first], piece[span.last]));
            continue;
        }
        const QList<QPointF> q = piece.mid(span.first, span.last - span.first + 1);
        if (q.size() < 2)
            continue;
        QPointF t1 = q[1] - q[0];
        // Both tangents point into the span, t2 backwards from its last point. Coincident points
        // have no direction, so a fixed one or the opposite of t1 stands in.
        t1 = length(t1) < 1e-9 ? QPointF(1, 0) : unit(t1);
        QPointF t2 = q[q.size() - 2] - q.last();
        t2 = length(t2) < 1e-9 ? -t1 : unit(t2);
        fitCurvedSpan(q, t1, t2, tol, out);
    }
}

bool pointsNearChord(double distance, const QPointF& a, const QPointF& b, const QList<QPointF>& points)
{
    if (points.isEmpty())
        return true;
    const QPointF chord = b - a;
    if (dot(chord, chord) < 1e-18)
        return false;
    for (const QPointF& q : points) {
        double t = 0, dist = 0;
        project(q, a, b, &t, &dist);
        if (dist > distance || !(t > 0 && t < 1))
            return false;
    }
    return true;
}

QList<SimplifySegment> simplifyOutline(const QList<QPointF>& polyline, bool closed, double tolerance,
                                       double cornerAngle)
{
    const SimplifyTolerances tol = SimplifyTolerances::from(tolerance);
    QList<QPointF> p = polyline;
    if (closed && p.size() > 1 && length(p.last() - p.first()) <= 1e-6)
        p.removeLast();
    const int n = int(p.size());
    if (n <= 2)
        return {};
    double total = 0;
    for (int i = 0; i + 1 < n; ++i)
        total += length(p[i + 1] - p[i]);
    if (closed)
        total += length(p.first() - p.last());
    if (total < 1e-6)
        return {};
    // The window is 2% of the length, at least 1 unit but at most 15% of the length: a length of
    // 400 gives 8, and a length of 4 gives 0.6.
    const double w = std::min(std::max(0.02 * total, 1.0), 0.15 * total);

    // Turn angle of each point over one window each way.
    auto edge = [&](int from, int to) { return length(p[to] - p[from]); };
    auto walk = [&](int i, int step, double reach) {
        int at = i;
        double sum = 0;
        for (int s = 0; s < n && sum < reach; ++s) {
            if (!closed && ((step < 0 && at == 0) || (step > 0 && at == n - 1)))
                break;
            const int next = (at + step + n) % n;
            sum += edge(at, next);
            at = next;
        }
        return at;
    };
    QList<double> turn(n, 0.0);
    const int lo = closed ? 0 : 1, hi = closed ? n - 1 : n - 2;
    for (int i = lo; i <= hi; ++i) {
        const QPointF u = unit(p[i] - p[walk(i, -1, w)]);
        const QPointF v = unit(p[walk(i, 1, w)] - p[i]);
        // Rounding can push the dot product just past 1, where acos would give NaN; hence the
        // clamp.
        if (length(u) >= 1e-9 && length(v) >= 1e-9)
            turn[i] = std::acos(std::clamp(dot(u, v), -1.0, 1.0));
    }

    // Corners: at least the corner angle, and no sharper point within half a window.
    const double theta = cornerAngle * M_PI / 180.0;
    const double half = 0.5 * w;
    // One corner also raises the turn of points around it, so only the peak may pass. Equal turns
    // do not beat each other, so two equal neighbours can both become corners.
    auto sharpest = [&](int i, int step) {
        int at = i;
        double sum = 0;
        while (true) {
            if (!closed && ((step < 0 && at == 0) || (step > 0 && at == n - 1)))
                return true;
            const int next = (at + step + n) % n;
            if (next == i)
                return true;
            sum += edge(at, next);
            if (sum > half)
                return true;
            if (turn[next] > turn[i])
                return false;
            at = next;
        }
    };
    QList<int> corners;
    // The ends of an open outline are corners whatever their turn, so the pieces between corners
    // cover all of it.
    if (!closed)
        corners.append(0);
    for (int i = lo; i <= hi; ++i) {
        if (turn[i] >= theta && sharpest(i, 1) && sharpest(i, -1))
            corners.append(i);
    }
    if (!closed)
        corners.append(n - 1);

    QList<SimplifySegment> fitted;
    if (!closed) {
        for (qsizetype k = 0; k + 1 < corners.size(); ++k)
            fitOutlinePiece(p.mid(corners[k], corners[k + 1] - corners[k] + 1), tol, fitted);
    } else if (corners.size() >= 2) {
        for (qsizetype k = 0; k < corners.size(); ++k) {
            const int from = corners[k], to = corners[(k + 1) % corners.size()];
            QList<QPointF> piece;
            for (int i = from;; i = (i + 1) % n) {
                piece.append(p[i]);
                if (i == to && piece.size() > 1)
                    break;
            }
            fitOutlinePiece(piece, tol, fitted);
        }
    } else {
        // Fewer than two corners leave no pair to cut between, so the loop is fitted as one run
        // and needs a good place for its seam.
        QList<QPointF> loop = p;
        loop.append(p.first());
        const QList<OutlineSpan> spans = findStraightSpans(loop, tol);
        const auto straight = std::find_if(spans.begin(), spans.end(), [](const OutlineSpan& s) { return s.straight; });
        if (straight != spans.end()) {
            const int start = straight->first % n;
            // Starting at a straight span puts the seam at the end of a line instead of inside a
            // curve. With 100 points and start 30 the order is 30 to 99, 0 to 29, then 30 again.
            QList<QPointF> rotated = p.mid(start) + p.mid(0, start);
            rotated.append(rotated.first());
            fitOutlinePiece(rotated, tol, fitted);
        } else {
            // Without a line the seam lies on a curve. One direction, taken across the seam from
            // its two neighbours, serves both ends, so the fitted curve leaves as it arrives.
            QPointF d = unit(p[1] - p[n - 1]);
            if (length(p[1] - p[n - 1]) < 1e-9)
                d = unit(p[1] - p[0]);
            fitCurvedSpan(loop, d, -d, tol, fitted);
        }
    }

    // Merge neighbouring lines that stay near one chord.
    QList<SimplifySegment> merged;
    // Runs parallel to merged: the joints each merged line has swallowed. They are all tested
    // again on every further merge, so a slow bend cannot drift away from its points step by step.
    QList<QList<QPointF>> joints;
    for (const SimplifySegment& s : fitted) {
        if (s.line && !merged.isEmpty() && merged.last().line) {
            const QPointF a = merged.last().p0, b = s.p3;
            QList<QPointF> candidate = joints.last();
            candidate.append(s.p0);
            const QPointF chord = b - a;
            if (dot(chord, chord) >= 1e-18 && pointsNearChord(tol.D, a, b, candidate)) {
                merged.last() = lineSegment(a, b);
                joints.last() = candidate;
                continue;
            }
        }
        merged.append(s);
        joints.append(QList<QPointF>());
    }
    // The seam of a closed outline between two lines.
    if (closed && merged.size() > 2 && merged.first().line && merged.last().line) {
        QList<QPointF> points = joints.last();
        points.append(merged.first().p0);
        points += joints.first();
        const QPointF a = merged.last().p0, b = merged.first().p3;
        if (pointsNearChord(tol.D, a, b, points)) {
            merged.first() = lineSegment(a, b);
            merged.removeLast();
        }
    }
    return merged;
}

QList<int> simplifiedJoinKinds(const QList<SimplifySegment>& segments, bool closed)
{
    const qsizetype n = segments.size();
    QList<int> kinds(closed ? n : n + 1, 1);
    if (n == 0)
        return kinds;
    // The direction leaving a segment's end, falling back through its handle points.
    auto incoming = [](const SimplifySegment& s) {
        // A handle lying on the end point gives no direction, so the next point further back is
        // tried.
        for (const QPointF& from : {s.p2, s.p1, s.p0}) {
            if (length(s.p3 - from) >= 1e-6)
                return s.p3 - from;
        }
        return QPointF();
    };
    auto outgoing = [](const SimplifySegment& s) {
        for (const QPointF& to : {s.p1, s.p2, s.p3}) {
            if (length(to - s.p0) >= 1e-6)
                return to - s.p0;
        }
        return QPointF();
    };
    // A closed outline compares its first segment with its last; an open one skips both end
    // vertices, which keep kind 1.
    for (qsizetype k = closed ? 0 : 1; k < n; ++k) {
        const QPointF in = incoming(segments[(k - 1 + n) % n]);
        const QPointF out = outgoing(segments[k]);
        // The limit is a turn of about 8 degrees: 5 degrees (cosine 0.996) is tangent, 10 degrees
        // (0.985) is not.
        if (length(in) > 1e-6 && length(out) > 1e-6 && dot(unit(in), unit(out)) > 0.99)
            kinds[k] = 3;
    }
    return kinds;
}
