// The bit-centre paths of cut-outs: which faces get them, the offset distance
// and its side (also for flipped and mirrored ovals), the wide path while
// compiling, closing near ends, reversal, and no growth on repeated reads.
#include "OldCircle.h"
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingScript.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace cutpathtest {

namespace {

// Every callback has an empty body, so a test can give the board an active script without handling
// any output. updateCut then behaves as it does while compiling.
class IdleScript : public CarvingScript {
    void vectorBegin(Bit*, unsigned short, double) override {}
    void vectorOptimal(double, double, double, double) override {}
    void vectorPoint(int, int, int) override {}
    void vectorFlush() override {}
    void vectorEnd() override {}
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short,
                  unsigned short, unsigned short, Bit*, Path*, unsigned short) override
    {}
    void cutSetTabList(QList<TykMath::Point2d>*) override {}
    void cutEnd() override {}
    void drill(int, Bit*, double, double, double, unsigned short) override {}
    void drill(int, Bit*, double, double, double, double, unsigned short) override {}
    void keyhole(int, int, Bit*, int, int, int) override {}
    void edgeRout(Bit*, int, int, unsigned short, bool) override {}
};

// Builds carvings vertex by vertex on one board, all cut with one bit. The carvings hold plain
// pointers to that bit and board, so they must be gone before either of them.
class CutPath : public ::testing::Test {
protected:
    // The offset is half of that: a path outside an edge at 100 lies at 100 - 16 = 84, one inside
    // at 116.
    CutPath() { bit.description.diameter = 0.25f; } // 32 units at 128 an inch

    // The carving goes into `owned` before anything else happens to it, so a failing test still
    // frees it. The closed flag is set before updateVertices, and the bit last, on the current
    // cut.
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape, int face = 0)
    {
        auto* c = new Carving(&board, face, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // The vertex is appended straight to the list, so its membership flag has to be set by
            // hand.
            v->inList = true;
        }
        c->closed = closedShape;
        c->updateVertices(false);
        c->currentCut->cutBit = &bit;
        return c;
    }
    Carving* square(int face = 0)
    {
        return outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true, face);
    }
    // Three points set the shape: a construction point at (500, 500) and outline points 80 away
    // along x and 40 away along y.
    Carving* oval()
    {
        auto* c = new Carving(&board, 0, Carving::OvalOutline);
        owned.emplace_back(c);
        const double at[3][2] = {{500, 500}, {580, 500}, {500, 540}};
        for (int i = 0; i < 3; ++i) {
            auto* v =
                new Vertex(c, i == 0 ? Vertex::ConstructionPoint : Vertex::OutlinePoint, at[i][0], at[i][1]);
            c->vertices().append(v);
            v->inList = true;
        }
        c->updateVertices(false);
        c->currentCut->cutBit = &bit;
        return c;
    }
    Carving* disc(double cx, double cy, double r)
    {
        Carving* c = oldCircle(&board, cx, cy, r);
        owned.emplace_back(c);
        c->currentCut->cutBit = &bit;
        return c;
    }
    // Frees the carvings while the bit and the board they point to still exist.
    void TearDown() override { owned.clear(); }

    Bit bit;
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CutPath, OnlyFacesZeroAndThree)
{
    // The other four faces must end with an empty list, not with an empty path in it.
    for (int face = 0; face < 6; ++face) {
        Carving* c = square(face);
        c->updateCut();
        EXPECT_EQ(c->cutPathList.count(), face == 0 || face == 3 ? 1 : 0) << "face " << face;
    }
}

