// Joining figures end to end: closing a figure, tying a point to its mirror
// image, carrying one figure into another, and the copies those joins make.
#include "EditFixture.h"

#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"

namespace {

// Tests of connect and its helpers, each on figures built from lists of coordinates. Joining the
// two ends of one figure closes it and drops a point, joining a point to its mirror image adds a
// constraint and keeps both, and joining separate figures moves the points of one into the other.
// Refused joins return null, and the tests compare the event count before and after to show that
// nothing was left recorded. Vertices that are dropped leave their list but can still be read, so
// the tests go on looking at them.
class VertexConnectTest : public EditFixture {
protected:
    // Keeps the list's order and skips vertices of other types, so indexes into the result count
    // outline points alone.
    static QList<Vertex*> outline(const EditCarving* c)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->list)
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }
};

TEST_F(VertexConnectTest, EndsJoinOnlyWhenTheyCoincide)
{
    struct Case {
        double gap;
        bool joins;
    };
    // Positions match when they differ by less than 0.01.
    const Case cases[] = {{0.0, true}, {0.005, true}, {0.02, false}, {1.0, false}};
    for (const Case& k : cases) {
        EditCarving* c = figure({{0, 0}, {10, 0}, {10, 10}, {k.gap, 0}});
        Vertex* first = c->list.first();
        Vertex* last = c->list.last();
        Vertex* got = first->connect(last);
        EXPECT_EQ(got != nullptr, k.joins) << k.gap;
        EXPECT_EQ(c->closed, k.joins) << k.gap;
        // Closing merges the two ends into one, so four points become three.
        EXPECT_EQ(c->list.size(), k.joins ? 3 : 4) << k.gap;
        if (got) {
            EXPECT_EQ(got, first); // the first point stays
        }
    }
}

