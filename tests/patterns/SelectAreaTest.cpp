// Selections of rectangles and paths: picking, dragging, outlines and
// painting into a mask.
#include "patterns/SelectArea.h"
#include "patterns/Mask.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Drives a selection through picking, dragging, outlining and painting, mostly on one rectangle
// with corners (10,10) and (100,60). A pick yields a code that names a part of a rectangle, and
// move() takes such a code to change that part. paths() gives the current rectangles as outlines,
// while updateMask() writes 1 or 0 into a mask's cells depending on the mode given to init().
SelectArea oneRect()
{
    SelectArea s;
    s.init(SelectArea::Add);
    s.addRect(QRect(QPoint(10, 10), QPoint(100, 60)));
    return s;
}

} // namespace

TEST(SelectArea, PickFindsCornersThenEdges)
{
    SelectArea s = oneRect();
    struct Case {
        int x, y;
        double tolerance;
        int code;
    };
    // Codes 1 to 4 are the corners clockwise from the top left, 5 to 8 the left, right, top and
    // bottom edges. (12,11) is also within 10 of two edges, so corners must win.
    const Case cases[] = {
        {12, 11, 10, 1},  {99, 9, 10, 2},  {98, 58, 10, 3}, {11, 59, 10, 4}, {11, 35, 10, 5},
        {97, 35, 10, 6},  {50, 11, 10, 7}, {50, 58, 10, 8}, {50, 35, 10, 0}, // far from every part
        {12, 11, 0, 0},                                                      // a tolerance of 0 hits nothing
        {10, 10, 0.5, 1},                                                    // exactly on the corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.pick(c.x, c.y, c.tolerance).code, c.code) << c.x << "," << c.y;
}

TEST(SelectArea, SecondRectangleCodesAreElevenToEighteen)
{
    SelectArea s = oneRect();
    s.addRect(QRect(QPoint(200, 200), QPoint(300, 300)));
    // The second rectangle adds 10 to the part: its bottom edge is 8 + 10 = 18.
    EXPECT_EQ(s.pick(201, 201, 10).code, 11);
    EXPECT_EQ(s.pick(250, 299, 10).code, 18);
    EXPECT_EQ(s.pick(250, 299, 10).rectIndex(), 1);
}

TEST(SelectArea, CursorsByPart)
{
    using C = SelectArea::Hit::CursorShape;
    // The tens are dropped first: 14 is part 4 and 18 is part 8. Codes 0 and 9 name no part and
    // fall to Vertex.
    const std::pair<int, C> cases[] = {
        {1, C::FDiag},      {3, C::FDiag},    {2, C::BDiag},     {14, C::BDiag}, {5, C::Horizontal},
        {6, C::Horizontal}, {7, C::Vertical}, {18, C::Vertical}, {0, C::Vertex}, {9, C::Vertex}};
    for (auto [code, shape] : cases)
        EXPECT_EQ(SelectArea::Hit{code}.cursor(), shape) << code;
}

TEST(SelectArea, MoveChangesOnlyThePartDragged)
{
    SelectArea s = oneRect();
    // Part 6 is the right edge, so x becomes 150 and the 999 for y is ignored.
    EXPECT_TRUE(s.move(SelectArea::Hit{6}, 150, 999));
    EXPECT_EQ(s.rects().at(0), QRect(QPoint(10, 10), QPoint(150, 60)));
    EXPECT_TRUE(s.move(SelectArea::Hit{1}, 5, 6));
    EXPECT_EQ(s.rects().at(0), QRect(QPoint(5, 6), QPoint(150, 60)));
    EXPECT_FALSE(s.move(SelectArea::Hit{9}, 0, 0));
    EXPECT_FALSE(s.move(SelectArea::Hit{16}, 0, 0)); // no second rectangle
    EXPECT_EQ(s.rects().at(0), QRect(QPoint(5, 6), QPoint(150, 60)));
}

TEST(SelectArea, OutlineOfARectangleIsAClosedPath)
{
    SelectArea s = oneRect();
    PathList paths = s.paths();
    ASSERT_EQ(paths.count(), 1);
    const Path* p = paths.at(0);
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->startX(), 10);
    EXPECT_EQ(p->startY(), 10);
    EXPECT_DOUBLE_EQ(p->minX(), 10);
    EXPECT_DOUBLE_EQ(p->maxX(), 100);
    EXPECT_DOUBLE_EQ(p->maxY(), 60);
    // A dragged corner shows in the next outline.
    s.move(SelectArea::Hit{3}, 120, 80);
    EXPECT_DOUBLE_EQ(s.paths().at(0)->maxX(), 120);
}

TEST(SelectArea, PaintsRectanglesAndPathInsidesIntoAMask)
{
    SelectArea add;
    add.init(SelectArea::Add);
    add.addRect(QRect(QPoint(3, 1), QPoint(1, 2))); // corners in any order
    // A diamond around (10,5) reaching 3 cells each way; the first point is repeated to close it.
    Path diamond(1);
    diamond.put(10, 2, 0);
    diamond.put(13, 5, 0);
    diamond.put(10, 8, 0);
    diamond.put(7, 5, 0);
    diamond.put(10, 2, 0);
    diamond.end();
    add.addPath(diamond);

    Mask m(0, 0, 16, 10);
    add.updateMask(m);
    // The outline's own cells (its diagonal sides step like stairs) and
    // everything between them.
    std::set<std::pair<int, int>> outline;
    for (const Path::GridPoint& p : diamond.gridPoints())
        outline.insert({p.x, p.y});
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inRect = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            // The sum reaches 2 just inside the diamond, as at (10,3); cells further out count
            // only if the outline itself steps on them.
            const bool inDiamond = outline.count({x, y}) || std::abs(x - 10) + std::abs(y - 5) <= 2;
            EXPECT_EQ(m.data->getValue(x, y), inRect || inDiamond ? 1 : 0) << x << "," << y;
        }
    }

    SelectArea take;
    take.init(SelectArea::Subtract);
    take.addRect(QRect(QPoint(9, 4), QPoint(11, 6)));
    take.updateMask(m);
    // The subtracted square spans rows 4 to 6, so (10,5) is cleared and (10,3) above it stays.
    EXPECT_EQ(m.data->getValue(10, 5), 0);
    EXPECT_EQ(m.data->getValue(10, 3), 1);

    // Through an offset, and nothing without data.
    Mask shifted(m, 2, 0);
    SelectArea one;
    one.init(SelectArea::Add);
    one.addRect(QRect(0, 9, 1, 1));
    one.updateMask(shifted);
    // Cell (0,9) of the shifted mask is (2,9) of m, whose data it shares. Row 9 was empty until
    // now, so the 1 can only come from this paint.
    EXPECT_EQ(m.data->getValue(2, 9), 1);
    Mask none;
    one.updateMask(none);
    EXPECT_EQ(none.data, nullptr);
}

TEST(SelectArea, IsNotKeptInFiles)
{
    SelectArea s = oneRect();
    EXPECT_FALSE(s.save(nullptr));
    EXPECT_FALSE(s.load(nullptr));
}
