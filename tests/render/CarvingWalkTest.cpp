// The face render's vector work: outlines cut themselves into the face after
// the reliefs, and cut-outs go through the board after everything else.
#include "render/BoardRenderer.h"
#include "render/RenderWalk.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"

#include <gtest/gtest.h>

namespace {

// Fixture for tests that carve one closed rectangle and then probe single cells of face 0. The
// carving keeps the address of the fixture's bit, which holds because each test's board is a local
// and is destroyed before the fixture's members.
class CarvingWalk : public ::testing::Test {
protected:
    CarvingWalk()
    {
        BoardRenderer::install();
        bit.description.toolType = Bit::Endmill;
        // Three units wide at the tests' 128 units per inch, so a cut reaches 1.5 units to either
        // side of the bit's centre.
        bit.description.diameter = 3 / 128.0f;
    }

    Carving* rectangle(Board& board, double x0, double y0, double x1, double y1)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        const QPointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const QPointF& p : corners) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = true;
        c->updateVertices(false);
        c->defaultCut->bit = &bit;
        c->defaultCut->depth = 2;
        return c;
    }

    // Takes board units and shifts them down to a cell of the row-major grid: at shift 1, (25, 10)
    // reads column 12 of row 5. The depth comes back in sixteenths of a unit.
    static float z(Board& board, int x, int y)
    {
        const FaceGrid& g = board.grids[0];
        const int s = board.resolutionShift;
        return g.z[static_cast<size_t>(y >> s) * g.columns() + (x >> s)];
    }
    static int owner(Board& board, int x, int y)
    {
        const FaceGrid& g = board.grids[0];
        const int s = board.resolutionShift;
        // The top bit is masked off, so only the low 15 bits are compared with a renderId.
        return g.owner[static_cast<size_t>(y >> s) * g.columns() + (x >> s)] & 0x7fff;
    }

    Bit bit;
};

} // namespace

TEST_F(CarvingWalk, OutlineRoutsIntoTheFace)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    Carving* c = rectangle(board, 10, 10, 40, 30);
    RenderWalk::renderFace(board, Board::Face0, false, nullptr);
    ASSERT_FALSE(board.grids[0].isEmpty());
    // (25, 10) lies on the rectangle's edge y = 10, and a depth of 2 units is stored as 32
    // sixteenths.
    EXPECT_FLOAT_EQ(z(board, 25, 10), 2 * 16.0f);
    EXPECT_EQ(owner(board, 25, 10), c->renderId);
    EXPECT_FLOAT_EQ(z(board, 25, 20), 0.0f) << "inside the outline";
    EXPECT_FLOAT_EQ(z(board, 50, 50), 0.0f);
}

TEST_F(CarvingWalk, HiddenOutlineLeavesTheFace)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    Carving* c = rectangle(board, 10, 10, 40, 30);
    c->hidden = true;
    RenderWalk::renderFace(board, Board::Face0, false, nullptr);
    EXPECT_FLOAT_EQ(z(board, 25, 10), 0.0f);
}

TEST_F(CarvingWalk, CutOutGoesThroughTheBoardOutsideTheOutline)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    Carving* c = rectangle(board, 10, 10, 40, 30);
    c->defaultCut->cutBit = &bit;
    c->defaultCut->clearTabs();
    // A tab would leave stock standing in the cut, while the probe at (25, 8) expects the full
    // thickness: 10 units, or 160 sixteenths.
    c->defaultCut->minimumTabs = 0;
    c->cutOut = true;
    c->cutInner = false;
    RenderWalk::renderFace(board, Board::Face0, false, nullptr);
    // The bit's centre runs one unit outside the outline.
    EXPECT_FLOAT_EQ(z(board, 25, 8), 10 * 16.0f);
    EXPECT_EQ(owner(board, 25, 8), c->renderId);
    EXPECT_FLOAT_EQ(z(board, 25, 20), 0.0f);
}
