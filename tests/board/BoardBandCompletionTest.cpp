// Cut-out completion at a tile board's carve band: clipped pieces with a full
// set of tabs, routs split off routed cut-outs, support cuts, and the tiled
// project's tile boards built with them.
#include "board/BandCutOuts.h"
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace BandCutOuts;

namespace {

std::unique_ptr<Board> makeBoard(int width, int height, int thickness = 96)
{
    return std::make_unique<Board>(128, width, height, thickness, Board::Inches, QString(), false, false, false,
                                   false);
}

// A closed rectangular outline on face 0.
Carving* box(Board* board, double x, double y, double w, double h)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    return c;
}

// ---- Nearest segment ----

struct NearestCase {
    const char* label;
    QList<NumberedSegment> segments;
    QPointF point;
    int run;
};

TEST(BandCutOuts, NearestSegmentIndex)
{
    const QList<NumberedSegment> square{{{0, 0}, {100, 0}, 0},
                                        {{100, 0}, {100, 100}, 1},
                                        {{100, 100}, {0, 100}, -1},
                                        {{0, 100}, {0, 0}, 2}};
    const NearestCase cases[] = {
        {"beside the first", square, {50, -3}, 0},
        {"past the end clamps to the corner: first on ties", square, {103, -3}, 0},
        {"nearer the second", square, {104, 50}, 1},
        {"on a seam segment", square, {50, 99}, -1},
        {"inside, nearest the left side", square, {10, 50}, 2},
        {"no segments", {}, {5, 5}, -1},
        // Two equal samples in a row: the segment counts as its start point,
        // and a point right on it finds it.
        {"a segment of no length", {{{0, 0}, {40, 0}, 0}, {{40, 0}, {40, 0}, 1}, {{40, 0}, {40, 40}, 2}}, {42, -1}, 1},
        {"only segments of no length", {{{5, 5}, {5, 5}, 3}, {{9, 9}, {9, 9}, 4}}, {8, 8}, 4},
    };
    for (const NearestCase& c : cases)
        EXPECT_EQ(nearestSegmentIndex(c.segments, c.point), c.run) << c.label;
}

// ---- Outline polygon and offset side ----

TEST(BandCutOuts, OutlinePolygonWalksTheOutlineInBoardUnits)
{
    auto board = makeBoard(512, 512);
    Carving* c = box(board.get(), 100, 200, 128, 64);
    const QList<QPointF> points = outlinePolygon(c);
    ASSERT_GT(points.size(), 300);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
        // Every point lies on the rectangle's outline.
        const bool onSide = std::fabs(p.x() - 100) <= 1 || std::fabs(p.x() - 228) <= 1 ||
                            std::fabs(p.y() - 200) <= 1 || std::fabs(p.y() - 264) <= 1;
        EXPECT_TRUE(onSide) << p.x() << "," << p.y();
    }
    EXPECT_NEAR(x0, 100, 1);
    EXPECT_NEAR(x1, 228, 1);
    EXPECT_NEAR(y0, 200, 1);
    EXPECT_NEAR(y1, 264, 1);
    EXPECT_TRUE(pointInPolygon(points, {150, 230}));
    EXPECT_FALSE(pointInPolygon(points, {50, 230}));
    EXPECT_TRUE(outlinePolygon(nullptr).isEmpty());
}

TEST(BandCutOuts, OffsetLandsInsideFollowsTheInsetsSign)
{
    auto board = makeBoard(512, 512);
    Carving* c = box(board.get(), 100, 200, 128, 64);
    const QList<QPointF> polygon = outlinePolygon(c);
    ASSERT_GT(polygon.size(), 2);

    bool inside = true;
    // No inset: nothing to tell.
    EXPECT_FALSE(offsetLandsInside(c, polygon, inside));
    EXPECT_TRUE(inside);

    c->currentCut->inset = Dim(8);
    bool inward = false;
    ASSERT_TRUE(offsetLandsInside(c, polygon, inward));
    c->currentCut->inset = Dim(-8);
    bool outward = true;
    ASSERT_TRUE(offsetLandsInside(c, polygon, outward));
    // On a closed outline the two signs land on opposite sides.
    EXPECT_NE(inward, outward);
    EXPECT_TRUE(inward);

    // Too small a polygon, or no current cut.
    EXPECT_FALSE(offsetLandsInside(c, {{0, 0}, {10, 0}}, inside));
    Cut* cut = c->currentCut;
    c->currentCut = nullptr;
    EXPECT_FALSE(offsetLandsInside(c, polygon, inside));
    c->currentCut = cut;
    EXPECT_FALSE(offsetLandsInside(nullptr, polygon, inside));
}

// ---- Seams ----

TEST(BandCutOuts, SeamsAreMergedAlongEachEdge)
{
    const Band band{64, 536, 128};
    // Along the low edge in three pieces, one off by less than the tolerance
    // in y, then a gap wider than the tolerance; one vertical segment.
    const QList<QPointF> samples{{10, 64},  {40, 64},   {40.5, 64.9}, {80, 64},  {80, 70},  {85, 64},
                                 {95, 64},  {95, 300},  {95, 536},    {60, 536}, {60, 536}, {10, 536}};
    const QList<Seam> seams = findSeams(samples, band, 1.28);
    ASSERT_EQ(seams.size(), 3);
    EXPECT_EQ(seams[0].edge, 64);
    EXPECT_DOUBLE_EQ(seams[0].start, 10);
    EXPECT_DOUBLE_EQ(seams[0].end, 80);
    EXPECT_DOUBLE_EQ(seams[1].start, 85);
    EXPECT_DOUBLE_EQ(seams[1].end, 95);
    EXPECT_EQ(seams[2].edge, 536);
    EXPECT_DOUBLE_EQ(seams[2].start, 10);
    EXPECT_DOUBLE_EQ(seams[2].end, 95);
}

} // namespace
