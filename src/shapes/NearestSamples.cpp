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
        byXIndex.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            byXIndex[i] = int(i);
        std::stable_sort(byXIndex.begin(), byXIndex.end(),
                         [this](int a, int b) { return points[size_t(a)].x < points[size_t(b)].x; });
        byX.resize(points.size());
        sampleX.resize(points.size());
        sampleY.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            byX[i] = points[size_t(byXIndex[i])];
            sampleX[i] = byX[i].x;
            sampleY[i] = byX[i].y;
        }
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

void NearestSamples::Envelope::reset(size_t capacity)
{
    x.resize(capacity);
    f.resize(capacity);
    from.resize(capacity + 1);
    tag.resize(capacity);
    last = -1;
}

void NearestSamples::Envelope::add(double qx, double fq, int t)
{
    double s = -DBL_MAX;
    while (last >= 0) {
        const double px = x[size_t(last)], fp = f[size_t(last)];
        if (qx == px) {
            // The same vertex: the lower parabola is lower everywhere.
            if (fq >= fp)
                return;
            --last;
            continue;
        }
        s = ((fq + qx * qx) - (fp + px * px)) / (2 * (qx - px));
        if (s <= from[size_t(last)]) {
            --last;
            continue;
        }
        break;
    }
    ++last;
    x[size_t(last)] = qx;
    f[size_t(last)] = fq;
    tag[size_t(last)] = t;
    from[size_t(last)] = last == 0 ? -DBL_MAX : s;
}

void NearestSamples::Envelope::close()
{
    if (last >= 0)
        from[size_t(last) + 1] = DBL_MAX;
}

bool NearestSamples::measure(double py, const double* xs, int count, const int* in, size_t passed,
                             const double* bound2, double* out, int* nearest, Envelope& lower) const
{
    // The lower envelope: entries 0 .. last are the parabolas (vertex x,
    // lift f) that are lowest somewhere, in x order; entry j is lowest from
    // from[j] on.
    lower.reset(passed);
    for (size_t t = 0; t < passed; ++t) {
        const size_t q = in ? size_t(in[t]) : t;
        const double dy = byX[q].y - py;
        lower.add(byX[q].x, dy * dy, byXIndex[q]);
    }
    lower.close();
    if (lower.last < 0 && !bound2)
        return false;
    const int k = lower.last;
    // As distance() measures: the x offset squared plus the row's lift.
    auto d2 = [&](int j, double x) {
        const double dx = lower.x[size_t(j)] - x;
        return dx * dx + lower.f[size_t(j)];
    };
    int j = 0;
    for (int i = 0; i < count; ++i) {
        const double x = xs[i];
        double best = DBL_MAX;
        int at = -1;
        if (k >= 0) {
            while (lower.from[size_t(j) + 1] <= x)
                ++j;
            // The envelope's own choice and its neighbours, compared exactly:
            // the boundaries carry rounding, the distances are those of distance().
            best = d2(j, x);
            at = lower.tag[size_t(j)];
            if (j > 0)
                if (const double b = d2(j - 1, x); b < best)
                    best = b, at = lower.tag[size_t(j) - 1];
            if (j < k)
                if (const double b = d2(j + 1, x); b < best)
                    best = b, at = lower.tag[size_t(j) + 1];
        }
        // A bound is a sample's own distance, measured the same way.
        if (bound2 && bound2[i] < best)
            best = bound2[i], at = nearest[i];
        out[i] = std::sqrt(best);
        nearest[i] = at;
    }
    return true;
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
    scratch.nearest.resize(size_t(count));
    if (reach >= 0) {
        // Left out: samples whose distance from the row alone exceeds the
        // reach (with room for the rounding of the caller's bound).
        const double limit = reach * (1 + 1e-9) + 1e-9;
        const double limit2 = limit < 1e150 ? limit * limit : DBL_MAX;
        std::vector<int>& in = scratch.in;
        in.resize(n);
        size_t m = 0;
        for (size_t q = 0; q < n; ++q) {
            const double dy = byX[q].y - py;
            in[m] = int(q);
            m += dy * dy <= limit2 ? 1 : 0;
        }
        // A reach below the truth leaves nothing: measure against all.
        if (measure(py, xs, count, in.data(), m, nullptr, out, scratch.nearest.data(), scratch.lower))
            return;
    }
    measure(py, xs, count, nullptr, n, nullptr, out, scratch.nearest.data(), scratch.lower);
}

