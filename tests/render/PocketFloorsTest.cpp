// Pocket floors: the rows an outline crosses, the even-odd test with the
// deeper floor winning, the carvings that give no floor, and floors kept to
// their own face.
#include "render/BoardRenderer.h"
#include "render/PocketFloors.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingPocketData.h"
#include "constraints/Vertex.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A pocket with a constant depth in inches. Its regionPath() is empty, so the extent of a floor
// built from it can only come from the carving's own outline.
class FixedPocket : public CarvingPocketData {
public:
    explicit FixedPocket(double depth) : depth(depth) {}
    bool save(Fio*) const override { return true; }
    PathList regionPath(int, bool, bool) override { return {}; }
    double cutDepth() const override { return depth; }
    double depth;
};

// The corners are in board units but depth is in inches. At 128 units to the inch, a square from 8
// to 24 is an eighth of an inch wide.
Carving* pocketRectangle(Board& board, int face, double x0, double y0, double x1, double y1, double depth)
{
    auto* c = new Carving(&board, face, Carving::VectorOutline);
    const QPointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const QPointF& p : corners) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    c->pocketData = new FixedPocket(depth);
    return c;
}

// The z given here is the finished floor height in sixteenths of a unit, with no conversion from
// inches. The check does not stop the test, so after a refused outline the caller still goes on
// with whatever f holds.
PocketFloor floorOf(const QList<QPointF>& points, double z, int face = 0, int height = 64)
{
    PocketFloor f;
    EXPECT_TRUE(PocketFloors::floorFromOutline(points, z, face, height, &f));
    return f;
}

class Floors : public ::testing::Test {
protected:
    Floors() { BoardRenderer::install(); }
    Board board{128, 64, 64, 96, Board::Inches, "p", false, false, false, false};

    // Puts hand-made floors straight into the board, so queries can be tested without carvings or
    // buildPocketFloors().
    void setFloors(std::vector<PocketFloor> floors)
    {
        board.pocketFloors = std::make_unique<std::vector<PocketFloor>>(std::move(floors));
    }
};

} // namespace

TEST_F(Floors, CrossingsOfATriangle)
{
    // Rows 10 .. 20; the lower end of each edge counts, the upper does not.
    const PocketFloor f = floorOf({{10, 10}, {30, 20}, {10, 20}}, 100);
    EXPECT_EQ(f.firstRow, 10);
    EXPECT_EQ(f.lastRow, 20);
    ASSERT_EQ(f.crossings.size(), 11u);
    EXPECT_EQ(f.crossings[0], (std::vector<float>{10, 10}));
    // crossings is indexed from firstRow, so entry 5 is row 15. The slanted edge moves 2 units in
    // x per row, giving 10 + 5 * 2 = 20, and the vertical edge stays at 10.
    EXPECT_EQ(f.crossings[5], (std::vector<float>{10, 20}));
    EXPECT_TRUE(f.crossings[10].empty());
}

TEST_F(Floors, RowThroughATurningVertexHasTwoCrossingsOrNone)
{
    // A diamond: row 10 is the top vertex (two crossings there), row 30 the
    // bottom (none), row 20 passes through the side vertices (one each).
    const PocketFloor f = floorOf({{20, 10}, {30, 20}, {20, 30}, {10, 20}}, 100);
    EXPECT_EQ(f.crossings[0], (std::vector<float>{20, 20}));
    // Going round the outline, row 20 is met at x = 30 before x = 10, so this also pins the
    // ascending order that pairing the crossings relies on.
    EXPECT_EQ(f.crossings[10], (std::vector<float>{10, 30}));
    EXPECT_TRUE(f.crossings[20].empty());
}