TEST_F(CutPath, DistanceFromBitInsetAndSide)
{
    // The inset moves the path the same way on both sides of the left edge at 100: outward the
    // distance shrinks from 16 to about 14 (86), inward it grows to about 18 (118).
    struct Case {
        const char* label;
        bool inner;
        double inset;
        double left;
    } const cases[] = {
        {"outward", false, 0, 84},
        {"inward", true, 0, 116},
        {"outward with inset", false, 2.4, 86},
        {"inward with inset", true, 2.4, 118},
    };
    for (const Case& k : cases) {
        Carving* c = square();
        c->cutInner = k.inner;
        c->currentCut->cutInset = k.inset;
        c->updateCut();
        ASSERT_EQ(c->cutPathList.count(), 1) << k.label;
        const Path* p = c->cutPathList.at(0);
        EXPECT_NEAR(p->minX(), k.left, 1.0) << k.label;
        EXPECT_EQ(p->scale(), 1) << k.label;
        EXPECT_EQ(c->wideCutPath, nullptr) << "only while compiling";
    }
}

TEST_F(CutPath, WidePathWhileCompiling)
{
    IdleScript script;
    // Setting this pointer is what switches updateCut to the wide path and to scale 32; without it
    // the same square gives scale 1 and no wide path.
    board.activeScript = &script;
    for (bool inner : {false, true}) {
        Carving* c = square();
        c->cutInner = inner;
        c->updateCut();
        ASSERT_NE(c->wideCutPath, nullptr);
        EXPECT_EQ(c->wideCutPath->scale(), 32);
        EXPECT_EQ(c->cutPathList.at(0)->scale(), 32);
        // The extent still reads in board units despite the scale of 32: 100 - 25 = 75 outside,
        // 100 + 25 = 125 inside.
        EXPECT_NEAR(c->wideCutPath->minX(), inner ? 125 : 75, 1.0) << "1.6 x 16 truncated to 25";
    }
    // The script is a local of this test, so the board must not keep pointing to it.
    board.activeScript = nullptr;
}

TEST_F(CutPath, NearEndsAreClosed)
{
    // The path starts at (0, 0) and ends at (0, gap). Up to 4 the gap is bridged, 5 is left open,
    // and 0 has nothing to close, so the call returns false there as well.
    struct Case {
        double gap;
        bool closes;
    } const cases[] = {{4, true}, {5, false}, {0, false}};
    for (const Case& k : cases) {
        Path p(1);
        p.put(0, 0, 0);
        p.put(50, 0, 0);
        p.put(50, 50, 0);
        p.put(0, k.gap, 0);
        // Taken beforehand because closeCutPath adds its closing steps to the path itself.
        const int steps = p.stepCount();
        EXPECT_EQ(Carving::closeCutPath(&p), k.closes) << "gap " << k.gap;
        EXPECT_EQ(p.stepCount() > steps, k.closes) << "gap " << k.gap;
        if (k.closes) {
            EXPECT_TRUE(p.isClosed());
        }
    }
}

TEST_F(CutPath, ReversalTurnsTheListAround)
{
    // A short path A is already in the list, and updateCut appends the square's path B to it.
    // Reversing must turn the order of the list as well as the direction of each path.
    Carving* c = square();
    auto* a = new Path(1);
    a->put(0, 0, 0);
    a->put(10, 0, 0);
    c->cutPathList.append(a);
    c->currentCut->cutReversed = true;
    c->updateCut();
    ASSERT_EQ(c->cutPathList.count(), 2);
    // reverse(B) first (B, the new path, lies around the square), then reverse(A).
    EXPECT_GT(c->cutPathList.at(0)->minX(), 50);
    const Path* ra = c->cutPathList.at(1);
    // A ran from x = 0 to x = 10, so turned around it starts at 10 and ends at 0.
    EXPECT_EQ(ra->startX(), 10);
    EXPECT_EQ(ra->currentX(), 0);
}

TEST_F(CutPath, RepeatedClosedPathReadsKeepOnePath)
{
    // An open outline has no closed path to return, yet asking for one leaves a cut path behind.
    // Three reads must not append three of them.
    Carving* c = outline({{100, 100}, {300, 100}, {300, 200}}, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->closedPath(0), nullptr);
    EXPECT_EQ(c->cutPathList.count(), 1);
    EXPECT_FALSE(c->cutPathList.at(0)->isEmpty());
}

