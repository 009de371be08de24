// The fills of the extrude, revolve and sweep surfaces on a board: which way
// the profile runs, round and square corners, the sweep's grid step and table,
// and the regions that give no relief.
#include "ShapeFixture.h"

#include "shapes/ExtrudeSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/SweepSurface.h"
#include "support/LogCapture.h"

#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace shapetest;

// Holds what a fill returned together with the origin it settled on, so the tests can probe in
// board coordinates. It does not delete the pattern.
struct Filled {
    Pattern* pattern = nullptr;
    int x = 0;
    int y = 0;
    // The relief's height at a board position (0 outside it).
    float at(int bx, int by) const
    {
        // A fill without relief reads as 0 everywhere. Two such fills would compare equal, so
        // tests that compare heights first assert that the body exists.
        if (!pattern || !pattern->body)
            return 0;
        // With the origin at (100, 100), board position (110, 120) reads cell (10, 20).
        const int i = bx - x, j = by - y;
        if (i < 0 || j < 0 || i >= pattern->width() || j >= pattern->height())
            return 0;
        return pattern->body->cell(i, j);
    }
};

Filled fillOn(Surface& s, Carving* region)
{
    // The region must be set before the fill, as fill() receives only a size and an origin and not
    // the shape.
    s.setRegion(region->surfaceCarving(), true);
    Filled f;
    int w = 0, h = 0;
    // The origin goes in as the region's rounded corner and fill() may move it through the
    // pointers. Afterwards f.x and f.y are the pattern's origin, which lies outside the region for
    // a sweep that spills over its path.
    region->dimensionsRounded(&f.x, &f.y, &w, &h);
    f.pattern = s.fill(float(region->board()->unitsPerInch()), w, h, &f.x, &f.y);
    return f;
}

class ProfileFill : public ::testing::Test {
protected:
    // Each test gets its own board of 128 units per inch, 1536 wide and 1024 high. Regions are
    // made on it and used as plain pointers, so the board has to outlive the fills.
    std::unique_ptr<Board> board = makeBoard(128, 1536, 1024);
};

// Profile depths run from 96 at the left to 0 at the right. A cell stores the depth less the
// profile's value, so heights climb from 0 to 96 over the 200 columns.
TEST_F(ProfileFill, ExtrudeAt90RisesAcrossTheColumns)
{
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    ExtrudeSurface s;
    s._angle = 90;
    s._depth = 96;
    s._profiles = {profile({{0, 96}, {200, 0}})};
    const Filled f = fillOn(s, region);
    ASSERT_TRUE(f.pattern && f.pattern->body);
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y, 100);
    EXPECT_FALSE(s.regionChanged);
    // The last probe, 290, is compared with 295, which is still inside the region's right edge at
    // 300.
    for (int x : {110, 150, 200, 250, 290}) {
        EXPECT_FLOAT_EQ(f.at(x, 120), f.at(x, 180)) << "column " << x << " is constant";
        EXPECT_LT(f.at(x, 150), f.at(x + 5, 150)) << "rising to the right at " << x;
    }
    // The cells need not hit the profile's very ends, so the range may fall a little short of 96.
    // The rise is likewise only near 96 / 128 = 0.75 inch.
    EXPECT_GT(s._patternDepth, 90);
    EXPECT_NEAR(s._patternRise, 96.0 / 128, 0.05);
}

// The rise is in inches on a metric board too: the height range over the
// units per inch, never over the units per centimetre.
TEST(ProfileRise, IsInInchesWhateverTheMeasureSystem)
{
    for (const Board::MeasureSystem system : {Board::Inches, Board::Metric}) {
        SCOPED_TRACE(system == Board::Metric ? "metric" : "inches");
        std::unique_ptr<Board> board = makeBoard(128, 1536, 1024, system);
        // Taken from the board and not assumed to be 128, because the check below must hold for
        // both measure systems.
        const double upi = board->unitsPerInch();
        ExtrudeSurface extrude;
        extrude._angle = 90;
        extrude._depth = 96;
        extrude._profiles = {profile({{0, 96}, {200, 0}})};
        RevolveSurface revolve;
        revolve._depth = 96;
        revolve._profiles = {profile({{0, 0}, {100, 96}})};
        SweepSurface sweep;
        sweep.type = Surface::TypeSweepRound;
        sweep._depth = 96;
        sweep._reference = 20;
        sweep._profiles = {profile({{0, 96}, {20, 0}, {40, 96}})};
        const struct {
            const char* kind;
            Surface* surface;
            Carving* region;
        } cases[] = {
            {"extrude", &extrude, rectangle(board.get(), 100, 100, 200, 100)},
            {"revolve", &revolve, disc(board.get(), 400, 400, 100)},
            {"sweep", &sweep, rectangle(board.get(), 600, 100, 200, 100)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.kind);
            const Filled f = fillOn(*c.surface, c.region);
            ASSERT_TRUE(f.pattern && f.pattern->body);
            const auto* profiled = static_cast<const Surface*>(c.surface);
            // Without this floor a depth and a rise that are both 0 would satisfy the next check.
            ASSERT_GT(profiled->_patternDepth, 20);
            // At a depth of 96 the product may be off by 9.6. Dividing by units per centimetre
            // would make it 2.54 times too large, about 244, far outside that.
            EXPECT_NEAR(profiled->_patternRise * upi, profiled->_patternDepth, 0.1 * profiled->_patternDepth);
            EXPECT_FLOAT_EQ(f.pattern->body->rise, profiled->_patternRise);
        }
    }
}

