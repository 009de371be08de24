// Carving geometry queries: points along the raster outline, aspect ratio,
// round figures, moving and scaling several carvings, and new units.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Builds small vertex outlines on a TestBoard and checks what Carving computes from them. The
// helpers append vertices straight to the carving's list and then call updateVertices, so the
// tests start from known coordinates. Positions along a path are given on a scale of 0 to 10000
// over the whole outline, whatever its length.
class CarvingGeometry : public ::testing::Test {
protected:
    // The fixture owns the returned carving, so a test must not delete it. One form applies to all
    // the points.
    Carving* outline(std::initializer_list<QPointF> points, bool closed = false,
                     Vertex::Form form = Vertex::LineForm)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            v->form = form;
            c->vertices().append(v);
            // The vertex was appended directly, so its flag is set by hand to agree with the list.
            v->inList = true;
        }
        // closed is set before updateVertices, so that the update sees the finished points, forms
        // and closure together.
        c->closed = closed;
        c->updateVertices(false);
        return c;
    }
    Carving* square(double x0, double y0, double size)
    {
        // Corners run round the box with x moving first: square(100, 100, 50) gives (100,100),
        // (150,100), (150,150), (100,150).
        return outline({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, true);
    }
    void TearDown() override
    {
        // Popping from the back destroys the newest carving first; the vector's own destructor
        // promises no order for its elements.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    // Declared after board, so it is also destroyed before the board that the carvings point to.
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CarvingGeometry, ANegativeOffsetShiftsToTheOtherSide)
{
    Carving* c = outline({{100, 100}, {1380, 100}});
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The path is 1280 long, so 2500 of 10000 lies 320 from its start, at x = 420. The sign of the
    // offset picks the side and its size picks the position: 10 away on either side puts the two
    // results 20 apart in y.
    ASSERT_TRUE(c->closest(2500, &x1, &y1, 10.0, nullptr, nullptr, nullptr, Vertex::OutlinePoint));
    ASSERT_TRUE(c->closest(-2500, &x2, &y2, 10.0, nullptr, nullptr, nullptr, Vertex::OutlinePoint));
    EXPECT_NEAR(x1, 420, 1.0);
    EXPECT_DOUBLE_EQ(x1, x2);
    EXPECT_NEAR(y1 - 100, 100 - y2, 1e-9);
    EXPECT_NEAR(std::fabs(y1 - y2), 20, 1e-9);
}

TEST_F(CarvingGeometry, NearestOutlinePosition)
{
    Carving* c = outline({{100, 100}, {1380, 100}});
    int offset = -1;
    Dim d;
    Vertex* start = nullptr;
    // This overload works the other way round, from a point to a position: x = 740 is 640 of 1280
    // along, hence 5000. The start vertex it reports is the one that begins the segment.
    ASSERT_TRUE(c->closest(Dim(740), Dim(130), &offset, &d, nullptr, &start));
    EXPECT_NEAR(offset, 5000, 10);
    EXPECT_NEAR(std::fabs(d), 30.5, 1e-9);
    EXPECT_EQ(start, c->first(Vertex::OutlinePoint));
    Dim other;
    ASSERT_TRUE(c->closest(Dim(740), Dim(70), &offset, &other, nullptr, nullptr));
    EXPECT_LT(d * other, 0); // the two sides have opposite signs
}

TEST_F(CarvingGeometry, PositionAlongTheOutlineCountsFromTheEndWhenFlippedOneWay)
{
    // A point a quarter of the way along: 2500 from the start, 7500 when the
    // carving is flipped in one direction only.
    Carving* c = outline({{100, 100}, {1380, 100}});
    // One flip reverses the direction of counting, so 2500 becomes 10000 - 2500 = 7500. Two flips
    // cancel out.
    struct Case {
        bool h, v;
        int expected;
    } const cases[] = {{false, false, 2500}, {true, true, 2500}, {true, false, 7500}, {false, true, 7500}};
    for (const Case& k : cases) {
        c->hFlipped = k.h;
        c->vFlipped = k.v;
        int position = -1;
        ASSERT_TRUE(c->distanceAtPoint(420, 110, &position));
        EXPECT_NEAR(position, k.expected, 2) << k.h << k.v;
        int same = -1;
        // The two lookups must agree under each flip state, so the result is compared with
        // position and not with the table.
        ASSERT_TRUE(c->closest(420.0, 110.0, &same));
        EXPECT_EQ(same, position);
    }
    c->hFlipped = c->vFlipped = false;
    // No outline: nothing is found.
    auto* empty = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(empty);
    int position = -1;
    // A failed lookup must leave the output alone, which the -1 set beforehand shows.
    EXPECT_FALSE(empty->distanceAtPoint(10, 10, &position));
    EXPECT_EQ(position, -1);
}

TEST_F(CarvingGeometry, OutlineOffsets)
{
    Carving* c = outline({{100, 100}, {1380, 100}});
    EXPECT_EQ(c->distance(0), 0);
    // Turns a length along the path into a position: 640 / 1280 * 10000 = 5000.
    EXPECT_EQ(c->distance(640), 5000);
    Carving* none = outline({{100, 100}, {100, 100}});
    EXPECT_EQ(none->distance(500), 5000); // a path of no length counts as none
}

TEST_F(CarvingGeometry, AspectRatioOfAFlatExtentIsOne)
{
    Carving* c = outline({{100, 100}, {100, 105}});
    // The width is 0 here and the height 5, so a plain quotient would be 0 or a division by zero.
    // The stored _aspectRatio must hold the same substitute value of 1.
    EXPECT_DOUBLE_EQ(c->aspectRatio(), 1);
    EXPECT_DOUBLE_EQ(c->_aspectRatio, 1);
}

TEST_F(CarvingGeometry, TiltAndPocket)
{
    Carving* c = square(100, 100, 100);
    // Angles this small count as no tilt. The next value, -0.002, does count, so the test is on
    // the size of the angle and not its sign.
    c->hTiltAngle = c->vTiltAngle = 0.0005f;
    EXPECT_FALSE(c->isTilted());
    c->hTiltAngle = -0.002f;
    EXPECT_TRUE(c->isTilted());
    EXPECT_TRUE(c->canPocket());
    Bit* any = reinterpret_cast<Bit*>(&board); // only compared with null
    c->currentCut->bit = any;
    EXPECT_FALSE(c->canPocket());
    // Cleared so that the refusal below comes from region alone, and so that the fake pointer does
    // not outlive its use.
    c->currentCut->bit = nullptr;
    c->region = true;
    EXPECT_FALSE(c->canPocket());
}

TEST_F(CarvingGeometry, LineLength)
{
    Carving* line = outline({{100, 100}, {130, 140}});
    // A 30 by 40 step gives a length of 50.
    EXPECT_DOUBLE_EQ(line->length(), 50);
    ASSERT_TRUE(line->setLength(100));
    EXPECT_NEAR(line->length(), 100, 1e-4);
    Carving* box = square(300, 300, 10);
    // setLength is accepted above for an open line of two points; a closed outline and a line of
    // three points both refuse it, and the latter keeps its length of 20.
    EXPECT_FALSE(box->setLength(5));
    Carving* three = outline({{0, 0}, {10, 0}, {20, 0}});
    EXPECT_FALSE(three->setLength(5));
    EXPECT_DOUBLE_EQ(three->length(), 20);
}

TEST_F(CarvingGeometry, ATinyCircleGetsRadiusOne)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(c);
    // The centre is a ConstructionPoint, so first(OutlinePoint) further down skips it and returns
    // a point on the rim.
    auto* centre = new Vertex(c, Vertex::ConstructionPoint, 100.5, 100.5);
    c->vertices().append(centre);
    centre->inList = true;
    // The rim points lie 0.5 from the centre, yet the final check expects 1: a smaller radius is
    // raised to that minimum.
    for (QPointF p : {QPointF(101, 100.5), QPointF(100.5, 101), QPointF(100, 100.5), QPointF(100.5, 100)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        v->form = Vertex::ArcForm;
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    // Four arcs about the centre: as wide as it is high.
    ASSERT_GT(h, 0);
    EXPECT_NEAR(w / h, 1, 0.02) << w << " x " << h;
    EXPECT_TRUE(c->hasRadius());
    Vertex* first = c->first(Vertex::OutlinePoint);
    EXPECT_NEAR(std::hypot(first->ConsPoint::x - 100.5, first->ConsPoint::y - 100.5), 1, 1e-9);
}

TEST_F(CarvingGeometry, MovingTwoWhereOneIsCentred)
{
    Carving* a = square(100, 100, 50);
    Carving* b = square(300, 100, 50);
    a->hCentered = true;
    QList<Carving*> both{a, b};
    // One centred member drops the x part of the move for the whole list, so b stays at x = 300
    // too. The y part still applies to both: 100 + 20 = 120.
    Carving::offset(both, 10, 20);
    EXPECT_DOUBLE_EQ(a->first(Vertex::OutlinePoint)->ConsPoint::x, 100);
    EXPECT_DOUBLE_EQ(a->first(Vertex::OutlinePoint)->ConsPoint::y, 120);
    EXPECT_DOUBLE_EQ(b->first(Vertex::OutlinePoint)->ConsPoint::x, 300);
    EXPECT_DOUBLE_EQ(b->first(Vertex::OutlinePoint)->ConsPoint::y, 120);
}

TEST_F(CarvingGeometry, GroupScaling)
{
    auto* group = new CarvingGroup(&board, 0, nullptr);
    owned.emplace_back(group);
    Carving* a = square(100, 100, 100);
    Carving* b = square(300, 100, 100);
    for (Carving* c : {a, b})
        ASSERT_TRUE(c->moveTo(group, nullptr));
    EXPECT_EQ(group->leafCarvings().size(), 2);
    Dim x, y, w, h;
    Carving::dimensions(group->leafCarvings(), &x, &y, &w, &h);
    const qsizetype before = board.history->events.size();
    // Asking for the present width succeeds without recording an event, while zero and negative
    // sizes are refused.
    EXPECT_TRUE(group->scaleDimension(true, w));
    EXPECT_EQ(board.history->events.size(), before);
    EXPECT_FALSE(group->scaleDimension(true, 0));
    EXPECT_FALSE(group->scaleDimension(true, -5));

    // Only the width is given, but the height follows in proportion.
    ASSERT_TRUE(group->scaleDimension(true, 2 * w));
    Dim x2, y2, w2, h2;
    Carving::dimensions(group->leafCarvings(), &x2, &y2, &w2, &h2);
    EXPECT_NEAR(w2, 2 * w, 2);
    EXPECT_NEAR(h2, 2 * h, 2);
    // About the group's centre.
    EXPECT_NEAR(x2 + w2 / 2, x + w / 2, 1);
    EXPECT_NEAR(y2 + h2 / 2, y + h / 2, 1);
}

TEST_F(CarvingGeometry, NewUnitsScaleLengthsButNotAngles)
{
    Carving* c = outline({{10, 10}, {20, 10}, {20, 20}});
    QList<Vertex*> v;
    // Keeps just the outline points, so v[0] to v[2] match the coordinates passed in.
    for (Vertex* p : c->vertices())
        if (p->vertexType == Vertex::OutlinePoint)
            v.append(p);
    ConsValue length(10);
    ConsValue degrees(90);
    DistanceCons distance(v[0], v[1], &length, 0, nullptr);
    AngleCons angle(v[0], v[1], v[2], &degrees, nullptr);
    c->scaleUnits(2, board.history.get(), nullptr);
    EXPECT_DOUBLE_EQ(length.value, 20);
    EXPECT_DOUBLE_EQ(degrees.value, 90);
    // Coordinates scale about the origin: (20, 20) times 2 is (40, 40).
    EXPECT_DOUBLE_EQ(v[2]->ConsPoint::x, 40);
    EXPECT_DOUBLE_EQ(v[2]->ConsPoint::y, 40);
    // Both constraints are locals that die when the test body ends, while their vertices live
    // until TearDown, so their variables are removed first.
    distance.removeVars();
    angle.removeVars();
}

TEST_F(CarvingGeometry, MirrorLookups)
{
    Carving* m = square(100, 100, 50);
    auto* x = new Carving(m, Carving::MirrorX, D<double>(0, 0), nullptr, -1);
    // Stored after its source m, so TearDown destroys the mirror first.
    owned.emplace_back(x);
    EXPECT_EQ(m->getMirror(Carving::MirrorX), x);
    // A mirror asked for its own kind returns itself, so callers may ask either carving of the
    // pair.
    EXPECT_EQ(x->getMirror(Carving::MirrorX), x);
    EXPECT_EQ(m->getMirror(Carving::MirrorY), nullptr);
    EXPECT_FALSE(m->canReverseBit());
}
