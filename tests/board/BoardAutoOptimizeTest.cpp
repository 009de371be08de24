// Auto Optimize on a board whose face maps are set by hand as a render
// would leave them: the optimisation level, the feather of a relief inside
// another raster and the draft of a relief with steep walls, each change
// recorded so that the whole run is one step or nothing.
#include "board/Board.h"
#include "board/BoardRenderService.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "support/NullRenderService.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <memory>

namespace {

// Merges a raster as its whole rectangle, less the cells listed as holes.
class RectRenderer : public NullRenderService {
public:
    RectRenderer() { BoardRenderService::setInstance(this); }
    ~RectRenderer() override { BoardRenderService::setInstance(nullptr); }
    void mergeAlone(Board* board, Carving* c, int face, float* z, unsigned short* owner) override
    {
        const int columns = board->gridColumns(face);
        for (int r = c->renderY; r < c->renderY + c->renderHeight; ++r)
            for (int col = c->renderX; col < c->renderX + c->renderWidth; ++col)
                if (!holes.contains(QPoint(col, r))) {
                    owner[qsizetype(r) * columns + col] = quint16(c->renderId);
                    z[qsizetype(r) * columns + col] = 16;
                }
    }
    QList<QPoint> holes;
};

class AutoOptimize : public ::testing::Test {
protected:
    AutoOptimize()
    {
        board->setUndo(&history);
        EXPECT_EQ(board->resolutionShift, 0);
    }

    // A relief pattern carving placed as the last render left it: render
    // index `id`, raster rectangle (x, y, w, h), already optimised, no
    // feather and no draft unless a test sets them.
    Carving* relief(int id, int x, int y, int w, int h)
    {
        auto* c = new Carving(board.get(), 0, Carving::PatternCarving);
        const unsigned short value = 1;
        c->pattern = Pattern(QStringLiteral("r"), 1, 1, &value, 1, 0, 0, 1, 1);
        c->renderId = id;
        c->renderX = x;
        c->renderY = y;
        c->renderWidth = w;
        c->renderHeight = h;
        c->optLevel = 100;
        c->draft = 1;
        return c;
    }
    // Marks every cell of the rectangle as set by the carving.
    void own(const Carving* c, int x0, int y0, int x1, int y1)
    {
        FaceGrid& g = board->grids[0];
        for (int r = y0; r < y1; ++r)
            for (int col = x0; col < x1; ++col)
                g.owner[qsizetype(r) * g.columns() + col] = quint16(c->renderId);
    }
    void setZ(int col, int row, float z)
    {
        FaceGrid& g = board->grids[0];
        g.z[qsizetype(row) * g.columns() + col] = z;
    }

    RectRenderer renderer;
    Undo history{50};
    std::unique_ptr<Board> board = std::make_unique<Board>(32, 256, 256, 24, Board::Inches, QString(), false,
                                                           false, false, false);
};

} // namespace

TEST_F(AutoOptimize, NothingToChangeLeavesNoCheckPoint)
{
    Carving* c = relief(1, 10, 10, 20, 20);
    c->selected = true;
    history.checkPoint(QStringLiteral("Earlier"));
    const qsizetype events = history.events.size();
    const int position = history.position;
    EXPECT_EQ(board->autoOptimize(Board::Face0), 0);
    EXPECT_EQ(history.events.size(), events);
    EXPECT_EQ(history.position, position);
}

TEST_F(AutoOptimize, AReliefLosesItsFeatherOnlyWhenWhollyInsideAnotherRaster)
{
    // The inner relief's 50 x 50 cells; the outer raster leaves `holes` of
    // them uncovered: 49 is 1.96 %, 50 is 2 %.
    for (const int holes : {0, 49, 50}) {
        SCOPED_TRACE(holes);
        board = std::make_unique<Board>(32, 256, 256, 24, Board::Inches, QString(), false, false, false, false);
        board->setUndo(&history);
        Carving* outer = relief(1, 0, 0, 120, 120);
        Carving* inner = relief(2, 20, 20, 49, 49);
        inner->feather = 6;
        own(outer, 0, 0, 120, 120);
        own(inner, 20, 20, 70, 70);
        renderer.holes.clear();
        for (int k = 0; k < holes; ++k)
            renderer.holes.append(QPoint(20 + k % 50, 20 + k / 50));
        EXPECT_EQ(board->carvingInsideRaster(inner, outer, Board::Face0), holes < 50);
        EXPECT_EQ(board->autoOptimizeCarvings({inner}, Board::Face0), holes < 50 ? 1 : 0);
        EXPECT_EQ(inner->feather, holes < 50 ? 0 : 6);
        // A raster is never inside itself, nor is a bigger one inside a smaller.
        EXPECT_FALSE(board->carvingInsideRaster(outer, inner, Board::Face0));
    }
}

