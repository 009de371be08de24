// The primitive cuts: point routs with and without a bit, the scaled rout at
// the working resolution, edge routs, drills and keyholes.
#include "render/RasterTools.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "render/ThroughMask.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rastertoolstest {

namespace {

// Checks the raster cuts on small blank boards by reading back the depth and owner maps of a face.
// The tests build a board at a chosen working factor, run a cut with a Bit or without one, and
// compare the changed cells with values worked out from the bit's stamp. Later groups hide the
// part of a face on one side of an outline, and check that a depth snapshot still answers as
// before the cuts. Cuts take units while the maps are indexed in working cells, depths are stored
// in sixteenths of a unit, and -1 marks a cell cut through.
std::unique_ptr<Board> faceBoard(int w, int h, int factor = 1)
{
    auto board = std::make_unique<Board>(128, w, h, 40, Board::Inches, "t", false, false, false, false);
    board->setResolutionSubsampleFactor(factor, false);
    return board;
}

// Takes working cells, not units, and does no range check, so a test at factor 4 must pass 3 for
// unit 13. The row is widened before the multiplication, and the returned reference lets a test
// write a cell as well as read it.
float& z(Board& board, int face, int column, int row)
{
    FaceGrid& g = board.grids[face];
    return g.z[static_cast<qsizetype>(row) * g.columns() + column];
}

// The working cells that are no longer 0.
std::set<std::pair<int, int>> touched(Board& board, int face)
{
    std::set<std::pair<int, int>> cells;
    FaceGrid& g = board.grids[face];
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            if (g.z[static_cast<qsizetype>(r) * g.columns() + c] != 0)
                cells.insert({c, r});
    return cells;
}

// The map holds sixteenths of a unit, so a depth of 2 gives 32. The -1 that follows takes 16 off
// and leaves owner 5 in place, although the call passes 6. The -3 would give 16 - 48 = -32, which
// stops at 0, and the cell then loses its owner.
TEST(RasterTools, PointRoutWithANegativeDepthMakesTheCellShallower)
{
    auto board = faceBoard(8, 8);
    RasterTools::rout(*board, 3, 3, 2, 5, nullptr, 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 3, 3), 32);
    EXPECT_EQ(board->grids[0].ownerAt(3, 3), 5);
    RasterTools::rout(*board, 3, 3, -1, 6, nullptr, 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 3, 3), 16);
    EXPECT_EQ(board->grids[0].ownerAt(3, 3), 5);
    RasterTools::rout(*board, 3, 3, -3, 6, nullptr, 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 3, 3), 0);
    EXPECT_EQ(board->grids[0].ownerAt(3, 3), 0);
    // Off the face: nothing.
    RasterTools::rout(*board, 8, 3, 2, 5, nullptr, 0);
    RasterTools::rout(*board, -1, 3, 2, 5, nullptr, 0);
    EXPECT_TRUE(touched(*board, 0).empty());
}

// The through cell holds -1. rout compares the stored depth as an unsigned 16-bit number, so -1
// reads as 65535 and the cut is not deeper, while routScaled compares signed values and overwrites
// it. The calls also take depth differently: 3 units for rout, 48 sixteenths for routScaled.
TEST(RasterTools, ThroughCellsResistTheRoutButNotTheScaledRout)
{
    auto board = faceBoard(16, 16);
    Bit bit(QStringLiteral("flat"), Bit::Straight, 5.0f / 128, 0, 0);
    z(*board, 0, 8, 8) = -1;
    RasterTools::rout(*board, 8, 8, 3, 4, &bit, 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 8, 8), -1);
    // The flat stamp holds 1 here, so the neighbour gets 16 * 3 - 1 + 1 = 48. The + 1 cancels that
    // base value, which stamps need because a 0 in them means outside the bit.
    EXPECT_FLOAT_EQ(z(*board, 0, 9, 8), 48);
    EXPECT_EQ(board->grids[0].ownerAt(9, 8), 4);
    RasterTools::routScaled(*board, 8, 8, 48, 4, &bit, 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 8, 8), 48);
}