double NearestSamples::bestFrom(double px, double py, int* index) const
{
    const int n = int(points.size());
    int at = std::clamp(*index, 0, n - 1);
    auto d2 = [&](int i) {
        const double dx = points[size_t(i)].x - px, dy = points[size_t(i)].y - py;
        return dx * dx + dy * dy;
    };
    // Steps wrap around (a closed outline's last sample neighbours its
    // first); no step reaches half way round.
    const int cap = std::max(1, n / 4);
    auto wrap = [n](int i) { return i >= n ? i - n : i < 0 ? i + n : i; };
    double best = d2(at);
    // The step doubles while it finds nearer samples and halves when it
    // does not; at 1, a step of 2 is tried too (a midpoint between two
    // samples may stand nearer than both).
    int step = 1;
    for (;;) {
        const int up = wrap(at + step), down = wrap(at - step);
        const double a = d2(up), b = d2(down);
        if (a < best || b < best) {
            at = a <= b ? up : down;
            best = std::min(a, b);
            step = std::min(2 * step, cap);
            continue;
        }
        if (step > 1) {
            step /= 2;
            continue;
        }
        if (n > 4) {
            const int up2 = wrap(at + 2), down2 = wrap(at - 2);
            const double a2 = d2(up2), b2 = d2(down2);
            if (a2 < best || b2 < best) {
                at = a2 <= b2 ? up2 : down2;
                best = std::min(a2, b2);
                continue;
            }
        }
        break;
    }
    *index = at;
    return best;
}

void NearestSamples::rowNearest(double py, const double* xs, int count, const double* bound2, double* out,
                                int* nearest, RowScratch& scratch) const
{
    RowQuery row{py, xs, count, bound2, out, nearest};
    rowsNearest(&row, 1, scratch);
}

void NearestSamples::rowsNearest(RowQuery* rows, int count, RowScratch& scratch) const
{
    if (byX.empty()) {
        for (int g = 0; g < count; ++g) {
            std::fill(rows[g].out, rows[g].out + std::max(0, rows[g].count), -1.0);
            std::fill(rows[g].nearest, rows[g].nearest + std::max(0, rows[g].count), -1);
        }
        return;
    }
    const size_t n = byX.size();
    if (scratch.rows.size() < size_t(count))
        scratch.rows.resize(size_t(count));
    // Each bounded row: the upper envelope of its probes' discs, as the
    // lower envelope of the parabolas (x - xs[i])^2 - bound2[i]. A sample
    // (x, y) can be nearer than its bound to some probe only where it lies
    // within the probe's disc that is widest at x. The envelope's choice
    // there is tested with room for the rounding of its boundaries: a probe
    // chosen a rounding away from its boundary is at most that much
    // narrower there than the widest, and a sample let in needlessly costs
    // time only.
    bool anyBounded = false;
    for (int g = 0; g < count; ++g) {
        RowScratch::Row& row = scratch.rows[size_t(g)];
        row.passed = 0;
        row.disc = 0;
        if (!rows[g].bound2 || rows[g].count <= 0)
            continue;
        anyBounded = true;
        row.discs.reset(size_t(rows[g].count));
        for (int i = 0; i < rows[g].count; ++i)
            row.discs.add(rows[g].xs[i], -rows[g].bound2[i], i);
        row.discs.close();
        row.in.resize(n);
    }
    // The samples in stretches small enough to stay in the cache while
    // every bounded row tests them: under each disc of a row's envelope, a
    // tight loop against that disc alone.
    if (anyBounded) {
        constexpr size_t Stretch = 1024;
        auto room = [](double b2) { return b2 * 1e-9 + 1e-6; };
        const double* sx = sampleX.data();
        const double* sy = sampleY.data();
        for (size_t c0 = 0; c0 < n; c0 += Stretch) {
            const size_t c1 = std::min(n, c0 + Stretch);
            for (int g = 0; g < count; ++g) {
                if (!rows[g].bound2 || rows[g].count <= 0)
                    continue;
                RowScratch::Row& row = scratch.rows[size_t(g)];
                const double py = rows[g].py;
                int* out = row.in.data();
                size_t m = row.passed;
                size_t q = c0;
                for (;;) {
                    const int e = row.disc;
                    const double end = row.discs.from[size_t(e) + 1];
                    const double cx = row.discs.x[size_t(e)], b2 = -row.discs.f[size_t(e)];
                    const double limit = b2 + room(b2);
                    for (; q < c1 && sx[q] < end; ++q) {
                        const double dx = sx[q] - cx, dy = sy[q] - py;
                        out[m] = int(q);
                        m += dx * dx + dy * dy <= limit ? 1 : 0;
                    }
                    if (q >= c1)
                        break;
                    ++row.disc;
                }
                row.passed = m;
            }
        }
    }
    for (int g = 0; g < count; ++g) {
        const RowQuery& r = rows[g];
        if (r.count <= 0)
            continue;
        const RowScratch::Row& row = scratch.rows[size_t(g)];
        if (r.bound2)
            measure(r.py, r.xs, r.count, row.in.data(), row.passed, r.bound2, r.out, r.nearest,
                    scratch.lower);
        else
            measure(r.py, r.xs, r.count, nullptr, n, nullptr, r.out, r.nearest, scratch.lower);
    }
}
