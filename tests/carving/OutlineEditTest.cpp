// Outline vertex editing: insertion with midpoints, closing and opening,
// segment counts, corner rounding, reordering, deleting and moving vertices,
// and mirror copies that follow their master.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Fixture for tests that edit outlines through the carving's own calls. Each carving a test makes,
// edited copies included, is handed to owned at once, so an ASSERT that leaves the test early
// still frees it. The tests hold plain Vertex pointers, which a rounding or a reorder is expected
// to keep valid.
class OutlineEdit : public ::testing::Test {
protected:
    Carving* make(Carving::Type type = Carving::VectorOutline)
    {
        auto* c = new Carving(&board, 0, type);
        owned.emplace_back(c);
        return c;
    }
    // An outline drawn vertex by vertex, as the drawing tools do.
    Carving* drawn(std::initializer_list<QPointF> points, Vertex::Form form = Vertex::LineForm)
    {
        Carving* c = make();
        // A null last argument appends, so the points land in the order listed. The carving adds
        // midpoints as it goes, so vertices() ends up longer than the list: three points give five
        // entries.
        for (QPointF p : points)
            EXPECT_NE(c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, form, Vertex::PlainJoin, nullptr), nullptr);
        return c;
    }
    // Outline points only, in list order. Positions in this list differ from Vertex::index(),
    // which also counts the midpoints in between. The list is a snapshot: call it again after an
    // edit instead of reusing an earlier result.
    static QList<Vertex*> outlineOf(Carving* c)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }
    static int midpointsOf(Carving* c)
    {
        int n = 0;
        // The comparison adds 1 for a midpoint and 0 for anything else.
        for (Vertex* v : c->vertices())
            n += v->vertexType == Vertex::MidPoint;
        return n;
    }
    void TearDown() override
    {
        // Frees the newest carving first, so a mirror copy goes before the master it was made
        // from.
        while (!owned.empty())
            owned.pop_back();
    }

    // Declared ahead of owned because members are destroyed in reverse order: the board outlives
    // the carvings that point to it.
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(OutlineEdit, DrawingAddsMidpoints)
{
    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(outlineOf(c).size(), 3);
    // Three points of an open outline have two segments between them, and each segment has one
    // midpoint.
    EXPECT_EQ(midpointsOf(c), 2);
    Vertex* a = outlineOf(c)[0];
    ASSERT_NE(a->midpoint, nullptr);
    EXPECT_NEAR(a->midpoint->x(), 50, 1e-6);
    // Asking for a midpoint that already exists returns that same vertex, so repeated calls don't
    // pile up midpoints on a segment.
    EXPECT_EQ(c->makeMidpoint(a, outlineOf(c)[1]), a->midpoint);
}

TEST_F(OutlineEdit, InsertingAheadOfAMidpoint)
{
    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}});
    Vertex* a = outlineOf(c)[0];
    Vertex* b = outlineOf(c)[1];
    // Read before the insertion, since b moves on: the new vertex is expected to take the index b
    // has now.
    const int indexOfB = b->index();
    Vertex* v = c->addVertex(50, -20, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, a->midpoint);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->index(), indexOfB);
    const QList<Vertex*> outline = outlineOf(c);
    ASSERT_EQ(outline.size(), 4);
    EXPECT_EQ(outline[1], v);
    // The split segment's midpoint made way for one on each half.
    EXPECT_EQ(midpointsOf(c), 3);
    // The halves run from (0,0) to (50,-20) and from (50,-20) to (100,0), so their midpoints lie
    // at x = 25 and x = 75.
    EXPECT_NEAR(a->midpoint->x(), 25, 1e-6);
    EXPECT_NEAR(v->midpoint->x(), 75, 1e-6);
}

