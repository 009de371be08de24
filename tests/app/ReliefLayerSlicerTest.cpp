// The board's relief slicing as the program installs it: the board hands its
// rendered relief to the generators' layer slicer and gets back what slicing
// that relief directly gives; its releases are safe to repeat.
#include "app/AppServices.h"

#include "board/Board.h"
#include "board/BoardLayerSlicer.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "generators/LayerSlicer.h"
#include "geometry/Path.h"
#include "patterns/Pattern.h"
#include "render/SoloRelief.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A stepped pyramid of 40 x 30 cells, four levels, cut 32 units deep with a
// rise of 16 units.
Carving* pyramid(Board& board)
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->name = QStringLiteral("pyramid");
    c->pattern = Pattern(QStringLiteral("p"));
    c->pattern.body = new Pattern::Data(40, 30, nullptr, true);
    c->pattern.body->depth = 4;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            c->pattern.body->grid[y * 40 + x] = float(1 + std::min({x, y, 39 - x, 29 - y}) / 4 % 4);
    c->currentCut->depth = 32;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 16;
    return c;
}

bool samePath(const Path& a, const Path& b)
{
    if (a.startX() != b.startX() || a.startY() != b.startY() || a.stepCount() != b.stepCount())
        return false;
    return std::equal(a.steps(), a.steps() + a.stepCount(), b.steps());
}

class ReliefLayerSlicer : public ::testing::Test {
protected:
    ReliefLayerSlicer() : board(128, 256, 128, 64, Board::Inches, "s", false, false, false, false)
    {
        AppServices::installModelServices();
        board.renderDeferral = 1;
        spec.thickness = 2.0 / 128;
        spec.maxLayers = 64;
    }

    Board board;
    LayerSliceSpec spec;
};

TEST_F(ReliefLayerSlicer, TheBoardsSlicingIsTheRenderedReliefsSlicing)
{
    BoardLayerSlicer* slicer = BoardLayerSlicer::instance();
    ASSERT_NE(slicer, nullptr);
    Carving* c = pyramid(board);

    // The relief as the board renders it alone, sliced directly.
    QList<LayerSlice> direct;
    {
        SoloRelief solo(board, {c});
        ASSERT_TRUE(solo.rendered());
        const QRect box = solo.bounds([](float, quint16 owner) { return owner != 0; });
        ASSERT_FALSE(box.isEmpty());
        const Pattern relief(board.faceSource(), solo.face(), box.x(), box.y(), box.width(), box.height(),
                             false);
        QString error;
        direct = LayerSlicer::slice(relief, spec, box.x(), box.y(), &error);
        ASSERT_GE(direct.size(), 2) << error.toStdString();
    }

    QList<LayerSlice> slices;
    double height = 0;
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(board.sliceRelief({c}, spec, slices, &height, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_GT(height, 0);
    EXPECT_DOUBLE_EQ(board.reliefHeight({c}), height);
    ASSERT_EQ(slices.size(), direct.size());
    for (int i = 0; i < slices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slices[i].z, direct[i].z);
        EXPECT_EQ(slices[i].pieces, direct[i].pieces);
        ASSERT_EQ(slices[i].paths.size(), direct[i].paths.size());
        for (int k = 0; k < slices[i].paths.size(); ++k)
            EXPECT_TRUE(samePath(*slices[i].paths[k], *direct[i].paths[k])) << "outline " << k;
    }
    // The lowest layer is outlined round the whole carving, where it lies.
    const Path* base = slices[0].paths[0];
    EXPECT_NEAR(base->minX(), c->renderX, 1);
    EXPECT_NEAR(base->maxX() - base->minX(), 41, 1);

    // Released once by the slicer that made them; again is harmless.
    slicer->free(slices);
    EXPECT_TRUE(slices.isEmpty());
    slicer->free(slices);
    EXPECT_TRUE(slices.isEmpty());
    LayerSlicer::free(direct);
}

TEST_F(ReliefLayerSlicer, TheSlicersReasonReachesTheBoard)
{
    Carving* c = pyramid(board);
    spec.minPieceArea = 1000;
    QList<LayerSlice> slices;
    double height = 0;
    QString error;
    EXPECT_FALSE(board.sliceRelief({c}, spec, slices, &height, error));
    EXPECT_TRUE(slices.isEmpty());
    EXPECT_EQ(error,
              QStringLiteral(
                  "Slicing produced no layers -- try a thinner material or a smaller minimum piece size."));
    EXPECT_GT(height, 0);
}

} // namespace
