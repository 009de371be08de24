// Extents, the extent search, angles, radii and moves of carvings.
#include "TestBoard.h"

#include "carving/Carving.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Builds carvings straight from point lists on one board per test, then checks what they answer
// about size, angle and radius and how their vertices move. The helpers fill a carving's vertex
// list by hand, and the tests then set targets through the carving's own methods and read back raw
// vertex coordinates, which are not cut to whole units as the extents are. Several tests also
// watch the board's history, to see that an unchanged or refused request records nothing.
class CarvingDimensions : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape = false,
                     Carving::Type type = Carving::VectorOutline)
    {
        auto* c = new Carving(&board, 0, type);
        // Ownership passes to the fixture at once; callers get a borrowed pointer that is good
        // until TearDown.
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // The vertex is appended directly, so its list flag has to be set here as well.
            v->inList = true;
        }
        c->closed = closedShape;
        // Comes last, once the points and the closed flag are both in place.
        c->updateVertices(false);
        return c;
    }
    Carving* copyOf(Carving* source, int mirror)
    {
        auto* c = new Carving(source, mirror, D<double>(), nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    static double width(Carving* c)
    {
        double w = 0;
        // Outputs that are not wanted may be null.
        c->dimensions(nullptr, nullptr, &w, nullptr);
        return w;
    }
    void TearDown() override
    {
        // Destroys from the newest to the oldest, so a copy or union goes before the carvings it
        // was made from. Letting the vector clear itself would not promise that order.
        while (!owned.empty())
            owned.pop_back();
    }

    // Declared before the carvings, so it is destroyed after them.
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CarvingDimensions, ExtentsAreWholeUnitsAndCached)
{
    Carving* c = outline({{0.5, 0}, {11.4, 0}, {11.4, 5}}, true);
    // Starting at -1 exposes an output that was never written, since 0 is an expected answer.
    double x = -1, y = -1, w = -1, h = -1;
    c->dimensions(&x, &y, &w, &h);
    // The left edge at 0.5 is cut to 0, and the width 11.4 - 0.5 = 10.9 is cut to 10 rather than
    // rounded to 11.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 10); // 10.9 wide
    EXPECT_EQ(h, 5);
    c->dimensions(nullptr, nullptr, nullptr, nullptr);

    // Clean with a smooth path: the cache answers, even for a moved vertex.
    c->dirty = false;
    // Writes the coordinate behind the carving's back, so nothing marks it dirty.
    c->vertices()[1]->ConsPoint::x = 40;
    EXPECT_EQ(width(c), 10);
    // Dirty: measured again from a fresh smooth path.
    c->dirty = true;
    // The outline now runs from 0.5 to 40, which is 39.5 and is cut to 39.
    EXPECT_EQ(width(c), 39);
}

// The window's drawing and a render's placing ask for a relief's extent at
// once, on two threads: an extent that did not change is only read (the
// thread checker sees no write), and both get it whole.
TEST_F(CarvingDimensions, AnUnchangedExtentAskedOnTwoThreadsAtOnceIsOnlyRead)
{
    Carving* c = outline({{10, 20}, {110, 20}, {110, 70}, {10, 70}}, true, Carving::PatternCarving);
    // This first call does the measuring before the second thread exists, so the loops below find
    // the extent ready.
    ASSERT_DOUBLE_EQ(width(c), 100);
    // Both threads count into this, hence atomic; the verdict is given once, after the join.
    std::atomic<int> wrong{0};
    const auto ask = [&] {
        for (int i = 0; i < 2000; ++i) {
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            if (x != 10 || y != 20 || w != 100 || h != 50)
                ++wrong;
        }
    };
    std::thread other(ask);
    ask();
    // Must come before the count is read and before the carving and the counter captured by
    // reference go away.
    other.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(CarvingDimensions, ExtentsIgnoreRoundingNoise)
{
    // The noise allowance lies between 1e-9, which is absorbed, and 0.01, which is not. Beyond it
    // the value is cut toward zero: -20.1 gives -20, where rounding down would give -21.
    struct Case {
        const char* label;
        double left;
        double x;
    } const cases[] = {
        {"a rounding error short of a unit", 668 - 1e-9, 668},
        {"exactly on a unit", 668, 668},
        {"a hundredth short", 667.99, 667},
        {"negative, a rounding error past a unit", -20 - 1e-9, -20},
        {"negative, a tenth past", -20.1, -20},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{k.left, 0}, {k.left + 100, 0}, {k.left + 100, 50}}, true);
        double x = 0;
        c->dimensions(&x, nullptr, nullptr, nullptr);
        EXPECT_EQ(x, k.x) << k.label;
    }
}

