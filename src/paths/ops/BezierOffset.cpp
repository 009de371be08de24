// The Bezier-fit offset of closed outlines: the outline as cubics, each cubic offset, the chain
// of pieces joined at the corners and repaired, and a carving of Bezier vertices made of it.
#include "paths/ops/BezierOffset.h"

#include "carving/Carving.h"

#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "paths/TypedOffset.h"
#include "paths/TypedSegment.h"
#include "paths/SegmentMath.h"
#include "paths/ops/OffsetBuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using SegmentMath::length;
using SegmentMath::unit;
using SegmentMath::dot;
using SegmentMath::cross;

using Cubic = std::array<QPointF, 4>;

// A line as a cubic. Handles at the thirds make the parameter run evenly and give both ends a
// usable tangent.
Cubic straight(const QPointF& a, const QPointF& b)
{
    return {a, a + (b - a) / 3, a + 2 * (b - a) / 3, b};
}

// A chain is a flat list of four points per cubic, with each joint stored twice, as one end and
// the next start. Here i counts cubics, whereas joinOffsetRuns takes point indices.
Cubic cubicAt(const QList<QPointF>& chain, int i)
{
    return {chain[i * 4], chain[i * 4 + 1], chain[i * 4 + 2], chain[i * 4 + 3]};
}

void append(QList<QPointF>& chain, const Cubic& c)
{
    chain.append(c[0]);
    chain.append(c[1]);
    chain.append(c[2]);
    chain.append(c[3]);
}

Cubic part(const Cubic& c, double t0, double t1)
{
    // Built in a separate array, so a cubic can be replaced by a part of itself.
    Cubic out;
    cubicSubsegment(c.data(), out.data(), t0, t1);
    return out;
}

double distanceAt(const QPointF c[4], const QPointF& p, double t)
{
    return length(cubicPointAt(c, t) - p);
}

// Ternary refinement of the nearest parameter within [lo, hi].
double refine(const QPointF c[4], const QPointF& p, double lo, double hi)
{
    // Each round keeps two thirds of the range, so 24 rounds shrink it to about 0.00006 of its
    // width. This finds the nearest point if the distance has a single dip in the range, which is
    // why callers pass a narrow window round their best sample.
    for (int i = 0; i < 24; ++i) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        if (distanceAt(c, p, m1) < distanceAt(c, p, m2))
            hi = m2;
        else
            lo = m1;
    }
    return (lo + hi) / 2;
}

// The cubics of one outline segment from P to Q.
void sourceRun(const Vertex* P, const Vertex* Q, const Vertex* incoming, QList<Cubic>& run)
{
    const QPointF p(P->x(), P->y()), q(Q->x(), Q->y());
    if (P->form == Vertex::BezierForm || P->form == Vertex::HiddenForm) {
        // Handles are stored relative to their vertex. A missing one counts as zero, which puts
        // the control point on the vertex itself.
        const QPointF out = P->nextHandle ? QPointF(P->nextHandle->x, P->nextHandle->y) : QPointF();
        // The incoming handle is read from a separate vertex because an outline that repeats its
        // first vertex at the end keeps that handle on the repeat.
        const QPointF in =
            incoming->prevHandle ? QPointF(incoming->prevHandle->x, incoming->prevHandle->y) : QPointF();
        run.append({p, p + out, q + in, q});
        return;
    }
    if (P->form == Vertex::ArcForm) {
        const D<double> centre = P->center();
        // Without this flag the arc has no centre to work from and falls through to the straight
        // line at the end.
        if (centre.zero) {
            const QPointF c(centre.dx, centre.dy);
            const double r = length(p - c);
            const double a0 = std::atan2(p.y() - c.y(), p.x() - c.x());
            const double a1 = std::atan2(q.y() - c.y(), q.x() - c.x());
            auto reduce = [](double a) {
                double v = std::fmod(a, 2 * M_PI);
                return v < 0 ? v + 2 * M_PI : v;
            };
            // From 350 to 10 degrees the forward sweep is reduce(-340) = 20, while the reversed
            // one is -340. The sign carries through step and k, so the same loop handles both
            // directions.
            const double sweep = (P->flags & Vertex::ArcReversed) ? -reduce(a0 - a1) : reduce(a1 - a0);
            // Pieces of at most a quarter turn keep the cubics close to the circle; 200 degrees
            // gives three.
            const int m = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2))));
            const double step = sweep / m;
            const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
            for (int j = 0; j < m; ++j) {
                const double a = a0 + j * step, b = a0 + (j + 1) * step;
                const QPointF p0 = c + r * QPointF(std::cos(a), std::sin(a));
                const QPointF p3 = c + r * QPointF(std::cos(b), std::sin(b));
                run.append({p0, p0 + k * QPointF(-std::sin(a), std::cos(a)),
                            p3 - k * QPointF(-std::sin(b), std::cos(b)), p3});
            }
            return;
        }
    }
    run.append(straight(p, q));
}

