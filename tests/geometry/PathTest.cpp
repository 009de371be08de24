/*
 * Checks Path, a start cell followed by a chain of steps to neighbouring cells, with PathIterator,
 * which walks it, and PathList, which holds several. A step packs a direction code into its low
 * three bits and a signed z change above them. put multiplies world coordinates by the path's
 * scale, rounds them to a cell and fills the gap from the last cell with steps. The start and
 * current positions are in cells, while minX, maxX and the like are in world units. Many tests
 * replay the steps through the iterator's delta table to see where the path really goes.
 */
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The z part of each step is stripped, so only directions are compared.
std::vector<int> codes(const Path& p)
{
    std::vector<int> out;
    for (int i = 0; i < p.stepCount(); ++i)
        out.push_back(Path::stepCode(p.step(i)));
    return out;
}

// The last put returns to the start, which closes the path. Its length is 4 * size * scale steps,
// so 16 for size 4 at scale 1.
Path square(int scale, double size)
{
    Path p(scale);
    p.put(0, 0, 0);
    p.put(size, 0, 0);
    p.put(size, size, 0);
    p.put(0, size, 0);
    p.put(0, 0, 0);
    return p;
}

} // namespace

TEST(Path, StraightAndDiagonalSteps)
{
    Path p(1);
    p.put(0, 0, 0);
    p.put(5, 0, 0);
    EXPECT_EQ(codes(p), (std::vector<int>{4, 4, 4, 4, 4}));
    EXPECT_DOUBLE_EQ(p.length(), 5.0);

    Path d(1);
    d.put(0, 0, 0);
    d.put(3, 3, 0);
    EXPECT_EQ(codes(d), (std::vector<int>{7, 7, 7}));
    // A diagonal step counts as 1.4142, not as the exact root of two, and this comparison is tight
    // enough to notice.
    EXPECT_DOUBLE_EQ(d.length(), 3 * 1.4142);
}

TEST(Path, EveryDirectionCode)
{
    // dx, dy -> code by the table 0,1,2,0,3,0,4,0,5,6,7 at dx + 4dy + 5.
    const int cases[][3] = {{-1, -1, 0}, {0, -1, 1}, {1, -1, 2}, {-1, 0, 3},
                            {1, 0, 4},   {-1, 1, 5}, {0, 1, 6},  {1, 1, 7}};
    // For (1, 0) the index is 1 + 0 + 5 = 6, which holds 4. No z changes here, so the raw step
    // equals its direction code.
    for (const auto& c : cases) {
        Path p(1);
        p.put(10, 10, 0);
        p.put(10 + c[0], 10 + c[1], 0);
        ASSERT_EQ(p.stepCount(), 1);
        EXPECT_EQ(p.step(0), c[2]);
        const PathIterator::Delta& d = PathIterator::deltaArray(0)[c[2]];
        EXPECT_EQ(d.dx, c[0]);
        EXPECT_EQ(d.dy, c[1]);
    }
}

TEST(Path, GapsAreFilledWithNeighbourSteps)
{
    Path p(2); // two cells per world unit
    p.put(0, 0, 0);
    // At scale 2 this is cell (10, 4) with z 2. A step can move one cell in x and in y at once, so
    // the longer side, 10, sets the number of steps.
    p.put(5, 2, 1);
    EXPECT_EQ(p.currentX(), 10);
    EXPECT_EQ(p.currentY(), 4);
    EXPECT_EQ(p.currentZ(), 2);
    EXPECT_EQ(p.stepCount(), 10);
    int x = p.startX(), y = p.startY();
    for (int i = 0; i < p.stepCount(); ++i) {
        const auto& d = PathIterator::deltaArray(0)[Path::stepCode(p.step(i))];
        x += d.dx;
        y += d.dy;
    }
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(p.minX(), 0);
    EXPECT_EQ(p.maxX(), 5);
    EXPECT_EQ(p.maxZ(), 1);
}

TEST(Path, ZChangesFoldIntoLastStep)
{
    Path p(1);
    p.put(0, 0, 0);
    // A z change is stored in a step, so with no step yet there is nowhere to put it.
    p.put(0, 0, 5); // no step yet: ignored
    EXPECT_EQ(p.stepCount(), 0);
    EXPECT_EQ(p.startZ(), 0);
    p.put(1, 0, 0);
    p.put(1, 0, 3); // same cell: re-aims the last step
    ASSERT_EQ(p.stepCount(), 1);
    // Direction 4 with 3 shifted above it gives 4 + 24 = 28. The next put aims for z = -2 from the
    // height before the step; it is not added to the 3.
    EXPECT_EQ(p.step(0), 4 | (3 << 3));
    EXPECT_EQ(Path::stepDz(p.step(0)), 3);
    p.put(1, 0, -2);
    EXPECT_EQ(Path::stepDz(p.step(0)), -2);
    EXPECT_EQ(p.currentZ(), -2);

    Path big(1);
    big.put(0, 0, 0);
    // The z part of a step reaches from -16 to 15. A rise of 40 is cut to 15, and the current z
    // reports the height really reached, not the one asked for.
    big.put(1, 0, 40);
    EXPECT_EQ(Path::stepDz(big.step(0)), 15);
    EXPECT_EQ(big.currentZ(), 15);
    big.put(1, 0, -40);
    EXPECT_EQ(Path::stepDz(big.step(0)), -16);
}

