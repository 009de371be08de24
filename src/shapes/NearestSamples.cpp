// The box tree of the revolve fill's nearest outline distance.
#include "shapes/NearestSamples.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int LeafSize = 8;

double boxDistance2(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = px < x0 ? x0 - px : px > x1 ? px - x1 : 0;
    const double dy = py < y0 ? y0 - py : py > y1 ? py - y1 : 0;
    return dx * dx + dy * dy;
}

} // namespace

NearestSamples::NearestSamples(std::vector<Point> samples) : points(std::move(samples))
{
    if (!points.empty()) {
        nodes.reserve(points.size() / LeafSize * 2 + 2);
        build(0, int(points.size()), 0);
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
        nodes[size_t(at)] = Node{x0, y0, x1, y1, -1, -1, begin, end};
        return at;
    }
    // Split the longer side at its median.
    const bool byX = x1 - x0 >= y1 - y0;
    const int mid = begin + (end - begin) / 2;
    std::nth_element(points.begin() + begin, points.begin() + mid, points.begin() + end,
                     [byX](const Point& a, const Point& b) { return byX ? a.x < b.x : a.y < b.y; });
    const int left = build(begin, mid, depth + 1);
    const int right = build(mid, end, depth + 1);
    nodes[size_t(at)] = Node{x0, y0, x1, y1, left, right, begin, end};
    return at;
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
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes[size_t(stack[--top])];
        if (boxDistance2(px, py, n.x0, n.y0, n.x1, n.y1) >= best2)
            continue;
        if (n.left < 0) {
            for (int i = n.begin; i < n.end; ++i) {
                const double q = d2(i);
                if (q < best2) {
                    best2 = q;
                    best = i;
                }
            }
            continue;
        }
        // The nearer child last, so that it is opened first.
        const Node& a = nodes[size_t(n.left)];
        const Node& b = nodes[size_t(n.right)];
        const double da = boxDistance2(px, py, a.x0, a.y0, a.x1, a.y1);
        const double db = boxDistance2(px, py, b.x0, b.y0, b.x1, b.y1);
        if (top + 2 > 128)
            continue;
        if (da < db) {
            stack[top++] = n.right;
            stack[top++] = n.left;
        } else {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
    if (hint)
        *hint = best;
    return std::sqrt(best2);
}
