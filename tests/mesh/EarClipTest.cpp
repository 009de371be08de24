// Ear clipping of long simple loops: every corner used, the loop's edges each
// in one triangle and the diagonals in two the other way round, the loop's
// direction kept; loops that are not simple are left to the tessellator.
#include "mesh/EarClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

using P = Point3d<double>;
using Loop = std::vector<P>;

double area(const Loop& loop)
{
    double a = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const P &p = loop[i], &q = loop[(i + 1) % loop.size()];
        a += (p.x * q.y - q.x * p.y) / 2;
    }
    return a;
}

// Empty when the triangles tile the loop: the right count, each turning the
// loop's way, its edges used once and every other edge twice in opposite
// directions, the areas adding up.
std::string tiling(const Loop& loop, const std::vector<std::array<int, 3>>& triangles)
{
    const int n = int(loop.size());
    if (triangles.size() != size_t(n - 2))
        return "expected " + std::to_string(n - 2) + " triangles, got " + std::to_string(triangles.size());
    const double sense = area(loop) > 0 ? 1 : -1;
    std::map<std::pair<int, int>, int> uses;
    double sum = 0;
    for (const auto& t : triangles) {
        const P &a = loop[size_t(t[0])], &b = loop[size_t(t[1])], &c = loop[size_t(t[2])];
        const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (twice * sense <= 0)
            return "a triangle turns against the loop";
        sum += twice / 2;
        for (int k = 0; k < 3; ++k)
            ++uses[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
    }
    for (const auto& [edge, count] : uses) {
        const bool boundary = edge.second == (edge.first + 1) % n;
        const int back = uses.count({edge.second, edge.first}) ? uses.at({edge.second, edge.first}) : 0;
        if (count != 1 || (boundary ? back != 0 : back != 1))
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " used wrongly";
    }
    for (int i = 0; i < n; ++i)
        if (!uses.count({i, (i + 1) % n}))
            return "the loop's edge " + std::to_string(i) + " is in no triangle";
    if (std::fabs(sum - area(loop)) > 1e-9 * std::fabs(area(loop)))
        return "the areas do not add up";
    return {};
}

Loop star(int tips, double outer, double inner)
{
    Loop loop;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = M_PI * i / tips, r = i % 2 ? inner : outer;
        loop.push_back(P(r * std::cos(a), r * std::sin(a), 0));
    }
    return loop;
}

// A comb of `teeth` narrow teeth hanging down from a bar, with a corner in
// the middle of every straight run of the bar.
Loop comb(int teeth)
{
    Loop loop;
    for (int i = 0; i < teeth; ++i) {
        loop.push_back(P(2 * i, 0, 0));
        loop.push_back(P(2 * i + 1, 0, 0));
        loop.push_back(P(2 * i + 1, 9, 0));
        if (i + 1 < teeth)
            loop.push_back(P(2 * i + 1.5, 9, 0)); // flat: between two corners on one line
    }
    loop.push_back(P(2 * teeth - 1, 10, 0));
    loop.push_back(P(teeth, 10, 0)); // flat too
    loop.push_back(P(0, 10, 0));
    return loop;
}

Loop reversed(Loop loop)
{
    std::reverse(loop.begin(), loop.end());
    return loop;
}