// The distance from p to the closed polyline, or any value below `enough` once one edge lies
// closer than that.
double distanceToPolyline(const QPointF& p, const QList<QPointF>& poly, double enough)
{
    double best = std::numeric_limits<double>::infinity();
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = poly[i];
        // The index wraps, so the edge from the last point back to the first is measured too.
        const QPointF e = poly[(i + 1) % n] - a;
        const double len2 = dot(e, e);
        double dist;
        // Repeated points make an edge without length, where the projection would divide by zero.
        if (len2 <= 1e-12) {
            dist = length(p - a);
        } else {
            const double t = std::clamp(dot(p - a, e) / len2, 0.0, 1.0);
            dist = length(p - (a + e * t));
        }
        best = std::min(best, dist);
        // Saves scanning the rest once the answer is settled; the value returned then is just an
        // upper bound of the distance.
        if (best < enough)
            break;
    }
    return best;
}

// Cuts the parts of the chain that come closer to the source than the clearance; the kept
// pieces are joined by straight cubics.
void trimToClearance(QList<QPointF>& chain, const QList<QPointF>& samples, double clearance)
{
    // The early exit triggers below clearance - 1, and such a value fails the comparison anyway,
    // so the shortcut cannot change the verdict.
    auto good = [&](const QPointF& p) { return distanceToPolyline(p, samples, clearance - 1) >= clearance; };
    QList<Cubic> kept;
    const int m = static_cast<int>(chain.size() / 4);
    for (int i = 0; i < m; ++i) {
        const Cubic c = cubicAt(chain, i);
        bool previous = good(c[0]);
        // Parameter where the current kept run began, or -1 while the curve is too close to the
        // source.
        double runStart = previous ? 0.0 : -1.0;
        double tPrev = 0;
        for (int k = 1; k <= 10; ++k) {
            const double t = k / 10.0;
            const bool now = good(cubicPointAt(c.data(), t));
            // The state flipped between two neighbouring tenths, so bisection narrows down where.
            // The lower bound holds the old state throughout, and the run is closed or opened at
            // the place found.
            if (now != previous) {
                double lo = tPrev, hi = t;
                for (int b = 0; b < 24; ++b) {
                    const double mid = (lo + hi) / 2;
                    if (good(cubicPointAt(c.data(), mid)) == previous)
                        lo = mid;
                    else
                        hi = mid;
                }
                const double tc = (lo + hi) / 2;
                if (previous) {
                    if (runStart >= 0)
                        kept.append(part(c, runStart, tc));
                    runStart = -1;
                } else {
                    runStart = tc;
                }
            }
            previous = now;
            tPrev = t;
        }
        // A run still open at the end reaches t = 1; if it also began at 0, the cubic is kept
        // uncut with its exact points.
        if (runStart >= 0)
            kept.append(runStart <= 1e-9 ? c : part(c, runStart, 1));
    }
    // When nothing is far enough away, the chain is left as it was rather than emptied.
    if (kept.isEmpty())
        return;
    QList<QPointF> rebuilt;
    for (const Cubic& piece : std::as_const(kept)) {
        // Removing a stretch leaves a gap between the kept ends. Bridging it restores the rule
        // that each cubic starts where the one before ends.
        if (!rebuilt.isEmpty() && length(piece[0] - rebuilt.last()) > 1e-6)
            append(rebuilt, straight(rebuilt.last(), piece[0]));
        append(rebuilt, piece);
    }
    // The same bridge from the last cubic to the first closes the ring; it takes at least two
    // cubics.
    if (rebuilt.size() > 7 && length(rebuilt.last() - rebuilt.first()) > 1e-6)
        append(rebuilt, straight(rebuilt.last(), rebuilt.first()));
    chain = rebuilt;
}

