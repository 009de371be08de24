/*
 * Builds closed runs of points for a gear, with buildGearProfile choosing the shape by type. For a
 * spur gear, gearRadii settles all radii first, gearSpurOutline walks round the teeth, and
 * gearToothRun fits each flank with pairs of arcs, halving it until the fit is close enough. Each
 * point carries the kind of the segment that leaves it, so a flank omits its end point and
 * whatever follows must supply it. Tip and root arcs leave their centre at (0, 0), which is the
 * gear's own centre.
 */
#include "editor/GearProfile.h"

#include <algorithm>
#include <cmath>

namespace {

struct GearVec {
    double x = 0, y = 0;
};

GearVec operator+(GearVec a, GearVec b)
{
    return {a.x + b.x, a.y + b.y};
}
GearVec operator-(GearVec a, GearVec b)
{
    return {a.x - b.x, a.y - b.y};
}
GearVec operator*(double s, GearVec a)
{
    return {s * a.x, s * a.y};
}
double dot(GearVec a, GearVec b)
{
    return a.x * b.x + a.y * b.y;
}
double norm(GearVec a)
{
    return std::hypot(a.x, a.y);
}

GearPoint point(double r, double t, bool arc)
{
    GearPoint p;
    p.x = r * std::cos(t);
    p.y = r * std::sin(t);
    p.arc = arc ? 1 : 0;
    return p;
}

// One flank of the tooth centred on angle psi. The side mirrors it: -1 puts the point at a smaller
// angle than psi, +1 at a larger one.
struct Flank {
    int side;
    double psi, rb, thetaB;

    // The involute point at radius r (its angle taken at the base circle below it).
    GearVec at(double r) const
    {
        // There is no involute inside the base circle, so smaller radii are raised to it; this
        // also keeps the argument of acos within 1.
        const double rr = std::max(rb, r);
        const double t = psi + side * (thetaB - gearInvolute(std::acos(std::min(rb / rr, 1.0))));
        return {r * std::cos(t), r * std::sin(t)};
    }
    // The unit tangent at radius r, pointing toward growing radius.
    GearVec tangent(double r) const
    {
        // A difference quotient over a small step, 0.01 at radius 100. At the base circle the
        // lower sample is held, which makes it one-sided. If both samples coincide, the radial
        // direction stands in for the tangent.
        const double h = std::max(1e-4, std::fabs(r) * 1e-4);
        const double lo = std::max(rb, r - h), hi = std::max(rb, r + h);
        const GearVec d = at(hi) - at(lo);
        const double n = norm(d);
        return n > 0 ? (1.0 / n) * d : GearVec{std::cos(psi), std::sin(psi)};
    }
};

// The centre of the arc through p, tangent to t there, that passes through j.
bool arcCentre(GearVec p, GearVec t, GearVec j, GearVec& centre)
{
    // The centre lies on the normal at p, at the distance rho where p and j are equally far away:
    // d·d + 2·rho·k = 0. For p (0, 0), t (1, 0) and j (1, 1), k is -1, rho is 1 and the centre is
    // (0, 1). When k is nearly 0, j lies on the tangent line and no finite centre exists.
    const GearVec n{-t.y, t.x};
    const GearVec d = p - j;
    const double k = dot(n, d);
    if (std::fabs(k) < 1e-12)
        return false;
    const double rho = -dot(d, d) / (2 * k);
    centre = p + rho * n;
    return true;
}

} // namespace

double gearInvolute(double a)
{
    return std::tan(a) - a;
}

// The default parameters give pitch 144, base about 135.3, tip 160 and root 124, so the flanks
// start at the base circle. The base radius and thetaB must be set before the first gearHalfAngle
// call, which reads both.
GearRadii gearRadii(const GearParams& g)
{
    GearRadii r;
    r.teeth = std::max(3, g.teeth);
    const double m = g.module, phi = g.pressureAngle * M_PI / 180;
    r.pitch = r.teeth * m / 2;
    r.base = r.pitch * std::cos(phi);
    r.tip = r.pitch + g.addendum * m;
    r.root = r.pitch - g.dedendum * m;
    r.start = std::max(r.root, r.base);
    // Half a tooth at the pitch circle is a quarter of the tooth spacing; the involute term widens
    // it down to the base circle. For 18 teeth at 20 degrees that is 5 + 0.85, about 5.85 degrees.
    r.thetaB = M_PI / (2 * r.teeth) + gearInvolute(phi);
    r.tolerance = std::max(1e-6, 0.003 * m);
    // Few teeth at a high pressure angle: the flanks meet below the tip
    // circle. The tip is held where they meet, or the outline would cross
    // itself.
    // The half-angle falls as the radius grows: the radius in [lo, hi] where
    // it comes down to the angle.
    const auto radiusAt = [&r](double lo, double hi, double angle) {
        // Bisection that keeps the half-angle at lo above the target. Returning lo therefore stays
        // on the near side of the meeting point, and a held tip does not pass the place where the
        // flanks cross.
        for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
            const double mid = (lo + hi) / 2;
            (gearHalfAngle(r, mid) > angle ? lo : hi) = mid;
        }
        return lo;
    };
    if (gearHalfAngle(r, r.tip) < 0 && gearHalfAngle(r, r.start) > 0)
        r.tip = radiusAt(r.start, r.tip, 0);
    // Many teeth at a high pressure angle: at the root circle a tooth is
    // wider than its share of the circle, and neighbouring flanks cross. They
    // start where they meet instead.
    const double share = M_PI / r.teeth;
    // Tested after the tip has been held, because the search uses the tip as its upper end and
    // needs the half-angle there to be below the share.
    if (gearHalfAngle(r, r.start) > share && gearHalfAngle(r, r.tip) < share) {
        r.start = radiusAt(r.start, r.tip, share);
        r.pointedRoot = true;
    }
    return r;
}