TEST_F(CarvingDimensions, ExtentSearch)
{
    struct Case {
        const char* label;
        double target;
        bool ok;
        double widthAfter;
    } const cases[] = {
        {"present width", 100.005, true, 100},
        {"wider", 150, true, 150},
        {"a hundredth over the target is reached", 80, true, 80},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
        // Taken after the outline is built, so that building it does not count.
        const qsizetype before = board.history->events.size();
        EXPECT_EQ(c->setDimension(true, k.target, nullptr, Vertex::KeepNothing), k.ok) << k.label;
        // Measured from the vertices, because the reported extent would hide fractions.
        double left = 1e9, right = -1e9;
        for (Vertex* v : c->vertices()) {
            left = std::min(left, v->ConsPoint::x);
            right = std::max(right, v->ConsPoint::x);
        }
        // The search may stop about a hundredth over its target, so the width is compared with
        // some slack.
        EXPECT_NEAR(right - left, k.widthAfter, 0.02) << k.label;
        // 100.005 is close enough to the present 100 to succeed without a move, so no event may
        // appear.
        if (k.target == 100.005) {
            EXPECT_EQ(board.history->events.size(), before) << k.label;
        }
    }
}

// An edge the constraints hold in place cannot move: the search fails and
// leaves the document as it was.
TEST_F(CarvingDimensions, ConstrainedSearchFailsCleanly)
{
    Carving* c = outline({{0, 0}, {100, 0}});
    // Both ends pinned to fixed points of the board.
    std::vector<std::unique_ptr<ConsPoint>> pins;
    std::vector<DistanceCons*> ties;
    for (Vertex* v : c->vertices()) {
        pins.push_back(std::make_unique<ConsPoint>(v->ConsPoint::x, v->ConsPoint::y, true));
        // A zero distance to a fixed point at the vertex's own place: activating it moves nothing,
        // but the vertex can no longer leave.
        ties.push_back(new DistanceCons(v, pins.back().get(), ConsValue::zero(), 0, nullptr));
        ASSERT_TRUE(ties.back()->activate(SolveThorough, nullptr));
    }
    board.history->checkPoint(QStringLiteral("Before"));
    // Noted after the checkpoint, so a failed search that left events behind would show as a later
    // position.
    const int before = board.history->position;
    EXPECT_FALSE(c->setDimension(true, 150, nullptr, Vertex::KeepNothing));
    EXPECT_DOUBLE_EQ(c->vertices()[1]->ConsPoint::x, 100);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 0);
    EXPECT_EQ(board.history->position, before);
    // The pins are locals and die before TearDown destroys the vertices, so the ties between them
    // are removed first.
    for (DistanceCons* t : ties)
        t->remove(nullptr);
}

TEST_F(CarvingDimensions, Angles)
{
    // Angles are stored within 0 to 359: -90 + 360 = 270, while 720 and -360 are whole turns and
    // give 0.
    struct Case {
        int degrees;
        short stored;
    } const cases[] = {{-90, 270}, {720, 0}, {45, 45}, {359, 359}, {-360, 0}};
    for (const Case& k : cases) {
        Carving* c = outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, Carving::PatternCarving);
        EXPECT_TRUE(c->setAngle(k.degrees)) << k.degrees;
        EXPECT_EQ(c->angle, k.stored) << k.degrees;
        EXPECT_EQ(c->currentAngle(), k.stored) << k.degrees;
    }
    Carving* relief = outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, Carving::PatternCarving);
    // Opens the step that the undo below takes back.
    board.history->checkPoint(QStringLiteral("Turn"));
    relief->setAngle(30);
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(relief->angle, 0);

    // A line of three outline vertices has no angle to set; other types
    // only accept their present angle.
    EXPECT_FALSE(outline({{0, 0}, {10, 0}, {20, 5}})->setAngle(30));
    Carving* oval = outline({{0, 0}, {10, 0}, {0, 10}}, true, Carving::OvalOutline);
    EXPECT_TRUE(oval->setAngle(0));
    EXPECT_FALSE(oval->setAngle(10));

    // A single line answers its own direction.
    Carving* line = outline({{0, 0}, {100, 0}});
    Vertex* a = nullptr;
    Vertex* b = nullptr;
    EXPECT_TRUE(line->angleVertices(&a, &b));
    EXPECT_EQ(a, line->vertices()[0]);
    EXPECT_EQ(b, line->vertices()[1]);
}