TEST_F(OutlineEdit, ClosingNeedsMoreThanTwoStraightPieces)
{
    // Closing two vertices adds a segment straight back over the first. Two lines would enclose
    // nothing and are refused; one Bezier among them is enough to allow it.
    struct Case {
        const char* label;
        Vertex::Form firstForm;
        bool closes;
    } const cases[] = {
        {"two lines", Vertex::LineForm, false},
        {"line and Bezier", Vertex::BezierForm, true},
    };
    for (const Case& k : cases) {
        Carving* c = make();
        c->addVertex(0, 0, Vertex::OutlinePoint, k.firstForm, Vertex::PlainJoin, nullptr);
        c->addVertex(100, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        // A refused close must leave no trace in the undo history, so the position is compared
        // with the number of events before the call.
        const qsizetype before = board.history->events.size();
        EXPECT_EQ(c->setAutoClose(true), k.closes) << k.label;
        EXPECT_EQ(c->autoClose, k.closes) << k.label;
        if (!k.closes) {
            EXPECT_EQ(board.history->position, static_cast<int>(before)) << k.label;
        }
    }
}

TEST_F(OutlineEdit, ClosingAndOpening)
{
    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(c->lineCount(), 2);
    board.history->checkPoint(QStringLiteral("Close"));
    ASSERT_TRUE(c->setAutoClose(true));
    // The closing edge counts as a line of its own: two drawn lines plus the one from the last
    // point back to the first make three.
    EXPECT_EQ(c->lineCount(), 3);
    EXPECT_EQ(midpointsOf(c), 3);
    // Already closed, so nothing changes and the answer is false.
    EXPECT_FALSE(c->setAutoClose(true));
    // Set by hand to show that opening the outline also clears region, which does not outlast the
    // closed shape. The closing edge's midpoint goes too, from three back to two.
    c->region = true;
    ASSERT_TRUE(c->setAutoClose(false));
    EXPECT_FALSE(c->region);
    EXPECT_EQ(midpointsOf(c), 2);
    EXPECT_EQ(c->lineCount(), 2);

    Carving* square = drawn({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_EQ(square->lineCount(), 3);
    square->setAutoClose(true);
    EXPECT_EQ(square->lineCount(), 4);
    EXPECT_EQ(make(Carving::Drill)->lineCount(), 0);
}

TEST_F(OutlineEdit, RoundCornerRefusals)
{
    // One row per refusal, each breaking a single condition. In the last two rows the edges are
    // about 0.6 degrees (1 in 100) from a straight line or from lying on each other, where a
    // tangent arc has no usable size.
    struct Case {
        const char* label;
        QPointF before, corner, after;
        double radius;
        Vertex::CornerStyle style;
    } const cases[] = {
        {"radius under half a unit", {0, 0}, {100, 0}, {100, 100}, 0.4, 1},
        {"no style", {0, 0}, {100, 0}, {100, 100}, 10, 0},
        {"neighbour under a unit away", {99.5, 0}, {100, 0}, {100, 100}, 10, 1},
        {"almost straight", {0, 0}, {100, 0}, {200, 1}, 10, 1},
        {"almost folded", {0, 0}, {100, 0}, {0, 1}, 10, 1},
    };
    for (const Case& k : cases) {
        Carving* c = drawn({k.before, k.corner, k.after});
        const int count = static_cast<int>(c->vertices().size());
        EXPECT_EQ(c->roundCorner(outlineOf(c)[1], k.radius, k.style), nullptr) << k.label;
        // The count shows that the refusal came before any vertex was added.
        EXPECT_EQ(c->vertices().size(), count) << k.label;
    }
    // The ends of an open outline have no corner.
    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}});
    // The first vertex has one neighbour here, and a corner needs an edge on both sides.
    EXPECT_EQ(c->roundCorner(outlineOf(c)[0], 10, 1), nullptr);
}

