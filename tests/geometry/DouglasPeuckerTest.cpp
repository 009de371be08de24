/*
 * Checks the fast point reduction against byScan, a plain reference that rescans each stretch in
 * full, and requires the two sets of keep flags to match point for point. The generators build
 * runs of different shapes, each carrying its own tolerance and a label for failure messages. The
 * main test sends each run through both ways of measuring distance, from the chord's line and from
 * the chord as a segment. The random runs use fixed seeds, so a failure can be repeated. A second
 * test covers runs of zero, one and two points, which have nothing to split.
 */
#include "geometry/DouglasPeucker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A point's distance from the segment a-b, as the outline tracer and the
// path-to-curves conversion measure it.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // Both ends coincide, so the projection below would divide by zero; the distance to that one
    // point is used instead.
    if (len2 <= 0)
        return std::hypot(px - ax, py - ay);
    // Clamping t makes an end the nearest point once the projection falls outside the segment.
    // With a = (0,0), b = (10,0) and p = (13,4), t is 1.3, cut to 1, and the distance is 5, while
    // the endless line would give 4.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The smoothing as every stretch scanned in full, the way the G-code import
// (from the line) and the outline tracer (from the segment) smoothed before:
// the answer the fast one must give, point for point.
std::vector<uint8_t> byScan(const std::vector<double>& x, const std::vector<double>& y, double tolerance,
                            double shortChord, bool fromSegment)
{
    const size_t n = x.size();
    std::vector<uint8_t> keep(n, 0);
    if (n == 0)
        return keep;
    keep[0] = keep[n - 1] = 1;
    // A stack of index ranges stands in for recursion, so a badly unbalanced split cannot exhaust
    // the call stack. The order of work does not change the answer, since a range is judged only
    // by its own points.
    std::vector<std::pair<size_t, size_t>> ranges{{0, n - 1}};
    while (!ranges.empty()) {
        const auto [a, b] = ranges.back();
        ranges.pop_back();
        if (b - a < 2)
            continue;
        const double cx = x[b] - x[a], cy = y[b] - y[a];
        const double length = std::sqrt(cx * cx + cy * cy);
        // Starting below zero lets the first inner point win even at distance 0, so k moves off a.
        double best = -1;
        size_t k = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double dx = x[i] - x[a], dy = y[i] - y[a];
            // A chord shorter than shortChord has no usable direction, and dividing by its length
            // could blow up, so the distance from point a is taken. That happens at once for a
            // closed run, whose first chord has length 0. Otherwise the cross product over the
            // length gives the distance from the line: chord (10,0) and offset (13,4) give 40 / 10
            // = 4.
            const double d = fromSegment           ? segmentDistance(x[i], y[i], x[a], y[a], x[b], y[b])
                             : length < shortChord ? std::sqrt(dx * dx + dy * dy)
                                                   : std::abs(dx * cy - dy * cx) / length;
            // The strict comparison keeps the first of several equally distant points. The fast
            // version must break ties the same way, or the flags differ.
            if (d > best) {
                best = d;
                k = i;
            }
        }
        // A point exactly at the tolerance is dropped. The split point k becomes an end of both
        // new ranges, and as it lies strictly between a and b, both are shorter and the loop ends.
        if (best > tolerance) {
            keep[k] = 1;
            ranges.emplace_back(a, k);
            ranges.emplace_back(k, b);
        }
    }
    return keep;
}

// x and y run in parallel: point i is (x[i], y[i]), so both must stay the same length.
struct Polyline {
    std::string label;
    std::vector<double> x, y;
    double tolerance;
};

// Point i lies at angle i * step and radius 1 + i * pitch. With 20000 points, a step of 0.01 and a
// pitch of 0.002 that makes about 32 turns out to a radius of about 41. backToStart repeats the
// first point exactly, so the whole run's chord has zero length.
Polyline spiral(int n, double step, double pitch, bool backToStart, double tolerance)
{
    Polyline r{"spiral " + std::to_string(n) + (backToStart ? " closed" : ""), {}, {}, tolerance};
    for (int i = 0; i < n; ++i) {
        const double a = i * step, radius = 1 + i * pitch;
        r.x.push_back(radius * std::cos(a));
        r.y.push_back(radius * std::sin(a));
    }
    if (backToStart) {
        r.x.push_back(r.x.front());
        r.y.push_back(r.y.front());
    }
    return r;
}

// A pocket's spiral as a CAM program writes it: each turn 0.01 out from the
// last, each arc cut into segments that stray a fixed 0.0004 from it.
Polyline pocketSpiral(int n, double tolerance)
{
    Polyline r{"pocket spiral " + std::to_string(n), {}, {}, tolerance};
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const double radius = 0.1 + 0.01 * a / (2 * std::numbers::pi);
        r.x.push_back(radius * std::cos(a));
        r.y.push_back(radius * std::sin(a));
        // An arc of angle A strays radius * (1 - cos(A / 2)) from its chord; solved for A with a
        // stray of 0.0004 this gives the step. At radius 0.1 it is about 0.179 radians, or 35
        // segments a turn, and the step shrinks as the radius grows.
        a += 2 * std::acos(1 - 0.0004 / radius);
    }
    return r;
}

