// Writes curves into grids of cells.
#include "curves/SmMap.h"
#include "geometry/Rounding.h"

#include "platform/nurbs/CurveQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using nurbs::Spline;
using nurbs::Vec3;

int SmMap::roundCell(double v)
{
    return TykMath::roundHalfAway(v);
}

namespace {

// The walk along the curve from its start at steps of about one cell: each
// cell reached is handed to mark(i, j) as a chain of 8-neighbours, cells
// outside the w x h window included (mark drops them). `length` sets the
// first step only.
template <class Mark>
void walkCurve(const Spline* curve, double length, int x0, int y0, Mark mark)
{
    auto cellOf = [&](double t, int& i, int& j) {
        Vec3 p = curve->point(t);
        i = SmMap::roundCell(p.x) - x0;
        j = SmMap::roundCell(p.y) - y0;
    };
    auto line = [&](int ax, int ay, int bx, int by) {
        int dx = std::abs(bx - ax), dy = std::abs(by - ay);
        int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        int err = dx - dy;
        for (;;) {
            mark(ax, ay);
            if (ax == bx && ay == by)
                break;
            int e2 = 2 * err;
            if (e2 >= -dy) {
                err -= dy;
                ax += sx;
            }
            if (e2 <= dx) {
                err += dx;
                ay += sy;
            }
        }
    };
    double t0 = curve->startParam(), t1 = curve->endParam();
    const double L = length;
    int pi, pj;
    cellOf(t0, pi, pj);
    mark(pi, pj);
    if (!(L > 0.0) || !(t1 > t0))
        return;
    double dt = 1.0 / L;
    double t = t0;
    bool grown = false, shrunk = false;
    // A bound on the work for curves whose parameter runs far faster than their length.
    long budget = 50'000'000;
    while (t <= t1 && budget-- > 0) {
        int ci, cj;
        // Held at the end of the interval: a step past it must not reach beyond the curve.
        cellOf(std::min(t + dt, t1), ci, cj);
        if (ci == pi && cj == pj && t + dt < t1) {
            dt *= 1.5;
            grown = true;
            continue;
        }
        bool neighbour = std::abs(ci - pi) <= 1 && std::abs(cj - pj) <= 1;
        if (!neighbour && !(grown && shrunk)) {
            dt /= 1.5;
            shrunk = true;
            continue;
        }
        line(pi, pj, ci, cj);
        pi = ci;
        pj = cj;
        t += dt;
        grown = shrunk = false;
    }
}

} // namespace

double SmMap::walkLength(const Spline* curve)
{
    if (!curve || !curve->isValid())
        return 0.0;
    const double t0 = curve->startParam(), t1 = curve->endParam();
    // A polyline's length is its chords' sum, at hand without the curve
    // kernel (loaded on its first query, which would otherwise fall to the
    // first fill of a straight-sided region).
    if (curve->degree() == 1 && !curve->isRational())
        return curve->lengthBetween(t0, t1);
    return nurbs::CurveQueries::length(*curve, t0, t1, 0.1);
}

void SmMap::mapCurve(const Spline* curve, unsigned short* grid, int x0, int y0, int w, int h) const
{
    if (!curve || !curve->isValid() || !grid || w <= 0 || h <= 0)
        return;
    walkCurve(curve, walkLength(curve), x0, y0, [&](int i, int j) {
        if (i >= 0 && i < w && j >= 0 && j < h)
            grid[size_t(j) * size_t(w) + size_t(i)] = 1;
    });
}

void SmMap::curveCells(const Spline* curve, double length, int x0, int y0, int w, int h,
                       std::vector<size_t>& cells) const
{
    if (!curve || !curve->isValid() || w <= 0 || h <= 0)
        return;
    walkCurve(curve, length, x0, y0, [&](int i, int j) {
        if (i >= 0 && i < w && j >= 0 && j < h)
            cells.push_back(size_t(j) * size_t(w) + size_t(i));
    });
}

void SmMap::mapCurve(Spline* curve, double value, double*& grid, int x0, int y0, int w, int h) const
{
    if (!curve || !curve->isValid() || !grid || w <= 0 || h <= 0)
        return;
    curve->reparametrizeByArcLength();
    double t0 = curve->startParam(), t1 = curve->endParam();
    int pi = -1, pj = -1;
    for (long k = 0;; ++k) {
        double t = t0 + 0.1 * double(k);
        if (!(t <= t1))
            break;
        Vec3 p = curve->point(t);
        int i = roundCell(p.x - x0), j = roundCell(p.y - y0);
        bool same = i == pi && j == pj;
        pi = i;
        pj = j;
        if (same || i < 0 || j < 0 || i >= w || j >= h)
            continue;
        double& cell = grid[size_t(j) * size_t(w) + size_t(i)];
        if (cell == -1.0 || cell < value)
            cell = value;
    }
}

void SmMap::mapCurve(Spline* curve, double*& grid, int x0, int y0, int w, int h) const
{
    if (!curve || !curve->isValid() || !grid || w <= 0 || h <= 0)
        return;
    curve->reparametrizeByArcLength();
    double t0 = curve->startParam(), t1 = curve->endParam();
    int pi = -1, pj = -1;
    for (long k = 0;; ++k) {
        double t = t0 + double(k);
        if (!(t <= t1))
            break;
        Vec3 p = curve->point(t);
        int i = roundCell(p.x) - x0, j = roundCell(p.y) - y0;
        bool same = i == pi && j == pj;
        pi = i;
        pj = j;
        if (same || i < 0 || j < 0 || i >= w || j >= h)
            continue;
        double& cell = grid[size_t(j) * size_t(w) + size_t(i)];
        if (p.z > cell)
            cell = roundCell(p.z);
    }
}

bool SmMap::isOutside(const Spline* curve, const Vec3& pt)
{
    if (!curve || !curve->isValid())
        return true;
    std::vector<double> k = curve->distinctKnots();
    size_t n = k.size();
    if (n == 0)
        return true;
    int count = 0;
    Vec3 A = curve->point(k[0]);
    for (size_t i = 1; i <= n; ++i) {
        Vec3 B = curve->point(k[i == n ? 0 : i]);
        if (pt.y > std::min(A.y, B.y) && pt.y <= std::max(A.y, B.y) && A.y != B.y &&
            pt.x <= std::max(A.x, B.x) &&
            (A.x == B.x || (pt.y - A.y) * (B.x - A.x) / (B.y - A.y) + A.x >= pt.x))
            ++count;
        A = B;
    }
    return count % 2 == 0;
}