// At angle 0 the profile runs along the region's height, so it spans 100 units here where the test
// at 90 degrees needs 200.
TEST_F(ProfileFill, ExtrudeAt0RisesDownTheRows)
{
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    ExtrudeSurface s;
    s._angle = 0;
    s._depth = 96;
    s._profiles = {profile({{0, 96}, {100, 0}})};
    const Filled f = fillOn(s, region);
    ASSERT_TRUE(f.pattern && f.pattern->body);
    for (int y : {110, 150, 190}) {
        EXPECT_FLOAT_EQ(f.at(120, y), f.at(280, y)) << "row " << y << " is constant";
        if (y < 190) {
            EXPECT_LT(f.at(200, y), f.at(200, y + 5)) << y;
        }
    }
}

TEST_F(ProfileFill, WithoutProfileOrPastTheBoardThereIsNoRelief)
{
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    ExtrudeSurface none;
    none._depth = 96;
    // Set by hand so that the check below shows the flag cleared even by a fill that makes no
    // relief.
    none.regionChanged = true;
    const Filled a = fillOn(none, region);
    // The fill still returns a pattern, only without a body, which is why it is dereferenced here
    // without a null check.
    EXPECT_FALSE(a.pattern->body) << "a record may hold no profile";
    EXPECT_FALSE(none.regionChanged);
    EXPECT_EQ(none._patternDepth, 0);
    EXPECT_EQ(none._patternRise, 0);

    // The board is 1536 units wide and this region starts at 1600, so none of its columns lie on
    // the board.
    Carving* off = rectangle(board.get(), 1600, 100, 100, 100);
    ExtrudeSurface past;
    past._angle = 90;
    past._depth = 96;
    past._profiles = {profile({{0, 96}, {100, 0}})};
    const Filled b = fillOn(past, off);
    EXPECT_FALSE(b.pattern->body) << "past the right edge";
    EXPECT_EQ(past._patternDepth, 0);

    RevolveSurface revolve;
    revolve._depth = 96;
    EXPECT_FALSE(fillOn(revolve, region).pattern->body);
}

// The profile's x counts outwards from the centre: depth 0 there gives the full height of 96,
// radius 50 gives 96 - 48 = 48, and the rim at 100 gives 0.
TEST_F(ProfileFill, RevolveOfADiscIsRoundAndRadiusZeroIsEmpty)
{
    Carving* region = disc(board.get(), 400, 400, 100);
    RevolveSurface s;
    s._depth = 96;
    s._profiles = {profile({{0, 0}, {100, 96}})};
    const Filled f = fillOn(s, region);
    ASSERT_TRUE(f.pattern && f.pattern->body);
    const float r50[] = {f.at(450, 400), f.at(350, 400), f.at(400, 450), f.at(400, 350)};
    for (float v : r50)
        EXPECT_NEAR(v, r50[0], 1048576 * 0.02) << "equal heights at equal radius";
    EXPECT_GT(f.at(400, 400), r50[0]) << "the centre stands highest";
    EXPECT_GT(r50[0], f.at(490, 400));
    EXPECT_EQ(f.at(400, 400) > 0, true);

    // A square has no radius: every probe off its outline is skipped.
    Carving* square = rectangle(board.get(), 100.3, 100.3, 200, 100);
    RevolveSurface flat;
    flat._depth = 96;
    flat._profiles = {profile({{0, 0}, {100, 96}})};
    const Filled g = fillOn(flat, square);
    // The profile is the same as the disc's, so the missing relief comes from the region's shape
    // alone.
    EXPECT_FALSE(g.pattern->body);
}

