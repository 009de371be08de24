// The relief editing mask: values, sharing, outlines, bounds and block
// transfers.
#include "patterns/Mask.h"

#include <gtest/gtest.h>

// Exercises a mask handle whose cells live in a reference-counted body, reached through data and
// null for an empty mask. Most tests write cells through the body and read them back by value, by
// passes, as outlines or as bounds. The block transfer tests share a small source mask and a
// helper that lists one target row. Coordinates are absolute throughout: a body covers its own
// rectangle, which need not start at the origin.
TEST(Mask, SetAndGetInsideAndOutsideTheRectangle)
{
    Mask m(10, 20, 4, 3);
    ASSERT_NE(m.data, nullptr);
    // The constructor takes left, top, width and height, and QRect corners are inclusive: 4 x 3
    // cells from (10, 20) end at 10 + 3 = 13 and 20 + 2 = 22.
    EXPECT_EQ(m.data->rect, QRect(QPoint(10, 20), QPoint(13, 22)));
    EXPECT_EQ(m.data->getValue(10, 20), 0);
    m.data->set(true);
    for (int y = 20; y <= 22; ++y)
        for (int x = 10; x <= 13; ++x)
            EXPECT_EQ(m.data->getValue(x, y), 1);
    EXPECT_EQ(m.data->getValue(9, 20), 0);
    EXPECT_EQ(m.data->getValue(10, 23), 0);
    m.data->set(14, 20, true); // outside: stores nothing
    EXPECT_EQ(m.data->getValue(14, 20), 0);
    m.data->setValue(11, 21, 500);
    EXPECT_EQ(m.data->getValue(11, 21), 500);
    m.data->set(11, 21, false);
    EXPECT_EQ(m.data->getValue(11, 21), 0);
}

TEST(Mask, WithoutDataEveryCellPassesAndOffsetShiftsTheLookUp)
{
    EXPECT_TRUE(Mask().passes(-5, 1000));
    Mask m(QRect(0, 0, 3, 3));
    m.data->set(2, 1, true);
    EXPECT_TRUE(m.passes(2, 1));
    EXPECT_FALSE(m.passes(1, 1));
    const Mask shifted(m, 1, 0); // cell (1, 1) reads (2, 1)
    EXPECT_TRUE(shifted.passes(1, 1));
    // The offset is added to the asked cell, so (2, 1) reads (3, 1), past the last column 2, and a
    // cell outside the rectangle does not pass.
    EXPECT_FALSE(shifted.passes(2, 1));
}

TEST(Mask, CopiesShareOneBodyAndTheLastFreesIt)
{
    Mask a(0, 0, 2, 2);
    {
        Mask b(a);
        Mask c;
        c = b;
        EXPECT_EQ(a.data, c.data);
        EXPECT_EQ(a.data->refCount, 3);
        c.data->set(1, 1, true);
        EXPECT_EQ(a.data->getValue(1, 1), 1);
        c = c; // self-assignment keeps the body
        EXPECT_EQ(a.data->refCount, 3);
    }
    // Leaving the block destroyed b and c, which takes the count from 3 to 1.
    EXPECT_EQ(a.data->refCount, 1);
    a = Mask();
    EXPECT_EQ(a.data, nullptr);
}

TEST(Mask, OutlinesTurnValuesToOneAndFollowTheCells)
{
    Mask m(5, 5, 6, 6);
    for (int y = 6; y <= 8; ++y)
        for (int x = 7; x <= 9; ++x)
            m.data->setValue(x, y, 7);
    const PathList paths = m.data->paths();
    // Asking for the outlines rewrote the block's 7s to 1 in the mask itself, so callers lose the
    // original values.
    EXPECT_EQ(m.data->getValue(8, 7), 1);
    ASSERT_EQ(paths.count(), 1);
    const Path* p = paths.at(0);
    // Points come out in absolute coordinates, around the block.
    EXPECT_GE(p->minX(), 7 - 1);
    EXPECT_LE(p->maxX(), 9 + 1);
    EXPECT_GE(p->minY(), 6 - 1);
    EXPECT_LE(p->maxY(), 8 + 1);
    EXPECT_TRUE(p->isClosed());
    // The values stay 0 and 1: tracing marks only a copy.
    for (int y = 5; y <= 10; ++y)
        for (int x = 5; x <= 10; ++x)
            EXPECT_LE(m.data->getValue(x, y), 1);
    // Cached until a change; a change traces again.
    EXPECT_EQ(m.data->paths().count(), 1);
    m.data->set(false);
    EXPECT_EQ(m.data->paths().count(), 0);
}

