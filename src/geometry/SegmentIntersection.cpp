/*
 * Finds one crossing of two path segments by picking a method for each pair of kinds. Lines and
 * arcs are solved in closed form among themselves; as soon as a Bezier is involved, a line becomes
 * a degenerate Bezier, an arc becomes a run of short ones, and the pair ends up in the Bezier
 * clipping search at the bottom. Mixed pairs in the opposite order forward to their mirror, so the
 * search order is the same both ways. On a hit the point goes to at if it is given, and a
 * PolyBezier also records the index of the piece in hitPiece; on a miss both keep their old
 * values.
 */
#include "geometry/SegmentIntersection.h"

#include "geometry/BezierUtil.h"
#include "geometry/BoundingHull.h"
#include "geometry/FatLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TykMath {

namespace {

Bezier asBezier(const Line* l)
{
    // With the control points sitting on the ends, the curve is the straight line itself, though
    // its parameter does not advance evenly along it.
    return Bezier(l->start, l->start, l->end, l->end);
}

// Tries the pieces in order and stops at the first hit, so hitPiece is the lowest index that
// crosses. otherFirst sets the argument order, which matters because the clipping search does not
// treat its two curves alike.
template <typename S> bool againstPieces(const S* other, const PolyBezier* poly, bool otherFirst, Point2d* at)
{
    for (int i = 0; i < poly->pieces.size(); ++i) {
        const bool hit =
            otherFirst ? intersection(other, poly->pieces[i], at) : intersection(poly->pieces[i], other, at);
        if (hit) {
            poly->hitPiece = i;
            return true;
        }
    }
    return false;
}

} // namespace

bool connected(const Segment* a, const Segment* b, double tol)
{
    // The test is one-way, from a's end to b's start; segments that meet at other ends are not
    // connected here. A distance equal to tol still passes.
    return a->endPt().distanceTo(b->startPt()) <= tol;
}

bool intersection(const Line* a, const Line* b, Point2d* at)
{
    // Solves a.start + t*r = b.start + u*s by cross products. For a from (0,0) to (10,0) and b
    // from (4,-5) to (4,5), k is 100, t is 0.4 and u is 0.5, which gives (4,0).
    const Vector2d r = a->end - a->start, s = b->end - b->start, w = b->start - a->start;
    const double k = r.x * s.y - r.y * s.x;
    // k is zero for parallel lines and for a line of no length, so collinear lines that overlap
    // also report no crossing.
    if (k == 0.0)
        return false;
    const double t = (w.x * s.y - w.y * s.x) / k;
    const double u = (w.x * r.y - w.y * r.x) / k;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return false;
    if (at)
        *at = a->start + r * t;
    return true;
}

bool intersection(const Line* a, const Arc* b, Point2d* at)
{
    const Vector2d d = a->end - a->start, f = a->start - b->center;
    const double R = b->radius();
    const double A = d.x * d.x + d.y * d.y;
    if (A == 0.0)
        return false;
    // B is half the usual linear coefficient, so the roots are (-B ± root) / A without the factors
    // 2 and 4.
    const double B = f.x * d.x + f.y * d.y;
    const double delta = B * B - A * (f.x * f.x + f.y * f.y - R * R);
    if (delta < 0)
        return false;
    const double root = std::sqrt(delta);
    // The larger t comes first, so of two crossings the one nearer the line's end wins. A line
    // from (-10,0) to (10,0) over a full circle of radius 5 at the origin gives t = 0.75, then
    // 0.25, and returns (5,0).
    for (double t : {(root - B) / A, (-root - B) / A}) {
        if (t < 0 || t > 1)
            continue;
        const Point2d p = a->start + d * t;
        if (b->containsAngleOf(p)) {
            if (at)
                *at = p;
            return true;
        }
    }
    return false;
}

bool intersection(const Arc* a, const Line* b, Point2d* at)
{
    return intersection(b, a, at);
}

bool intersection(const Arc* a, const Arc* b, Point2d* at)
{
    const Point2d c1 = a->center, c2 = b->center;
    const double r1 = a->radius(), r2 = b->radius();
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const double d = std::hypot(dx, dy);
    // The circles are too far apart, one lies inside the other, or they share a centre; the last
    // test also keeps d out of the divisions below.
    if (d > r1 + r2 || d < std::abs(r1 - r2) || d == 0.0)
        return false;
    // along is the distance from c1 to the common chord, and h is half that chord. Radii of 5 and
    // 5 with centres 6 apart give along = 36 / 12 = 3 and h = 4. The max() stops rounding at a
    // tangent contact from putting a negative number under the root.
    const double along = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const double h = std::sqrt(std::max(0.0, r1 * r1 - along * along));
    const Point2d m(c1.x + along / d * dx, c1.y + along / d * dy);
    for (const Point2d& x :
         {Point2d(m.x + h * dy / d, m.y - h * dx / d), Point2d(m.x - h * dy / d, m.y + h * dx / d)}) {
        if (a->containsAngleOf(x) && b->containsAngleOf(x)) {
            if (at)
                *at = x;
            return true;
        }
    }
    return false;
}