// One pass of loop cutting: the first crossing of two non-neighbouring pieces whose cut leaves
// at least three cubics cuts off the side with fewer cubics. False when nothing was cut.
bool cutOneLoop(QList<QPointF>& chain)
{
    const int m = static_cast<int>(chain.size() / 4);
    QList<QPointF> s;
    QList<int> owner;
    for (int i = 0; i < m; ++i) {
        const Cubic c = cubicAt(chain, i);
        // Samples at 0 to 7/8 suffice, as the next cubic supplies the end point. The owner list
        // maps each sample, and the edge starting there, back to its cubic.
        for (int k = 0; k < 8; ++k) {
            s.append(cubicPointAt(c.data(), k / 8.0));
            owner.append(i);
        }
    }
    const int N = static_cast<int>(s.size());
    for (int e = 0; e < N; ++e) {
        const int e1 = (e + 1) % N;
        const QPointF a = s[e], b = s[e1];
        const QPointF ab = b - a;
        for (int k = e + 2; k < N; ++k) {
            // The first and last edges share a point across the ring's start, so they are
            // neighbours despite their indices.
            if (e == 0 && k == N - 1)
                continue;
            const int k1 = (k + 1) % N;
            // Skips edges of the same cubic and edges that run up to the start of the other's
            // cubic, since touching at a joint is not a loop.
            if (owner[e] == owner[k] || owner[e] == owner[k1] || owner[k] == owner[e1])
                continue;
            const QPointF c = s[k], d = s[k1];
            const QPointF cd = d - c;
            // The ends of each edge must lie strictly on opposite sides of the other, so touching
            // and collinear edges are not cut.
            const double o1 = cross(ab, c - a), o2 = cross(ab, d - a);
            const double o3 = cross(cd, a - c), o4 = cross(cd, b - c);
            if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) || !((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
                continue;
            const double den = cross(ab, cd);
            if (std::fabs(den) < 1e-12)
                continue;
            // With a = (0, 0), b = (4, 4), c = (0, 4) and d = (4, 0) the factor is -16 / -32 =
            // 0.5, so X is (2, 2).
            const QPointF X = a + ab * (cross(c - a, cd) / den);
            const int lo = std::min(owner[e], owner[k]);
            const int hi = std::max(owner[e], owner[k]);
            const Cubic cl = cubicAt(chain, lo), ch = cubicAt(chain, hi);
            // X lies on the sampled chords, not quite on the curves, so the cut parameters come
            // from projecting it. Both cut ends are then set to X so that the chain still closes.
            const double tA = projectOntoCubic(cl.data(), X);
            const double tB = projectOntoCubic(ch.data(), X);
            QList<QPointF> cut;
            // Compares the cubics outside lo .. hi with those between. For m = 10, lo = 1 and hi =
            // 8 that is 3 against 7, so the outside goes; on a tie the inside goes.
            if (m + lo - hi < hi - lo) {
                // The loop runs through the chain's start: keep lo .. hi.
                Cubic first = tA <= 1e-9 ? cl : part(cl, tA, 1);
                first[0] = X;
                append(cut, first);
                for (int i = lo + 1; i < hi; ++i)
                    append(cut, cubicAt(chain, i));
                Cubic last = part(ch, 0, tB);
                last[3] = X;
                append(cut, last);
            } else {
                // Here the stretch between the crossings goes. For m = 10, lo = 3 and hi = 5,
                // cubic 4 disappears and nine cubics remain, with 3 and 5 shortened to meet at X.
                for (int i = 0; i < lo; ++i)
                    append(cut, cubicAt(chain, i));
                Cubic first = part(cl, 0, tA);
                first[3] = X;
                append(cut, first);
                Cubic last = tB <= 1e-9 ? ch : part(ch, tB, 1);
                last[0] = X;
                append(cut, last);
                for (int i = hi + 1; i < m; ++i)
                    append(cut, cubicAt(chain, i));
            }
            // Twelve points are three cubics. The chain is replaced solely in this case, so a
            // false return means it is unchanged.
            if (cut.size() > 11) {
                chain = cut;
                return true;
            }
            break; // too little left: go on with the next edge
        }
    }
    return false;
}

// Removes cubics whose chord is shorter than q, one per round from the front of the chain, and
// stops when two are left. Chords are measured afresh each round, because closing a gap changes
// the neighbours.
void removeTinyCubics(QList<QPointF>& chain, double q)
{
    while (chain.size() / 4 > 2) {
        const int m = static_cast<int>(chain.size() / 4);
        int tiny = -1;
        for (int i = 0; i < m && tiny < 0; ++i)
            if (length(chain[i * 4 + 3] - chain[i * 4]) < q)
                tiny = i;
        if (tiny < 0)
            return;
        // Both neighbours meet halfway along the removed chord. This has to happen before the
        // removal, which shifts the indices behind it; the handles of the neighbours stay where
        // they are.
        const QPointF M = (chain[tiny * 4] + chain[tiny * 4 + 3]) / 2;
        chain[((tiny + m - 1) % m) * 4 + 3] = M;
        chain[((tiny + 1) % m) * 4] = M;
        chain.remove(tiny * 4, 4);
    }
}

// Removes short back-steps, where the chain briefly runs against its own direction. At least four
// cubics must be present for a removal, so three or more remain.
void removeBackwardCubics(QList<QPointF>& chain, double d)
{
    for (bool removed = true; removed && chain.size() / 4 >= 4;) {
        removed = false;
        const int m = static_cast<int>(chain.size() / 4);
        for (int i = 0; i < m; ++i) {
            const int p = (i + m - 1) % m, n = (i + 1) % m;
            const QPointF a = chain[p * 4 + 3] - chain[p * 4];
            const QPointF b = chain[i * 4 + 3] - chain[i * 4];
            const QPointF c = chain[n * 4 + 3] - chain[n * 4];
            const double la = length(a), lb = length(b), lc = length(c);
            if (la < 1e-9 || lb < 1e-9 || lc < 1e-9)
                continue;
            // The chord must be shorter than both neighbours, at most d / 2, and opposed to both
            // while they agree with each other. Chords (10, 0), (-2, 0) and (9, 0) with d = 6
            // qualify: 2 is at most 3, and the dot products are -20, -18 and 90.
            if (lb < la && lb < lc && lb <= d / 2 && dot(a, b) < 0 && dot(b, c) < 0 && dot(a, c) > 0) {
                const QPointF M = (chain[i * 4] + chain[i * 4 + 3]) / 2;
                chain[p * 4 + 3] = M;
                chain[n * 4] = M;
                chain.remove(i * 4, 4);
                removed = true;
                // The indices have shifted, so the search starts again from the first cubic.
                break;
            }
        }
    }
}

// Appends (or inserts at `at`) the joint between the chain's pieces that the join asked for.
QList<QPointF> jointPiece(const OffsetJoin& join, const QPointF& a, const QPointF& b)
{
    // Builds the piece and leaves placing it to the caller. Call it after joinOffsetRuns returned
    // false, because that call sets the round request and its centre.
    if (join.roundRequested)
        return arcToCubics(a, b, join.roundCentre);
    QList<QPointF> out;
    append(out, straight(a, b));
    return out;
}

} // namespace