TEST(Path, RoundsHalfAwayFromZero)
{
    Path p(1);
    p.put(-0.5, 0.5, 0);
    EXPECT_EQ(p.startX(), -1);
    EXPECT_EQ(p.startY(), 1);
}

TEST(Path, LinesAndArcsLeaveOutTheirEnd)
{
    Path p(1);
    // The line covers cells 0, 1 and 2, hence two steps; cell 3 is left for whatever is put next.
    p.putLine(0, 0, 3, 0);
    EXPECT_EQ(p.stepCount(), 2);
    EXPECT_EQ(p.lastX(), 2);

    Path a(1);
    a.putArc(0, 0, 10, 0, std::numbers::pi / 2);
    EXPECT_EQ(a.startX(), 10);
    EXPECT_EQ(a.startY(), 0);
    EXPECT_GT(a.lastY(), 9.9);
    EXPECT_LT(a.lastX(), 1.0);

    Path zero(1); // a radius that is not positive must not hang
    zero.putArc(3, 4, 0, 0, 1);
    zero.putArc(3, 4, -2, 0, 1);
    EXPECT_FALSE(zero.isEmpty());
}

TEST(Path, BezierAndOvalEndWhereTheyShould)
{
    Path p(1);
    p.put(0, 0, 0);
    // The curve starts at the current point, with control points (0,10) and (10,10) and its end at
    // (10,0). Halfway, the control points weigh 3/8 each, so y peaks at 7.5.
    p.putBezier(0, 10, 0, 10, 10, 0, 10, 0, 0);
    EXPECT_EQ(p.currentX(), 10);
    EXPECT_EQ(p.currentY(), 0);
    EXPECT_NEAR(p.maxY(), 7.5, 0.2);

    Path o(1);
    o.putOval(0, 0, 5, 5, 0, 0);
    EXPECT_TRUE(o.isClosed());
    EXPECT_NEAR(o.maxX(), 5, 0.1);
    EXPECT_NEAR(o.minY(), -5, 0.1);
}

// Reals read from a project file may be NaN or infinite; such a point has no
// cell, and the gap fill toward a huge one would walk for ever.
TEST(Path, PointsWithoutACellAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        double x, y, z;
    } const cases[] = {
        {"nan x", nan, 3, 0}, {"nan y", 3, nan, 0}, {"nan z", 3, 3, nan},
        {"infinite", inf, 0, 0}, {"minus infinite", 0, -inf, 0}, {"beyond an int", 1e12, 0, 0},
    };
    for (const Case& k : cases) {
        Path p(32);
        p.put(k.x, k.y, k.z);
        EXPECT_TRUE(p.isEmpty()) << k.label;
        p.put(1, 1, 0);
        // A rejected point between two good ones must neither add steps nor move the current cell.
        // From x = 1 to x = 2 at scale 32 there are then exactly 32 steps.
        p.put(k.x, k.y, k.z);
        p.put(2, 1, 0);
        EXPECT_EQ(p.startX(), 32) << k.label;
        EXPECT_EQ(p.stepCount(), 32) << k.label;
        EXPECT_DOUBLE_EQ(p.maxX(), 2.0) << k.label;
    }
}

TEST(Path, Marks)
{
    Path p(1);
    // A mark that is not set reads as -1. Setting it again replaces the value, and clrMark removes
    // it only if the value passed matches the stored one.
    EXPECT_EQ(p.getMark(3), -1);
    for (int i = 0; i < 20; ++i)
        p.setMark(i, i * 10);
    p.setMark(3, 99);
    EXPECT_EQ(p.getMark(3), 99);
    p.clrMark(3, 30); // value does not match
    EXPECT_EQ(p.getMark(3), 99);
    p.clrMark(3, 99);
    EXPECT_EQ(p.getMark(3), -1);
    EXPECT_EQ(p.getMark(19), 190);
}