// The tangent length stays under half the shorter edge however large the radius.
TEST_F(OutlineEdit, RoundCornerCapsTheTangent)
{
    // The edges at the corner are 40 and 100 long, so the shorter one sets the cap: 0.49 * 40 =
    // 19.6. Radius 10 needs only 10 and is not capped.
    struct Case {
        const char* label;
        double radius;
        double tangent;
    } const cases[] = {
        {"small radius", 10, 10},     // a right angle: t = r / tan 45
        {"huge radius", 1000, 19.6}, // 49 % of the 40-unit edge
    };
    for (const Case& k : cases) {
        Carving* c = drawn({{60, 0}, {100, 0}, {100, 100}});
        Vertex* corner = outlineOf(c)[1];
        // Rounding keeps the corner vertex and moves it back along the incoming edge to start the
        // arc; one new vertex on the outgoing edge ends it. With tangent 10 they stand at (90,0)
        // and (100,10), and three outline points become four.
        ASSERT_EQ(c->roundCorner(corner, k.radius, 1), corner) << k.label;
        const QList<Vertex*> outline = outlineOf(c);
        ASSERT_EQ(outline.size(), 4) << k.label;
        EXPECT_NEAR(corner->ConsPoint::x, 100 - k.tangent, 1e-6) << k.label;
        EXPECT_NEAR(outline[2]->ConsPoint::y, k.tangent, 1e-6) << k.label;
        EXPECT_EQ(corner->form, Vertex::ArcForm) << k.label;
        EXPECT_EQ(corner->cornerStyle, 1) << k.label;
    }
}

TEST_F(OutlineEdit, UnroundCorner)
{
    // A bevel between two parallel edges has no corner to return to.
    Carving* parallel = drawn({{0, 0}, {100, 0}, {100, 10}, {0, 10}});
    // The short edge from (100,0) to (100,10) is marked as a bevel by hand, without roundCorner.
    // Its neighbours run along y = 0 and y = 10 and never meet, so there is no point to restore.
    Vertex* v = outlineOf(parallel)[1];
    v->cornerStyle = 2;
    EXPECT_FALSE(parallel->unroundCorner(v));

    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}, {100, 200}});
    Vertex* corner = outlineOf(c)[1];
    // The bevel runs from (80,0) to (100,20), making five outline points. Undoing it extends the
    // two edges until they meet at (100,0), moves the corner there and drops the extra vertex.
    ASSERT_EQ(c->roundCorner(corner, 20, 2), corner);
    ASSERT_EQ(outlineOf(c).size(), 5);
    ASSERT_TRUE(c->unroundCorner(corner));
    EXPECT_EQ(outlineOf(c).size(), 4);
    EXPECT_NEAR(corner->ConsPoint::x, 100, 1e-6);
    EXPECT_NEAR(corner->ConsPoint::y, 0, 1e-6);
    EXPECT_EQ(corner->cornerStyle, 0);
}

TEST_F(OutlineEdit, Reorder)
{
    Carving* open = drawn({{0, 0}, {100, 0}, {100, 100}});
    // An open outline has fixed ends, so no other vertex can become its start.
    EXPECT_FALSE(open->reorder(outlineOf(open)[1]));

    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    ASSERT_TRUE(c->setAutoClose(true));
    Vertex* third = outlineOf(c)[2];
    ASSERT_TRUE(c->reorder(third));
    // The start moves to the given vertex by turning the list round; the same four vertices stay.
    EXPECT_EQ(outlineOf(c).first(), third);
    EXPECT_EQ(outlineOf(c).size(), 4);
}

TEST_F(OutlineEdit, DeletingVertices)
{
    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Vertex* b = outlineOf(c)[1];
    ASSERT_TRUE(c->delVertex(b));
    const QList<Vertex*> outline = outlineOf(c);
    ASSERT_EQ(outline.size(), 3);
    // The neighbours are joined with a fresh midpoint.
    ASSERT_NE(outline[0]->midpoint, nullptr);
    // With (100,0) gone, (0,0) and (100,100) become neighbours, and halfway between them is
    // (50,50). Three points of an open outline then have two midpoints.
    EXPECT_NEAR(outline[0]->midpoint->x(), 50, 1e-6);
    EXPECT_NEAR(outline[0]->midpoint->y(), 50, 1e-6);
    EXPECT_EQ(midpointsOf(c), 2);

    // A point along the outline with the current cut: the default cut is
    // current again.
    Vertex* along = c->addVertex(Vertex::DistancePoint, 2500);
    ASSERT_NE(along, nullptr);
    ASSERT_NE(along->cut, nullptr);
    // Set by hand so that the deletion has to deal with it: currentCut would otherwise go on
    // naming the cut of a vertex no longer in the outline.
    c->currentCut = along->cut;
    ASSERT_TRUE(c->delVertex(along));
    EXPECT_EQ(c->currentCut, c->defaultCut);

    // Another carving's vertex is refused.
    Carving* other = drawn({{0, 0}, {10, 0}});
    // The vertex must be in this carving's own list.
    EXPECT_FALSE(c->delVertex(outlineOf(other)[0]));
}