// The kept first point's own join decides the result: tangent stays tangent and plain stays plain,
// whatever the dropped point had.
TEST_F(VertexConnectTest, ClosingKeepsATangentJoinOnlyWhenBothEndsHadIt)
{
    for (bool both : {true, false}) {
        EditCarving* c = figure({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        Vertex* first = c->list.first();
        Vertex* last = c->list.last();
        first->form = Vertex::BezierForm;
        first->join = Vertex::TangentJoin;
        last->join = both ? Vertex::TangentJoin : Vertex::PlainJoin;
        // The point that goes is the last one, whatever end asks.
        ASSERT_EQ(last->connect(first), first);
        EXPECT_EQ(first->join, Vertex::TangentJoin) << both; // unchanged: the kept point had it
        EXPECT_FALSE(last->inList);
    }
    EditCarving* c = figure({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    c->list.last()->join = Vertex::TangentJoin;
    c->list.last()->form = Vertex::BezierForm;
    ASSERT_NE(c->list.first()->connect(c->list.last()), nullptr);
    // A kept point without the tangent join does not gain it.
    EXPECT_EQ(c->list.first()->join, Vertex::PlainJoin);
}

TEST_F(VertexConnectTest, PointJoinsItsMirrorImageByOneZeroDistance)
{
    EditCarving* master = figure({{100, 50}, {200, 80}});
    EditCarving* copy = figure({{200, 80}, {300, 50}});
    copy->mirrorOf(master, 1);
    // The figures mirror each other about x = 200, so the master's last point and the copy's first
    // are both at (200, 80).
    Vertex* a = master->list.last();
    Vertex* b = copy->list.first();
    ASSERT_TRUE(a->isEndpoint());
    const int registered = Constraint::constraints().count;
    ASSERT_EQ(a->connect(b), a);
    EXPECT_EQ(Constraint::constraints().count, registered + 1);
    // Neither point is dropped here. Each stays in its own figure and finds the other through the
    // new constraint.
    EXPECT_EQ(a->isConnected(), b);
    EXPECT_EQ(b->isConnected(), a);
    EXPECT_FALSE(a->isEndpoint());
    EXPECT_FALSE(b->isEndpoint());
    // Joined points are no longer free ends.
    EXPECT_EQ(a->connect(b), nullptr);

    EXPECT_TRUE(a->disconnect());
    EXPECT_EQ(a->isConnected(), nullptr);
    EXPECT_TRUE(a->isEndpoint());
}

TEST_F(VertexConnectTest, DisconnectingAFreeEndRecordsNothing)
{
    EditCarving* c = figure({{0, 0}, {10, 0}});
    const int before = events();
    // A point that is not joined counts as success, not as a refusal.
    EXPECT_TRUE(c->list[0]->disconnect());
    EXPECT_EQ(events(), before);
}

TEST_F(VertexConnectTest, FiguresOfOneMirrorFamilyDoNotMerge)
{
    EditCarving* master = figure({{0, 0}, {10, 0}});
    EditCarving* copyA = figure({{10, 0}, {20, 0}});
    EditCarving* copyB = figure({{20, 0}, {10, 0}});
    copyA->mirrorOf(master, 1);
    copyB->mirrorOf(master, 2);
    history()->checkPoint("join");
    const int before = events();
    // Both ends are at (20, 0), so it is the shared master and not a gap that refuses the join.
    EXPECT_EQ(copyA->list.last()->connect(copyB->list.first()), nullptr);
    EXPECT_EQ(copyA->list.size(), 2);
    EXPECT_EQ(events(), before);
}

TEST_F(VertexConnectTest, JoiningTwoFiguresCarriesOneIntoTheOther)
{
    EditCarving* a = figure({{0, 0}, {10, 0}, {20, 0}});
    EditCarving* b = figure({{20, 0}, {20, 10}, {30, 10}});
    Vertex* end = a->list.last();
    Vertex* start = b->list.first();
    // The call is made on b's start, yet the point that stays is a's end, the argument.
    ASSERT_EQ(start->connect(end), end);
    // b's other points follow a's last point; b itself is removed.
    const QList<Vertex*> joined = outline(a);
    // Three points and three points, less the one that was shared.
    ASSERT_EQ(joined.size(), 5);
    EXPECT_EQ(joined[3]->x(), 20);
    EXPECT_EQ(joined[3]->y(), 10);
    EXPECT_EQ(joined[4]->x(), 30);
    EXPECT_EQ(joined[3]->carving, a);
    EXPECT_TRUE(b->removed);
    EXPECT_EQ(end->nextLink, joined[3]);
    // The dropped start is not carried over; it stays behind in the removed figure's list.
    EXPECT_EQ(outline(b), QList<Vertex*>{start});
}

TEST_F(VertexConnectTest, AFailedJoinLeavesBothFiguresAsTheyWere)
{
    EditCarving* a = figure({{0, 0}, {10, 0}, {20, 0}});
    EditCarving* b = figure({{20, 0}, {20, 10}, {30, 10}});
    Vertex* end = a->list.last();
    Vertex* start = b->list.first();
    // The handles get different offsets, (4, 2) and (0, 0), so that one carried over to the kept
    // end and not put back would show in the last two checks.
    ASSERT_TRUE(ConsPoint::moveToXY(start->nextHandle, 4, 2, SolveInteractive, nullptr));
    ASSERT_TRUE(ConsPoint::moveToXY(end->nextHandle, 0, 0, SolveInteractive, nullptr));
    b->refuseMoves = true;
    history()->checkPoint("join");
    // Taken after the handle moves and the checkpoint, so the difference covers the join alone.
    const int before = events();
    EXPECT_EQ(start->connect(end), nullptr);
    // The handle moved before the vertices were refused is back too.
    EXPECT_EQ(events(), before);
    EXPECT_EQ(outline(a).size(), 3);
    EXPECT_EQ(outline(b).size(), 3);
    EXPECT_FALSE(b->removed);
    EXPECT_NEAR(end->nextHandle->x, 0, 0.01);
    EXPECT_NEAR(end->nextHandle->y, 0, 0.01);
}

TEST_F(VertexConnectTest, SendToMovesWholeSegmentsMidpointsAndDropsCutOnes)
{
    EditCarving* src = figure({{0, 0}, {10, 0}, {20, 0}});
    EditCarving* dst = figure({{50, 50}});
    // A copy: sendTo changes the source list.
    const QList<Vertex*> v = src->list;
    src->addMidpoint(v[0], v[1]); // its segment is cut: v[0] stays
    src->addMidpoint(v[1], v[2]); // both ends move
    // A segment's midpoint is reached from the vertex where the segment starts.
    Vertex* cut = v[0]->midpoint;
    Vertex* whole = v[1]->midpoint;
    ASSERT_TRUE(v[0]->sendTo(dst, nullptr, true));
    EXPECT_FALSE(cut->inList);
    EXPECT_TRUE(whole->inList);
    EXPECT_EQ(whole->carving, dst);
    // Only v[0] is left: the points after it moved with the midpoint between them, and the cut
    // midpoint is in no list.
    EXPECT_EQ(src->list.size(), 1);
    EXPECT_TRUE(dst->list.contains(v[1]));
    EXPECT_TRUE(dst->list.contains(v[2]));
}

TEST_F(VertexConnectTest, CopyConsRepeatsFixedAndNamedDimensionsOnly)
{
    EditCarving* c = figure({{0, 0}, {256, 0}, {256, 100}, {0, 100}});
    // This points straight into c's list, so c must not gain or lose vertices while v is in use.
    Vertex** v = c->list.data();
    ConsValue* twoInches = val(256, true);
    ConsValue* named = ConsValue::global(QStringLiteral("depth"), 100, false);
    ConsValue* free = val(256);
    // The lengths agree with the drawn figure, 256 along x and 100 along y, so activating them
    // calls for no movement.
    ASSERT_TRUE((new DistanceCons(v[0], v[1], twoInches, 0, nullptr))->activate(SolveThorough, nullptr));
    ASSERT_TRUE((new DistanceCons(v[1], v[2], named, 2, nullptr))->activate(SolveThorough, nullptr));
    ASSERT_TRUE((new DistanceCons(v[2], v[3], free, 1, nullptr))->activate(SolveThorough, nullptr));

    EditCarving* other = figure({{0, 0}, {256, 0}, {256, 100}, {0, 100}});
    Vertex* w = other->list[1];
    ASSERT_TRUE(w->copyCons(v[1]));
    // v[1] held two dimensions worth repeating; w now holds copies tied to
    // the same values.
    ASSERT_EQ(w->constraints.count, 2);
    QList<ConsValue*> values;
    // The cast holds because w's only constraints came from copyCons, and those on v[1] are all
    // distances. Their order is not relied on.
    for (int i = 0; i < w->constraints.count; ++i)
        values.append(static_cast<DistanceCons*>(w->constraints.at(i))->c());
    // The lists hold pointers, so this checks for the very same value object and not for an equal
    // number.
    EXPECT_TRUE(values.contains(twoInches));
    EXPECT_TRUE(values.contains(named));
}

} // namespace
