// The box tree of the revolve fill's nearest outline distance.
#include "shapes/NearestSamples.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Leaves of a few dozen samples: a probe far inside a large outline opens a
// stretch of leaves near the outline either way, and a plain scan of their
// samples costs less than finer nodes' tests.
constexpr int LeafSize = 32;

// Distances are compared with this much to spare, so that the rounding of
// the bounds never drops a node holding the nearest sample.
constexpr double Slack = 1e-7;

} // namespace

NearestSamples::NearestSamples(std::vector<Point> samples, bool probes) : points(std::move(samples))
{
    if (!points.empty()) {
        if (probes) {
            nodes.reserve(points.size() / LeafSize * 2 + 2);
            build(0, int(points.size()), 0);
        }
        byX = points;
        std::sort(byX.begin(), byX.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    }
}

int NearestSamples::build(int begin, int end, int depth)
{
    const int at = int(nodes.size());
    nodes.push_back(Node{});
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (int i = begin; i < end; ++i) {
        x0 = std::min(x0, points[size_t(i)].x);
        y0 = std::min(y0, points[size_t(i)].y);
        x1 = std::max(x1, points[size_t(i)].x);
        y1 = std::max(y1, points[size_t(i)].y);
    }
    if (end - begin <= LeafSize || depth > 60) {
        Node leaf;
        leaf.x0 = x0, leaf.y0 = y0, leaf.x1 = x1, leaf.y1 = y1;
        leaf.begin = begin, leaf.end = end;
        bound(&leaf);
        nodes[size_t(at)] = leaf;
        return at;
    }
    // Split the longer side at its median.
    const bool byX = x1 - x0 >= y1 - y0;
    const int mid = begin + (end - begin) / 2;
    std::nth_element(points.begin() + begin, points.begin() + mid, points.begin() + end,
                     [byX](const Point& a, const Point& b) { return byX ? a.x < b.x : a.y < b.y; });
    const int left = build(begin, mid, depth + 1);
    const int right = build(mid, end, depth + 1);
    Node inner;
    inner.x0 = x0, inner.y0 = y0, inner.x1 = x1, inner.y1 = y1;
    inner.left = left, inner.right = right, inner.begin = begin, inner.end = end;
    bound(&inner);
    nodes[size_t(at)] = inner;
    return at;
}

void NearestSamples::bound(Node* n) const
{
    // The samples' main axis, their extent along it and their largest
    // distance across it.
    const double count = n->end - n->begin;
    double mx = 0, my = 0;
    for (int i = n->begin; i < n->end; ++i)
        mx += points[size_t(i)].x, my += points[size_t(i)].y;
    mx /= count, my /= count;
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = n->begin; i < n->end; ++i) {
        const double x = points[size_t(i)].x - mx, y = points[size_t(i)].y - my;
        sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double ux = std::cos(angle), uy = std::sin(angle);
    double lo = DBL_MAX, hi = -DBL_MAX, across = 0;
    for (int i = n->begin; i < n->end; ++i) {
        const double x = points[size_t(i)].x - mx, y = points[size_t(i)].y - my;
        const double along = x * ux + y * uy;
        lo = std::min(lo, along);
        hi = std::max(hi, along);
        across = std::max(across, std::fabs(y * ux - x * uy));
    }
    n->ax = mx + lo * ux;
    n->ay = my + lo * uy;
    n->dx = (hi - lo) * ux;
    n->dy = (hi - lo) * uy;
    n->deviation = across;
}

bool NearestSamples::farther(const Node& n, double px, double py, double reach, double* order)
{
    // Squares only: the box's distance, and the segment's less the samples'
    // deviation from it, against the reach (both of them are lower bounds).
    const double bx = px < n.x0 ? n.x0 - px : px > n.x1 ? px - n.x1 : 0;
    const double by = py < n.y0 ? n.y0 - py : py > n.y1 ? py - n.y1 : 0;
    const double box2 = bx * bx + by * by;
    const double len2 = n.dx * n.dx + n.dy * n.dy;
    const double qx = px - n.ax, qy = py - n.ay;
    const double t = len2 > 0 ? std::clamp((qx * n.dx + qy * n.dy) / len2, 0.0, 1.0) : 0.0;
    const double ex = qx - t * n.dx, ey = qy - t * n.dy;
    const double segment2 = ex * ex + ey * ey;
    if (order)
        *order = segment2;
    const double far = reach + Slack;
    const double farSegment = far + n.deviation;
    return box2 >= far * far || segment2 >= farSegment * farSegment;
}

double NearestSamples::distance(double px, double py, int* hint) const
{
    if (points.empty())
        return -1;
    int best = hint ? std::clamp(*hint, 0, int(points.size()) - 1) : 0;
    auto d2 = [&](int i) {
        const double dx = points[size_t(i)].x - px, dy = points[size_t(i)].y - py;
        return dx * dx + dy * dy;
    };
    double best2 = d2(best);
    if (nodes.empty()) {
        for (int i = 0; i < int(points.size()); ++i)
            if (const double q = d2(i); q < best2) {
                best2 = q;
                best = i;
            }
        if (hint)
            *hint = best;
        return std::sqrt(best2);
    }
    double bestD = std::sqrt(best2);
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes[size_t(stack[--top])];
        if (farther(n, px, py, bestD, nullptr))
            continue;
        if (n.left < 0) {
            for (int i = n.begin; i < n.end; ++i) {
                const double q = d2(i);
                if (q < best2) {
                    best2 = q;
                    best = i;
                }
            }
            bestD = std::sqrt(best2);
            continue;
        }
        // The nearer child last, so that it is opened first; a child that
        // cannot hold a nearer sample is not stacked at all.
        double da = 0, db = 0;
        const bool skipA = farther(nodes[size_t(n.left)], px, py, bestD, &da);
        const bool skipB = farther(nodes[size_t(n.right)], px, py, bestD, &db);
        if (top + 2 > 128)
            continue;
        if (da < db) {
            if (!skipB)
                stack[top++] = n.right;
            if (!skipA)
                stack[top++] = n.left;
        } else {
            if (!skipA)
                stack[top++] = n.left;
            if (!skipB)
                stack[top++] = n.right;
        }
    }
    if (hint)
        *hint = best;
    return std::sqrt(best2);
}