TEST(Path, CopyIsDeep)
{
    Path p = square(1, 4);
    p.setMark(1, 2);
    // The target starts with another scale, so the assignment has to replace scale, steps and
    // marks together. The put on p afterwards shows that the steps are not shared.
    Path q(7);
    q = p;
    p.put(10, 10, 0);
    EXPECT_EQ(q.stepCount(), 16);
    EXPECT_EQ(q.getMark(1), 2);
    EXPECT_EQ(q.scale(), 1);
    EXPECT_TRUE(q.isClosed());
}

TEST(Path, OffsetMovesScaleOnePaths)
{
    Path p = square(1, 4);
    p.setMark(1, 1);
    // Steps are relative, so the move changes the start and the bounds but keeps all 16 steps; the
    // marks are dropped.
    p.offset(2, -3, 1);
    EXPECT_EQ(p.startX(), 2);
    EXPECT_EQ(p.startY(), -3);
    EXPECT_EQ(p.startZ(), 1);
    EXPECT_EQ(p.stepCount(), 16);
    EXPECT_EQ(p.minX(), 2);
    EXPECT_EQ(p.getMark(1), -1);

    Path fine = square(4, 1);
    // At a scale other than 1, here 4, offset empties the path instead of moving it.
    fine.offset(1, 1, 0);
    EXPECT_TRUE(fine.isEmpty());
}

TEST(Path, AppendFillsTheGap)
{
    Path a(1);
    a.put(0, 0, 0);
    a.put(2, 0, 0);
    Path b(2);
    b.put(3, 0, 0);
    b.put(4, 0, 0);
    // Points are carried over in world units: b holds cells 6 to 8 at scale 2, which are cells 3
    // to 4 in a. One step fills the gap from 2 to 3 and one more reaches 4, on top of the two
    // already there.
    a.append(&b);
    EXPECT_EQ(a.currentX(), 4);
    EXPECT_EQ(a.stepCount(), 4);
}

TEST(Path, MirroredIteratorWalksMirroredOutline)
{
    Path p(1);
    p.put(0, 0, 0);
    p.put(2, 1, 0);
    struct Case {
        int direction, x, y;
    };
    // Direction 1 mirrors x, 2 mirrors y and 3 both; 9 is out of range and walks the path
    // unmirrored.
    for (const Case& c : {Case{0, 2, 1}, Case{1, -2, 1}, Case{2, 2, -1}, Case{3, -2, -1}, Case{9, 2, 1}}) {
        PathIterator it(p, c.direction);
        int x = 0, y = 0;
        while (it.index < p.stepCount()) {
            const auto& d = it.table[Path::stepCode(p.step(it.index))];
            x += d.dx;
            y += d.dy;
            // The caller moves the iterator along by updating its index and distance. Mirroring
            // does not change a step's length, so the total equals the path's own length.
            it.travelled += d.length;
            ++it.index;
        }
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
        EXPECT_DOUBLE_EQ(it.travelled, p.length());
    }
}

TEST(Path, ArcTangentFollowsDirection)
{
    Path right(1);
    right.put(0, 0, 0);
    right.put(10, 0, 0);
    PathIterator it(right, 0);
    it.index = 5;
    EXPECT_NEAR(it.arcTangent(), 0.0, 1e-12);

    Path down(1);
    down.put(0, 0, 0);
    down.put(0, 10, 0);
    PathIterator d(down, 0);
    d.index = 5;
    // y grows downward in direction code 6, and the angle follows it, so +y is a quarter turn.
    // Mirrored in y it becomes three quarters, not minus one quarter.
    EXPECT_NEAR(d.arcTangent(), std::numbers::pi / 2, 1e-12);
    PathIterator up(down, 2);
    up.index = 5;
    EXPECT_NEAR(up.arcTangent(), 3 * std::numbers::pi / 2, 1e-12);

    // On a closed square the start looks both ways across the corner.
    Path sq = square(1, 4);
    PathIterator c(sq, 0);
    // The step into the corner goes (0, -1) and the step out goes (1, 0). Together they point
    // along (1, -1), which is minus 45 degrees, or 7/4 pi.
    EXPECT_NEAR(c.arcTangent(), 7 * std::numbers::pi / 4, 1e-12);
}

