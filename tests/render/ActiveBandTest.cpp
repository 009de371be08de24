// The active band: face rows in view rendered at full resolution while the
// board works at a coarser one, replaced by a newer request, dropped by the
// next render and freed with the board.
#include "render/ActiveBandRender.h"
#include "render/BoardRenderer.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// A relief with a different depth in nearly every cell, so that a coarse
// grid and the full-resolution one differ everywhere.
Carving* slopedRelief(Board& board, int w, int h)
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->name = QStringLiteral("slope");
    c->pattern = Pattern(QStringLiteral("r"));
    c->pattern.body = new Pattern::Data(w, h, nullptr, true);
    c->pattern.body->depth = 64;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c->pattern.body->grid[y * w + x] = float(1 + (x * 3 + y * 5) % 63);
    c->currentCut->depth = 8;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 4;
    return c;
}

std::vector<float> faceRows(const Board& board, int top, int bottom)
{
    const FaceGrid& g = board.grids[0];
    std::vector<float> rows;
    for (int r = top; r < bottom; ++r)
        rows.insert(rows.end(), g.z.get() + r * g.columns(), g.z.get() + r * g.columns() + board.faceWidthUnits(0));
    return rows;
}

class ActiveBand : public ::testing::Test {
protected:
    ActiveBand()
    {
        BoardRenderer::install();
        board = std::make_unique<Board>(128, 64, 48, 10, Board::Inches, "band", false, false, false, false);
        slopedRelief(*board, 40, 36);
        board->setResolutionSubsampleFactor(1, false);
        board->render(Board::Face0, false, nullptr);
        full = faceRows(*board, 0, board->faceHeightUnits(0));
    }

    // Switches to working cells of 2 x 2 units and renders face 0 there.
    void coarse()
    {
        ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
        board->render(Board::Face0, false, nullptr);
    }

    std::shared_ptr<const Board::ActiveBand> bandOf(int top, int bottom)
    {
        board->renderActiveBand(0, top, bottom);
        board->waitActiveBand();
        return board->activeBand();
    }

    std::unique_ptr<Board> board;
    std::vector<float> full;
};

TEST_F(ActiveBand, BandRowsAreTheFullResolutionRows)
{
    coarse();
    EXPECT_TRUE(board->activeBandMode.load());
    const int W = board->faceWidthUnits(0);
    // The coarse grid alone cannot hold them.
    EXPECT_EQ(board->grids[0].columns(), W / 2);
    auto band = bandOf(9, 30);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->start, 9);
    EXPECT_EQ(band->end, 30);
    EXPECT_EQ(band->width, W);
    EXPECT_EQ(board->activeBandStart.load(), 9);
    EXPECT_EQ(board->activeBandEnd.load(), 30);
    EXPECT_FALSE(board->bandRenderRunning.load());
    const std::vector<float> expected(full.begin() + 9 * W, full.begin() + 30 * W);
    // The relief is there, with its detail.
    EXPECT_GT(std::set<float>(expected.begin(), expected.end()).size(), 20u);
    EXPECT_EQ(band->z, expected);
    EXPECT_EQ(band->row(9)[5], full[9 * W + 5]);
    EXPECT_EQ(band->row(8), nullptr);
    EXPECT_EQ(band->row(30), nullptr);
}

TEST_F(ActiveBand, CutsOfTheWorkingGridShowInTheBand)
{
    coarse();
    FaceGrid& g = board->grids[0];
    // A cell cut through, and a drill of a carving that merged no relief.
    g.z[5 * g.columns() + 3] = -1;
    g.z[6 * g.columns() + 25] = 900;
    g.owner[6 * g.columns() + 25] = 7;
    auto band = bandOf(8, 16);
    ASSERT_TRUE(band);
    for (int r : {10, 11})
        for (int c : {6, 7})
            EXPECT_EQ(band->row(r)[c], -1) << r << "," << c;
    for (int r : {12, 13})
        for (int c : {50, 51})
            EXPECT_EQ(band->row(r)[c], 900) << r << "," << c;
    // The relief elsewhere keeps its own depths.
    EXPECT_EQ(band->row(12)[10], full[12 * 64 + 10]);
}

