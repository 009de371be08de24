// The least-squares cubic fit with end tangents and a span count.
#include "platform/nurbs/CubicFit.h"

#include "platform/nurbs/CurveQueries.h"

#include <cmath>

namespace nurbs {

namespace {

// The four non-zero cubic basis values at u and the index of the first.
int basis(const std::vector<double>& k, int nPoints, double u, double N[4])
{
    // Adding 3 to the returned index gives the last control point that has weight at u. The search
    // stops at nPoints - 1, so u at the very end stays in the last span instead of running past
    // the knots. With knots 0 0 0 0 1 2 2 2 2, five points and u = 2, span becomes 4, the answer
    // is 1 and N is 0, 0, 0, 1: all weight on the last point.
    const int p = 3;
    int span = p;
    while (span < nPoints - 1 && u >= k[size_t(span + 1)])
        ++span;
    double left[4], right[4];
    N[0] = 1.0;
    // The Cox-de Boor recurrence raises the degree by one per round and overwrites N in place.
    // saved carries the part of the old N[r] that belongs to the next entry, so r has to run
    // upwards.
    for (int j = 1; j <= p; ++j) {
        left[j] = u - k[size_t(span + 1 - j)];
        right[j] = k[size_t(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double den = right[r + 1] + left[j - r];
            // Repeated knots can make the denominator zero; such a term counts as zero by
            // convention.
            double temp = den != 0.0 ? N[r] / den : 0.0;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    return span - p;
}

// Solves the symmetric system a x = b in place (Gaussian elimination with partial pivoting).
bool solve(std::vector<double>& a, std::vector<double>& b, int n)
{
    // Both a and b are destroyed: a ends as an upper triangle, b as the solution.
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[size_t(r * n + c)]) > std::fabs(a[size_t(piv * n + c)]))
                piv = r;
        double pv = a[size_t(piv * n + c)];
        // Written as a negated comparison so that a NaN pivot is refused too. The threshold is
        // absolute, not relative to the size of the entries.
        if (!(std::fabs(pv) > 1e-14))
            return false;
        if (piv != c) {
            for (int j = 0; j < n; ++j)
                std::swap(a[size_t(c * n + j)], a[size_t(piv * n + j)]);
            std::swap(b[size_t(c)], b[size_t(piv)]);
        }
        for (int r = c + 1; r < n; ++r) {
            double f = a[size_t(r * n + c)] / pv;
            if (f == 0.0)
                continue;
            for (int j = c; j < n; ++j)
                a[size_t(r * n + j)] -= f * a[size_t(c * n + j)];
            b[size_t(r)] -= f * b[size_t(c)];
        }
    }
    // Back substitution from the last row up: the entries of b below r already hold final values
    // when row r reads them.
    for (int r = n - 1; r >= 0; --r) {
        double s = b[size_t(r)];
        for (int j = r + 1; j < n; ++j)
            s -= a[size_t(r * n + j)] * b[size_t(j)];
        b[size_t(r)] = s / a[size_t(r * n + r)];
        if (!std::isfinite(b[size_t(r)]))
            return false;
    }
    return true;
}

} // namespace

bool CubicFit::fit(const std::vector<Vec3>& pointsIn, const Vec3& startTangent, const Vec3& endTangent,
                   int segments, Spline& out)
{
    size_t n = pointsIn.size();
    if (n < 4 || segments < 1)
        return false;
    std::vector<Vec3> q(pointsIn.size());
    for (size_t i = 0; i < n; ++i)
        q[i] = Vec3(pointsIn[i].x, pointsIn[i].y, 0.0);
    Vec3 t0 = Vec3(startTangent.x, startTangent.y, 0).normalized();
    Vec3 t1 = Vec3(endTangent.x, endTangent.y, 0).normalized();
    const int m = segments + 3; // control points
    // The two end points are fixed and their neighbours may only slide along the end tangents,
    // which leaves one unknown length for each neighbour and an x and a y for each inner control
    // point. Three segments give m = 6, inner = 2 and 6 unknowns.
    const int inner = m - 4;    // free control points P2 .. P(m-3)
    const int unknowns = 2 + 2 * inner;
    // Each point between the ends contributes two equations, so 6 unknowns need at least 5 points.
    if (int(2 * (n - 2)) < unknowns)
        return false;
    std::vector<double> knots = {0, 0, 0, 0};
    for (int i = 1; i < segments; ++i)
        knots.push_back(i);
    // The end knots appear four times so that the cubic starts and ends on its outer control
    // points. Three segments give 0 0 0 0 1 2 3 3 3 3, which is m + 4 knots.
    knots.insert(knots.end(), 4, double(segments));
    // Chord-length parameters.
    std::vector<double> u(n, 0.0);
    double total = 0.0;
    for (size_t i = 1; i < n; ++i)
        total += q[i].distanceTo(q[i - 1]);
    if (!(total > 0.0))
        return false;
    double run = 0.0;
    for (size_t i = 1; i < n; ++i) {
        run += q[i].distanceTo(q[i - 1]);
        // Points at running lengths 0, 1, 3 and 4 with two segments get the parameters 0, 0.5, 1.5
        // and 2.
        u[i] = segments * run / total;
    }
    // Pins the last parameter exactly to the final knot, whatever rounding the division left.
    u[n - 1] = segments;

    Spline result;
    // The system is linear only while the parameters stay fixed, so each pass builds it afresh
    // from the parameters the previous pass corrected.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<double> ata(size_t(unknowns * unknowns), 0.0), atb(size_t(unknowns), 0.0);
        for (size_t j = 1; j + 1 < n; ++j) {
            double N[4];
            int first = basis(knots, m, u[j], N);
            // Row for x and row for y: coefficients of the unknowns and the known right side.
            for (int axis = 0; axis < 2; ++axis) {
                double row[4][2];
                int cols[4][2];
                int used = 0;
                double rhs = axis == 0 ? q[j].x : q[j].y;
                double q0 = axis == 0 ? q[0].x : q[0].y, qn = axis == 0 ? q[n - 1].x : q[n - 1].y;
                double ta = axis == 0 ? t0.x : t0.y, tb = axis == 0 ? t1.x : t1.y;
                for (int k = 0; k < 4; ++k) {
                    int i = first + k;
                    double b = N[k];
                    if (b == 0.0)
                        continue;
                    if (i == 0) {
                        rhs -= b * q0;
                    } else if (i == 1) {
                        // This control point is q0 + t0 * length: the q0 part is known and moves
                        // to the right side, the length is unknown 0.
                        rhs -= b * q0;
                        cols[used][0] = 0;
                        row[used][0] = b * ta;
                        ++used;
                    } else if (i == m - 1) {
                        rhs -= b * qn;
                    } else if (i == m - 2) {
                        rhs -= b * qn;
                        cols[used][0] = 1;
                        // The minus sign matches the end tangent pointing out of the curve: the
                        // control point lies at qn - t1 * length.
                        row[used][0] = -b * tb;
                        ++used;
                    } else {
                        // Each free control point owns two neighbouring columns, x then y: i = 3
                        // on the y axis lands in column 2 + 2 + 1 = 5.
                        cols[used][0] = 2 + 2 * (i - 2) + axis;
                        row[used][0] = b;
                        ++used;
                    }
                }
                // Adds the row's products straight into the normal equations, so the full matrix
                // of all rows is never stored.
                for (int a1 = 0; a1 < used; ++a1) {
                    atb[size_t(cols[a1][0])] += row[a1][0] * rhs;
                    for (int a2 = 0; a2 < used; ++a2)
                        ata[size_t(cols[a1][0] * unknowns + cols[a2][0])] += row[a1][0] * row[a2][0];
                }
            }
        }
        if (!solve(ata, atb, unknowns))
            return false;
        std::vector<Vec3> pts(static_cast<size_t>(m));
        pts[0] = q[0];
        // solve has replaced the right side by the unknowns, so atb is now read in the column
        // layout used above.
        pts[1] = q[0] + t0 * atb[0];
        pts[size_t(m - 1)] = q[n - 1];
        pts[size_t(m - 2)] = q[n - 1] - t1 * atb[1];
        for (int i = 2; i <= m - 3; ++i)
            pts[size_t(i)] = Vec3(atb[size_t(2 + 2 * (i - 2))], atb[size_t(3 + 2 * (i - 2))], 0);
        result = Spline(3, pts, knots);
        if (!result.isValid())
            return false;
        // Parameter correction: move each parameter to the foot of its point.
        for (size_t j = 1; j + 1 < n; ++j) {
            // The end parameters stay fixed. A point whose search fails keeps its old parameter,
            // and the fit goes on.
            double t, d;
            if (CurveQueries::localClosestPoint(result, q[j], u[j], &t, &d))
                u[j] = t;
        }
    }
    out = std::move(result);
    return true;
}

} // namespace nurbs