TEST(Mask, BoundsOfTheNonZeroCells)
{
    Mask m(QRect(QPoint(10, 10), QPoint(29, 29)));
    EXPECT_TRUE(m.data->bounds().isNull());
    EXPECT_EQ(m.data->bounds(), QRect(0, 0, 0, 0));
    m.data->set(15, 13, true);
    EXPECT_EQ(m.data->bounds(), QRect(QPoint(15, 13), QPoint(15, 13)));
    m.data->set(12, 20, true);
    // The bounds join both cells: columns 12 to 15 and rows 13 to 20, though neither corner cell
    // is set.
    EXPECT_EQ(m.data->bounds(), QRect(QPoint(12, 13), QPoint(15, 20)));
}

namespace {

// A 4 x 2 source at (100, 50): row 0 = 1 0 2 0, row 1 = 0 3 0 4.
Mask source()
{
    Mask s(100, 50, 4, 2);
    s.data->setValue(100, 50, 1);
    s.data->setValue(102, 50, 2);
    s.data->setValue(101, 51, 3);
    s.data->setValue(103, 51, 4);
    return s;
}

std::vector<int> row(const Mask& m, int y)
{
    std::vector<int> v;
    for (int x = m.data->rect.left(); x <= m.data->rect.right(); ++x)
        v.push_back(m.data->getValue(x, y));
    return v;
}

} // namespace

TEST(Mask, BlockTransferOperations)
{
    const Mask s = source();
    // Copy overwrites with zeros too. Add stores the source value where it is not zero, without
    // summing: 9 meets 1 and becomes 1. Clear zeroes those same cells. The unlisted value 7
    // behaves as Copy.
    struct Case {
        Mask::BitBltOp op;
        std::vector<int> row0, row1;
    };
    // Target 4 x 2 at (0, 0) filled with 9.
    const Case cases[] = {
        {Mask::Copy, {1, 0, 2, 0}, {0, 3, 0, 4}},
        {Mask::Add, {1, 9, 2, 9}, {9, 3, 9, 4}},
        {Mask::Clear, {0, 9, 0, 9}, {9, 0, 9, 0}},
        {static_cast<Mask::BitBltOp>(7), {1, 0, 2, 0}, {0, 3, 0, 4}},
    };
    for (const Case& c : cases) {
        Mask t(0, 0, 4, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                t.data->setValue(x, y, 9);
        t.data->bitblt(c.op, 0, 0, s.data, s.data->rect);
        EXPECT_EQ(row(t, 0), c.row0) << "op " << c.op;
        EXPECT_EQ(row(t, 1), c.row1) << "op " << c.op;
    }
}

TEST(Mask, BlockTransferIsCutAtTheEdges)
{
    const Mask s = source();
    Mask t(0, 0, 3, 3);
    // From column 1 of the target, only two source columns fit; the asked
    // rectangle reaches past the source and is cut to it too.
    t.data->bitblt(Mask::Copy, 1, 2, s.data, QRect(90, 40, 100, 100));
    EXPECT_EQ(row(t, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(row(t, 1), (std::vector<int>{0, 0, 0}));
    // The cut rectangle starts at source cell (100, 50), and that cell lands on target (1, 2), not
    // shifted by the 10 cut columns. Only 1 and 0 of source row 0 fit.
    EXPECT_EQ(row(t, 2), (std::vector<int>{0, 1, 0}));
    // Nothing fits past the right edge.
    t.data->bitblt(Mask::Copy, 3, 0, s.data, s.data->rect);
    EXPECT_EQ(t.data->bounds(), QRect(QPoint(1, 2), QPoint(1, 2)));
}