QList<Bezier> arcToBeziers(const Arc* arc)
{
    QList<Bezier> pieces;
    const double S = arc->sweep();
    // Rounding up keeps each piece within pi/16: a sweep of 0.5 gives ceil(2.55) = 3 pieces. A
    // sweep of zero yields an empty list, which also avoids dividing by n and by sh.
    const int n = static_cast<int>(std::ceil(S / (std::numbers::pi / 16)));
    if (n <= 0)
        return pieces;
    const double R = arc->radius();
    const double l = S / n, h = l / 2;
    const double ch = std::cos(h), sh = std::sin(h);
    // On a unit circle these control points make the piece tangent to the circle at both ends and
    // put its middle on it, since (2 * ch + 6 * cx) / 8 = 1.
    const double k = (1 - ch) * (3 - ch) / (3 * sh);
    const double cx = (4 - ch) / 3;
    const double dir = arc->clockwise ? -1.0 : 1.0;
    const double a0 = std::atan2(arc->start.y - arc->center.y, arc->start.x - arc->center.x);
    // In the piece's own frame the piece runs from -h to +h (or back when clockwise).
    const Point2d local[4] = {{ch, -dir * sh}, {cx, -dir * k}, {cx, dir * k}, {ch, dir * sh}};
    for (int i = 0; i < n; ++i) {
        const double mid = a0 + dir * (i * l + h);
        const double cm = std::cos(mid), sm = std::sin(mid);
        Point2d p[4];
        for (int j = 0; j < 4; ++j)
            p[j] = Point2d(arc->center.x + R * (local[j].x * cm - local[j].y * sm),
                           arc->center.y + R * (local[j].x * sm + local[j].y * cm));
        pieces.append(Bezier(p[0], p[1], p[2], p[3]));
    }
    return pieces;
}

bool intersection(const Arc* a, const Bezier* b, Point2d* at)
{
    // The arc's pieces are tried from its start, so among several crossings the first along the
    // arc tends to win, not the first along the Bezier.
    for (const Bezier& piece : arcToBeziers(a))
        if (intersection(b, &piece, at))
            return true;
    return false;
}

bool intersection(const Bezier* a, const Arc* b, Point2d* at)
{
    return intersection(b, a, at);
}

bool intersection(const Line* a, const Bezier* b, Point2d* at)
{
    const Bezier l = asBezier(a);
    return intersection(&l, b, at);
}

bool intersection(const Bezier* a, const Line* b, Point2d* at)
{
    return intersection(b, a, at);
}

bool intersection(const Line* a, const PolyBezier* b, Point2d* at)
{
    const Bezier l = asBezier(a);
    return againstPieces(&l, b, true, at);
}

bool intersection(const PolyBezier* a, const Line* b, Point2d* at)
{
    return intersection(b, a, at);
}

bool intersection(const Arc* a, const PolyBezier* b, Point2d* at)
{
    // Each piece is the single Bezier here and goes before the arc's pieces.
    for (int i = 0; i < b->pieces.size(); ++i) {
        if (intersection(a, b->pieces[i], at)) {
            b->hitPiece = i;
            return true;
        }
    }
    return false;
}

bool intersection(const PolyBezier* a, const Arc* b, Point2d* at)
{
    return intersection(b, a, at);
}

bool intersection(const Bezier* a, const PolyBezier* b, Point2d* at)
{
    return againstPieces(a, b, true, at);
}

bool intersection(const PolyBezier* a, const Bezier* b, Point2d* at)
{
    return againstPieces(b, a, true, at);
}

bool intersection(const PolyBezier* a, const PolyBezier* b, Point2d* at)
{
    // a is searched from its last piece back and b from its first piece on, so swapping the
    // arguments can yield a different crossing.
    for (int i = static_cast<int>(a->pieces.size()) - 1; i >= 0; --i) {
        for (int j = 0; j < b->pieces.size(); ++j) {
            if (intersection(a->pieces[i], b->pieces[j], at)) {
                a->hitPiece = i;
                b->hitPiece = j;
                return true;
            }
        }
    }
    return false;
}