TEST_F(ActiveBand, NewerRequestReplacesTheOneInFlight)
{
    coarse();
    board->renderActiveBand(0, 0, 20);
    const int first = board->activeBandSerial.load();
    auto band = bandOf(20, 40);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->start, 20);
    EXPECT_EQ(band->end, 40);
    // The first request's render arrives too late.
    auto stale = std::make_shared<Board::ActiveBand>(*band);
    stale->start = 0;
    EXPECT_FALSE(board->publishActiveBand(first, stale));
    EXPECT_EQ(board->activeBand()->start, 20);
}

TEST_F(ActiveBand, SameRowsAreNotRenderedAgain)
{
    coarse();
    auto band = bandOf(4, 12);
    ASSERT_TRUE(band);
    const int serial = board->activeBandSerial.load();
    board->renderActiveBand(0, 4, 12);
    EXPECT_EQ(board->activeBandSerial.load(), serial);
    EXPECT_EQ(board->activeBand(), band);
}

TEST_F(ActiveBand, RequestIsClampedToTheFace)
{
    coarse();
    auto band = bandOf(-10, 1000);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->start, 0);
    EXPECT_EQ(band->end, board->faceHeightUnits(0));
    EXPECT_EQ(band->z, full);
}

TEST_F(ActiveBand, NoBandAtFullResolution)
{
    EXPECT_FALSE(board->activeBandMode.load());
    board->renderActiveBand(0, 0, 20);
    board->waitActiveBand();
    EXPECT_FALSE(board->activeBand());
    EXPECT_FALSE(board->bandRenderRunning.load());
    // Back to full resolution, the mode ends with the band.
    coarse();
    ASSERT_TRUE(bandOf(0, 20));
    ASSERT_TRUE(board->setResolutionSubsampleFactor(1, false));
    EXPECT_FALSE(board->activeBandMode.load());
    EXPECT_FALSE(board->activeBand());
}

TEST_F(ActiveBand, NextRenderDropsTheBand)
{
    coarse();
    ASSERT_TRUE(bandOf(0, 20));
    board->render(false, false);
    EXPECT_FALSE(board->activeBand());
    EXPECT_EQ(board->activeBandStart.load(), 0);
    EXPECT_EQ(board->activeBandEnd.load(), 0);
    // The same rows may be asked for again.
    EXPECT_TRUE(bandOf(0, 20));
}

TEST_F(ActiveBand, StoppedBandIsThrownAwayAndRedoneAlike)
{
    coarse();
    const int W = board->faceWidthUnits(0);
    const std::vector<float> expected(full.begin() + 4 * W, full.begin() + 40 * W);
    // How often a whole band asks whether to stop: at least once a row.
    int asked = 0;
    auto whole = ActiveBandRender::renderBand(*board, 0, 4, 40, [&] {
        ++asked;
        return false;
    });
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->z, expected);
    ASSERT_GE(asked, 36);
    // Stopped at the first question, in the relief's rows, in the last row:
    // no band at all, never a half-made one.
    for (int at : {0, 1, asked / 3, asked / 2, asked - 1}) {
        int n = 0;
        auto band = ActiveBandRender::renderBand(*board, 0, 4, 40, [&] { return n++ >= at; });
        EXPECT_FALSE(band) << "stopped at question " << at;
        // No row is worked past the answer: the question comes again only
        // on the way out (the transform, the layer loop, the band's rows).
        EXPECT_LE(n - (at + 1), 4) << "stopped at question " << at;
    }
    // Through the board: an edit stops the render in flight; the band on
    // show stays whole (here none), and the rows asked again come out as an
    // unstopped render makes them.
    board->renderActiveBand(0, 4, 40);
    board->settleActiveBand();
    EXPECT_FALSE(board->bandRenderRunning.load());
    if (auto shown = board->activeBand()) {
        EXPECT_EQ(shown->z, expected);
    }
    board->renderActiveBandAgain();
    board->waitActiveBand();
    auto again = board->activeBand();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->start, 4);
    EXPECT_EQ(again->z, expected);
}

TEST_F(ActiveBand, FreedWithTheBoard)
{
    coarse();
    ASSERT_TRUE(bandOf(0, 20));
    board->freeActiveBand();
    EXPECT_FALSE(board->activeBand());
    // A band render still on its way when the board closes.
    board->renderActiveBand(0, 10, 40);
    board.reset();
    SUCCEED();
}

} // namespace