// With centre 5 and a reach of 8, an unclipped sweep would start at unit -3 and visit 1, 5, 9 and
// 13 on the face. Clipping first moves the start to 0, so it visits 0, 4, 8 and 12 and samples
// other points of the stamp.
TEST(RasterTools, ScaledRoutStepsByTheFactorFromTheFirstClippedCell)
{
    auto board = faceBoard(64, 64, 4);
    Bit bit(QStringLiteral("ball"), Bit::BallnoseType, 20.0f / 128, 0, 0);
    int R = -1;
    const float* data = bit.getData(128, &R, 16);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(R, 9);
    const int side = 2 * R + 1;
    // n = 8; rows and columns from 0 (5 - 8 clipped): offsets -5, -1, 3, 7.
    RasterTools::routScaled(*board, 5, 5, 1000, 9, &bit, 0);
    std::set<std::pair<int, int>> expected;
    for (int r = 0; r <= 12; r += 4)
        for (int c = 0; c <= 12; c += 4)
            if (data[(r - 5 + R) * side + (c - 5 + R)] != 0)
                expected.insert({c >> 2, r >> 2});
    // The depth of 1000 is large enough that the expected set depends only on which stamp entries
    // are not 0. The corner sample lies 5 units before the centre, which is row and column 0 - 5 +
    // 9 = 4 of the 19-wide stamp.
    EXPECT_EQ(touched(*board, 0), expected);
    EXPECT_FLOAT_EQ(z(*board, 0, 0, 0), 1000 - data[(0 - 5 + R) * side + (0 - 5 + R)] + 1);
}

// The switch is read once a process: the case runs in a child.
TEST(RasterToolsDeathTest, FastBitScanCutsOnlyTheRingsThatReach)
{
    // This style starts the test binary afresh for the child instead of just forking, so the child
    // can set the variable before the switch has been read. A plain fork would inherit a value
    // read by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes tell the checks apart: 10 is an unsuitable stamp, 11 a cell cut beyond ring
    // 2, 12 no cut at all and 13 a cut by the shallow rout. A ring is the larger of the column and
    // row distances from the centre. The depth is int(rings[3]) - 1, so depth - rings[3] + 1
    // cannot rise above 0 and ring 3 stays untouched.
    EXPECT_EXIT(
        {
            setenv("HB_FAST_BITSCAN", "1", 1);
            auto board = faceBoard(32, 32);
            Bit bit(QStringLiteral("ball"), Bit::BallnoseType, 12.0f / 128, 0, 0);
            int R = -1;
            bit.getData(128, &R, 16);
            const QList<float> rings = bit.ringMinimum();
            // Deep enough for ring 2 but not ring 3.
            const int depth = static_cast<int>(rings[3]) - 1;
            if (R < 4 || !(depth - rings[2] + 1 > 0))
                std::exit(10);
            RasterTools::routScaled(*board, 16, 16, depth, 1, &bit, 0);
            for (const auto& [c, r] : touched(*board, 0))
                if (std::max(std::abs(c - 16), std::abs(r - 16)) > 2)
                    std::exit(11);
            if (touched(*board, 0).empty())
                std::exit(12);
            // Too shallow for every ring: nothing.
            auto other = faceBoard(32, 32);
            RasterTools::routScaled(*other, 16, 16, static_cast<int>(rings[0]) - 1, 1, &bit, 0);
            std::exit(touched(*other, 0).empty() ? 0 : 13);
        },
        ::testing::ExitedWithCode(0), "");
}