bool findIntersection(const Segment* a, const Segment* b, Point2d* at)
{
    using S = Segment;
    // Kinds run from 1 to 4, so the two digits never clash: an arc against a PolyBezier is 24. The
    // casts below rely on kind matching the object's real class; a kind outside the enum falls to
    // default and reports no crossing.
    const int key = a->kind * 10 + b->kind;
    switch (key) {
    case S::LineKind * 10 + S::LineKind:
        return intersection(static_cast<const Line*>(a), static_cast<const Line*>(b), at);
    case S::LineKind * 10 + S::ArcKind:
        return intersection(static_cast<const Line*>(a), static_cast<const Arc*>(b), at);
    case S::LineKind * 10 + S::BezierKind:
        return intersection(static_cast<const Line*>(a), static_cast<const Bezier*>(b), at);
    case S::LineKind * 10 + S::PolyBezierKind:
        return intersection(static_cast<const Line*>(a), static_cast<const PolyBezier*>(b), at);
    case S::ArcKind * 10 + S::LineKind:
        return intersection(static_cast<const Arc*>(a), static_cast<const Line*>(b), at);
    case S::ArcKind * 10 + S::ArcKind:
        return intersection(static_cast<const Arc*>(a), static_cast<const Arc*>(b), at);
    case S::ArcKind * 10 + S::BezierKind:
        return intersection(static_cast<const Arc*>(a), static_cast<const Bezier*>(b), at);
    case S::ArcKind * 10 + S::PolyBezierKind:
        return intersection(static_cast<const Arc*>(a), static_cast<const PolyBezier*>(b), at);
    case S::BezierKind * 10 + S::LineKind:
        return intersection(static_cast<const Bezier*>(a), static_cast<const Line*>(b), at);
    case S::BezierKind * 10 + S::ArcKind:
        return intersection(static_cast<const Bezier*>(a), static_cast<const Arc*>(b), at);
    case S::BezierKind * 10 + S::BezierKind:
        return intersection(static_cast<const Bezier*>(a), static_cast<const Bezier*>(b), at);
    case S::BezierKind * 10 + S::PolyBezierKind:
        return intersection(static_cast<const Bezier*>(a), static_cast<const PolyBezier*>(b), at);
    case S::PolyBezierKind * 10 + S::LineKind:
        return intersection(static_cast<const PolyBezier*>(a), static_cast<const Line*>(b), at);
    case S::PolyBezierKind * 10 + S::ArcKind:
        return intersection(static_cast<const PolyBezier*>(a), static_cast<const Arc*>(b), at);
    case S::PolyBezierKind * 10 + S::BezierKind:
        return intersection(static_cast<const PolyBezier*>(a), static_cast<const Bezier*>(b), at);
    case S::PolyBezierKind * 10 + S::PolyBezierKind:
        return intersection(static_cast<const PolyBezier*>(a), static_cast<const PolyBezier*>(b), at);
    default: return false;
    }
}

// Bezier clipping: each curve is cut down to the part that can lie in the
// other's fat line until both are short.
namespace {

// Cuts b down to the part that can lie inside the fat line of other.
void clip(Bezier* b, const Bezier& other)
{
    const FatLine fat(other);
    // The distances of b's four control points from the fat line bound the distance of the curve
    // itself, so their hull tells which parameter range can matter.
    const BoundingHull hull{fat.distance(b->start), fat.distance(b->c1), fat.distance(b->c2),
                            fat.distance(b->end)};
    const auto [tmin, tmax] = hull.trimRange(fat.dmin, fat.dmax);
    Bezier kept = *b;
    double t = tmax;
    if (tmin > 0) {
        Bezier upper;
        BezierUtil::splitBezier(&kept, &upper, tmin);
        kept = upper;
        // After the first cut, kept covers only tmin to 1, so tmax must be rescaled to it: 0.2 and
        // 0.6 become 0.4 / 0.8 = 0.5.
        t = (tmax - tmin) / (1 - tmin);
    }
    if (t < 1) {
        Bezier rest;
        BezierUtil::splitBezier(&kept, &rest, t);
    }
    *b = kept;
}

double chord(const Bezier& b)
{
    return b.start.distanceTo(b.end);
}

} // namespace

bool intersection(const Bezier* a, const Bezier* b, Point2d* at)
{
    // Works on copies, since the clipping shortens both curves in place. B is cut first, and A is
    // then cut against the already shortened B.
    Bezier A = *a, B = *b;
    double lenA = chord(A), lenB = chord(B);
    for (int pass = 0; pass < 100; ++pass) {
        double newLenA = lenA, newLenB = lenB;
        // A curve whose chord is 0.5 or less is left alone, and its length then counts as
        // unchanged in the progress test below.
        if (lenB > 0.5) {
            clip(&B, A);
            newLenB = chord(B);
        }
        if (lenA > 0.5) {
            clip(&A, B);
            newLenA = chord(A);
        }
        if (newLenA <= 1 && newLenB <= 1) {
            const Point2d mA = midPoint(A.start, A.end), mB = midPoint(B.start, B.end);
            // Two short remnants are a hit only if they are also close together. Midpoints (10,10)
            // and (10.6,10) are 0.6 apart and give (10.3,10), so the result is approximate. These
            // limits are in coordinate units, so scaling the input changes the precision.
            if (mA.distanceTo(mB) < 1) {
                if (at)
                    *at = midPoint(mA, mB);
                return true;
            }
        }
        // Neither chord changed in this pass, so the search has stalled and ends without a hit;
        // the pass count caps the rest.
        if (newLenA == lenA && newLenB == lenB)
            return false;
        lenA = newLenA;
        lenB = newLenB;
    }
    return false;
}

} // namespace TykMath