TEST_F(CutPath, OpenOutlineWhoseExactOffsetFailsTakesTheSmoothPath)
{
    // A notch narrower than the bit: the exact offset crosses itself.
    Carving* c = outline({{100, 100}, {300, 100}, {100, 104}}, false);
    c->cutInner = false;
    c->updateCut();
    // Only the presence of one usable path is checked, not its shape.
    ASSERT_EQ(c->cutPathList.count(), 1);
    EXPECT_FALSE(c->cutPathList.at(0)->isEmpty());
}

TEST_F(CutPath, OvalCutLiesOutsideHoweverDrawn)
{
    struct Case {
        const char* label;
        bool hFlip;
        bool copy;
    } const cases[] = {{"plain", false, false}, {"flipped", true, false}, {"left-right copy", false, true}};
    for (const Case& k : cases) {
        Carving* c = oval();
        c->cutInner = false;
        // The flag is set directly, which is why updateCarving runs before updateCut further down.
        c->hFlipped = k.hFlip;
        Carving* target = c;
        if (k.copy) {
            target = new Carving(c, Carving::MirrorX, D<double>(), nullptr, -1);
            owned.emplace_back(target);
            // Side and bit are set on the copy too, so the result does not depend on what a copy
            // takes over.
            target->cutInner = false;
            target->currentCut->cutBit = &bit;
        }
        target->updateCarving(0);
        target->updateCut();
        ASSERT_EQ(target->cutPathList.count(), 1) << k.label;
        const Path* p = target->cutPathList.at(0);
        double x = 0, y = 0, w = 0, h = 0;
        target->dimensions(&x, &y, &w, &h);
        // The bit's radius of 16 on both sides adds 32. Had the flip or the mirroring swapped the
        // sides, the path would be 32 narrower than the oval instead, far beyond the tolerance of
        // 2.
        EXPECT_NEAR(p->maxX() - p->minX(), w + 32, 2) << k.label;
        EXPECT_NEAR(p->maxY() - p->minY(), h + 32, 2) << k.label;
    }
}

} // namespace cutpathtest

namespace cutpathtest {

// The circle's outline is one turn, and so is the bit's path round it (outside by the bit's
// radius of 16, or inside).
TEST_F(CutPath, CircleOfFourArcsIsCutOnce)
{
    // For a radius of 50 the bit's path has radius 66 outside and 34 inside, so about 415 or 214
    // units round.
    struct Case {
        double cx, cy, r;
        bool inner;
    } const cases[] = {
        {300, 300, 50, false}, {300, 300, 50, true}, {1000, 700, 200, false}, {64, 2000, 120, true}};
    for (const Case& k : cases) {
        Carving* c = disc(k.cx, k.cy, k.r);
        SmPath* outline = c->getSmPath();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->curveCount(), 4) << k.r;
        EXPECT_NEAR(outline->length(), 2 * M_PI * k.r, 0.01 * k.r) << k.r;

        c->cutInner = k.inner;
        c->updateCut();
        ASSERT_EQ(c->cutPathList.count(), 1) << k.r;
        const Path* p = c->cutPathList.at(0);
        const double bitPath = 2 * M_PI * (k.inner ? k.r - 16 : k.r + 16);
        // A chain of cell steps runs up to a tenth longer than the true circle; twice round
        // would be more than double.
        const std::string label = std::to_string(k.r) + (k.inner ? " inside" : " outside");
        EXPECT_GT(p->length(), bitPath) << label;
        EXPECT_LT(p->length(), 1.15 * bitPath) << label;
        EXPECT_LT(p->stepCount(), 1.15 * bitPath) << label;
        // Circumference over pi is the diameter, so this checks the side on its own: 132 wide
        // outside a radius of 50, 68 inside.
        EXPECT_NEAR(p->maxX() - p->minX(), bitPath / M_PI, 2) << k.r;
    }
}

} // namespace cutpathtest