// Edges 1 and 4 are the top and bottom rows, 2 and 5 the left and right columns, and 0 and 3 cut
// nothing. The span from -5 to 100 runs past both ends of the 40 by 20 face and is clipped,
// leaving 40 cells along a row or 20 along a column.
TEST(RasterTools, EdgeRoutsFollowTheirEdgeOfTheTopFace)
{
    Bit bit(QStringLiteral("flat"), Bit::Straight, 3.0f / 128, 0, 0);
    int R = -1;
    const float* data = bit.getData(128, &R, 16);
    ASSERT_EQ(R, 1);
    // With an inset of 0 the bit's centre runs along the edge cells themselves, so the middle
    // entry of the 3 by 3 stamp gives their depth.
    const float expected = 16 * 2 - data[R * 3 + R] + 1;
    const struct {
        int edge;
        int cells;
        int column; // -1: a row
        int row;
    } cases[] = {{0, 0, 0, 0}, {3, 0, 0, 0}, {1, 40, -1, 0}, {4, 40, -1, 19}, {2, 20, 0, -1}, {5, 20, 39, -1}};
    for (const auto& c : cases) {
        auto board = faceBoard(40, 20);
        RasterTools::edgeRout(*board, -5, 100, 2, &bit, c.edge, 0, 7);
        const auto cells = touched(*board, 0);
        EXPECT_EQ(static_cast<int>(cells.size()), c.cells) << c.edge;
        for (const auto& [column, row] : cells) {
            if (c.column < 0)
                EXPECT_EQ(row, c.row) << c.edge;
            else
                EXPECT_EQ(column, c.column) << c.edge;
            EXPECT_FLOAT_EQ(z(*board, 0, column, row), expected);
        }
        for (int f = 1; f < Board::FaceCount; ++f)
            EXPECT_TRUE(touched(*board, f).empty());
    }
    // An inset beyond the radius: the first cells lie outside the bit.
    auto board = faceBoard(40, 20);
    // With an inset of 3 and a radius of 1, rows 0 and 1 lie 3 and 2 units from the bit's centre
    // and stay 0. Row 2 lies 1 unit away, so it takes the entry one step from the middle of the
    // stamp, data[3].
    RasterTools::edgeRout(*board, 0, 1, 2, &bit, 1, R + 2, 7);
    EXPECT_FLOAT_EQ(z(*board, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 0, 1), 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 0, 2), 16 * 2 - data[R * 3] + 1);
}

// A drill radius of 0 marks the single cell under the point, at 16 * 3 = 48. Radius 2 covers the
// cells with dx * dx + dy * dy <= 4: 5 in the middle row, 3 in each row beside it and 1 in each
// outer row, 13 in all.
TEST(RasterTools, DrillsAndKeyholes)
{
    auto board = faceBoard(32, 32);
    RasterTools::drill(*board, 10, 10, 3, 0, 2, 0);
    EXPECT_EQ(touched(*board, 0), (std::set<std::pair<int, int>>{{10, 10}}));
    EXPECT_FLOAT_EQ(z(*board, 0, 10, 10), 48);
    RasterTools::drill(*board, 20, 20, 1, 2, 2, 0);
    EXPECT_EQ(touched(*board, 0).size(), 1u + 13u);

    // Coincident points: only the entry hole.
    auto keyed = faceBoard(32, 32);
    Bit entry(QStringLiteral("entry"), Bit::Straight, 4.0f / 128, 0, 0);
    RasterTools::keyhole(*keyed, 10, 10, &entry, 10, 10, nullptr, 2, 3, 0);
    EXPECT_EQ(touched(*keyed, 0).size(), 13u); // the disc of radius 2
    // A slot of length 5 routs at t = 0 to 4.
    auto slot = faceBoard(32, 32);
    // Without a bit the slot marks one cell a step, which makes the steps themselves visible. The
    // far end, column 15, is not cut.
    RasterTools::keyhole(*slot, 10, 10, nullptr, 15, 10, nullptr, 2, 3, 0);
    EXPECT_EQ(touched(*slot, 0), (std::set<std::pair<int, int>>{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}));
}

