// The centre lines and the diagram's vertices must not move when the sweep is made
// faster: each case's output, to the last bit, is held to a digest taken from the
// sweep as it first stood.
#include "geometry/VoronoiGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

namespace voronoioutputtest {

using namespace Voronoi;
using TP = TykMath::Point2d;

namespace {

// FNV-1a over the bits of every value fed.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void add(double v) { add(&v, sizeof v); }
    void add(qint64 v) { add(&v, sizeof v); }
};

void addEdges(Digest& d, const VoronoiGenerator& g)
{
    d.add(qint64(g.edges().size()));
    for (const Edge* e : g.edges()) {
        d.add(e->left->x.value);
        d.add(e->left->y.value);
        d.add(e->right->x.value);
        d.add(e->right->y.value);
        for (const Point2d* p : {e->start, e->end})
            if (p) {
                d.add(p->x.value);
                d.add(p->y.value);
            }
    }
}

// The chains, segment by segment in order; they are freed after.
void addChains(Digest& d, const QList<SegmentChain*>& chains)
{
    d.add(qint64(chains.size()));
    for (const SegmentChain* c : chains) {
        d.add(c->length);
        d.add(qint64(c->segments.size()));
        for (const Segment& s : c->segments)
            for (double v : {s.startX, s.startY, s.startZ, s.endX, s.endY, s.endZ, s.leftX, s.leftY, s.rightX,
                             s.rightY})
                d.add(v);
    }
    qDeleteAll(chains);
}

// Every edge of the sweep with its ends and sites and the count of circle events,
// then the chains, segment by segment in order, and the edges kept for them.
uint64_t digestOf(const QList<TP>& pts, bool clipped)
{
    Digest d;
    VoronoiGenerator g(pts);
    d.add(qint64(g.sweep()));
    addEdges(d, g);
    d.add(qint64(g.circleEventCount()));
    addChains(d, g.generate(0.8, clipped));
    addEdges(d, g);
    d.add(qint64(g.failed()));
    return d.h;
}

// Sites drawn from integers only, so that every machine draws the same ones.
QList<TP> randomSites(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QList<TP> pts;
    for (int i = 0; i < n; ++i)
        pts.append({double(rng() % 153600) / 100, double(rng() % 102400) / 100});
    return pts;
}

// Every lattice point on the circle of radius 65 about (100, 100): 4225 is a sum of two
// squares in many ways, so many of the sweep's circles pass through four sites or more.
QList<TP> cocircular()
{
    QList<TP> pts;
    for (int x = -65; x <= 65; ++x)
        for (int y = -65; y <= 65; ++y)
            if (x * x + y * y == 65 * 65)
                pts.append({100.0 + x, 100.0 + y});
    return pts;
}

// A square grid: every cell's four corners lie on one circle.
QList<TP> grid()
{
    QList<TP> pts;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y)
            pts.append({x * 2.5, y * 2.5});
    return pts;
}

QList<TP> collinear(double dx, double dy)
{
    QList<TP> pts;
    for (int i = 0; i < 200; ++i)
        pts.append({10 + i * dx, 20 + i * dy});
    return pts;
}

// A text-like outline: two rings of points, one inside the other.
QList<TP> rings()
{
    QList<TP> pts;
    for (int i = 0; i < 400; ++i) {
        const int k = i % 100;
        const double s = i < 200 ? 50 : 20;
        const double off = i < 200 ? 0 : 30;
        const int side = (i / 100) % 2;
        pts.append(side ? TP{off + k * s / 100, off} : TP{off, off + k * s / 100});
        pts.append(side ? TP{off + k * s / 100, off + s} : TP{off + s, off + k * s / 100});
    }
    return pts;
}

struct Case {
    const char* label;
    QList<TP> pts;
    uint64_t normal, clipped;
};

} // namespace

TEST(VoronoiOutput, SameChainsAndVerticesAsTheFirstSweep)
{
    const Case cases[] = {
        {"random 100000", randomSites(100000, 10), 0x9a66f870328ad1daull, 0x93f5bce4d100837bull},
        {"random 5000", randomSites(5000, 11), 0x24c35ab3cdff6cadull, 0x137a0b3d92b95144ull},
        {"random 300", randomSites(300, 12), 0xc86568f5888e2b71ull, 0xfc2a5642719a79e7ull},
        {"cocircular", cocircular(), 0xc93d8181b8be36c5ull, 0xa851db377c5d2de6ull},
        {"grid", grid(), 0x4b26f77f88262ee7ull, 0x38f1eab1d4ff7941ull},
        {"collinear slanted", collinear(0.75, 0.5), 0x9c2f21946e8f2d67ull, 0x899028032a9bec22ull},
        {"collinear level", collinear(0.75, 0), 0x3b5b4904228d5ffaull, 0x6df15bbd168a243full},
        {"collinear upright", collinear(0, 0.75), 0xdda13219c3758df7ull, 0xf6ce6fc654f5a103ull},
        {"rings", rings(), 0x651b108172e27249ull, 0x1c893d17f53bdf4bull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(digestOf(c.pts, false), c.normal) << c.label;
        EXPECT_EQ(digestOf(c.pts, true), c.clipped) << c.label << ", clipped";
    }
}

// generate() alone measures the edges while it sweeps, on a helper thread behind the
// sweep; after a sweep() of their own they are measured afterwards. Both make the
// same chains and keep the same edges, the vertices of a large diagram included.
TEST(VoronoiOutput, EdgesMeasuredDuringTheSweepMakeTheSameChains)
{
    const auto chainsOf = [](VoronoiGenerator& g) {
        Digest d;
        addChains(d, g.generate(0.8, false));
        addEdges(d, g);
        return d.h;
    };
    // Large sets go through the one-key sort, and sites that repeat, lie on
    // one line or four to a circle give the helper its odd edges.
    QList<TP> repeated = randomSites(40000, 14);
    repeated += repeated.mid(0, 10000);
    QList<TP> lattice;
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 160; ++y)
            lattice.append({x * 1.25, y * 1.25});
    QList<TP> line;
    for (int i = 0; i < 40000; ++i)
        line.append({5 + i * 0.03, 7 + i * 0.02});
    for (const auto& [label, pts] :
         {std::pair{"random 100000", randomSites(100000, 10)}, std::pair{"random 20000", randomSites(20000, 13)},
          std::pair{"rings", rings()}, std::pair{"repeated sites", repeated}, std::pair{"lattice 40000", lattice},
          std::pair{"collinear 40000", line}, std::pair{"three sites", randomSites(3, 15)},
          std::pair{"one site", randomSites(1, 16)}}) {
        VoronoiGenerator swept(pts);
        ASSERT_TRUE(swept.sweep()) << label;
        VoronoiGenerator direct(pts);
        EXPECT_EQ(chainsOf(direct), chainsOf(swept)) << label;
        EXPECT_FALSE(direct.failed()) << label;
    }
}

} // namespace voronoioutputtest
