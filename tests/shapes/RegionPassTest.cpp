// The profile surfaces through the carving's region pass: each relief lands
// at the placement its surface reports, the two-rail sweep reads the carving's
// sweep mate, a mirror copy of a sweep lands at its mirrored place, and a
// loaded surface without profile carving renders nothing instead of failing.
#include "ShapeFixture.h"

#include "carving/Cut.h"
#include "patterns/Pattern.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"

#include <gtest/gtest.h>

namespace {

using namespace shapetest;

// Holds the board and one profile that the tests share among their surfaces, and turns a plain
// carving into a region ready for the pass.
class RegionPass : public ::testing::Test {
protected:
    std::unique_ptr<Board> board = makeBoard(128, 1536, 1024);
    // The profile is 40 wide with its turning point at x = 20, which is also the _reference the
    // sweeps use.
    Carving* drawn = profile({{0, 96}, {20, 0}, {40, 96}});
    // The destructor's body runs before the members are destroyed, so the profile goes while the
    // board still exists.
    ~RegionPass() override { delete drawn; }

    Carving* region(Carving* c, Surface* s)
    {
        // Both flags are set before the surface is attached. regionChanged asks the next
        // genSurfacePattern for a fresh build, and the pass clears it.
        c->region = true;
        s->regionChanged = true;
        c->surface = TykPtr<Surface>(s);
        return c;
    }
};

TEST_F(RegionPass, EachReliefLandsAtItsPlacement)
{
    auto* extrude = new ExtrudeSurface();
    extrude->_angle = 90;
    extrude->_depth = 96;
    extrude->_profiles = {drawn};
    Carving* a = region(rectangle(board.get(), 100, 100, 200, 100), extrude);
    a->genSurfacePattern();
    ASSERT_TRUE(a->renderPattern.body);
    // An extrusion stays within its outline, so the relief starts at the rectangle's own corner
    // and is exactly 200 cells wide.
    EXPECT_EQ(a->renderX, 100);
    EXPECT_EQ(a->renderY, 100);
    EXPECT_EQ(a->renderPattern.width(), 200);
    EXPECT_EQ(extrude->_patternX, 100) << "the placement the surface keeps";
    EXPECT_EQ(a->renderSurfaceHeight, extrude->_patternDepth);
    EXPECT_FALSE(extrude->regionChanged);

    auto* sweep = new SweepSurface();
    sweep->type = Surface::TypeSweepCorner;
    sweep->_depth = 96;
    sweep->_reference = 20;
    sweep->_profiles = {drawn};
    Carving* b = region(rectangle(board.get(), 500, 100, 200, 100), sweep);
    b->genSurfacePattern();
    ASSERT_TRUE(b->renderPattern.body);
    // The box reaches 20 units beyond the outline, with a margin of 4.
    EXPECT_EQ(b->renderX, 476);
    // 100 - 20 - 4 = 76, just as 500 - 20 - 4 = 476 across.
    EXPECT_EQ(b->renderY, 76);
    // The carving's place is kept with the relief, so a later move can be added to the old
    // placement without a new build: 530 - 500 = 30 further right.
    EXPECT_EQ(sweep->_carvingX, 500) << "the carving's place at the build";
    EXPECT_FALSE(sweep->_sizeFresh);

    // Moved without a refill, the cached relief follows the carving.
    b->offset(30, 0, false);
    // regionChanged isn't set again here, so this pass works from the relief it already has.
    b->genSurfacePattern();
    EXPECT_EQ(b->renderX, 476 + 30);

    auto* rail = new SweepRailSurface();
    rail->type = Surface::TypeSweepRail;
    rail->_depth = 96;
    rail->_profiles = {drawn};
    Carving* first = region(polygon(board.get(), {{100, 400}, {400, 400}}, false), rail);
    Carving* second = polygon(board.get(), {{100, 500}, {400, 520}}, false);
    // The mates are linked both ways before the pass, because the surface looks up its second rail
    // while it builds.
    first->sweepMate = second;
    second->sweepMate = first;
    first->genSurfacePattern();
    ASSERT_TRUE(first->renderPattern.body);
    EXPECT_EQ(rail->_rail, second) << "the mate is the second rail";
    // The grid over both rails, its corner rounded down.
    EXPECT_EQ(first->renderX, rail->_patternX);
    EXPECT_EQ(first->renderY, rail->_patternY);
    // The corner is rounded to whole cells, hence the tolerance of 1 here and below.
    EXPECT_NEAR(first->renderX, 100, 1);
    EXPECT_NEAR(first->renderY, 400, 1);
    // The rails span y = 400 to 520, which is 120 steps and so 121 rows with both ends counted.
    EXPECT_NEAR(first->renderPattern.height(), 121, 1);
}

TEST_F(RegionPass, AMirrorCopyOfASweepLandsAcrossTheFace)
{
    // Each carving gets a surface of its own, so the copy's result can't come from sharing the
    // master's object.
    auto make = [&]() {
        auto* s = new SweepSurface();
        s->type = Surface::TypeSweepRound;
        s->_depth = 96;
        s->_reference = 20;
        s->_profiles = {drawn};
        return s;
    };
    Carving* master = region(rectangle(board.get(), 100, 100, 200, 100), make());
    // The master covers x = 100 to 300; mirrored across a board 1536 wide, that begins at 1536 -
    // 300 = 1236.
    Carving* copy = region(rectangle(board.get(), 1536 - 300, 100, 200, 100), make());
    copy->_master = master;
    copy->_mirrorType = Carving::MirrorX;
    // Only the copy is asked for its pattern, yet the master must have one afterwards: the copy's
    // pass builds it first.
    copy->genSurfacePattern();
    ASSERT_TRUE(master->renderPattern.body);
    ASSERT_TRUE(copy->renderPattern.body);
    const int pw = copy->renderPattern.width();
    EXPECT_EQ(pw, master->renderPattern.width());
    // Mirroring swaps the edges: the right edge of the master's relief, renderX + pw, becomes the
    // left edge of the copy's.
    EXPECT_EQ(copy->renderX, 1536 - (master->renderX + pw));
    EXPECT_EQ(copy->renderY, master->renderY);
    // Column 0 of the copy is the master's last column in the same row, so the cells are flipped
    // across and not only moved.
    EXPECT_EQ(copy->renderPattern.body->cell(0, 50), master->renderPattern.body->cell(pw - 1, 50));
}

TEST_F(RegionPass, ALoadedSurfaceWithoutProfileRendersNothing)
{
    auto* extrude = new ExtrudeSurface();
    extrude->_depth = 96;
    Carving* a = region(rectangle(board.get(), 100, 100, 200, 100), extrude);
    a->genSurfacePattern();
    EXPECT_FALSE(a->renderPattern.body);
    // The flag is cleared even though nothing was built, so the empty result counts as done.
    EXPECT_FALSE(extrude->regionChanged);

    auto* rail = new SweepRailSurface();
    rail->type = Surface::TypeSweepRail;
    rail->_profiles = {drawn};
    // This rail has its profile but no sweepMate, so the missing mate alone must be enough to give
    // no relief.
    Carving* lonely = region(polygon(board.get(), {{100, 400}, {400, 400}}, false), rail);
    lonely->genSurfacePattern();
    EXPECT_FALSE(lonely->renderPattern.body) << "no second rail";
}

} // namespace
