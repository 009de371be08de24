// Geometry of offset outline segments and bare cubic Beziers.
#include "paths/TypedSegment.h"

#include "paths/SegmentMath.h"

#include <algorithm>
#include <cmath>

using namespace SegmentMath;

namespace {

// Splits the cubic at t into its two halves by de Casteljau.
void splitCubic(const QPointF p[4], double t, QPointF left[4], QPointF right[4])
{
    // The points are worked out in full before the halves are filled in. Both halves share m, so
    // the cut leaves no gap.
    const QPointF p01 = p[0] + (p[1] - p[0]) * t;
    const QPointF p12 = p[1] + (p[2] - p[1]) * t;
    const QPointF p23 = p[2] + (p[3] - p[2]) * t;
    const QPointF a = p01 + (p12 - p01) * t;
    const QPointF b = p12 + (p23 - p12) * t;
    const QPointF m = a + (b - a) * t;
    left[0] = p[0];
    left[1] = p01;
    left[2] = a;
    left[3] = m;
    right[0] = m;
    right[1] = b;
    right[2] = p23;
    right[3] = p[3];
}

// The unsigned angle between two directions, from 0 to pi. The clamp matters because rounding can
// push the dot product of unit vectors just past 1, where acos gives NaN.
double angleBetween(const QPointF& a, const QPointF& b)
{
    return std::acos(std::clamp(dot(unit(a), unit(b)), -1.0, 1.0));
}

// The sweep of an arc from angle a0 to a1 in its direction.
double arcSweep(double a0, double a1, bool clockwise)
{
    // Swapping the operands and negating for clockwise arcs lets the caller add sweep * t to the
    // start angle in either direction.
    return clockwise ? -reduceAngle(a0 - a1) : reduceAngle(a1 - a0);
}

// Distance from q to the polyline, by clamped projection onto each edge.
double distanceToPolyline(const QPointF& q, const QList<QPointF>& line)
{
    // Stays infinite for an empty polyline, so a caller taking a maximum over such distances would
    // get infinity.
    double best = INFINITY;
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, distanceToSegment(q, line[i], line[i + 1]));
    // A single point has no edge for the loop to measure, so its plain distance is used.
    if (line.size() == 1)
        best = length(q - line[0]);
    return best;
}

} // namespace