// The stamps against the plain rule, cell by cell: every unit of the stamp
// that has a working cell is compared there, at the face's edges and corners
// and past them, on faces whose size is no multiple of the working cell's,
// over cells already deeper, shallower and through.
TEST(RasterTools, StampsWriteWhatThePlainRuleWritesUpToEveryEdge)
{
    struct Plain {
        Board& board;
        int face;
        // The cell of a unit, as the rule addresses it; -1 off the face.
        qsizetype cell(int x, int y) const
        {
            const FaceGrid& g = board.grids[face];
            const int s = board.resolutionShift;
            // Both checks are needed. A size such as 37 units is no multiple of 2 or 4, so a unit
            // can be on the face while its shifted column or row falls past the end of the grid.
            if (x < 0 || y < 0 || x >= board.faceWidthUnits(face) || y >= board.faceHeightUnits(face) ||
                (x >> s) >= g.columns() || (y >> s) >= g.rows())
                return -1;
            return qsizetype(y >> s) * g.columns() + (x >> s);
        }
    };
    // Every seventh cell is through and the rest lie between 0 and 199. The cuts below go to about
    // 144 and 150, so they meet deeper cells as well as shallower ones. The fill gives owners 0 to
    // 4, so owner 7 can only come from the rout.
    const auto fill = [](Board& board, int face) {
        FaceGrid& g = board.grids[face];
        for (qsizetype k = 0; k < qsizetype(g.columns()) * g.rows(); ++k) {
            g.z[k] = k % 7 == 0 ? -1.0f : float((k * 37) % 200);
            g.owner[k] = quint16(k % 5);
        }
    };
    Bit flat(QStringLiteral("flat"), Bit::Straight, 5.0f / 128, 0, 0);
    Bit ball(QStringLiteral("ball"), Bit::BallnoseType, 20.0f / 128, 0, 0);
    for (int factor : {1, 2, 4})
        for (Bit* bit : {&flat, &ball}) {
            int R = -1;
            const float* data = bit->getData(128, &R, 16);
            ASSERT_NE(data, nullptr);
            const int side = 2 * R + 1;
            const int W = 37, H = 29;
            // The points take in the middle, corners and edges, then centres off the face. At row
            // -R the last stamp row just reaches row 0, at H + R - 1 the first just reaches row
            // 28, and at column -R - 1 the stamp misses the face by one unit, so the map must stay
            // as filled.
            for (const QPoint at : {QPoint(18, 14), QPoint(0, 0), QPoint(2, 27), QPoint(36, 1), QPoint(35, 28),
                                    QPoint(-3, 10), QPoint(W + 2, 5), QPoint(10, -R), QPoint(10, H + R - 1),
                                    QPoint(-R - 1, 3)}) {
                const std::string where = "factor " + std::to_string(factor) + ", bit " + (bit == &flat ? "flat" : "ball") +
                                          " at " + std::to_string(at.x()) + "," + std::to_string(at.y());
                // rout: depth in sixteenths, deepening by the unsigned reading.
                {
                    auto board = faceBoard(W, H, factor);
                    fill(*board, 0);
                    auto want = faceBoard(W, H, factor);
                    fill(*want, 0);
                    RasterTools::rout(*board, at.x(), at.y(), 9, 7, bit, 0);
                    const Plain plain{*want, 0};
                    FaceGrid& g = want->grids[0];
                    // Above factor 1 several units fall on one working cell. They are compared in
                    // turn, so the deepest wins, and the strict comparison leaves the owner alone
                    // on a tie.
                    for (int i = -R; i <= R; ++i)
                        for (int j = -R; j <= R; ++j) {
                            const float P = data[(i + R) * side + (j + R)];
                            const qsizetype k = plain.cell(at.x() + j, at.y() + i);
                            // The depth is cut to a whole number here, while the scaled rout
                            // further down keeps its fraction. Both maps are compared exactly, so
                            // this difference matters.
                            const int u = static_cast<int>(16 * 9 - P + 1);
                            if (P != 0 && k >= 0 && u > 0 && quint16(int(g.z[k])) < u) {
                                g.z[k] = float(u);
                                g.owner[k] = 7;
                            }
                        }
                    const qsizetype n = qsizetype(g.columns()) * g.rows();
                    for (qsizetype k = 0; k < n; ++k) {
                        ASSERT_EQ(board->grids[0].z[k], g.z[k]) << where << ", rout, cell " << k;
                        ASSERT_EQ(board->grids[0].owner[k], g.owner[k]) << where << ", rout, cell " << k;
                    }
                }
                // routScaled: every factor-th unit from the first on the face.
                {
                    auto board = faceBoard(W, H, factor);
                    fill(*board, 0);
                    auto want = faceBoard(W, H, factor);
                    fill(*want, 0);
                    RasterTools::routScaled(*board, at.x(), at.y(), 150, 3, bit, 0);
                    const Plain plain{*want, 0};
                    FaceGrid& g = want->grids[0];
                    // The reach is rounded down to a multiple of the factor: radius 9 at factor 2
                    // gives 8, so a centre at 0 visits 0, 2, 4, 6 and 8.
                    const int n = R - R % factor;
                    for (int row = std::max(0, at.y() - n); row <= std::min(H - 1, at.y() + n); row += factor)
                        for (int column = std::max(0, at.x() - n); column <= std::min(W - 1, at.x() + n);
                             column += factor) {
                            const float P = data[(row - at.y() + R) * side + (column - at.x() + R)];
                            const qsizetype k = plain.cell(column, row);
                            const float u = 150 - P + 1;
                            // The comparison is signed, so a through cell at -1 is overwritten by
                            // a positive depth, unlike in the rout above.
                            if (P != 0 && k >= 0 && u > 0 && u > g.z[k]) {
                                g.z[k] = u;
                                g.owner[k] = 3;
                            }
                        }
                    const qsizetype cells = qsizetype(g.columns()) * g.rows();
                    for (qsizetype k = 0; k < cells; ++k) {
                        ASSERT_EQ(board->grids[0].z[k], g.z[k]) << where << ", scaled rout, cell " << k;
                        ASSERT_EQ(board->grids[0].owner[k], g.owner[k]) << where << ", scaled rout, cell " << k;
                    }
                }
            }
        }
}