Polyline randomWalk(int n, unsigned seed, double tolerance)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> move(-1, 1);
    Polyline r{"random walk " + std::to_string(seed), {0}, {0}, tolerance};
    for (int i = 1; i < n; ++i) {
        r.x.push_back(r.x.back() + move(random));
        r.y.push_back(r.y.back() + move(random));
    }
    return r;
}

// Neighbouring points are unrelated and may lie up to about 141 apart, the diagonal of the 100 by
// 100 square, so unlike the walk there is no local shape to follow.
Polyline scattered(int n, unsigned seed, double tolerance)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(-50, 50);
    Polyline r{"scattered " + std::to_string(seed), {}, {}, tolerance};
    for (int i = 0; i < n; ++i) {
        r.x.push_back(at(random));
        r.y.push_back(at(random));
    }
    return r;
}

// Equal distances everywhere: the first of them must be the one kept.
Polyline ties()
{
    Polyline r{"repeated circle and zigzag", {}, {}, 0.01};
    // Rounding puts the circle on whole coordinates, and each of the 60 laps repeats the same 100
    // points exactly, so equal distances come back bit for bit.
    for (int lap = 0; lap < 60; ++lap)
        for (int i = 0; i < 100; ++i) {
            r.x.push_back(std::round(40 * std::cos(i * 2 * std::numbers::pi / 100)));
            r.y.push_back(std::round(40 * std::sin(i * 2 * std::numbers::pi / 100)));
        }
    for (int i = 0; i < 6000; ++i) {
        r.x.push_back(100 + i);
        r.y.push_back(i % 2);
    }
    return r;
}

// The same shape far from the origin and far larger.
Polyline scaled(Polyline r, double factor)
{
    // The run is taken by value, so the caller's copy stays as it was. The tolerance grows with
    // the shape, which keeps the problem the same apart from rounding and overflow. At 1e150 a
    // squared length is around 1e300, close to the double limit of about 1.8e308, so a product of
    // three lengths overflows; at 1e90 a product of four does.
    r.label += " scaled by " + std::to_string(factor);
    for (double& v : r.x)
        v = v * factor + factor;
    for (double& v : r.y)
        v *= factor;
    r.tolerance *= factor;
    return r;
}

TEST(DouglasPeucker, KeepsWhatTheScanKeeps)
{
    const std::vector<Polyline> runs = {
        spiral(20000, 0.01, 0.002, false, 0.001),
        spiral(20000, 0.01, 0.002, true, 0.001),
        spiral(20000, 0.05, 0.0005, false, 0.0001),
        spiral(20000, 0.003, 0.01, false, 0.05),
        pocketSpiral(60000, 0.001),
        pocketSpiral(30000, 0.003),
        scaled(pocketSpiral(20000, 0.001), 1e90),
        scaled(pocketSpiral(20000, 0.001), 1e150),
        randomWalk(20000, 1, 0.5),
        randomWalk(20000, 2, 3),
        scattered(10000, 3, 0.001),
        ties(),
        spiral(3, 0.5, 1, false, 0.001),
        spiral(300, 0.02, 0.01, true, 0.001),
    };
    constexpr double shortChord = 0.0001;
    for (const Polyline& r : runs)
        for (const bool fromSegment : {false, true}) {
            std::vector<uint8_t> keep;
            if (fromSegment)
                DouglasPeucker::reduceFromSegments(r.x.data(), r.y.data(), r.x.size(), r.tolerance, keep);
            else
                DouglasPeucker::reduce(r.x.data(), r.y.data(), r.x.size(), r.tolerance, shortChord, keep);
            const std::vector<uint8_t> expected = byScan(r.x, r.y, r.tolerance, shortChord, fromSegment);
            const std::string label = r.label + (fromSegment ? ", from the segment" : ", from the line");
            size_t kept = 0;
            for (uint8_t k : expected)
                kept += k;
            // Guards the comparison itself: if the reference kept only the two ends, a match would
            // prove little.
            EXPECT_GT(kept, 2u) << label;
            EXPECT_EQ(keep, expected) << label;
        }
}

TEST(DouglasPeucker, ShortRuns)
{
    // The stale sevens show that the output is resized and overwritten, not appended to. The same
    // vector then goes through the later calls.
    std::vector<uint8_t> keep{7, 7};
    DouglasPeucker::reduce(nullptr, nullptr, 0, 1, 0, keep);
    EXPECT_TRUE(keep.empty());
    const double x[] = {0, 1}, y[] = {0, 1};
    // The count rules, not the array size: only the first of the two points is read as the run,
    // and it is both first and last.
    DouglasPeucker::reduce(x, y, 1, 1, 0, keep);
    EXPECT_EQ(keep, std::vector<uint8_t>({1}));
    DouglasPeucker::reduce(x, y, 2, 1, 0, keep);
    EXPECT_EQ(keep, std::vector<uint8_t>({1, 1}));
    DouglasPeucker::reduceFromSegments(x, y, 2, 1, keep);
    EXPECT_EQ(keep, std::vector<uint8_t>({1, 1}));
}

} // namespace
