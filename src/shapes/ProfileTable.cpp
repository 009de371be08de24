// The profile table of the extrude, revolve and sweep fills.
#include "shapes/ProfileTable.h"

#include "carving/Carving.h"
#include "core/BestEncoding.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void ProfileTable::add(double x, double y)
{
    if (any && x == lastX) {
        if (points.size() == 1)
            points.front().y = y;
        return;
    }
    if (!points.empty() && !(x > points.back().x))
        increasing = false;
    points.push_back(Point{x, y});
    lastX = x;
    any = true;
}

ProfileTable ProfileTable::fromCarving(Carving* profile, double k)
{
    ProfileTable table;
    SmPath* path = profile ? profile->getSmPath() : nullptr;
    if (!path || !(k > 0) || !std::isfinite(k))
        return table;
    const long n = path->sampleCount();
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        table.add(x / k, y / k);
    }
    if (!table.isEmpty()) {
        table.rawMin = lo;
        table.rawMax = hi;
    }
    return table;
}

// Built into each depth lookup (and into each build of the hinted one).
[[gnu::always_inline]] inline double ProfileTable::between(long below, long above, double p) const
{
    // A missing side stands infinitely far off, which leaves the end point's depth.
    if (above < 0)
        return points[size_t(below)].y;
    if (below < 0)
        return points[size_t(above)].y;
    const Point& a = points[size_t(below)];
    const Point& b = points[size_t(above)];
    if (b.x - a.x > 0.1)
        return a.y + (p - a.x) * (b.y - a.y) / (b.x - a.x);
    return (a.y + b.y) / 2;
}

double ProfileTable::depthAt(double p) const
{
    if (points.empty())
        return 0;
    // The point with the smallest x at least p (above) and the one with the
    // largest x below p (below); -1 where a side has none.
    long above = -1, below = -1;
    if (increasing) {
        const auto it = std::lower_bound(points.begin(), points.end(), p,
                                         [](const Point& a, double v) { return a.x < v; });
        above = it == points.end() ? -1 : long(it - points.begin());
        below = it == points.begin() ? -1 : long(it - points.begin()) - 1;
    } else {
        for (size_t i = 0; i < points.size(); ++i) {
            const double x = points[i].x;
            if (x >= p) {
                if (above < 0 || x < points[size_t(above)].x)
                    above = long(i);
            } else if (below < 0 || x > points[size_t(below)].x) {
                below = long(i);
            }
        }
    }
    return between(below, above, p);
}

// A fill calls this for every cell.
HB_BEST_ENCODING_CLONES double ProfileTable::depthAt(double p, long* hint) const
{
    // Unordered tables are scanned whole, and a position that compares with
    // nothing finds the first point, as the bisection does.
    if (!increasing || points.empty() || std::isnan(p))
        return depthAt(p);
    const long n = long(points.size());
    // The first point whose x is at least p, by galloping from the hint to a
    // bracket [lo, hi] that holds it, then bisecting.
    long at = std::clamp(*hint, 0L, n - 1);
    // Most often the hint is that point still (a fill's next cell lies
    // between the same two points).
    if (at > 0 && points[size_t(at) - 1].x < p && !(points[size_t(at)].x < p)) {
        *hint = at;
        return between(at - 1, at, p);
    }
    long lo = 0, hi = n;
    if (points[size_t(at)].x < p) {
        long step = 1;
        lo = at + 1;
        while (lo + step - 1 < n && points[size_t(lo + step - 1)].x < p) {
            lo += step;
            step *= 2;
        }
        hi = std::min(n, lo + step - 1);
    } else {
        long step = 1;
        hi = at;
        while (hi - step >= 0 && !(points[size_t(hi - step)].x < p)) {
            hi -= step;
            step *= 2;
        }
        lo = std::max(0L, hi - step + 1);
    }
    const auto it = std::lower_bound(points.begin() + lo, points.begin() + hi, p,
                                     [](const Point& a, double v) { return a.x < v; });
    const long found = long(it - points.begin());
    *hint = std::min(found, n - 1);
    return between(found == 0 ? -1 : found - 1, found == n ? -1 : found, p);
}