double gearHalfAngle(const GearRadii& g, double r)
{
    // At the pitch circle the acos gives back the pressure angle and the result is a quarter of
    // the tooth spacing, 5 degrees for 18 teeth. At or below the base circle it stays at thetaB.
    return g.thetaB - gearInvolute(std::acos(std::min(g.base / r, 1.0)));
}

void gearToothRun(GearRun& out, int side, double psi, double r0, double r1, double rb, double thetaB, double tol,
                  int depth, QList<GearFlankPiece>* pieces)
{
    const Flank f{side, psi, rb, thetaB};
    for (;;) {
        const GearVec p0 = f.at(r0), p1 = f.at(r1);
        // The right flank is walked from tip to start, with falling radius. Its tangents are
        // turned round so that both point along the walk, as the fit expects.
        const double dir = r1 >= r0 ? 1 : -1;
        const GearVec t0 = dir * f.tangent(r0), t1 = dir * f.tangent(r1);
        const GearVec v = p1 - p0;
        // delta is the distance from each end along its tangent to a control point, chosen so that
        // the control points are 2·delta apart and the arcs meet smoothly at their midpoint j. For
        // v (1, 1), t0 (1, 0) and t1 (0, 1), c is 1, vt and vv are 2, delta is 0.414 and j is
        // (0.707, 0.293). Parallel tangents make c zero, which would divide by zero, so the linear
        // form is used.
        const double c = 1 - dot(t0, t1), vt = dot(v, t0 + t1), vv = dot(v, v);
        double delta = 0;
        if (std::fabs(2 * c) < 1e-12) {
            const double k = dot(v, t0);
            delta = k != 0 ? vv / (4 * k) : 0;
        } else {
            delta = (std::sqrt(vt * vt + 2 * c * vv) - vt) / (2 * c);
        }
        GearVec c1, c2;
        GearVec j = 0.5 * ((p0 + delta * t0) + (p1 - delta * t1));
        const bool fitted = delta > 0 && arcCentre(p0, t0, j, c1) && arcCentre(p1, t1, j, c2);
        double error = 0;
        if (fitted) {
            const double R1 = norm(p0 - c1), R2 = norm(p1 - c2);
            // Seven radii inside the piece are checked, each against whichever of the two arcs is
            // nearer; the largest miss counts.
            for (int k = 1; k <= 7; ++k) {
                const GearVec q = f.at(r0 + (r1 - r0) * k / 8);
                const double e = std::min(std::fabs(norm(q - c1) - R1), std::fabs(norm(q - c2) - R2));
                error = std::max(error, e);
            }
        }
        // At depth 10 the piece is taken as it is, over tolerance or as a straight segment, which
        // bounds a flank to 1024 pieces.
        if ((fitted && (error <= tol || depth > 9)) || (!fitted && depth > 9)) {
            if (pieces)
                pieces->append({r0, r1, depth, fitted, error});
            GearPoint a;
            a.x = p0.x;
            a.y = p0.y;
            if (fitted) {
                a.arc = 1;
                a.xc = c1.x;
                a.yc = c1.y;
                GearPoint b;
                b.x = j.x;
                b.y = j.y;
                b.arc = 1;
                b.xc = c2.x;
                b.yc = c2.y;
                out.append(a);
                out.append(b);
            } else {
                out.append(a);
            }
            return;
        }
        // The first half goes through the recursion and the second through the loop, so the points
        // are appended in walking order.
        const double rm = (r0 + r1) / 2;
        gearToothRun(out, side, psi, r0, rm, rb, thetaB, tol, depth + 1, pieces);
        r0 = rm;
        ++depth;
    }
}

