// Carving property edits: mirror families change together with one event per
// changed member and undo as one step; cut-out rules; names; bit direction.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "core/UndoEv.h"
#include "geometry/PathSpline.h"

#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Tests work with plain pointers borrowed from owned, which holds the nodes they make. owned is
// declared after board, so it is destroyed first even if TearDown had not emptied it, and no node
// in it outlives the board it points to.
class CarvingProps : public ::testing::Test {
protected:
    Carving* square(double x0 = 100)
    {
        // The carving goes into owned at once, so an ASSERT that ends the test early does not leak
        // it.
        Carving* c = TestOutlines::rectangle(&board, 0, x0, 100, 100, 100);
        owned.emplace_back(c);
        return c;
    }
    // A master with a left-right and a top-bottom copy.
    QList<Carving*> family()
    {
        // Index 0 is the master, 1 the MirrorX copy and 2 the MirrorY copy; the tests rely on this
        // order.
        Carving* m = square();
        auto* x = new Carving(m, Carving::MirrorX, D<double>(0, 0), nullptr, -1);
        owned.emplace_back(x);
        auto* y = new Carving(m, Carving::MirrorY, D<double>(0, 0), nullptr, -1);
        owned.emplace_back(y);
        return {m, x, y};
    }
    std::vector<std::pair<int, UndoTarget*>> eventsSince(qsizetype mark) const
    {
        // mark is the size of the event list taken before an edit. Check points are skipped, so
        // the result holds just the code and target of the edits, in the order they were recorded.
        std::vector<std::pair<int, UndoTarget*>> out;
        for (qsizetype i = mark; i < board.history->events.size(); ++i)
            if (!board.history->isCheckPoint(board.history->events[i]))
                out.emplace_back(board.history->events[i]->code, board.history->events[i]->target);
        return out;
    }
    void TearDown() override
    {
        // Popping from the back deletes the copies before the master they were built from.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CarvingProps, FamilySettersGiveEachChangedMemberAnEvent)
{
    struct Case {
        const char* label;
        int code;
        // set reports whether the edit was made, while changed reads the field directly, so the
        // check does not lean on the setter's own answer.
        std::function<bool(Carving*)> set;
        std::function<bool(const Carving*)> changed;
    } const cases[] = {
        {"inverted", 354, [](Carving* c) { return c->setInverted(true); }, [](const Carving* c) { return c->inverted; }},
        {"feather", 359, [](Carving* c) { return c->setFeather(7); }, [](const Carving* c) { return c->feather == 7; }},
        {"feather flip", 374, [](Carving* c) { return c->setFeatherFlip(true); },
         [](const Carving* c) { return c->featherFlip; }},
        {"floor feather", 382, [](Carving* c) { return c->setFloorFeather(false); },
         [](const Carving* c) { return !c->floorFeather; }},
        {"draft", 370, [](Carving* c) { return c->setDraft(2); }, [](const Carving* c) { return c->draft == 2; }},
        {"dither", 386, [](Carving* c) { return c->setDither(3, true); },
         [](const Carving* c) { return c->dither == 3; }},
    };
    for (const Case& k : cases) {
        // A new family for each case, so that no value set by an earlier case is left on the
        // members.
        const QList<Carving*> f = family();
        // One member has the value already: it gets no event.
        Carving* already = f[2];
        // The edit spreads through the family, so f[0] and f[1] take the value here too. They are
        // put back by hand below, which leaves f[2] as the one member that has it beforehand.
        k.set(already);
        // Drops the events of the preparing edit, so that the undo at the end can revert only the
        // edit under test.
        board.history->clear();
        UndoEvent* step = board.history->checkPoint(QStringLiteral("edit"));
        const qsizetype mark = board.history->events.size();
        // Reset the first two to the default through undo-free writes.
        f[0]->inverted = f[1]->inverted = false;
        f[0]->feather = f[1]->feather = 0;
        f[0]->featherFlip = f[1]->featherFlip = false;
        // floorFeather goes back to true because its case sets false. Resetting all six fields in
        // each round spares the table a reset function per case.
        f[0]->floorFeather = f[1]->floorFeather = true;
        f[0]->draft = f[1]->draft = 0;
        f[0]->dither = f[1]->dither = 0;
        ASSERT_TRUE(k.set(f[1])) << k.label; // asked on a copy: the master changes first
        const auto events = eventsSince(mark);
        // Three members less the one that had the value already.
        ASSERT_EQ(events.size(), 2u) << k.label;
        // The cast gives the pair the same type as those from eventsSince; make_pair would
        // otherwise deduce Carving* and the two could not be compared.
        EXPECT_EQ(events[0], std::make_pair(k.code, static_cast<UndoTarget*>(f[0]))) << k.label;
        EXPECT_EQ(events[1], std::make_pair(k.code, static_cast<UndoTarget*>(f[1]))) << k.label;
        for (Carving* c : f)
            EXPECT_TRUE(k.changed(c)) << k.label;
        // One call takes back both members' events, since no check point was set between them.
        ASSERT_TRUE(board.history->undo(step, false)) << k.label;
        EXPECT_FALSE(k.changed(f[0])) << k.label;
        EXPECT_FALSE(k.changed(f[1])) << k.label;
        // f[2] had no event in this step, so the undo must leave its value alone.
        EXPECT_TRUE(k.changed(already)) << k.label;
    }
}

TEST_F(CarvingProps, DitherOfOneCopyOnly)
{
    const QList<Carving*> f = family();
    // The second argument keeps the change to this one member; the table above passes true and
    // reaches the whole family.
    f[1]->setDither(4, false);
    EXPECT_EQ(f[1]->dither, 4);
    EXPECT_EQ(f[0]->dither, 0);
    EXPECT_EQ(f[2]->dither, 0);
}

TEST_F(CarvingProps, CutOut)
{
    // An open line inside the face cannot be cut.
    auto* line = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(line);
    for (double x : {100.0, 200.0}) {
        // Vertices are appended by hand, so inList is set here as well, and updateVertices runs
        // once after both are in.
        auto* v = new Vertex(line, Vertex::OutlinePoint, x, 100);
        line->vertices().append(v);
        v->inList = true;
    }
    line->updateVertices(false);
    // A refused edit must leave no trace: the call returns false, the field keeps its value and
    // the event count stands still.
    const qsizetype before = board.history->events.size();
    EXPECT_FALSE(line->setCutOut(true));
    EXPECT_FALSE(line->cutOut);
    EXPECT_EQ(board.history->events.size(), before);
    EXPECT_FALSE(line->setCutInner(false));
    EXPECT_TRUE(line->cutInner);

    const QList<Carving*> f = family();
    UndoEvent* step = board.history->checkPoint(QStringLiteral("cut"));
    const qsizetype mark = board.history->events.size();
    ASSERT_TRUE(f[0]->setCutOut(true));
    // One event for each of the three members, although only the master was asked.
    EXPECT_EQ(eventsSince(mark).size(), 3u);
    for (Carving* c : f)
        EXPECT_TRUE(c->cutOut);
    EXPECT_TRUE(f[0]->setCutHidden(true));
    for (Carving* c : f)
        EXPECT_TRUE(c->cutHidden);
    // Asked on a copy, the size still reaches the master and the other copy.
    EXPECT_TRUE(f[1]->setCutSize(1));
    for (Carving* c : f)
        EXPECT_EQ(c->cutSize, 1);
    // The three edits since the check point were made without another one between them, so a
    // single undo reverts them all.
    ASSERT_TRUE(board.history->undo(step, false));
    for (Carving* c : f) {
        EXPECT_FALSE(c->cutOut);
        EXPECT_FALSE(c->cutHidden);
        EXPECT_EQ(c->cutSize, 0);
    }
}

TEST_F(CarvingProps, UndoableName)
{
    Carving* c = square();
    // Written directly to give a starting name without an event.
    c->name = QStringLiteral("Box");
    const int infos = board.infoChanges;
    const qsizetype before = board.history->events.size();
    // Setting the name it already has must neither record an event nor announce a change of info.
    c->setNameUndoable(QStringLiteral("Box"));
    EXPECT_EQ(board.history->events.size(), before);
    EXPECT_EQ(board.infoChanges, infos);
    UndoEvent* step = board.history->checkPoint(QStringLiteral("name"));
    c->setNameUndoable(QStringLiteral("Lid"));
    EXPECT_EQ(c->name, "Lid");
    EXPECT_GT(board.infoChanges, infos);
    board.history->undo(step, false);
    EXPECT_EQ(c->name, "Box");
}

TEST_F(CarvingProps, BitDirection)
{
    Carving* c = square();
    Cut* cut = c->defaultCut;
    struct Case {
        bool h, v, reversed, expected;
    } const cases[] = {
        {false, false, false, false}, {true, true, false, false}, {true, true, true, true},
        {true, false, false, true},   {false, true, true, false},
    };
    for (const Case& k : cases) {
        c->hFlipped = k.h;
        c->vFlipped = k.v;
        cut->bitReversed = k.reversed;
        EXPECT_EQ(c->revBit(cut), k.expected) << k.h << k.v << k.reversed;
    }
}

TEST_F(CarvingProps, ADroppedUndonePathChangeFreesOnlyTheSplineNotInUse)
{
    auto* c = new Carving(&board, 0, Carving::PathCarving);
    owned.emplace_back(c);
    auto* kept = new PathSpline();
    auto* dropped = new PathSpline();
    c->pathSpline = kept;
    // The event holds the new spline first and the old one second, so dropped is what redoing
    // would install and kept is what the carving has now.
    auto* event = new UndoEv2<PathSpline*, PathSpline*>(c, Carving::PathSplineEvent, dropped, kept);
    // Undone and then dropped: the spline it would have installed goes.
    c->finalize(event, true);
    EXPECT_EQ(c->pathSpline, kept);
    // The spline in use is never freed: finalizing as applied would free
    // the old one, which is the one in use here, and must not.
    auto* inUse = new UndoEv2<PathSpline*, PathSpline*>(c, Carving::PathSplineEvent, nullptr, kept);
    c->finalize(inUse, false);
    EXPECT_EQ(c->pathSpline, kept);
    // The test made both events itself and gave them to no history, so it deletes them after
    // finalize has looked at them.
    delete event;
    delete inUse;
}