// At factor 4 units are shifted right by 2: column 13 becomes 3 and row 2 becomes 0. Sixteen units
// give 4 cells a side, so index 3 is the last.
TEST(RasterTools, WritesGoToTheWorkingCell)
{
    auto board = faceBoard(16, 16, 4);
    RasterTools::drill(*board, 13, 2, 1, 0, 1, 0);
    EXPECT_EQ(touched(*board, 0), (std::set<std::pair<int, int>>{{3, 0}}));
    // The corner unit of the face maps to the last working cell.
    RasterTools::rout(*board, 15, 15, 1, 1, nullptr, 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 3, 3), 16);
}

} // namespace

namespace {

// The four points go round the box and the first is not repeated; closed joins the last back to
// it. The vertices are appended straight to the list, so inList is set by hand, and closed is set
// before updateVertices so that the update works on a closed outline.
Carving* boxOutline(Board& board, double x, double y, double w, double h)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    return c;
}

// The box spans columns 10 to 30 and rows 5 to 15, so (20, 10) is inside and the two other probes
// are outside. Without a mask the hidden side is cut to -1 at once and takes renderId as its
// owner. On face 3 row y is found at 19 - y, so 10 becomes 9 and 2 becomes 17.
TEST(HidePiece, InsideAndOutsideAClosedOutline)
{
    for (bool inside : {true, false}) {
        auto board = faceBoard(40, 20);
        Carving* c = boxOutline(*board, 10, 5, 20, 10);
        c->renderId = 4;
        RasterTools::hidePiece(*board, c, inside, nullptr, false);
        const float in = inside ? -1 : 0;
        const float out = inside ? 0 : -1;
        EXPECT_FLOAT_EQ(z(*board, 0, 20, 10), in) << inside;
        EXPECT_FLOAT_EQ(z(*board, 0, 2, 2), out) << inside;
        EXPECT_FLOAT_EQ(z(*board, 0, 38, 18), out) << inside;
        EXPECT_EQ(board->grids[0].ownerAt(inside ? 20 : 2, inside ? 10 : 2), 4);
        // The opposite face, mirrored top to bottom.
        EXPECT_FLOAT_EQ(z(*board, 3, 20, 19 - 10), in) << inside;
        EXPECT_FLOAT_EQ(z(*board, 3, 2, 19 - 2), out) << inside;
    }
}

// The last argument picks the pass. With false the hidden cells are marked in the mask, one byte a
// cell and row by row, and the board is untouched. With true the cells still marked are cut, so
// clearing the entry for (20, 10) in between spares that cell while its neighbour goes through.
TEST(HidePiece, MaskMarksFirstAndCutsOnlyMarkedCells)
{
    auto board = faceBoard(40, 20);
    Carving* c = boxOutline(*board, 10, 5, 20, 10);
    c->renderId = 2;
    std::vector<unsigned char> mask(40 * 20, 0);
    RasterTools::hidePiece(*board, c, true, mask.data(), false);
    EXPECT_EQ(mask[10 * 40 + 20], 5);
    EXPECT_EQ(mask[2 * 40 + 2], 0);
    EXPECT_TRUE(touched(*board, 0).empty());
    mask[10 * 40 + 20] = 0;
    RasterTools::hidePiece(*board, c, true, mask.data(), true);
    EXPECT_FLOAT_EQ(z(*board, 0, 20, 10), 0);
    EXPECT_FLOAT_EQ(z(*board, 0, 21, 10), -1);
}