TEST(Path, CrossHorizOfClosedSquare)
{
    const int w = 8, h = 8;
    std::vector<unsigned short> grid(w * h, 0);
    const Path p = square(1, 4);
    p.crossHoriz(grid.data(), -1, -1, w, h);
    // The grid's first cell stands for (-1, -1), which leaves an empty border round the square;
    // this lookup undoes the shift.
    auto cell = [&](int x, int y) { return grid[(y + 1) * w + (x + 1)]; };
    for (int y = 0; y <= 4; ++y) {
        int crossings = 0;
        bool inside = false;
        for (int x = -1; x < 7; ++x) {
            crossings += cell(x, y) & 0x7F;
            // Bit 0x80 marks a cell on the path and the low seven bits count crossings. An odd
            // count flips the state, so scanning from the left tells inside from outside.
            if (cell(x, y) & 1)
                inside = !inside;
            if (y > 0 && y < 4 && x >= 0 && x < 4) {
                EXPECT_TRUE(inside) << x << "," << y;
            }
        }
        if (y == 0 || y == 4) {
            // The horizontal edges carry the path mark but no crossings; counting them would upset
            // the parity along those rows.
            EXPECT_EQ(crossings, 0) << y;
            for (int x = 0; x <= 4; ++x)
                EXPECT_EQ(cell(x, y), 0x80) << x << "," << y;
        } else {
            EXPECT_EQ(crossings % 2, 0) << y;
            EXPECT_EQ(crossings, 2) << y;
        }
    }
}

TEST(Path, CrossVertMatchesCrossHorizTransposed)
{
    Path p(1);
    p.put(1, 1, 0);
    p.put(6, 2, 0);
    p.put(4, 6, 0);
    p.put(1, 1, 0);
    // t is p with x and y swapped. The grids can be equal only if crossVert stores its cells
    // column by column, with (x, y) at x * n + y.
    Path t(1);
    t.put(1, 1, 0);
    t.put(2, 6, 0);
    t.put(6, 4, 0);
    t.put(1, 1, 0);
    const int n = 8;
    std::vector<unsigned short> rows(n * n, 0), cols(n * n, 0);
    t.crossHoriz(rows.data(), 0, 0, n, n);
    p.crossVert(cols.data(), 0, 0, n, n);
    EXPECT_EQ(rows, cols);
}

TEST(Path, CrossHorizOnFloatGridAndOpenPath)
{
    Path p(1);
    p.put(0, 0, 0);
    p.put(0, 3, 0);
    std::vector<float> grid(4 * 4, 0.0f);
    p.crossHoriz(grid.data(), 0, 0, 4, 4);
    // Rows 1-3 counted on the way down; the open start gets its count at the end.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(int(grid[y * 4]) & 0x7F, 1) << y;
}

TEST(Path, TrimKeepsRunsInside)
{
    const Path sq = square(1, 10);
    PathList all = sq.trim(-1, -1, 12, 12);
    ASSERT_EQ(all.count(), 1);
    EXPECT_EQ(all[0]->stepCount(), sq.stepCount());
    EXPECT_EQ(codes(*all[0]), codes(sq));

    EXPECT_TRUE(sq.trim(20, 20, 5, 5).isEmpty());

    // The left half of the square: one piece running from the bottom edge
    // over the start corner to the top edge, not split at the start.
    PathList half = sq.trim(-1, -1, 6, 12);
    ASSERT_EQ(half.count(), 1);
    const Path* piece = half[0];
    EXPECT_EQ(piece->startX(), 5);
    EXPECT_EQ(piece->startY(), 10);
    EXPECT_EQ(piece->currentX(), 5);
    EXPECT_EQ(piece->currentY(), 0);
    EXPECT_EQ(piece->stepCount(), 20);

    Path open(1);
    open.put(0, 0, 0);
    open.put(10, 0, 0);
    open.put(10, 10, 0);
    open.put(0, 10, 0);
    // The same window cuts the open path in two: it starts inside, leaves along y = 0 and comes
    // back along y = 10. With no closing side there is nothing to join the pieces over the start.
    PathList pieces = open.trim(-1, -1, 6, 12);
    ASSERT_EQ(pieces.count(), 2);
    EXPECT_EQ(pieces[0]->startX(), 0);
    EXPECT_EQ(pieces[1]->currentX(), 0);
}

TEST(PathList, CopiesShareTheirPaths)
{
    PathList a;
    a.append(new Path(square(1, 3)));
    {
        PathList b = a;
        // The same pointer comes back from both lists, so copying a list does not copy its paths.
        EXPECT_EQ(b[0], a[0]);
        // Clearing one list detaches only that one; the others still hold the shared paths.
        b.clear();
        EXPECT_EQ(a.count(), 1);
        PathList c;
        c = a;
        c = c; // self-assignment keeps the body
        EXPECT_EQ(c.count(), 1);
    }
    // The copies are gone by now, and their destruction must not have taken the shared paths with
    // it.
    EXPECT_EQ(a.count(), 1);

    PathList other;
    other.append(new Path(1));
    other.append(new Path(2));
    // The paths move to the end of a in their order and leave other empty, so the one with scale 2
    // ends up at index 2.
    a.absorb(other);
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(a[2]->scale(), 2);
}