TEST_F(AutoOptimize, AReliefHiddenUnderAnotherCarvingIsNeitherInsideNorWalled)
{
    Carving* outer = relief(1, 0, 0, 120, 120);
    Carving* covered = relief(2, 20, 20, 30, 30);
    covered->feather = 4;
    covered->draft = 0;
    own(outer, 0, 0, 120, 120); // every cell belongs to the outer relief
    for (int k = 0; k < 20; ++k)
        setZ(20 + 2 * k, 19, 2000);
    EXPECT_FALSE(board->carvingInsideRaster(covered, outer, Board::Face0));
    EXPECT_FALSE(board->carvingHasVerticalWall(covered, Board::Face0));
    EXPECT_EQ(board->autoOptimizeCarvings({covered}, Board::Face0), 0);
    EXPECT_EQ(covered->feather, 4);
    EXPECT_EQ(covered->draft, 0);
}

TEST_F(AutoOptimize, AWedgeTabGetsTheOptimisationLevelAndNothingElse)
{
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    ASSERT_TRUE(c->placeTab(4, 4, 4, Carving::TabWedge));
    c->optLevel = 0;
    c->feather = 3;
    c->draft = 0;
    c->renderId = 1;
    c->renderWidth = c->renderHeight = 20;
    own(c, 0, 0, 20, 20);
    for (int k = 0; k < 10; ++k)
        setZ(2 * k, 5, 4000);
    EXPECT_EQ(board->autoOptimizeCarvings({c}, Board::Face0), 1);
    EXPECT_EQ(c->optLevel, 100);
    EXPECT_EQ(c->feather, 3);
    EXPECT_EQ(c->draft, 0);
}

TEST_F(AutoOptimize, SixSteepStepsGiveASmallDraftAndFiveDoNot)
{
    for (const int steps : {5, 6}) {
        SCOPED_TRACE(steps);
        board = std::make_unique<Board>(32, 256, 256, 24, Board::Inches, QString(), false, false, false, false);
        board->setUndo(&history);
        // (20 + 20) / 20 is below 6: six steps are needed.
        Carving* c = relief(1, 10, 10, 20, 20);
        c->draft = 0;
        own(c, 10, 10, 31, 31);
        // Tall cells just above the carving's range, each seen by one of its cells.
        for (int k = 0; k < steps; ++k)
            setZ(10 + 2 * k, 9, 60);
        // A step just under the limit does not count.
        setZ(30, 9, 59.5f);
        EXPECT_EQ(board->carvingHasVerticalWall(c, Board::Face0), steps == 6);
        c->selected = true;
        EXPECT_EQ(board->autoOptimize(Board::Face0), steps == 6 ? 1 : 0);
        EXPECT_EQ(c->draft, steps == 6 ? 1 : 0);
    }
}

TEST_F(AutoOptimize, ChangesOfOneRunUndoAsOneStep)
{
    Carving* a = relief(1, 10, 10, 20, 20);
    Carving* b = relief(2, 60, 10, 20, 20);
    a->optLevel = 40;
    b->optLevel = 70;
    a->selected = b->selected = true;
    history.checkPoint(QStringLiteral("Auto Optimize"));
    EXPECT_EQ(board->autoOptimize(Board::Face0), 2);
    EXPECT_EQ(a->optLevel, 100);
    EXPECT_EQ(b->optLevel, 100);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(a->optLevel, 40);
    EXPECT_EQ(b->optLevel, 70);
}
