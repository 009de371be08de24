// Keeping carvings centred on the face and lining them up: moves through the
// solver, the free-vertex fallback for anchored figures, the flags and their
// undo events, and the all-or-nothing alignment.
#include "LogCapture.h"
#include "TestBoard.h"

#include "carving/Carving.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"

#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <memory>
#include <vector>

namespace {

class CarvingCentre : public ::testing::Test {
protected:
    // A closed rectangle of outline vertices (no midpoints).
    Carving* rect(QRectF r, CarvingBoard* on = nullptr)
    {
        // The corners run top left, top right, bottom right, bottom left. The tests rely on this:
        // vertices 0 and 3 are the left side, 1 and 2 the right side.
        Carving* c = TestOutlines::closedOutline(on ? on : &board, 0,
                                                 {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
        owned.emplace_back(c);
        // The number is taken after the carving joins the list, so the first rectangle of a test
        // is "R1". One of the log checks below expects that name.
        c->name = QStringLiteral("R%1").arg(owned.size());
        return c;
    }
    Carving* linkedCopy(Carving* source, double dx, double dy)
    {
        auto* c = new Carving(source, Carving::LinkedCopy, D<double>(dx, dy), nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    // Ties the vertex to the face origin by a fixed distance along the axis
    // (1 x, 2 y), so that it cannot move that way.
    void anchor(Vertex* v, int axis)
    {
        ConsPoint* origin = board.fixedPoint(0, VertexBoard::Origin);
        // The vertex's present coordinate becomes the fixed distance, so switching the constraint
        // on holds the vertex where it already is.
        const double at = axis == 1 ? v->ConsPoint::x : v->ConsPoint::y;
        auto* d = new DistanceCons(origin, v, ConsValue::global(at, true), axis, nullptr);
        ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    }
    static QRectF extent(Carving* c)
    {
        // A copy's vertices follow its source at the update.
        c->setDirty();
        c->updateCarving(0);
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        return QRectF(x, y, w, h);
    }
    int events() const { return static_cast<int>(board.history->events.size()); }
    int eventsWithCode(int code) const
    {
        int n = 0;
        for (const UndoEvent* e : board.history->events)
            n += e->code == code;
        return n;
    }
    void TearDown() override
    {
        // Carvings go from the last made to the first, so a linked copy is destroyed before its
        // source. A vector's own destructor promises no such order.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board; // 1536 x 1024, 128 units per inch
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CarvingCentre, ToleranceFollowsTheUnits)
{
    // The expected values follow the units per inch divided by 200, but not below 2: 600 gives 3
    // and 1000 gives 5, while 128 would give 0.64 and is raised to 2.
    struct Row {
        float upi;
        double tol;
    } const rows[] = {{128, 2}, {200, 2}, {600, 3}, {1000, 5}};
    Carving* c = rect({100, 100, 200, 100});
    for (const Row& r : rows) {
        board.upi = r.upi;
        EXPECT_DOUBLE_EQ(c->centringTolerance(), r.tol) << r.upi;
    }
}

TEST_F(CarvingCentre, WithoutABoardNothingMoves)
{
    auto* c = new Carving(nullptr, 0, Carving::VectorOutline);
    owned.emplace_back(c);
    auto* v = new Vertex(c, Vertex::OutlinePoint, 10, 20);
    c->vertices().append(v);
    v->inList = true;
    // Both start as false, so the checks below show that the call itself set them to true.
    bool hOk = false, vOk = false;
    EXPECT_TRUE(c->recenter(true, true, true, &hOk, &vOk));
    EXPECT_TRUE(hOk);
    EXPECT_TRUE(vOk);
    EXPECT_FALSE(c->offCentre(true, true));
    EXPECT_DOUBLE_EQ(v->ConsPoint::x, 10);
    EXPECT_DOUBLE_EQ(v->ConsPoint::y, 20);
}

TEST_F(CarvingCentre, SwitchingOnCentresAndSetsTheFlag)
{
    // The middle of the face is at 768, 512. A rectangle 200 by 100 is centred with its left edge
    // at 768 - 100 = 668 and its top at 512 - 50 = 462. The axis that was not asked for keeps its
    // 100.
    struct Row {
        const char* label;
        bool h, v;
        QRectF expected;
    } const rows[] = {
        {"horizontal", true, false, {668, 100, 200, 100}},
        {"vertical", false, true, {100, 462, 200, 100}},
        {"both", true, true, {668, 462, 200, 100}},
    };
    for (const Row& r : rows) {
        Carving* c = rect({100, 100, 200, 100});
        const bool ok = r.h && r.v ? c->bothCenter(true) : r.h ? c->hCenter(true) : c->vCenter(true);
        EXPECT_TRUE(ok) << r.label;
        EXPECT_EQ(c->hCentered, r.h) << r.label;
        EXPECT_EQ(c->vCentered, r.v) << r.label;
        EXPECT_EQ(extent(c), r.expected) << r.label;
        EXPECT_FALSE(c->offCentre(r.h, r.v)) << r.label;
    }
    // The history runs on through all three rows. The single switch and the double one each record
    // a horizontal event, which makes two, and the vertical count comes about the same way.
    EXPECT_EQ(eventsWithCode(Carving::HCenterEvent), 2);
    EXPECT_EQ(eventsWithCode(Carving::VCenterEvent), 2);
}

TEST_F(CarvingCentre, AlreadyCentredWithinToleranceRecordsNothing)
{
    // One unit off the middle is within the two-unit tolerance.
    Carving* c = rect({669, 100, 200, 100});
    // The flag is set directly, without an event. The switch then finds the flag on and the
    // position good enough, so it has nothing to record.
    c->hCentered = true;
    const int before = events();
    EXPECT_FALSE(c->offCentre(true, false));
    EXPECT_TRUE(c->hCenter(true));
    EXPECT_EQ(events(), before);
    EXPECT_EQ(extent(c).x(), 669);

    // Three units off is not.
    Carving* d = rect({671, 300, 200, 100});
    // The middle is at 771, three units from 768. A flag that is already on does not keep the
    // switch from moving the carving.
    d->hCentered = true;
    EXPECT_TRUE(d->offCentre(true, false));
    EXPECT_TRUE(d->hCenter(true));
    EXPECT_EQ(extent(d).x(), 668);
}

TEST_F(CarvingCentre, SwitchingOffOnlyClearsTheFlag)
{
    Carving* c = rect({100, 100, 200, 100});
    EXPECT_TRUE(c->bothCenter(true));
    const QRectF at = extent(c);
    // The check point is kept so that a single undo can go back over both switches that follow.
    UndoEvent* mark = board.history->checkPoint(QStringLiteral("off"));
    EXPECT_TRUE(c->hCenter(false));
    EXPECT_FALSE(c->hCentered);
    EXPECT_TRUE(c->vCentered);
    // The horizontal flag is already off here, so the double switch has just the vertical one left
    // to clear.
    EXPECT_TRUE(c->bothCenter(false));
    EXPECT_FALSE(c->vCentered);
    EXPECT_EQ(extent(c), at);
    // Undoing the two switches brings the flags back.
    ASSERT_TRUE(board.history->undo(mark, false));
    EXPECT_TRUE(c->hCentered);
    EXPECT_TRUE(c->vCentered);
}

TEST_F(CarvingCentre, LinkedCopyWidensTheCentreBox)
{
    Carving* source = rect({100, 100, 200, 100});
    Carving* copy = linkedCopy(source, 300, 0);
    ASSERT_EQ(extent(copy).x(), 400);
    Dim x, y, w, h;
    // The box takes in source and copy: 100 to 300 and 400 to 600, so it runs from 100 to 600.
    // Centred, its left edge belongs at 768 - 250 = 518.
    source->centreBox(&x, &y, &w, &h);
    EXPECT_EQ(double(x), 100);
    EXPECT_EQ(double(w), 500);

    LogCapture log;
    // Switched on through the copy: the source holds the flag.
    EXPECT_TRUE(copy->hCenter(true));
    // The flag sits on the source because the two move together, so a copy must not carry a
    // centring of its own.
    EXPECT_TRUE(source->hCentered);
    EXPECT_FALSE(copy->hCentered);
    // The source's own left edge is where the box's left edge should be, so
    // the check that follows moves nothing more.
    EXPECT_EQ(extent(source).x(), 518);
    EXPECT_FALSE(log.contains("center: pass"));
}

TEST_F(CarvingCentre, AnchoredHalfIsCentredByChangingSize)
{
    Carving* c = rect({100, 100, 200, 100});
    // Both vertices of the left side are held in x, so the figure cannot shift sideways as a whole
    // and just its right side can give way.
    anchor(c->vertices()[0], 1);
    anchor(c->vertices()[3], 1);
    int anchored = 0;
    const QList<Vertex*> free = c->centringFreeVertices(true, false, &anchored);
    EXPECT_EQ(anchored, 2);
    EXPECT_EQ(free, (QList<Vertex*>{c->vertices()[1], c->vertices()[2]}));
    // Along y nothing holds them.
    EXPECT_EQ(c->centringFreeVertices(false, true, &anchored).size(), 4);
    // The count is written anew by each call, not added to: the 2 from the x axis has gone.
    EXPECT_EQ(anchored, 0);

    LogCapture log;
    EXPECT_TRUE(c->hCenter(true));
    // Moving one side shifts the middle by half as much. The middle is at 200 and belongs at 768,
    // so the right side goes from 300 by 2 x 568 = 1136 to 1436, which leaves a width of 1336.
    EXPECT_TRUE(c->hCentered);
    // The middle was 568 off: the right side moved twice that.
    EXPECT_EQ(extent(c), QRectF(100, 100, 1336, 100));
    EXPECT_TRUE(log.contains("center: R1 centred by changing size to 1336.0 x 100.0"));
}

TEST_F(CarvingCentre, AnchoringSpreadsAlongFixedOffsets)
{
    Carving* c = rect({100, 100, 200, 100});
    anchor(c->vertices()[0], 1);
    // The top right corner is held at a fixed x offset from the anchored one.
    auto* d = new DistanceCons(c->vertices()[0], c->vertices()[1], ConsValue::global(200, true), 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    int anchored = 0;
    const QList<Vertex*> free = c->centringFreeVertices(true, false, &anchored);
    // One vertex is tied to the origin, but two count as anchored: a fixed x distance from a held
    // vertex holds the other one in x as well.
    EXPECT_EQ(anchored, 2);
    EXPECT_EQ(free, (QList<Vertex*>{c->vertices()[2], c->vertices()[3]}));
}

TEST_F(CarvingCentre, CentringGivesUpWhenNothingCanMove)
{
    struct Row {
        const char* label;
        bool holdRight; // the right side tied to the anchored left by a straight length
        int passes;     // "center: pass" lines expected
    } const rows[] = {
        {"no free vertex", false, 1},
        {"no progress", true, 2},
    };
    for (const Row& r : rows) {
        Carving* c = rect({100, 100, 200, 100});
        // Without holdRight all four corners are anchored. With it, just the left two are, since
        // they stand at x 100 and the right two at 300.
        for (Vertex* v : c->vertices())
            if (!r.holdRight || v->ConsPoint::x < 200)
                anchor(v, 1);
        if (r.holdRight) {
            for (int i : {1, 2}) {
                // Each right corner is paired with the left corner on its own edge: 1 with 0 along
                // the top and 2 with 3 along the bottom.
                Vertex* left = c->vertices()[i == 1 ? 0 : 3];
                auto* d = new DistanceCons(left, c->vertices()[i], ConsValue::global(200, true), 0, nullptr);
                ASSERT_TRUE(d->activate(SolveThorough, nullptr)) << r.label;
            }
        }
        // Counted after the constraints are in place, so that whatever they record is not mistaken
        // for a trace of the failed centring.
        const int before = events();
        LogCapture log;
        // A refused switch leaves nothing behind: the flag stays off, the history has no new event
        // and the rectangle is where it was.
        EXPECT_FALSE(c->hCenter(true)) << r.label;
        EXPECT_FALSE(c->hCentered) << r.label;
        EXPECT_EQ(events(), before) << r.label;
        EXPECT_EQ(extent(c), QRectF(100, 100, 200, 100)) << r.label;
        int passes = 0;
        for (const QString& line : log.lines())
            passes += line.startsWith("center: pass");
        // With no free vertex, one pass is enough to give up. With the right side free in name but
        // held by its length, a second pass finds that the first gained nothing.
        EXPECT_EQ(passes, r.passes) << r.label;
        EXPECT_TRUE(log.contains("h MISSED, v ok")) << r.label;
        // Not strict: the edits that follow a change never report failure.
        EXPECT_TRUE(c->recenter(true, false, false, nullptr, nullptr)) << r.label;
    }
}

TEST_F(CarvingCentre, HorizontalSwitchReCentresVerticallyToo)
{
    // Held in y, so vertical centring cannot land; horizontal still can.
    Carving* c = rect({100, 100, 200, 100});
    for (Vertex* v : c->vertices())
        anchor(v, 2);
    // Setting the flag directly gives the horizontal switch a vertical centring to keep up as
    // well, without moving anything yet.
    c->vCentered = true;
    EXPECT_TRUE(c->hCenter(true));
    EXPECT_TRUE(c->hCentered);
    EXPECT_TRUE(c->vCentered);
    EXPECT_EQ(extent(c), QRectF(668, 100, 200, 100));

    // And the other way round: vertical lands, horizontal does not.
    Carving* d = rect({100, 300, 200, 100});
    for (Vertex* v : d->vertices())
        anchor(v, 1);
    d->vCentered = true;
    // The result speaks for the axis that was switched. The vertical move to 462 succeeded and
    // stays, although the call as a whole returns false.
    EXPECT_FALSE(d->hCenter(true));
    EXPECT_FALSE(d->hCentered);
    EXPECT_TRUE(d->vCentered);
    EXPECT_EQ(extent(d), QRectF(100, 462, 200, 100));
}

TEST_F(CarvingCentre, RecenterFollowsTheFlags)
{
    Carving* c = rect({100, 100, 200, 100});
    // Without arguments the two flags decide. Both are off, so the call succeeds and moves
    // nothing.
    EXPECT_TRUE(c->recenter());
    EXPECT_EQ(extent(c).x(), 100);
    c->vCentered = true;
    EXPECT_TRUE(c->recenter());
    EXPECT_EQ(extent(c), QRectF(100, 462, 200, 100));
    EXPECT_TRUE(c->vCentered);
    EXPECT_FALSE(c->hCentered);
}

TEST_F(CarvingCentre, AlignmentTable)
{
    // The first rectangle covers 100 to 300 by 100 to 200, the second 400 to 500 by 300 to 350.
    // Centring the set moves both by the same amount: its width of 400 belongs at 768 - 200 = 568,
    // a shift of 468, which takes the second from 400 to 868.
    struct Row {
        Carving::Alignment alignment;
        QPointF reference, moved; // top left corners afterwards
    } const rows[] = {
        {Carving::CentreSetHorizontally, {568, 100}, {868, 300}},
        {Carving::CentreSetVertically, {100, 387}, {400, 587}},
        {Carving::AlignMinY, {100, 100}, {400, 100}},
        {Carving::AlignMaxY, {100, 100}, {400, 150}},
        {Carving::AlignMinX, {100, 100}, {100, 300}},
        {Carving::AlignMaxX, {100, 100}, {200, 300}},
        {Carving::CentreOnY, {100, 100}, {400, 125}},
        {Carving::CentreOnX, {100, 100}, {150, 300}},
        {Carving::Alignment(9), {100, 100}, {400, 300}},
    };
    // In the other rows the first carving is the reference and stays put. CentreOnY, for example,
    // puts the second one's middle at 150, so its top goes to 150 - 25 = 125. The value 9 matches
    // no alignment and moves nothing, yet the call returns true.
    for (const Row& r : rows) {
        Carving* a = rect({100, 100, 200, 100});
        Carving* b = rect({400, 300, 100, 50});
        EXPECT_TRUE(a->align({a, b}, r.alignment)) << r.alignment;
        EXPECT_EQ(extent(a).topLeft(), r.reference) << r.alignment;
        EXPECT_EQ(extent(b).topLeft(), r.moved) << r.alignment;
        // The size is checked too, because an alignment has to move a carving and not stretch it.
        EXPECT_EQ(extent(b).size(), QSizeF(100, 50)) << r.alignment;
    }
    Carving* a = rect({100, 100, 200, 100});
    EXPECT_TRUE(a->align({}, Carving::AlignMinX));
}

TEST_F(CarvingCentre, AlignmentFallsBackToTheCarvingThatRefused)
{
    // The held carving cannot go to 100, so it becomes the reference and the others come to its
    // 500. In the second row the free one was asked to move to 100 before the refusal, and it must
    // still end at 500.
    struct Row {
        const char* label;
        QList<int> order; // indices into {a, free, held}
    } const rows[] = {
        {"refused in the middle", {0, 2, 1}},
        {"refused last", {0, 1, 2}},
    };
    for (const Row& r : rows) {
        Carving* a = rect({100, 100, 200, 100});
        Carving* free = rect({300, 300, 100, 50});
        Carving* held = rect({500, 500, 100, 50});
        for (Vertex* v : held->vertices())
            anchor(v, 1);
        const QList<Carving*> all = {a, free, held};
        QList<Carving*> list;
        for (int i : r.order)
            list.append(all[i]);
        EXPECT_TRUE(a->align(list, Carving::AlignMinX)) << r.label;
        EXPECT_EQ(extent(a).x(), 500) << r.label;
        EXPECT_EQ(extent(free).x(), 500) << r.label;
        EXPECT_EQ(extent(held).x(), 500) << r.label;
    }
}

TEST_F(CarvingCentre, AlignmentThatFailsTwiceMovesNothing)
{
    Carving* a = rect({100, 100, 200, 100});
    Carving* free = rect({300, 300, 100, 50});
    Carving* held = rect({500, 500, 100, 50});
    Carving* heldToo = rect({700, 700, 100, 50});
    // Two carvings are held at different places. The first try, towards 100, fails at one of them,
    // and the second, towards the one that refused, fails at the other.
    for (Carving* c : {held, heldToo})
        for (Vertex* v : c->vertices())
            anchor(v, 1);
    const int before = events();
    EXPECT_FALSE(a->align({a, free, held, heldToo}, Carving::AlignMinX));
    // All four are back at their starting places, including the free ones that a try may already
    // have moved.
    EXPECT_EQ(extent(a).x(), 100);
    EXPECT_EQ(extent(free).x(), 300);
    EXPECT_EQ(extent(held).x(), 500);
    EXPECT_EQ(extent(heldToo).x(), 700);
    // The rolled-back moves are gone from the history, not left to redo.
    EXPECT_LE(events(), before + 1);
    // The moves were undone to roll them back, and a redo must not be able to bring half an
    // alignment back.
    EXPECT_FALSE(board.history->canRedo(nullptr));
}
