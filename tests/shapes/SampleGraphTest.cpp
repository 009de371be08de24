// The revolve fill's nearest outline sample through the samples' Delaunay
// neighbours, against a scan of every sample: the same double, from any start.
#include "shapes/SampleGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Points = std::vector<SampleGraph::Point>;

// A circle's samples with the midpoints between, as the fill takes them (the
// last midpoint is the last sample itself).
Points outlineRing(double cx, double cy, double r, int n)
{
    Points p;
    // Each sample is followed by the midpoint to the next, 2n points in all. The last sample has
    // no next one here, so its midpoint repeats it and every ring ends in a doubled point.
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * 3.14159265358979 / n;
        const double ax = cx + r * std::cos(a), ay = cy + r * std::sin(a);
        double bx = ax, by = ay;
        if (i + 1 < n) {
            const double b = (i + 1) * 2 * 3.14159265358979 / n;
            bx = cx + r * std::cos(b), by = cy + r * std::sin(b);
        }
        p.push_back({ax, ay});
        p.push_back({(ax + bx) / 2, (ay + by) / 2});
    }
    return p;
}

// Returns the least squared distance, computed with the same expression the test uses later, so
// results can be compared for equality without a tolerance. With no finite sample it stays
// infinite.
double scanAll(const Points& points, double x, double y)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            best = std::min(best, (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
    return best;
}

struct GraphCase {
    std::string label;
    // The points are made by a function, so each case builds its samples only when its turn comes.
    std::function<Points()> samples;
    // The probes: a grid from (x0, y0) in steps of `step`, `count` a side.
    double x0, y0, step;
    // The probes number count x count, so 105 means 11025 of them, each tried from two starts.
    int count;
};

TEST(SampleGraph, NearestIsTheScansLeastFromAnyStart)
{
    // The cases aim at what upsets a walk over neighbours: many samples at nearly the same
    // distance, repeated points, points on one line, and coordinates from 1e-5 to millions.
    const std::vector<GraphCase> cases = {
        {"disc, its centre on a probe", [] { return outlineRing(60, 60, 50, 800); }, 8, 8, 1, 105},
        {"disc off the cells", [] { return outlineRing(60.3, 59.7, 49.6, 700); }, 8, 8, 1, 105},
        {"tiny disc", [] { return outlineRing(3, 3, 0.7, 40); }, 0, 0, 0.1, 61},
        {"huge disc, probes near its middle", [] { return outlineRing(0, 0, 1e5, 4000); }, -100, -100, 5, 41},
        {"large disc, probes about its middle", [] { return outlineRing(2048, 2048, 2048, 16000); }, 2038, 2038, 0.5, 41},
        {"thin sliver",
         [] {
             // The two long sides are at most 0.002 apart over a length of 100, so the triangles
             // between them are extremely thin.
             Points p;
             for (int i = 0; i <= 400; ++i)
                 p.push_back({i * 0.25, 20 + 0.001 * (i % 2)});
             for (int i = 400; i >= 0; --i)
                 p.push_back({i * 0.25, 20.002});
             return p;
         },
         -5, 10, 1, 111},
        {"radius 0: one point over and over", [] { return Points(50, {7, 7}); }, 0, 0, 1, 15},
        {"one point", [] { return Points{{7, 7}}; }, 0, 0, 1, 15},
        {"a doubled point", [] { return Points{{7, 7}, {7, 7}, {9, 7}}; }, 0, 0, 1, 15},
        {"samples on cell borders",
         [] {
             // The four corners come up twice, at i = 0 and at i = 39, far apart in the order.
             // Probes every 0.5 also fall on samples and halfway between them, which gives exact
             // ties.
             Points p;
             for (int i = 0; i < 40; ++i)
                 p.push_back({double(i), 0}), p.push_back({39, double(i)}), p.push_back({39.0 - i, 39}),
                     p.push_back({0, 39.0 - i});
             return p;
         },
         -0.5, -0.5, 0.5, 81},
        {"all on one line",
         [] {
             // Points on one line form no triangle at all, so the neighbours can't be read from
             // triangles here.
             Points p;
             for (int i = 0; i < 100; ++i)
                 p.push_back({i * 0.5, i * 0.25});
             return p;
         },
         -5, -5, 1, 60},
        {"two outlines, one touching itself",
         [] {
             // Two separate rings in one list: the walk has to cross from one outline to the other
             // when the nearer sample is there.
             auto p = outlineRing(20, 20, 15, 300);
             const auto q = outlineRing(90, 30, 12, 200);
             p.insert(p.end(), q.begin(), q.end());
             // Repeats far apart in the samples' order.
             p.push_back(p[17]);
             p.push_back(q[5]);
             return p;
         },
         0, 0, 1, 111},
        {"samples that are not numbers",
         [] {
             // A NaN and an infinite sample sit among good ones. They must be passed over, as
             // scanAll does, without shifting the numbers of the samples after them.
             auto p = outlineRing(20, 20, 10, 100);
             p[3] = {std::nan(""), 4};
             p[50] = {std::numeric_limits<double>::infinity(), 1};
             return p;
         },
         5, 5, 1, 31},
        {"a huge board", [] { return outlineRing(3e6, 2e6, 1.5e6, 3000); }, 1.4e6, 0.4e6, 1e5, 33},
        {"a tiny board", [] { return outlineRing(1e-4, 2e-4, 7e-5, 300); }, 0, 1e-4, 1e-5, 21},
    };
    // A fixed seed repeats the same random starts on each run, so a failure can be reproduced.
    std::mt19937 random(168);
    for (const GraphCase& c : cases) {
        const Points points = c.samples();
        const SampleGraph graph(points);
        ASSERT_FALSE(graph.failed()) << c.label;
        ASSERT_FALSE(graph.isEmpty()) << c.label;
        // One scratch serves all the probes of a graph, so nothing left in it by one search may
        // affect the next.
        SampleGraph::Scratch scratch;
        // The distribution includes both ends, hence the - 1.
        std::uniform_int_distribution<int> anyVertex(0, graph.vertexCount() - 1);
        // nearest reads its start from this and leaves the vertex it found, so each probe starts
        // where the one before ended. At a new row that is a jump back across the whole grid.
        int walked = 0;
        for (int j = 0; j < c.count; ++j)
            for (int i = 0; i < c.count; ++i) {
                const double x = c.x0 + i * c.step, y = c.y0 + j * c.step;
                const double expected = scanAll(points, x, y);
                // From the probe before (as a fill starts) and from anywhere.
                int fromRandom = anyVertex(random);
                // The comparison is exact: the walk has to end on a true nearest sample and not
                // merely close to one.
                ASSERT_EQ(graph.nearest(x, y, &walked, scratch), expected) << c.label << " at " << x << ", " << y;
                ASSERT_EQ(graph.nearest(x, y, &fromRandom, scratch), expected) << c.label;
                // The vertex named stands at that distance.
                const auto& p = points[size_t(graph.sampleOf(walked))];
                // Vertices and samples are numbered differently once repeats are merged, so the
                // vertex goes through sampleOf before it can index points.
                ASSERT_EQ((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y), expected) << c.label;
                // Going from vertex to sample and back must return the same vertex, also where
                // several samples share it.
                ASSERT_EQ(graph.vertexOf(graph.sampleOf(walked)), walked) << c.label;
            }
    }
}

// Repeats side by side share a vertex; a repeat further on keeps its own
// number, on the same place (its distances are its twin's).
TEST(SampleGraph, VerticesInTheSamplesOrder)
{
    const Points points = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {std::nan(""), 0}, {1, 1}, {0, 0}, {0, 1}};
    const SampleGraph graph(points);
    ASSERT_EQ(graph.vertexCount(), 5);
    // Sample 1 joins sample 0. Sample 4 is NaN and gets -1 without parting its neighbours: sample
    // 5 still shares vertex 2 with sample 3. Sample 6 is back at (0, 0) but far from its twin, so
    // it opens vertex 3.
    const int expected[] = {0, 0, 1, 2, -1, 2, 3, 4};
    for (int i = 0; i < int(points.size()); ++i)
        EXPECT_EQ(graph.vertexOf(i), expected[i]) << i;
    EXPECT_EQ(graph.sampleOf(3), 6);
    SampleGraph::Scratch scratch;
    // Trying all five vertices as the start shows that neither twin leaves the walk stuck.
    for (int start = 0; start < 5; ++start) {
        int at = start;
        // 0.25 squared plus 0.5 squared is 0.0625 + 0.25 = 0.3125, which a double holds exactly.
        EXPECT_EQ(graph.nearest(-0.25, -0.5, &at, scratch), 0.3125) << start;
        // Vertices 0 and 3 stand on the same place, so either is a right answer and which one
        // comes out may depend on the start.
        EXPECT_TRUE(at == 0 || at == 3) << at;
    }
}

TEST(SampleGraph, NoSamplesGiveNoDistance)
{
    SampleGraph::Scratch scratch;
    int at = 0;
    // A squared distance can't be negative, so a negative result is free to mean that there was no
    // sample.
    EXPECT_LT(SampleGraph({}).nearest(0, 0, &at, scratch), 0);
    const SampleGraph none({{std::nan(""), 1}});
    // Samples that are all unusable leave the graph empty, which is kept apart from a failed
    // build.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.failed());
    EXPECT_LT(none.nearest(0, 0, &at, scratch), 0);
}

} // namespace