// Samples 25 points up to the limit, then refines one step to either side of the best. A limit
// below 1 lets the caller cut off the front and still have a piece left.
double nearestCubicParameter(const QPointF cubic[4], const QPointF& p, double limit)
{
    double best = 0, bestDistance = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= 24; ++k) {
        const double t = limit * k / 24;
        const double dist = distanceAt(cubic, p, t);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = t;
        }
    }
    return refine(cubic, p, std::max(0.0, best - limit / 24), std::min(limit, best + limit / 24));
}

double projectOntoCubic(const QPointF cubic[4], const QPointF& p)
{
    double best = 0, bestDistance = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        const double dist = distanceAt(cubic, p, t);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = t;
        }
    }
    // The samples are 0.05 apart; the slightly wider window of 0.06 covers the gaps on both sides
    // of the best one.
    return refine(cubic, p, std::max(0.0, best - 0.06), std::min(1.0, best + 0.06));
}

// Joins the cubic starting at point index x to the one at y, which must be a different cubic. True
// means the chain now meets there; false leaves the chain untouched and tells the caller to fill
// the gap with jointPiece.
bool joinOffsetRuns(OffsetJoin& join, QList<QPointF>& chain, int x, int y)
{
    join.roundRequested = false;
    const QPointF A = chain[x + 3], B = chain[y];
    if (length(A - B) <= join.gap) {
        const QPointF M = (A + B) / 2;
        // Each handle moves along with its end point, so a small gap closes without turning the
        // tangents.
        chain[x + 2] += M - A;
        chain[x + 3] = M;
        chain[y + 1] += M - B;
        chain[y] = M;
        return true;
    }
    auto tangent = [](const QPointF& a, const QPointF& b, const QPointF& c) {
        if (length(a) >= 1e-6)
            return unit(a);
        if (length(b) >= 1e-6)
            return unit(b);
        return unit(c);
    };
    const QPointF t =
        tangent(chain[x + 3] - chain[x + 2], chain[x + 3] - chain[x + 1], chain[x + 3] - chain[x]);
    const QPointF v = tangent(chain[y + 1] - chain[y], chain[y + 2] - chain[y], chain[y + 3] - chain[y]);
    const double cr = cross(t, v);
    // Directions within about 1.8 degrees of parallel, or of opposite, put the meeting point far
    // away or nowhere.
    if (std::fabs(dot(t, v)) > 0.9995 || std::fabs(cr) < 1e-9)
        return false;
    // With A = (0, 0), t = (1, 0), B = (3, -3) and v = (0, 1), cr is 1 and s is 3, so J is (3, 0).
    const double s = cross(B - A, v) / cr;
    const QPointF J = A + t * s;
    // Limits how far a sharp corner may shoot out: at a distance of 5, J may lie up to 310 from
    // either end.
    const double reach = 60 * join.distance + 10;
    if (length(J - A) > reach || length(J - B) > reach)
        return false;
    // J ahead of the first end and behind the second start marks an outer corner, where the
    // offsets have moved apart. When neither holds, the curves overlap and both are cut back to J.
    const bool endAhead = dot(J - A, t) >= 0;
    const bool startBehind = dot(J - B, v) <= 0;
    // With style 0 an outer corner skips this block, and both curves are extended to J below as a
    // mitre.
    if (endAhead && startBehind && join.cornerStyle != 0) {
        // An outer corner that the style fills with a joint piece.
        if (join.cornerStyle == 2) {
            // The offset's side is not known here, so both points at the offset distance along A's
            // normal are tried; the centre is the one whose distance to B fits better.
            const QPointF n = unit(QPointF(-t.y(), t.x()));
            const QPointF c1 = A + n * join.distance, c2 = A - n * join.distance;
            const double e1 = std::fabs(length(B - c1) - join.distance);
            const double e2 = std::fabs(length(B - c2) - join.distance);
            join.roundCentre = e1 < e2 ? c1 : c2;
            join.roundRequested = true;
        }
        return false;
    }

    Cubic X = {chain[x], chain[x + 1], chain[x + 2], chain[x + 3]};
    if (endAhead) {
        // Lengthens the first curve along its tangent. The new handle is at most 0.4 of the chord,
        // and a collapsed one becomes about a third of it.
        double h = std::min(length(X[2] - X[3]), 0.4 * length(J - X[0]));
        if (h < 1e-6)
            h = 0.33 * length(J - X[0]);
        X[3] = J;
        X[2] = J - t * h;
    } else {
        double u = nearestCubicParameter(X.data(), J, 1.0);
        // Keeps at least a short stretch of the first curve, even if J projects onto its start.
        u = std::max(0.03, std::min(1.0, u));
        X = part(X, 0, u);
        X[3] = J;
    }
    Cubic Y = {chain[y], chain[y + 1], chain[y + 2], chain[y + 3]};
    // J lies past the start, so the front of the second curve is cut off, with at least its last
    // 0.03 kept.
    if (!startBehind) {
        const double u = std::clamp(nearestCubicParameter(Y.data(), J, 0.97), 0.0, 0.97);
        if (u > 1e-9)
            Y = part(Y, u, 1);
    }
    // Taken after any cut, so the handle length belongs to what is left of the curve. It is laid
    // along the original tangent v, whether the curve was cut or lengthened.
    double h = std::min(length(Y[1] - Y[0]), 0.4 * length(Y[3] - J));
    if (h < 1e-6)
        h = 0.33 * length(Y[3] - J);
    Y[0] = J;
    Y[1] = J + v * h;
    for (int k = 0; k < 4; ++k) {
        chain[x + k] = X[k];
        chain[y + k] = Y[k];
    }
    return true;
}