QPointF cubicPointAt(const QPointF p[4], double t)
{
    const double u = 1 - t;
    return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

QPointF segmentPointAt(const TypedSegment& s, double t)
{
    switch (s.kind) {
    case TypedSegment::Bezier: {
        const QPointF p[4] = {s.start, s.control1, s.control2, s.end};
        return cubicPointAt(p, t);
    }
    case TypedSegment::Arc: {
        // The radius comes from the start alone, so at t = 1 the point lies at the end's angle but
        // on the start's circle.
        const double r = length(s.start - s.centre);
        const double a0 = angleOf(s.start - s.centre);
        const double sweep = arcSweep(a0, angleOf(s.end - s.centre), s.clockwise);
        const double a = a0 + sweep * t;
        return s.centre + QPointF(std::cos(a), std::sin(a)) * r;
    }
    default: return s.start + (s.end - s.start) * t;
    }
}

namespace {

// The first of the Bezier legs that is not shorter than 1e-6, made a unit vector (the last one
// whatever its length).
QPointF firstLeg(const QPointF& a, const QPointF& b, const QPointF& c)
{
    return unit(length(a) >= 1e-6 ? a : (length(b) >= 1e-6 ? b : c));
}

// The arc's direction of travel at a point of its circle.
QPointF arcTangentAt(const TypedSegment& s, const QPointF& p)
{
    const QPointF u = p - s.centre;
    const double ru = length(u);
    // A point at the centre has no tangent; the null vector tells callers so and avoids a division
    // by zero.
    if (ru <= 1e-12)
        return {};
    // The radius turned a quarter to the left points towards increasing angle, hence the sign
    // change for clockwise arcs.
    const QPointF t(-u.y() / ru, u.x() / ru);
    return s.clockwise ? -t : t;
}

} // namespace

// A handle lying on its end point gives no direction, so a Bezier tries the second handle and then
// the chord.
QPointF segmentStartTangent(const TypedSegment& s)
{
    switch (s.kind) {
    case TypedSegment::Bezier: return firstLeg(s.control1 - s.start, s.control2 - s.start, s.end - s.start);
    case TypedSegment::Arc: return arcTangentAt(s, s.start);
    default: return unit(s.end - s.start);
    }
}

// The legs are measured back from the end, nearest control point first, so the result still points
// along travel.
QPointF segmentEndTangent(const TypedSegment& s)
{
    switch (s.kind) {
    case TypedSegment::Bezier: return firstLeg(s.end - s.control2, s.end - s.control1, s.end - s.start);
    case TypedSegment::Arc: return arcTangentAt(s, s.end);
    default: return unit(s.end - s.start);
    }
}

void moveSegmentEnd(TypedSegment& s, const QPointF& p)
{
    switch (s.kind) {
    // The point is pulled radially onto the circle. Taking the radius from the start keeps the
    // start and centre unchanged.
    case TypedSegment::Arc: s.end = s.centre + unit(p - s.centre) * length(s.start - s.centre); return;
    case TypedSegment::Bezier: {
        const QPointF u = segmentEndTangent(s);
        // The point lies ahead of the end, so the curve is lengthened. The handle stays on the old
        // tangent and is capped at 0.4 of the new chord: with an old handle of 6 and a chord of 10
        // it becomes 4.
        if (dot(p - s.end, u) >= 0) {
            double h = std::min(length(s.control2 - s.end), 0.4 * length(p - s.start));
            // A handle that had collapsed onto the end would leave the curve without a tangent leg
            // there, so it gets about a third of the chord.
            if (h < 1e-6)
                h = 0.33 * length(p - s.start);
            s.end = p;
            s.control2 = p - u * h;
            return;
        }
        const QPointF c[4] = {s.start, s.control1, s.control2, s.end};
        int best = 0;
        double bestDist = INFINITY;
        // Nearest of 25 evenly spaced samples; on a tie the earlier one wins because the
        // comparison is strict.
        for (int k = 0; k <= 24; ++k) {
            const double d = length(cubicPointAt(c, k / 24.0) - p);
            if (d < bestDist) {
                bestDist = d;
                best = k;
            }
        }
        // The lower bound keeps a short stretch of the curve even when the start is the nearest
        // sample, so the cut never collapses it to a point.
        const double t = std::clamp(best / 24.0, 0.03, 1.0);
        QPointF cut[4];
        cubicSubsegment(c, cut, 0, t);
        s.control1 = cut[1];
        s.control2 = cut[2];
        // The cut falls on a sample near p, so the end is set to p itself to let the neighbour
        // meet it exactly.
        s.end = p;
        return;
    }
    default: s.end = p; return;
    }
}

void moveSegmentStart(TypedSegment& s, const QPointF& p)
{
    switch (s.kind) {
    case TypedSegment::Arc: s.start = s.centre + unit(p - s.centre) * length(s.end - s.centre); return;
    case TypedSegment::Bezier: {
        const QPointF u = segmentStartTangent(s);
        // The mirror of the end case: a point behind the start lengthens the curve backwards along
        // its start tangent.
        if (dot(p - s.start, u) <= 0) {
            double h = std::min(length(s.control1 - s.start), 0.4 * length(s.end - p));
            if (h < 1e-6)
                h = 0.33 * length(s.end - p);
            s.start = p;
            s.control1 = p + u * h;
            return;
        }
        const QPointF c[4] = {s.start, s.control1, s.control2, s.end};
        int best = 0;
        double bestDist = INFINITY;
        // Stopping at 23/24 leaves at least the last stretch of the curve when the front is cut
        // off.
        for (int k = 0; k <= 23; ++k) {
            const double d = length(cubicPointAt(c, k / 24.0) - p);
            if (d < bestDist) {
                bestDist = d;
                best = k;
            }
        }
        const double t = std::clamp(best / 24.0, 0.0, 0.97);
        // At t = 0 nothing is cut off, so the handles stay as they are and just the start moves.
        if (t > 1e-9) {
            QPointF left[4], right[4];
            splitCubic(c, t, left, right);
            s.control1 = right[1];
            s.control2 = right[2];
        }
        s.start = p;
        return;
    }
    default: s.start = p; return;
    }
}

namespace {

// The crossing of a line (point p, unit direction w) with a circle, nearer the hint.
bool lineCircle(const QPointF& p, const QPointF& w, const QPointF& c, double r, const QPointF& hint, QPointF* out)
{
    // Solves s * s + b * s + (|pc|^2 - r^2) = 0 for the distance s along the line; w must be a
    // unit vector, as the leading factor is taken as 1. For p = (0, 0), w = (1, 0), c = (5, 0) and
    // r = 3, b is -10 and disc 36, giving s = 8 and s = 2.
    const QPointF pc = p - c;
    const double b = 2 * dot(pc, w);
    const double disc = b * b - 4 * (dot(pc, pc) - r * r);
    // The line misses the circle; the output is left unwritten, so the caller's hint survives.
    if (disc < 0)
        return false;
    const double root = std::sqrt(disc);
    const QPointF c1 = p + w * ((root - b) / 2);
    const QPointF c2 = p + w * ((-b - root) / 2);
    *out = length(c2 - hint) < length(c1 - hint) ? c2 : c1;
    return true;
}

} // namespace

QPointF intersectSegmentEnds(const TypedSegment& a, const TypedSegment& b, const QPointF& hint, bool* found)
{
    const bool aArc = a.kind == TypedSegment::Arc;
    const bool bArc = b.kind == TypedSegment::Arc;
    QPointF point = hint;
    bool ok = false;
    if (!aArc && !bArc) {
        const QPointF ta = segmentEndTangent(a);
        const QPointF tb = segmentStartTangent(b);
        const double c = cross(ta, tb);
        // Parallel tangents, or a null one, have no single crossing.
        if (std::fabs(c) >= 1e-9) {
            // Solves for the distance along a's tangent. With a.end = (0, 0), ta = (1, 0), b.start
            // = (4, -3) and tb = (0, 1) it is 4 / 1, so the point is (4, 0).
            point = a.end + ta * (cross(b.start - a.end, tb) / c);
            ok = true;
        }
    } else if (aArc && bArc) {
        const double ra = length(a.end - a.centre);
        const double rb = length(b.start - b.centre);
        const double d = length(b.centre - a.centre);
        // Circles that share a centre, lie apart or lie one inside the other do not meet; the
        // first test also guards the division by d below.
        if (!(d < 1e-6 || d > ra + rb || d < std::fabs(ra - rb))) {
            const QPointF u = unit(b.centre - a.centre);
            // Distance from a's centre along the line of centres to the chord through both
            // crossings. For ra = rb = 5 and d = 6 it is 3, and half the chord is 4.
            const double e = (d * d + ra * ra - rb * rb) / (2 * d);
            const double hh = ra * ra - e * e;
            // Near tangency rounding can make this slightly negative, which counts as not meeting.
            if (hh >= 0) {
                const double h = std::sqrt(hh);
                const QPointF f = a.centre + u * e;
                const QPointF n(-u.y(), u.x());
                const QPointF plus = f + n * h;
                const QPointF minus = f - n * h;
                point = length(minus - hint) < length(plus - hint) ? minus : plus;
                ok = true;
            }
        }
    } else if (aArc) {
        ok = lineCircle(b.start, unit(segmentStartTangent(b)), a.centre, length(a.end - a.centre), hint, &point);
    } else {
        ok = lineCircle(a.end, unit(segmentEndTangent(a)), b.centre, length(b.start - b.centre), hint, &point);
    }
    if (!ok)
        point = hint;
    if (found)
        *found = ok;
    return point;
}

void offsetCubicBezier(const QPointF p[4], QList<QPointF>& out, int depth, double d)
{
    const QPointF l1 = p[1] - p[0], l2 = p[2] - p[1], l3 = p[3] - p[2];
    if (depth < 18) {
        // Sum of the turns at the two inner corners of the control polygon. Legs shorter than 1e-9
        // have no usable direction and are left out.
        double turn = 0;
        if (length(l1) > 1e-9 && length(l2) > 1e-9)
            turn += angleBetween(l1, l2);
        if (length(l2) > 1e-9 && length(l3) > 1e-9)
            turn += angleBetween(l2, l3);
        if (turn >= 0.15) {
            QPointF left[4], right[4];
            splitCubic(p, 0.5, left, right);
            // Left before right, so the pieces are appended in order of travel and each ends where
            // the next begins.
            offsetCubicBezier(left, out, depth + 1, d);
            offsetCubicBezier(right, out, depth + 1, d);
            return;
        }
    }
    // A collapsed handle has no normal of its own, so the nearest leg with a length lends its
    // direction.
    QPointF startDir = l1;
    if (length(l1) < 1e-9)
        startDir = length(l2) > 1e-9 ? l2 : l3;
    QPointF endDir = l3;
    if (length(l3) < 1e-9)
        endDir = length(l2) > 1e-9 ? l2 : startDir;
    const QPointF ns = leftNormal(startDir);
    const QPointF ne = leftNormal(endDir);
    // Each handle moves by the same vector as its end point, so the end tangents are kept.
    // Neighbouring halves share the tangent at their cut and therefore still meet after the shift.
    out << p[0] + ns * d << p[1] + ns * d << p[2] + ne * d << p[3] + ne * d;
}

bool rejectMergedCubic(const QPointF p[4])
{
    const double c = length(p[3] - p[0]);
    // With no chord there is nothing to measure the handles against, so the later distance check
    // decides.
    if (c < 1e-9)
        return false;
    if (length(p[1] - p[0]) > 1.4 * c || length(p[2] - p[3]) > 1.4 * c)
        return true;
    const QPointF u = (p[3] - p[0]) / c;
    // Positions of the two handles along the chord as fractions of it. On a chord of 10, handles
    // at 7 and 5 give f = 0.7 and g = 0.5, which is rejected because f exceeds g by more than 0.1.
    const double f = dot(p[1] - p[0], u) / c;
    const double g = dot(p[2] - p[0], u) / c;
    return f < -0.1 || g > 1.1 || f > g + 0.1;
}

QList<QPointF> mergeOffsetCubics(const QList<QPointF>& pieces, double tol)
{
    const qsizetype count = pieces.size() / 4;
    if (tol <= 0 || count < 3)
        return pieces;
    struct Record {
        QPointF p[4];
        qsizetype first, last;
    };
    QList<Record> records;
    for (qsizetype i = 0; i < count; ++i)
        records.append(Record{{pieces[4 * i], pieces[4 * i + 1], pieces[4 * i + 2], pieces[4 * i + 3]}, i, i});

    // Largest sampled distance between the candidate and the original pieces it spans. Measuring
    // against the originals, not the last pass's curves, keeps the error from adding up over
    // passes.
    auto distance = [&](const Record& candidate) {
        QList<QPointF> a;
        for (qsizetype k = candidate.first; k <= candidate.last; ++k) {
            const QPointF* q = &pieces[4 * k];
            // The sample at t = 1 is left out because the next piece starts there; the final end
            // point is added after the loop.
            for (int j = 0; j < 8; ++j)
                a.append(cubicPointAt(q, j / 8.0));
        }
        a.append(pieces[4 * candidate.last + 3]);
        const qsizetype covered = candidate.last - candidate.first + 1;
        const qsizetype n = std::clamp<qsizetype>(8 * covered, 16, 256);
        QList<QPointF> b;
        for (qsizetype i = 0; i <= n; ++i)
            b.append(cubicPointAt(candidate.p, double(i) / double(n)));
        double worst = 0;
        for (const QPointF& q : b)
            worst = std::max(worst, distanceToPolyline(q, a));
        // Both directions are needed: the first alone would miss a bulge of the originals that the
        // candidate cuts across.
        for (const QPointF& q : a)
            worst = std::max(worst, distanceToPolyline(q, b));
        return worst;
    };

    bool merged = true;
    // A pass at most halves the count, so with more than two records going in, at least two come
    // out.
    while (records.size() > 2 && merged) {
        merged = false;
        QList<Record> next;
        qsizetype o = 0;
        while (o < records.size()) {
            if (o + 1 >= records.size()) {
                next.append(records[o]);
                break;
            }
            const Record& a = records[o];
            const Record& b = records[o + 1];
            // Undoes a split at one half, which halves the outer handles: doubling them restores
            // the parent exactly if both pieces came from it. For other pairs it is a guess that
            // the tests below judge.
            Record candidate{{a.p[0], a.p[1] * 2 - a.p[0], b.p[2] * 2 - b.p[3], b.p[3]}, a.first, b.last};
            if (!rejectMergedCubic(candidate.p) && distance(candidate) <= tol) {
                next.append(candidate);
                merged = true;
                o += 2;
            } else {
                // Moving on by one lets the second piece of a failed pair try its other neighbour
                // in the same pass.
                next.append(a);
                o += 1;
            }
        }
        records = next;
    }
    QList<QPointF> out;
    for (const Record& r : records)
        out << r.p[0] << r.p[1] << r.p[2] << r.p[3];
    return out;
}

QList<QPointF> arcToCubics(const QPointF& s, const QPointF& e, const QPointF& c)
{
    const double r = length(s - c);
    const double a0 = angleOf(s - c);
    // Brought into the range above -pi up to pi, so an exact half turn runs towards increasing
    // angle.
    double sweep = angleOf(e - c) - a0;
    while (sweep > M_PI)
        sweep -= 2 * M_PI;
    while (sweep <= -M_PI)
        sweep += 2 * M_PI;
    // At least one piece, even for a zero sweep; a sweep of 120 degrees gives two pieces of 60.
    const int count = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2))));
    const double step = sweep / count;
    // Handle length for a circular arc of this step, about 0.552 r for a quarter turn. It takes
    // the sign of the step, so the tangent formula below serves both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
    QList<QPointF> out;
    for (int i = 0; i < count; ++i) {
        const double t0 = a0 + i * step, t1 = t0 + step;
        const QPointF p0 = c + QPointF(std::cos(t0), std::sin(t0)) * r;
        const QPointF p3 = c + QPointF(std::cos(t1), std::sin(t1)) * r;
        out << p0 << p0 + QPointF(-std::sin(t0), std::cos(t0)) * k << p3 - QPointF(-std::sin(t1), std::cos(t1)) * k
            << p3;
    }
    return out;
}

void cubicSubsegment(const QPointF p[4], QPointF out[4], double t0, double t1)
{
    // The whole range is copied, so an uncut curve keeps its exact points.
    if (t0 <= 1e-9 && t1 >= 0.999999999) {
        std::copy(p, p + 4, out);
        return;
    }
    QPointF left[4], right[4];
    splitCubic(p, t0, left, right);
    if (t1 < 0.999999999) {
        QPointF rest[4];
        // After the first cut the remainder runs from 0 to 1 again, so t1 must be rescaled: 0.25
        // to 0.75 becomes (0.75 - 0.25) / 0.75 = 2/3.
        splitCubic(right, (t1 - t0) / (1 - t0), out, rest);
        return;
    }
    std::copy(right, right + 4, out);
}