void NearestSamples::rowDistances(double py, const double* xs, int count, double* out, RowScratch& scratch,
                                  double reach) const
{
    if (count <= 0)
        return;
    if (byX.empty()) {
        std::fill(out, out + count, -1.0);
        return;
    }
    const size_t n = byX.size();
    std::vector<double>& ex = scratch.x;
    std::vector<double>& ef = scratch.f;
    std::vector<double>& from = scratch.from;
    ex.resize(n);
    ef.resize(n);
    from.resize(n + 1);
    // Left out: samples whose distance from the row alone exceeds the reach
    // (with room for the rounding of the caller's bound).
    const double limit = reach >= 0 ? reach * (1 + 1e-9) + 1e-9 : DBL_MAX;
    const double limit2 = limit < 1e150 ? limit * limit : DBL_MAX;
    // The lower envelope: entries 0 .. k are the parabolas (vertex x, lift f)
    // that are lowest somewhere, in x order; entry j is lowest from from[j] on.
    int k = -1;
    for (size_t q = 0; q < n; ++q) {
        const double dy = byX[q].y - py;
        const double fq = dy * dy;
        if (fq > limit2)
            continue;
        const double qx = byX[q].x;
        double s = -DBL_MAX;
        bool dropped = false;
        while (k >= 0) {
            const double px = ex[size_t(k)], fp = ef[size_t(k)];
            if (qx == px) {
                // The same vertex: the lower parabola is lower everywhere.
                if (fq >= fp) {
                    dropped = true;
                    break;
                }
                --k;
                continue;
            }
            s = ((fq + qx * qx) - (fp + px * px)) / (2 * (qx - px));
            if (s <= from[size_t(k)]) {
                --k;
                continue;
            }
            break;
        }
        if (dropped)
            continue;
        ++k;
        ex[size_t(k)] = qx;
        ef[size_t(k)] = fq;
        from[size_t(k)] = k == 0 ? -DBL_MAX : s;
    }
    if (k < 0) {
        // A reach below the truth left nothing: measure against all.
        if (reach >= 0)
            rowDistances(py, xs, count, out, scratch);
        return;
    }
    from[size_t(k) + 1] = DBL_MAX;
    // As distance() measures: the x offset squared plus the row's lift.
    auto d2 = [&](int j, double x) {
        const double dx = ex[size_t(j)] - x;
        return dx * dx + ef[size_t(j)];
    };
    int j = 0;
    for (int i = 0; i < count; ++i) {
        const double x = xs[i];
        while (from[size_t(j) + 1] <= x)
            ++j;
        // The envelope's own choice and its neighbours, compared exactly:
        // the boundaries carry rounding, the distances are those of distance().
        double best = d2(j, x);
        if (j > 0)
            best = std::min(best, d2(j - 1, x));
        if (j < k)
            best = std::min(best, d2(j + 1, x));
        out[i] = std::sqrt(best);
    }
}