// Returns a new carving, or null when the outline is too small, the offset crosses the source, or
// nothing usable remains.
Carving* bezierOffsetCarving(Carving* source, int cornerStyle, double d)
{
    if (!source || !source->board())
        return nullptr;
    QList<Vertex*> points = OffsetBuild::outlinePoints(source);
    if (points.size() < 2)
        return nullptr;
    const Vertex* duplicate = nullptr;
    {
        const Vertex* f = points.first();
        const Vertex* l = points.last();
        const double dx = l->x() - f->x(), dy = l->y() - f->y();
        // A last vertex less than one unit from the first counts as its repeat. It is taken out to
        // avoid a tiny segment, but remembered because it carries the closing segment's incoming
        // handle.
        if (dx * dx + dy * dy < 1.0) {
            // Without the repeat a single vertex would be left, which encloses nothing.
            if (points.size() == 2)
                return nullptr;
            duplicate = points.takeLast();
        }
    }
    const int n = static_cast<int>(points.size());

    QList<QList<Cubic>> runs;
    for (int i = 0; i < n; ++i) {
        const Vertex* Q = points[(i + 1) % n];
        const Vertex* incoming = (i == n - 1 && duplicate) ? duplicate : Q;
        QList<Cubic> run;
        sourceRun(points[i], Q, incoming, run);
        runs.append(run);
    }

    // The source samples: the closed polyline the clearance is measured against, and whose
    // area tells which way the outline runs (the vertices alone cannot: two vertices of a
    // circle enclose nothing).
    QList<QPointF> samples;
    // Twelve samples per cubic without the end, which the next cubic supplies, so the list forms a
    // closed polyline.
    for (const QList<Cubic>& run : std::as_const(runs))
        for (const Cubic& c : run)
            for (int k = 0; k < 12; ++k)
                samples.append(cubicPointAt(c.data(), k / 12.0));
    // Sums up to twice the signed area; just the sign is used.
    double area = 0;
    for (qsizetype i = 0; i < samples.size(); ++i)
        area += cross(samples[i], samples[(i + 1) % samples.size()]);
    // The cubics are offset along their left normal, which points inward when the area is
    // positive. For the square (0, 0), (10, 0), (10, 10), (0, 10) the sum is 200, and the first
    // edge's normal (0, 1) leads inside. The other direction needs the sign flipped.
    const double od = area > 0 ? d : -d;

    QList<QList<QPointF>> offsetRuns;
    for (const QList<Cubic>& run : std::as_const(runs)) {
        QList<QPointF> pieces;
        for (const Cubic& c : run)
            offsetCubicBezier(c.data(), pieces, 0, od);
        if (!pieces.isEmpty())
            offsetRuns.append(pieces);
    }
    if (offsetRuns.isEmpty())
        return nullptr;

    OffsetJoin join;
    // Gaps up to this size are closed by averaging the ends: 0.75 for a distance of 10, 2 for 50.
    join.gap = std::max(0.75, 0.04 * std::fabs(d));
    join.distance = std::fabs(d);
    join.cornerStyle = cornerStyle;
    QList<QPointF> chain;
    for (const QList<QPointF>& run : std::as_const(offsetRuns)) {
        if (chain.isEmpty()) {
            chain = run;
            continue;
        }
        // Copied before the chain grows. They are still right for the joint, as a failed join
        // changes no point.
        const QPointF A = chain.last(), B = run.first();
        const int k = static_cast<int>(chain.size());
        chain.append(run);
        if (!joinOffsetRuns(join, chain, k - 4, k)) {
            const QList<QPointF> joint = jointPiece(join, A, B);
            // Inserted at k, the joint pushes the new run back, so that run's last cubic stays at
            // the end of the chain for the next join.
            for (qsizetype j = 0; j < joint.size(); ++j)
                chain.insert(k + j, joint[j]);
        }
    }
    // The ring still has to be closed from its last cubic to its first. With a single cubic both
    // indices would name the same piece.
    if (chain.size() > 7) {
        const QPointF A = chain.last(), B = chain.first();
        if (!joinOffsetRuns(join, chain, static_cast<int>(chain.size()) - 4, 0))
            chain.append(jointPiece(join, A, B));
    }

    // The slack below the full distance keeps small errors of the fitted curves from being cut as
    // too close: 50 gives 47 and 10 gives 9. A distance of 1 gives 0, and the trim is skipped.
    const double clearance = std::fabs(d) - std::max(1.0, 0.06 * std::fabs(d));
    if (samples.size() >= 2 && chain.size() >= 4 && clearance >= 1e-6)
        trimToClearance(chain, samples, clearance);

    // Each call cuts one loop and resamples the chain, because a cut changes the indices. The cap
    // bounds the work on badly tangled chains.
    for (int pass = 0; pass < 600 && chain.size() / 4 > 2; ++pass)
        if (!cutOneLoop(chain))
            break;
    // These follow the cutting because trims and cuts can leave short remnants, which this pass
    // and the next clear away.
    removeTinyCubics(chain, std::max(6.0, 0.06 * std::fabs(d)));
    removeBackwardCubics(chain, std::fabs(d));

    QList<QPointF> check;
    for (int i = 0; i < chain.size() / 4; ++i) {
        const Cubic c = cubicAt(chain, i);
        for (double t : {0.0, 0.25, 0.5, 0.75})
            check.append(cubicPointAt(c.data(), t));
    }
    // Checked on samples of the finished chain, before merging; an offset that runs both inside
    // and outside the source is given up.
    if (!check.isEmpty() && offsetCrossesOutline(*source, check))
        return nullptr;

    if (!OffsetBuild::switchIs("HB_NO_OFFSET_MERGE", '1') && !chain.isEmpty()) {
        double minX = chain[0].x(), maxX = minX, minY = chain[0].y(), maxY = minY;
        for (const QPointF& p : std::as_const(chain)) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // The tolerance grows with the size of the box round the control points: 0.5 up to a
        // diagonal of 1250, then for example 2 at 5000.
        chain = mergeOffsetCubics(chain, std::max(0.5, 0.0004 * std::hypot(maxX - minX, maxY - minY)));
    }
    if (chain.size() < 4)
        return nullptr;

    Carving* c = OffsetBuild::bezierOutline(source->board(), source->face(), source, chain, true);
    if (!c)
        return nullptr;
    c->setSelected(true, true);
    c->setName(QStringLiteral("Offset"));
    return c;
}