GearRun gearSpurOutline(const GearParams& g, QList<GearFlankPiece>* pieces)
{
    const GearRadii r = gearRadii(g);
    const int n = r.teeth;
    const double thetaS = gearHalfAngle(r, r.start), thetaA = gearHalfAngle(r, r.tip);
    // When the flanks start at the base circle above the root, straight radial lines bridge the
    // gap. A pointed root also raises the start, but there the neighbouring flanks meet and need
    // no bridge.
    const bool radial = r.root < r.start - 1e-9 && !r.pointedRoot;
    // A pointed tooth has no tip land: the left flank runs into the right one.
    const bool land = thetaA > 1e-12;
    GearRun out;
    for (int k = 0; k < n; ++k) {
        const double psi = 2 * M_PI * k / n;
        if (radial)
            out.append(point(r.root, psi - r.thetaB, false));
        gearToothRun(out, -1, psi, r.start, r.tip, r.base, r.thetaB, r.tolerance, 0, pieces);
        if (land)
            out.append(point(r.tip, psi - thetaA, true));
        gearToothRun(out, 1, psi, r.tip, r.start, r.base, r.thetaB, r.tolerance, 0, pieces);
        if (radial) {
            // This point ends the right flank and begins the line down to the root; the root point
            // after it starts the arc to the next tooth. With a pointed root nothing is added, as
            // the next tooth's left flank begins at the same place.
            out.append(point(r.start, psi + r.thetaB, false));
            out.append(point(r.root, psi + r.thetaB, true));
        } else if (!r.pointedRoot) {
            out.append(point(r.start, psi + thetaS, true));
        }
    }
    return out;
}

GearRun gearRingTeeth(const GearParams& g)
{
    const int n = std::max(3, g.teeth);
    // q is a quarter of the tooth spacing, 5 degrees for 18 teeth: the teeth span 4.25 degrees to
    // each side at the outer radius and 2 at the inner. With the defaults those radii are 164 and
    // 128.
    const double m = g.module, q = M_PI / (2 * n);
    const double rr = g.dedendum * m + n * m / 2, rt = n * m / 2 - g.addendum * m;
    GearRun out;
    for (int k = 0; k < n; ++k) {
        const double psi = 2 * M_PI * k / n;
        out.append(point(rr, psi - 0.85 * q, false));
        out.append(point(rt, psi - 0.4 * q, true));
        out.append(point(rt, psi + 0.4 * q, false));
        out.append(point(rr, psi + 0.85 * q, true));
    }
    return out;
}

GearRun gearRackPoints(const GearParams& g)
{
    const double m = g.module, p = M_PI * m, ha = g.addendum * m, hf = g.dedendum * m;
    const double tp = std::tan(g.pressureAngle * M_PI / 180);
    const int n = std::max(1, g.teeth);
    const auto at = [](double x, double y) {
        GearPoint q;
        q.x = x;
        q.y = y;
        return q;
    };
    GearRun out;
    out.append(at(0, -2 * m - hf));
    out.append(at(n * p, -2 * m - hf));
    // The base runs left to right, so the teeth are added right to left to keep the outline from
    // crossing itself. With the defaults a tooth's half-width is about 12.6 at height 0, 19.8 at
    // the root and 6.7 at the tip.
    for (int i = n - 1; i >= 0; --i) {
        const double c = (i + 0.5) * p;
        out.append(at(c + p / 4 + hf * tp, -hf));
        out.append(at(c + p / 4 - ha * tp, ha));
        out.append(at(c - p / 4 + ha * tp, ha));
        out.append(at(c - p / 4 - hf * tp, -hf));
    }
    return out;
}

GearRun gearCircleRun(double a, double b, double r)
{
    GearRun out;
    if (r <= 0)
        return out;
    for (int i = 0; i < 4; ++i) {
        // Four quarter arcs; the last one runs back to the first point, so no closing point is
        // added.
        const double t = i * M_PI / 2;
        GearPoint p;
        p.x = a + r * std::cos(t);
        p.y = b + r * std::sin(t);
        p.arc = 1;
        p.xc = a;
        p.yc = b;
        out.append(p);
    }
    return out;
}

QList<GearRun> buildGearProfile(const GearParams& g, QList<GearFlankPiece>* pieces)
{
    QList<GearRun> runs;
    switch (g.type) {
    case 1: {
        const int n = std::max(3, g.teeth);
        // The rim lies one module outside the tooth roots: 180 against 164 with the defaults.
        runs.append(gearCircleRun(0, 0, g.dedendum * g.module + n * g.module / 2 + g.module));
        runs.append(gearRingTeeth(g));
        break;
    }
    case 2: runs.append(gearRackPoints(g)); break;
    // Any type other than 1 and 2 is built as a spur gear, the only shape that fills pieces.
    default:
        runs.append(gearSpurOutline(g, pieces));
        if (g.bore > 0)
            runs.append(gearCircleRun(0, 0, g.bore / 2));
        break;
    }
    return runs;
}