// The revolve's relief byte for byte, as the scan of every outline sample
// measured it before the walk through the samples' neighbours took over: a
// disc on whole cells (its centre on a probe, where every sample stands
// almost equally far) and one off them with a profile that turns.
TEST_F(ProfileFill, RevolveReliefKeepsItsBytes)
{
    // One disc, the profile to revolve and the expected hash of all its cells' bytes.
    struct Case {
        double cx, cy, r;
        Carving* profile;
        unsigned long long bytes;
    };
    const Case cases[] = {
        {400, 400, 100, profile({{0, 0}, {100, 96}}), 0xe8c630629d5edb0cull},
        {700.3, 500.6, 233.4, profile({{0, 96}, {120, 10}, {233, 60}}), 0x1fc5320f4a5fe5a4ull},
    };
    for (const Case& c : cases) {
        RevolveSurface s;
        s._depth = 96;
        s._profiles = {c.profile};
        const Filled f = fillOn(s, disc(board.get(), c.cx, c.cy, c.r));
        ASSERT_TRUE(f.pattern && f.pattern->body && f.pattern->body->grid);
        // Each byte is xored in before the multiplication, so the order of the bytes counts as
        // well as their values. The arithmetic is unsigned because it has to wrap around on
        // overflow.
        unsigned long long hash = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(f.pattern->body->grid);
        // Four bytes per cell, since the grid holds floats. The hash covers their exact bits, so
        // even a change in the last digit of one height, such as from reordered arithmetic, fails
        // the test.
        for (size_t i = 0; i < size_t(f.pattern->width()) * size_t(f.pattern->height()) * 4; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        // The message prints the hash that was found, in hexadecimal like the table above, so the
        // two can be compared directly.
        EXPECT_EQ(hash, c.bytes) << std::hex << hash << " for the disc at " << c.cx << ", " << c.cy;
    }
}

TEST_F(ProfileFill, SweepCornerIsSquareAndSweepRoundIsRound)
{
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    auto make = [&](Surface::Type type) {
        auto s = std::make_unique<SweepSurface>();
        s->type = type;
        s->_depth = 96;
        // Puts the profile's x = 20 on the path. The 40 units of profile then reach 20 units to
        // either side, with the ridge on the outline itself.
        s->_reference = 20;
        s->_profiles = {profile({{0, 96}, {20, 0}, {40, 96}})};
        return s;
    };
    auto corner = make(Surface::TypeSweepCorner);
    auto round = make(Surface::TypeSweepRound);
    const Filled c = fillOn(*corner, region);
    const Filled r = fillOn(*round, region);
    ASSERT_TRUE(c.pattern && c.pattern->body);
    ASSERT_TRUE(r.pattern && r.pattern->body);
    // One entry per unit of the profile's range plus one for its end: 0 to 40 gives 41.
    EXPECT_EQ(c.pattern->body->profile.size(), SweepSurface::tableEntries(0, 40));
    // (93, 93) lies 7 units off both sides at the top-left corner: square,
    // that is the height 7 units off the left side; round, about 9.9 units off.
    EXPECT_NEAR(c.at(93, 93), c.at(93, 150), 1048576 * 0.02);
    EXPECT_NEAR(r.at(93, 93), r.at(90, 150), 1048576 * 0.03);
    // Both checks above could pass if the two corners were alike. Profile depth is 33.6 at 7 units
    // and about 47.5 at 9.9, so the heights must clearly differ.
    EXPECT_GT(std::fabs(c.at(93, 93) - r.at(93, 93)), 1048576 * 0.05);
    // Along the straight sides both agree.
    EXPECT_NEAR(c.at(200, 95), r.at(200, 95), 1048576 * 0.01);
}

// Reversing the path swaps the sides of the outline on which the profile's two halves fall. A cell
// on one side must then match its mirror cell on the other side of the reversed sweep.
TEST_F(ProfileFill, SweepDirectionMirrorsTheProfileAcrossThePath)
{
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    auto make = [&](bool reverse) {
        auto s = std::make_unique<SweepSurface>();
        s->type = Surface::TypeSweepRound;
        s->_depth = 96;
        s->_reference = 20;
        s->_pathReverse = reverse;
        // Shallow on one side, deep on the other.
        s->_profiles = {profile({{0, 10}, {20, 0}, {40, 90}})};
        return s;
    };
    auto plain = make(false);
    auto reversed = make(true);
    const Filled a = fillOn(*plain, region);
    const Filled b = fillOn(*reversed, region);
    ASSERT_TRUE(a.pattern->body && b.pattern->body);
    // Cell centres lie half a unit right of their column: 95 and 104 are 4.5
    // units either side of the left edge at x = 100.
    for (int d : {0, 5, 10})
        EXPECT_NEAR(a.at(95 - d, 150), b.at(104 + d, 150), 1048576 * 0.01) << d;
    EXPECT_NEAR(a.at(104, 150), b.at(95, 150), 1048576 * 0.01);
    // A symmetric relief would pass the mirror checks without proving anything. At 14.5 units off
    // the path the two halves are 7.25 and 65.25 deep, a gap of 58 out of 96, which is more than
    // half.
    EXPECT_GT(std::fabs(a.at(85, 150) - a.at(114, 150)), 1048576 * 0.5);
}

TEST_F(ProfileFill, SweepHeightModeStoresHeights)
{
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    auto make = [&]() {
        auto s = std::make_unique<SweepSurface>();
        s->type = Surface::TypeSweepRound;
        s->_depth = 96;
        s->_reference = 20;
        s->_profiles = {profile({{0, 96}, {20, 0}, {40, 96}})};
        return s;
    };
    auto positions = make();
    const Filled a = fillOn(*positions, region);
    // Set between the two fills, so the first runs with the default and only the second stores
    // heights.
    qputenv("HB_SWEEP_DISTANCE", "0");
    auto heights = make();
    const Filled b = fillOn(*heights, region);
    // Removed before the assertions: a failing ASSERT leaves the test at once and would hand the
    // variable on to later tests.
    qunsetenv("HB_SWEEP_DISTANCE");
    ASSERT_TRUE(a.pattern->body && b.pattern->body);
    // A body with a profile table stores positions that are looked up in it, and one without
    // stores the heights themselves. cell() must give the same height either way.
    EXPECT_FALSE(a.pattern->body->profile.isEmpty());
    EXPECT_TRUE(b.pattern->body->profile.isEmpty());
    for (QPoint p : {QPoint(100, 150), QPoint(110, 150), QPoint(200, 92)})
        EXPECT_NEAR(a.at(p.x(), p.y()), b.at(p.x(), p.y()), 1048576 * 0.03) << p.x() << "," << p.y();
    EXPECT_EQ(positions->_patternDepth, heights->_patternDepth);
}

TEST(SweepGrid, StepKeepsTheBudget)
{
    LogCapture log;
    // Starts as true so that the EXPECT_FALSE below proves gridStep writes the flag even when
    // nothing is coarsened.
    bool coarsened = true;
    EXPECT_EQ(SweepSurface::gridStep(1, 128, 2000, 2000, &coarsened), 1);
    EXPECT_FALSE(coarsened);
    // 2000 x 2000 is 4,000,000 cells and keeps step 1, while 2100 x 2100 is 4,410,000 and does
    // not. Step 2 leaves 1050 x 1050.
    EXPECT_EQ(SweepSurface::gridStep(1, 128, 2100, 2100, &coarsened), 2);
    EXPECT_TRUE(coarsened);
    // About 1/125 inch cells at a fine resolution.
    EXPECT_EQ(SweepSurface::gridStep(1, 1000, 100, 100, &coarsened), 8);
    // A cap below one cell is ignored.
    qputenv("HB_SWEEP_CELL_CAP", "0");
    EXPECT_EQ(SweepSurface::gridStep(1, 128, 2100, 2100, &coarsened), 2);
    qputenv("HB_SWEEP_CELL_CAP", "100");
    // At step 32 some 66 x 66 cells remain, still far more than the cap of 100, so the step stops
    // growing before the cap is met.
    EXPECT_EQ(SweepSurface::gridStep(1, 128, 2100, 2100, &coarsened), 32);
    qunsetenv("HB_SWEEP_CELL_CAP");
}

TEST(SweepGrid, ProfileTablesHoldTwoToSixteenThousandEntries)
{
    // A range of 0.2 still gets two entries, one for each end. At the other extreme a range of a
    // million is held at 16384.
    EXPECT_EQ(SweepSurface::tableEntries(10, 10.2), 2);
    EXPECT_EQ(SweepSurface::tableEntries(0, 40), 41);
    EXPECT_EQ(SweepSurface::tableEntries(0, 1e6), 16384);
}

TEST_F(ProfileFill, ABigSweepIsCoarsenedWithItsReason)
{
    // The fixture's board is only 1024 units high, too small for this region, so the test makes
    // its own.
    auto wide = makeBoard(128, 2400, 2400);
    Carving* region = rectangle(wide.get(), 100, 100, 2100, 2100);
    SweepSurface s;
    s.type = Surface::TypeSweepCorner;
    s._depth = 96;
    s._reference = 2;
    s._profiles = {profile({{0, 96}, {2, 0}, {4, 96}})};
    // Has to exist before the fill, or the line that gives the reason is not captured.
    LogCapture log;
    const Filled f = fillOn(s, region);
    ASSERT_TRUE(f.pattern->body);
    // The shift is the power of two of the step: 1 stands for cells of 2 units.
    EXPECT_EQ(f.pattern->body->reduceShift, 1);
    bool found = false;
    for (const QString& line : log.lines())
        found = found || line.contains(QStringLiteral("coarsened to 2 units"));
    EXPECT_TRUE(found) << log.lines().join('\n').toStdString();
}

} // namespace
