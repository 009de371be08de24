// The fence board: its size, its boards of whole pickets and their widths,
// and the fences a project cannot hold.
#include "templates/Fence.h"

#include "board/Board.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

Fence::Spec spec(int pickets, double widthIn, int perBoard, double heightIn = 72)
{
    Fence::Spec s;
    s.pickets = pickets;
    s.widthIn = widthIn;
    s.perBoard = perBoard;
    s.heightIn = heightIn;
    return s;
}

TEST(Fence, Boards)
{
    struct Case {
        const char* label;
        Fence::Spec spec;
        int length, width, thickness;
        QList<int> tiles;
    };
    const Case cases[] = {
        {"defaults", Fence::Spec(), 9216, 12672, 96, QList<int>(9, 1408)},
        {"19 pickets: the last board one picket", spec(19, 5.5, 2), 9216, 13376, 96,
         QList<int>(9, 1408) << 704},
        // Step 710; 18 x 5.55 x 128 = 12787.2: the 7 left over go to the last board.
        {"rounding remainder", spec(18, 5.55, 2), 9216, 12787, 96, QList<int>(8, 1420) << 1427},
        {"one picket", spec(1, 5.5, 2), 9216, 704, 96, {704}},
        {"one at a time", spec(3, 4, 1, 10), 1280, 1536, 96, {512, 512, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<Board> b(Fence::buildBoard(c.spec));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->upm, 128);
        EXPECT_EQ(b->faceWidthUnits(0), c.length);
        EXPECT_EQ(b->faceHeightUnits(0), c.width);
        EXPECT_EQ(b->faceDepthUnits(0), c.thickness);
        EXPECT_EQ(b->tileLengths, c.tiles);
        EXPECT_EQ(b->tiled, c.tiles.size() >= 2);
        EXPECT_EQ(b->tileSupport, 0);
        EXPECT_TRUE(b->isFence);
        EXPECT_EQ(b->viewSpin, -90);
        EXPECT_EQ(Fence::boardCount(c.spec), c.tiles.size());
    }
}

TEST(Fence, NarrowPicketsKeepEveryBoardPositive)
{
    // 2000 pickets of 0.505 in: a step of 65 units but 64.64 exact, so the
    // steps overrun the board by 720 units; the remainder rule would leave
    // the last board at 65 - 720.
    std::unique_ptr<Board> b(Fence::buildBoard(spec(2000, 0.505, 1)));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->faceHeightUnits(0), 129280);
    ASSERT_EQ(b->tileLengths.size(), 2000);
    EXPECT_EQ(std::accumulate(b->tileLengths.begin(), b->tileLengths.end(), 0), 129280);
    for (int w : b->tileLengths)
        ASSERT_GT(w, 0);
    // Each board ends at its last picket's rounded place: 64.64 -> 65, 129.28 -> 129.
    EXPECT_EQ(b->tileLengths[0], 65);
    EXPECT_EQ(b->tileLengths[1], 64);

    // Groups of 7 narrow pickets: the same.
    const QList<int> grouped = Fence::tileWidths(spec(2000, 0.505, 7), 129280);
    EXPECT_EQ(grouped.size(), 286);
    EXPECT_EQ(std::accumulate(grouped.begin(), grouped.end(), 0), 129280);
    EXPECT_GT(*std::min_element(grouped.begin(), grouped.end()), 0);
}

TEST(Fence, LengthsAProjectCannotHoldAndEmptySpecs)
{
    EXPECT_DOUBLE_EQ(Fence::maxLengthIn(), 1562.5);
    // 2000 x 5.5 in = 1,408,000 units: beyond the project record.
    EXPECT_TRUE(Fence::tooLong(spec(2000, 5.5, 2)));
    EXPECT_EQ(Fence::buildBoard(spec(2000, 5.5, 2)), nullptr);
    // Exactly 1562.5 in is 200,000 units: allowed.
    EXPECT_FALSE(Fence::tooLong(spec(250, 6.25, 2)));
    EXPECT_EQ(Fence::fenceLengthIn(spec(0, 5.5, 2)), 0);
    EXPECT_EQ(Fence::boardCount(spec(0, 5.5, 2)), 0);
    EXPECT_EQ(Fence::boardCount(spec(5, 5.5, 0)), 5);
    EXPECT_EQ(Fence::buildBoard(spec(0, 5.5, 2)), nullptr);
    EXPECT_EQ(Fence::buildBoard(spec(4, -1, 2)), nullptr);
    Fence::Spec thin = spec(4, 5.5, 2);
    thin.thicknessIn = 0;
    EXPECT_EQ(Fence::buildBoard(thin), nullptr);
}

} // namespace