// The render list and renderId are filled by hand because no render runs here, and the scrap's
// expected owner is that renderId. With cutInner false the scrap is the outside of the box, so the
// middle keeps depth 0.
TEST(HidePiece, HiddenCutOutClearsItsScrapInTheThroughMask)
{
    auto board = faceBoard(40, 20);
    Carving* c = boxOutline(*board, 10, 5, 20, 10);
    c->cutOut = true;
    c->cutHidden = true;
    c->cutInner = false;
    c->renderId = 1;
    board->renderLists[0] = {c};
    ASSERT_TRUE(c->canCut()); // a closed box inside the face
    // The capture must exist before the mask is applied, or the line searched for below would be
    // missed.
    LogCapture log;
    ThroughMask::applyThroughMask(*board, 1);
    // The scrap outside the piece falls away on both faces.
    EXPECT_FLOAT_EQ(z(*board, 0, 2, 2), -1);
    EXPECT_EQ(board->grids[0].ownerAt(2, 2), 1);
    EXPECT_FLOAT_EQ(z(*board, 3, 2, 17), -1);
    EXPECT_FLOAT_EQ(z(*board, 0, 20, 10), 0);
    // A line with a scrap count of 0 does not pass, so the mask must report that it found cells to
    // drop.
    bool logged = false;
    for (const QString& line : log.lines())
        if (line.startsWith("applyThroughMask: proposed depth=0 scrap=") && !line.contains("scrap=0,"))
            logged = true;
    EXPECT_TRUE(logged) << log.lines().join("\n").toStdString();
}

} // namespace

namespace {

// Both ends lie 5 units beyond the face, so the open line divides it in two. It turns near row 12
// at column 20, between the probes at rows 2 and 18, and inside selects the part above the line.
TEST(HidePiece, OpenOutlineSpanningTheFaceAcross)
{
    for (bool inside : {true, false}) {
        auto board = faceBoard(40, 20);
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(-5, 8), QPointF(20, 12), QPointF(45, 8)}) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->updateVertices(false);
        c->renderId = 3;
        // An open outline of three points has a path to cut along.
        ASSERT_TRUE(c->pathList.count() > 0 || c->getSmPath()) << inside;
        RasterTools::hidePiece(*board, c, inside, nullptr, false);
        EXPECT_FLOAT_EQ(z(*board, 0, 20, 2), inside ? -1 : 0) << inside;
        EXPECT_FLOAT_EQ(z(*board, 0, 20, 18), inside ? 0 : -1) << inside;
    }
}

} // namespace

namespace {

// The line runs from above the face to below it and turns near column 16, between the probes at
// columns 2 and 38. Here inside selects the part on the left. No owner is read, so renderId is
// left alone.
TEST(HidePiece, OpenOutlineSpanningTheFaceDown)
{
    for (bool inside : {true, false}) {
        auto board = faceBoard(40, 20);
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(20, -5), QPointF(16, 10), QPointF(20, 25)}) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->updateVertices(false);
        // An open outline of three points has a path to cut along.
        ASSERT_TRUE(c->pathList.count() > 0 || c->getSmPath()) << inside;
        RasterTools::hidePiece(*board, c, inside, nullptr, false);
        EXPECT_FLOAT_EQ(z(*board, 0, 2, 10), inside ? -1 : 0) << inside;
        EXPECT_FLOAT_EQ(z(*board, 0, 38, 10), inside ? 0 : -1) << inside;
    }
}

} // namespace