TEST_F(CarvingDimensions, Radius)
{
    // Four arcs about a centre vertex scale about the centre.
    Carving* circle = outline({{150, 100}, {100, 150}, {50, 100}, {100, 50}}, true);
    // The centre is a construction vertex of the same carving, so the loop below has to pass over
    // it.
    auto* centre = new Vertex(circle, Vertex::ConstructionPoint, 100, 100);
    circle->vertices().append(centre);
    centre->inList = true;
    for (Vertex* v : circle->vertices())
        if (v->vertexType == Vertex::OutlinePoint) {
            v->form = Vertex::ArcForm;
            v->setCenter(100, 100, false, nullptr, true);
        }
    EXPECT_NEAR(circle->radius(), 50, 1e-6);
    // The scale is 80 / 50 = 1.6, so a vertex 50 from the centre ends 80 from it: 150 becomes 180
    // and 50 becomes 20.
    EXPECT_TRUE(circle->setRadius(80));
    EXPECT_NEAR(circle->vertices()[0]->ConsPoint::x, 180, 1e-9);
    EXPECT_NEAR(circle->vertices()[1]->ConsPoint::y, 180, 1e-9);
    EXPECT_NEAR(circle->vertices()[2]->ConsPoint::x, 20, 1e-9);

    // Without an arc there is nothing to set.
    EXPECT_FALSE(outline({{0, 0}, {10, 0}})->setRadius(5));
    // Asking for the radius is not an error here; it answers 0.
    EXPECT_EQ(outline({{0, 0}, {10, 0}})->radius(), 0);
}

TEST_F(CarvingDimensions, UnionsMoveByTheirSource)
{
    // The copy answers a move of its source with the mirrored move, so the two cancel along a
    // mirrored axis. For the offset (10, 20), MirrorX leaves (0, 20), MirrorY leaves (10, 0) and
    // MirrorXY leaves nothing.
    struct Case {
        const char* label;
        int mirror;
        double dxExpected, dyExpected;
    } const cases[] = {
        {"across", Carving::MirrorX, 0, 20},
        {"through a point", Carving::MirrorXY, 0, 0},
        {"down", Carving::MirrorY, 10, 0},
    };
    for (const Case& k : cases) {
        Carving* a = outline({{100, 100}, {200, 100}});
        Carving* b = copyOf(a, k.mirror);
        auto* u = new Carving(&board, 0, Carving::Union);
        owned.emplace_back(u);
        u->derivedSources = {a, b};
        // Cleared so that the check after the move proves offset set it, even where the source
        // stays put.
        u->dirty = false;
        u->offset(10, 20, false);
        EXPECT_NEAR(a->vertices()[0]->ConsPoint::x, 100 + k.dxExpected, 1e-6) << k.label;
        EXPECT_NEAR(a->vertices()[0]->ConsPoint::y, 100 + k.dyExpected, 1e-6) << k.label;
        EXPECT_TRUE(u->dirty) << k.label;
        // The sources belong to the fixture, so the union lets go of them before it is destroyed.
        u->derivedSources.clear();
    }
}

TEST_F(CarvingDimensions, CentredCarvingsKeepTheirLine)
{
    Carving* c = outline({{100, 100}, {200, 100}});
    c->hCentered = true;
    // Horizontal centring holds x at 100 while y still moves by 20.
    c->offset(10, 20, false);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 100);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::y, 120);
    // With the last argument true the move goes through in spite of the centring.
    c->offset(10, 0, true);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 110);

    // A linked copy obeys the carving it was copied from.
    Carving* source = outline({{300, 300}, {400, 300}});
    source->vCentered = true;
    Carving* linked = copyOf(source, Carving::LinkedCopy);
    // Read before the move, so the check does not depend on where the copy was placed.
    const double y0 = linked->vertices()[0]->ConsPoint::y;
    linked->offset(0, 30, false);
    EXPECT_DOUBLE_EQ(linked->vertices()[0]->ConsPoint::y, y0);
}