// A move the target refuses leaves both carvings as they were.
TEST_F(OutlineEdit, RefusedMoveChangesNothing)
{
    Carving* c = drawn({{0, 0}, {100, 0}, {100, 100}});
    Carving* drill = make(Carving::Drill);
    Vertex* v = outlineOf(c)[1];
    const qsizetype count = c->vertices().size();
    // The target has to accept the vertex before the source lets go of it. The checks below cover
    // both sides: list length, inList, owner, and the empty target.
    EXPECT_FALSE(c->mvVertex(v, drill, nullptr));
    EXPECT_EQ(c->vertices().size(), count);
    EXPECT_TRUE(v->inList);
    EXPECT_EQ(v->carving, c);
    EXPECT_TRUE(drill->vertices().isEmpty());

    Carving* target = drawn({{300, 300}, {400, 300}});
    // An accepted move changes the owner and both lists together; with a null position the vertex
    // goes to the end of the target.
    ASSERT_TRUE(c->mvVertex(v, target, nullptr));
    EXPECT_EQ(v->carving, target);
    EXPECT_EQ(target->vertices().last(), v);
    EXPECT_FALSE(c->vertices().contains(v));
}

// A distance point's cut belongs to its carving, which frees it: moved alone
// into another carving the point would keep a cut freed with its old carving.
TEST_F(OutlineEdit, ADistancePointWithItsOwnCutStaysWithItsCarving)
{
    Carving* c = drawn({{0, 0}, {1000, 0}, {1000, 1000}});
    ASSERT_TRUE(c->getSmPath());
    Vertex* marker = c->addVertex(Vertex::DistancePoint, 200);
    ASSERT_TRUE(marker && marker->cut);
    // This ownership is what the refusal below rests on; without it the test would pass for
    // another reason.
    ASSERT_EQ(marker->cut->carving, c);
    Carving* target = drawn({{3000, 3000}, {4000, 3000}});
    const qsizetype count = c->vertices().size();
    EXPECT_FALSE(c->mvVertex(marker, target, nullptr));
    EXPECT_EQ(marker->carving, c);
    EXPECT_TRUE(marker->inList);
    EXPECT_EQ(c->vertices().size(), count);
    EXPECT_FALSE(target->vertices().contains(marker));
}

// A copy's edits are made on its master and repeated in every member.
TEST_F(OutlineEdit, CopiesFollowTheMaster)
{
    Carving* master = drawn({{100, 100}, {200, 100}, {200, 200}});
    auto* copy = new Carving(master, Carving::MirrorX, D<double>(), nullptr, -1);
    owned.emplace_back(copy);
    ASSERT_EQ(copy->vertices().size(), master->vertices().size());
    // Positions are given in the copy's own place. The board is 1536 wide and MirrorX maps x to
    // 1536 - x, so 1286 here becomes 250 on the master.
    Vertex* made = copy->addVertex(1536 - 250, 200, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin,
                                   nullptr);
    ASSERT_NE(made, nullptr);
    // The caller gets the copy's vertex back, not the one made on the master, so it can go on
    // working with the carving it edited.
    EXPECT_EQ(made->carving, copy);
    EXPECT_EQ(copy->vertices().size(), master->vertices().size());
    EXPECT_EQ(outlineOf(master).size(), 4);
    EXPECT_NEAR(outlineOf(master).last()->ConsPoint::x, 250, 1e-6);

    // Deleting through the copy takes the matching vertex from the master as well, bringing both
    // from four outline points to three.
    ASSERT_TRUE(copy->delVertex(outlineOf(copy)[1]));
    EXPECT_EQ(outlineOf(master).size(), 3);
    EXPECT_EQ(outlineOf(copy).size(), 3);
}