TEST_F(Floors, QueryTable)
{
    // The deepest floor sits in the middle of the list, so neither a first-match nor a last-match
    // rule would give 300 at (27, 22), where all three overlap.
    setFloors({floorOf({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, 100),
               floorOf({{20, 20}, {30, 20}, {30, 30}, {20, 30}}, 300),
               floorOf({{25, 5}, {50, 5}, {50, 50}, {25, 50}}, 200)});
    struct Case {
        int x, y;
        double z;
        const char* label;
    } cases[] = {
        {5, 15, 0, "left of every floor"},
        {10, 15, 100, "on the first crossing counts as inside"},
        {40, 15, 200, "on the last crossing of the outer square counts as past it"},
        {15, 15, 100, "inside one floor"},
        {22, 22, 300, "inside two: the deeper"},
        {27, 22, 300, "inside three: the deepest"},
        {45, 8, 200, "only the third"},
        {15, 60, 0, "below every floor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PocketFloors::floorZ(board, 0, c.x, c.y), c.z) << c.label;
}

TEST_F(Floors, NoListAnswersZero)
{
    EXPECT_EQ(PocketFloors::floorZ(board, 0, 10, 10), 0);
    EXPECT_EQ(board.pocketFloorZ(10, 10), 0);
}

TEST_F(Floors, OutlinesThatGiveNoFloor)
{
    PocketFloor f;
    EXPECT_FALSE(PocketFloors::floorFromOutline({{1, 1}, {5, 5}}, 10, 0, 64, &f)) << "two points";
    EXPECT_FALSE(PocketFloors::floorFromOutline({{1, 1}, {5, qQNaN()}, {1, 9}}, 10, 0, 64, &f)) << "not finite";
    // Rows 100 to 130 all lie past a face of 64 rows. Such an outline is refused, not clamped onto
    // the last row.
    EXPECT_FALSE(PocketFloors::floorFromOutline({{1, 100}, {5, 120}, {1, 130}}, 10, 0, 64, &f)) << "off the face";
}

TEST_F(Floors, DamagedOutlineIsClampedToItsFace)
{
    // Unclamped, these points would span three billion rows, more than an int can count. Clamping
    // leaves one crossings entry for each of the 64 rows on the face.
    const PocketFloor f = floorOf({{1, -1e9}, {5, 1e9}, {1, 2e9}}, 10, 0, 64);
    EXPECT_EQ(f.firstRow, 0);
    EXPECT_EQ(f.lastRow, 63);
    EXPECT_EQ(f.crossings.size(), 64u);
}

TEST_F(Floors, FloorsAnswerForTheirOwnFace)
{
    // A pocket on the back face does not lift a front-face vector at the
    // same coordinates.
    setFloors({floorOf({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, 100, 3)});
    EXPECT_EQ(PocketFloors::floorZ(board, 0, 20, 20), 0);
    EXPECT_EQ(PocketFloors::floorZ(board, 3, 20, 20), 100);
    // The two-argument query takes its face from pocketFloorFace, so a caller has to set that
    // before asking.
    board.pocketFloorFace = 0;
    EXPECT_EQ(board.pocketFloorZ(20, 20), 0);
    board.pocketFloorFace = 3;
    EXPECT_EQ(board.pocketFloorZ(20, 20), 100);
}

TEST_F(Floors, BuildTakesVisiblePocketsOfEveryFace)
{
    pocketRectangle(board, 0, 8, 8, 24, 24, 0.25);
    pocketRectangle(board, 3, 30, 30, 50, 50, 0.5);
    Carving* hidden = pocketRectangle(board, 0, 40, 8, 60, 24, 1.0);
    hidden->hidden = true;
    LogCapture log;
    board.buildPocketFloors();
    ASSERT_TRUE(board.pocketFloors);
    ASSERT_EQ(board.pocketFloors->size(), 2u);
    EXPECT_TRUE(log.contains("pocket floors: 2 region(s) available to conforming vectors"));
    // Inches become units and then sixteenths: 0.25 * 128 * 16 = 512.
    EXPECT_EQ(PocketFloors::floorZ(board, 0, 16, 16), 128 * 0.25 * 16);
    EXPECT_EQ(PocketFloors::floorZ(board, 3, 40, 40), 128 * 0.5 * 16);
    // Only the hidden rectangle covers this point, so had it been taken the answer would be 2048.
    EXPECT_EQ(PocketFloors::floorZ(board, 0, 50, 16), 0) << "hidden pocket";
    board.clearPocketFloors();
    EXPECT_FALSE(board.pocketFloors);
}

TEST_F(Floors, BuildWithoutPocketsLeavesNoListAndNoLog)
{
    LogCapture log;
    board.buildPocketFloors();
    // With no pockets the pointer stays null instead of holding an empty list.
    EXPECT_FALSE(board.pocketFloors);
    EXPECT_TRUE(log.lines().isEmpty());
}