namespace {

// A relief of its own depth at every cell, so that a snapshot cell read back
// tells where it came from.
void fillRelief(Board& board, int face)
{
    // The depths are multiples of 0.25, which a float holds exactly, so the tests can compare them
    // for equality. On the 256 by 192 board at factor 1 they run from 100 to 100 + 63.75 + 1432.5
    // = 1596.25.
    FaceGrid& g = board.grids[face];
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            z(board, face, c, r) = 100.0f + 0.25f * float(c) + 7.5f * float(r);
}

// The snapshot kept as the map is written answers, after any run of cuts,
// what a copy of the whole map taken first answers: at every cell, and for
// the block minima. It copies only the blocks the cuts reach.
TEST(ZSnapshotOnWrite, AnswersAsAWholeCopyAfterEveryCut)
{
    Bit ball(QStringLiteral("ball"), Bit::BallnoseType, 20.0f / 128, 0, 0);
    // A run for one index starts on fresh boards and repeats the earlier cuts first. A block must
    // be copied before its first cut and not again, since a second copy would hold depths already
    // cut. The edge rout has to stay last, because the whole-map check below goes by its position.
    const std::vector<std::pair<const char*, std::function<void(Board&)>>> cuts = {
        {"rout", [&](Board& b) { RasterTools::rout(b, 70, 40, 30, 3, &ball, 0); }},
        {"point rout", [](Board& b) { RasterTools::rout(b, 5, 150, 40, 3, nullptr, 0); }},
        {"scaled rout", [&](Board& b) { RasterTools::routScaled(b, 200, 100, 900, 3, &ball, 0); }},
        {"drill", [](Board& b) { RasterTools::drill(b, 150, 30, 25, 6, 3, 0); }},
        {"keyhole", [&](Board& b) { RasterTools::keyhole(b, 20, 20, &ball, 90, 120, &ball, 35, 3, 0); }},
        {"edge rout", [&](Board& b) { RasterTools::edgeRout(b, 0, 100, 20, &ball, 0, 4, 3); }},
    };
    for (int factor : {1, 2}) {
        for (size_t last = 0; last < cuts.size(); ++last) {
            auto copied = faceBoard(256, 192, factor);
            auto kept = faceBoard(256, 192, factor);
            fillRelief(*copied, 0);
            fillRelief(*kept, 0);
            // Both snapshots are taken after the relief is in place and before the first cut, so
            // they stand for the same depths.
            copied->takeZSnapshot(0);
            kept->takeZSnapshotOnWrite(0);
            ASSERT_TRUE(kept->holdsZSnapshot(0));
            EXPECT_FALSE(kept->holdsZSnapshot(3));
            // The cuts up to this one, on both boards.
            for (size_t k = 0; k <= last; ++k) {
                cuts[k].second(*copied);
                cuts[k].second(*kept);
            }
            const std::string at = std::string(cuts[last].first) + " factor " + std::to_string(factor);
            // This compares 64 by 52 points, and the assertion stops at the first difference
            // instead of reporting thousands.
            for (int y = 0; y < 192; y += 3)
                for (int x = 0; x < 256; x += 5)
                    ASSERT_EQ(kept->snapshotDepth(0, x, y), copied->snapshotDepth(0, x, y))
                        << at << " at " << x << ", " << y;
            for (int y = 0; y < 192; y += 17)
                for (int x = 0; x < 256; x += 23)
                    ASSERT_EQ(kept->zDepthCacheFloor(x, y, 9, Board::Face0),
                              copied->zDepthCacheFloor(x, y, 9, Board::Face0))
                        << at << " at " << x << ", " << y;
            // The cuts changed the map itself on both alike.
            EXPECT_EQ(touched(*kept, 0), touched(*copied, 0)) << at;
            // Only the edge rout, whose reach is not worked out, copies the whole map.
            const bool whole = last == cuts.size() - 1;
            // The snapshot is held either as a whole map in zSnapshot or as the copied blocks in
            // snapshotBlocks. Once a whole copy has been made the blocks must be gone, so the two
            // are not filled together.
            EXPECT_EQ(kept->zSnapshot.empty(), !whole) << at;
            EXPECT_EQ(kept->snapshotBlocks.empty(), whole) << at;
            if (!whole) {
                EXPECT_LT(kept->snapshotBlocks.size(), kept->snapshotBlockAt.size()) << at;
            }
            // After clearing, a read gives 0 rather than the current depth of the map.
            kept->clearZSnapshot();
            EXPECT_FALSE(kept->holdsZSnapshot(0));
            EXPECT_EQ(kept->snapshotDepth(0, 70, 40), 0);
        }
    }
}

// A cut before the snapshot is taken, or on another face, copies nothing.
TEST(ZSnapshotOnWrite, CutsElsewhereCopyNothing)
{
    // The first rout comes before a snapshot exists and the second goes to face 3. The last one
    // repeats the first at 60 units, 960 sixteenths against the 480 already there, so it does
    // deepen face 0 and must copy the blocks it reaches.
    Bit ball(QStringLiteral("ball"), Bit::BallnoseType, 20.0f / 128, 0, 0);
    auto board = faceBoard(256, 192);
    RasterTools::rout(*board, 70, 40, 30, 3, &ball, 0);
    board->takeZSnapshotOnWrite(0);
    RasterTools::rout(*board, 70, 40, 30, 3, &ball, 3);
    EXPECT_TRUE(board->snapshotBlocks.empty());
    EXPECT_TRUE(board->zSnapshot.empty());
    RasterTools::rout(*board, 70, 40, 60, 3, &ball, 0);
    EXPECT_FALSE(board->snapshotBlocks.empty());
}

} // namespace

} // namespace rastertoolstest