TEST(EarClip, SimpleLoopsAreTiledWithTheirOwnCorners)
{
    const struct {
        const char* name;
        Loop loop;
    } cases[] = {
        {"a square", {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}},
        {"a square with corners along its sides", {P(0, 0, 0), P(0.5, 0, 0), P(1, 0, 0), P(1, 0.25, 0), P(1, 1, 0),
                                                   P(0, 1, 0), P(0, 0.5, 0)}},
        {"a star", star(300, 10, 6)},
        {"the star clockwise", reversed(star(300, 10, 6))},
        {"a comb", comb(200)},
        {"the comb clockwise", reversed(comb(200))},
        // Long enough that the rows of the corner index run over many words.
        {"a star of many spikes", star(5000, 100, 60)},
        {"a comb turned on its side", [] {
             Loop c = comb(200);
             for (P& p : c)
                 p = P(-p.y, p.x, 0);
             return c;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(EarClip::isSimple(c.loop));
        std::vector<std::array<int, 3>> triangles;
        ASSERT_TRUE(EarClip::triangulate(c.loop, &triangles));
        EXPECT_EQ(tiling(c.loop, triangles), "");
    }
}

// Simple by the definition, pair by pair: no corner repeated, no edge running
// back along the one before, no two edges that are not neighbours meeting.
bool simpleByPairs(const Loop& loop)
{
    const size_t n = loop.size();
    const auto orient = [](const P& a, const P& b, const P& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    const auto on = [&](const P& a, const P& b, const P& p) {
        return orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    const auto meet = [&](const P& a, const P& b, const P& c, const P& d) {
        const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
        return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)) ? true
               : on(a, b, c) || on(a, b, d) || on(c, d, a) || on(c, d, b);
    };
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const P &a = loop[i], &b = loop[(i + 1) % n], &c = loop[(i + 2) % n];
        if (a.x == b.x && a.y == b.y)
            return false;
        if (orient(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0)
            return false;
        for (size_t j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i)
                continue;
            if (meet(a, b, loop[j], loop[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

Loop polygonAround(int corners, double radius, double turns)
{
    Loop loop;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * turns * i / corners;
        loop.push_back(P(radius * std::cos(a), radius * std::sin(a), 0));
    }
    return loop;
}

// Loops that turn one way round a middle point (the quick answer's cases) and
// their near misses: each answer must be the one the definition gives.
TEST(EarClip, SimplicityAgreesWithThePairwiseCheck)
{
    const struct {
        const char* name;
        Loop loop;
    } cases[] = {
        {"a star", star(50, 10, 6)},
        {"a star clockwise", reversed(star(50, 10, 6))},
        {"a star far from the origin", [] {
             Loop s = star(40, 10, 6);
             for (P& p : s)
                 p = p + P(1e6, -3e5, 0);
             return s;
         }()},
        {"a pentagram (round its middle twice)", polygonAround(5, 10, 2)},
        {"a circle gone round twice", polygonAround(40, 10, 2)},
        {"a circle gone round three times", polygonAround(61, 10, 3)},
        {"a corner on the middle", {P(0, 0, 0), P(1, -1, 0), P(2, 0, 0), P(1, 1, 0), P(0, 0, 0.5), P(-1, 1, 0),
                                    P(-2, 0, 0), P(-1, -1, 0)}},
        {"a spike back through the middle", {P(-2, -2, 0), P(2, -2, 0), P(2, 2, 0), P(0.1, 2, 0), P(0, -3, 0),
                                             P(-0.1, 2, 0), P(-2, 2, 0)}},
        {"a spiral closing across itself", [] {
             Loop s;
             for (int i = 0; i < 60; ++i) {
                 const double a = 2 * M_PI * i / 40, r = 5 + i * 0.1;
                 s.push_back(P(r * std::cos(a), r * std::sin(a), 0));
             }
             return s;
         }()},
        {"a C shape (simple, star-shaped about no middle point tried)", {P(0, 0, 0), P(3, 0, 0), P(3, 1, 0),
                                                                          P(1, 1, 0), P(1, 2, 0), P(3, 2, 0),
                                                                          P(3, 3, 0), P(0, 3, 0)}},
        {"a comb", comb(20)},
        {"a thin sliver of a triangle", {P(0, 0, 0), P(1e6, 0, 0), P(0, 1e-9, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EarClip::isSimple(c.loop), simpleByPairs(c.loop));
    }
}

TEST(EarClip, LoopsThatAreNotSimpleAreRefused)
{
    const struct {
        const char* name;
        Loop loop;
    } cases[] = {
        {"a figure of eight", {P(0, 0, 0), P(1, 1, 0), P(1, 0, 0), P(0, 1, 0)}},
        {"two corners in one place", {P(0, 0, 0), P(2, 0, 0), P(1, 1, 0), P(2, 2, 0), P(0, 2, 0), P(1, 1, 0)}},
        {"a corner on another edge", {P(0, 0, 0), P(2, 0, 0), P(2, 2, 0), P(1, 0, 0), P(0, 2, 0)}},
        {"an edge running back along the one before", {P(0, 0, 0), P(2, 0, 0), P(1, 0, 0), P(1, 1, 0)}},
        {"a corner repeated at once", {P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(1, 1, 0)}},
        {"a star crossing itself", [] {
             Loop s = star(300, 10, 6);
             std::swap(s[10], s[20]);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(EarClip::isSimple(c.loop));
        std::vector<std::array<int, 3>> triangles;
        EXPECT_FALSE(EarClip::triangulate(c.loop, &triangles));
    }
    std::vector<std::array<int, 3>> triangles;
    EXPECT_FALSE(EarClip::triangulate({P(0, 0, 0), P(1, 0, 0)}, &triangles));
    EXPECT_FALSE(EarClip::triangulate({P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)}, &triangles)) << "no area";
}

} // namespace
