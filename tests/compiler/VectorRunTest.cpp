// A run of points handed to a vector cut at once keeps what the same points
// handed one by one keep: the points, their depth offsets, the length, the
// depth extremes and the box.
#include "compiler/CutElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void expectSame(const VectorElement& a, const VectorElement& b, const char* what)
{
    ASSERT_EQ(a.points.size(), b.points.size()) << what;
    for (qsizetype i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].x, b.points[i].x) << what << " point " << i;
        EXPECT_EQ(a.points[i].y, b.points[i].y) << what << " point " << i;
        EXPECT_EQ(a.points[i].z, b.points[i].z) << what << " point " << i;
    }
    EXPECT_EQ(a.depthOffsets, b.depthOffsets) << what;
    EXPECT_EQ(a.length, b.length) << what;
    EXPECT_EQ(a.maxCut, b.maxCut) << what;
    EXPECT_EQ(a.maxZ, b.maxZ) << what;
    EXPECT_EQ(a.xMin, b.xMin) << what;
    EXPECT_EQ(a.xMax, b.xMax) << what;
    EXPECT_EQ(a.yMin, b.yMin) << what;
    EXPECT_EQ(a.yMax, b.yMax) << what;
}

TEST(VectorRun, ARunKeepsWhatPointByPointKeeps)
{
    const struct {
        const char* what;
        uint32_t kind;
        double scaleX, scaleY;
        int shift;
        int before; // points handed one by one first
    } cases[] = {
        {"a vector cut", CutElement::Vector, 1, 1, 0, 0},
        {"after earlier points", CutElement::Vector, 1, 1, 0, 5},
        {"a pocket path, scaled and shifted", CutElement::Pocket, 3.7, 0.45, -12, 1},
        {"a through cut (no box)", CutElement::CutThru, 1, 1, 7, 2},
    };
    for (const auto& c : cases) {
        VectorElement one(c.kind, nullptr, nullptr), run(c.kind, nullptr, nullptr);
        for (VectorElement* e : {&one, &run}) {
            e->scaleX = c.scaleX;
            e->scaleY = c.scaleY;
        }
        for (int i = 0; i < c.before; ++i)
            for (VectorElement* e : {&one, &run})
                e->addPoint(i * 0.3, -i * 0.7 + c.shift, 2.5, 0.25);
        // Steps of a path at a fine scale, some of them diagonal, with
        // fractions that do not add up exactly.
        std::vector<double> xs, ys;
        for (int i = 0; i < 33; ++i) {
            xs.push_back(10.03125 + i * 0.03125 + (i % 3) * 0.1);
            ys.push_back(-4.5 + std::sin(i * 0.7) * 3.3);
        }
        for (size_t i = 0; i < xs.size(); ++i)
            one.addPoint(xs[i], ys[i] + c.shift, 1.75, 0.5);
        run.addPoints(xs.data(), ys.data(), 20, c.shift, 1.75, 0.5);
        run.addPoints(xs.data() + 20, ys.data() + 20, int(xs.size()) - 20, c.shift, 1.75, 0.5);
        run.addPoints(xs.data(), ys.data(), 0, c.shift, 9, 0); // an empty run changes nothing
        expectSame(one, run, c.what);
    }
}

TEST(VectorRun, DepthOffsetsAreHeldOnlyOnceOneIsNotZero)
{
    const double xs[] = {0, 1, 2, 3}, ys[] = {0, 0, 1, 1};
    VectorElement e(CutElement::Vector, nullptr, nullptr);
    e.addPoints(xs, ys, 2, 0, 4, 0);
    // Every offset so far is 0: none is stored, each reads 0.
    EXPECT_TRUE(e.depthOffsets.isEmpty());
    EXPECT_EQ(e.depthOffset(1), 0);
    e.addPoints(xs + 2, ys + 2, 1, 0, 4, 1.5);
    // The first that is not: one for each point, the earlier ones 0.
    EXPECT_EQ(e.depthOffsets, (QList<double>{0, 0, 1.5}));
    e.addPoint(xs[3], ys[3], 4, 0);
    EXPECT_EQ(e.depthOffsets, (QList<double>{0, 0, 1.5, 0}));
    EXPECT_EQ(e.maxCut, 4);
    // Written in place: each point gets its own.
    VectorElement f(CutElement::Vector, nullptr, nullptr);
    f.addPoints(xs, ys, 3, 0, 2, 0);
    f.holdDepthOffsets();
    f.depthOffsets[1] = 0.5;
    EXPECT_EQ(f.depthOffsets, (QList<double>{0, 0.5, 0}));
}

} // namespace
