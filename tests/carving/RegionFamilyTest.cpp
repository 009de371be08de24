// Regions, surfaces and sweep mates, the modifier switches and removal; mirror families kept in
// step: composition, line mirrors, refreshing linked copies, axis clamping and derived unions.
#include "LogCapture.h"
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "constraints/ConsPoint.h"
#include "core/UndoEv.h"
#include "curves/SmCurve.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs carvings on a TestBoard through region, surface, removal, mirror, derived union and split
// operations, then checks the fields they leave and the events they record in board.history.
// Outlines are built by hand and copies through the copying constructor of Carving; both are kept
// in owned, so a carving removed from the board can still be read and put back by undo. Tests that
// care about recording note the history size first and count only the events after that mark.
// Teardown empties the history first, then destroys the carvings from the newest back, so copies
// go before their sources.
class RegionFamily : public ::testing::Test {
protected:
    Carving* outline(const std::vector<QPointF>& points, bool closedShape = true)
    {
        // The constructor puts the carving on the board by itself: no test adds one by hand before
        // it relies on the size of root().
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // The vertex goes straight into the list, so the flag that says it is there has to be
            // set here as well.
            v->inList = true;
        }
        c->closed = closedShape;
        c->autoClose = closedShape;
        // Comes last because it works on the finished vertex list and the closed flag.
        c->updateVertices(false);
        return c;
    }
    // Vertex 0 is (x0, 100) and vertex 1 is (x0 + 100, 100), then round by way of y = 200. Tests
    // that read single vertices rely on this order.
    Carving* square(double x0 = 100) { return outline({{x0, 100}, {x0 + 100, 100}, {x0 + 100, 200}, {x0, 200}}); }
    Carving* copyOf(Carving* source, int type, D<double> offset = D<double>(0, 0))
    {
        auto* c = new Carving(source, type, offset, nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    // Counts the events with this code from index mark to the end of the history; the default of 0
    // takes in the whole history. Checkpoints sit in the same list and are ruled out before the
    // code is compared.
    int count(int code, qsizetype mark = 0) const
    {
        int n = 0;
        for (qsizetype i = mark; i < board.history->events.size(); ++i)
            if (!board.history->isCheckPoint(board.history->events[i]) && board.history->events[i]->code == code)
                ++n;
        return n;
    }
    static TykPtr<Surface> surfaceOf(Surface::Type type) { return TykPtr<Surface>(new Surface(type)); }
    void TearDown() override
    {
        board.history->clear();
        // Popping from the back fixes the order of destruction, which clearing a vector would not.
        while (!owned.empty())
            owned.pop_back();
    }

    // Declared before owned, so the board is destroyed after whatever owned still holds.
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

// ---- Regions and surfaces ----

TEST_F(RegionFamily, RegionSwitchedOnTwiceRecordsOnce)
{
    Carving* c = square();
    EXPECT_TRUE(c->setRegion(true));
    EXPECT_TRUE(c->region);
    EXPECT_DOUBLE_EQ(double(c->defaultCut->depth), 32); // a quarter inch at 128 units per inch
    EXPECT_EQ(count(Carving::RegionEvent), 1);
    // The result is true here too, although nothing changes: it does not tell whether an event was
    // recorded.
    EXPECT_TRUE(c->setRegion(true));
    EXPECT_EQ(count(Carving::RegionEvent), 1);

    // Switching off is recorded as well, so undoing it brings the region back.
    UndoEvent* step = board.history->checkPoint(QStringLiteral("off"));
    EXPECT_TRUE(c->setRegion(false));
    EXPECT_FALSE(c->region);
    // The checkpoint was set while the region was on, so going back to it reverses only the
    // switch-off.
    ASSERT_TRUE(board.history->undo(step, false));
    EXPECT_TRUE(c->region);
}

TEST_F(RegionFamily, StalePierceIsClearedWithALogLine)
{
    Carving* c = square();
    c->name = QStringLiteral("Disc");
    // Set directly on the cut, so the flag is already in place when the region is switched on.
    c->defaultCut->fullDepth = true;
    // The capture has to exist before setRegion is called, or the line would be missed.
    LogCapture log;
    c->setRegion(true);
    EXPECT_FALSE(c->defaultCut->fullDepth);
    EXPECT_TRUE(log.contains(QStringLiteral("Carving::setRegion: clearing stale pierce on \"Disc\"")));
}

TEST_F(RegionFamily, RegionFollowsTheFamily)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    // Through the copy: the source switches and the copy follows.
    EXPECT_TRUE(x->setRegion(true));
    EXPECT_TRUE(m->region);
    EXPECT_TRUE(x->region);
}

TEST_F(RegionFamily, SweepRailsPairBothWaysAndUnpair)
{
    Carving* a = square();
    Carving* rail = square(400);
    TykPtr<Surface> s = surfaceOf(Surface::TypeSweepRail);
    s->setRegion(rail->surfaceCarving(), false);
    EXPECT_TRUE(a->setSurface(s));
    EXPECT_EQ(a->sweepMate, rail);
    EXPECT_EQ(rail->sweepMate, a);
    EXPECT_DOUBLE_EQ(double(a->defaultCut->rise), 100);

    // Only the surface of one partner changes, yet both ends of the pair must let go.
    EXPECT_TRUE(a->setSurface(surfaceOf(Surface::TypePuff)));
    EXPECT_EQ(a->sweepMate, nullptr);
    EXPECT_EQ(rail->sweepMate, nullptr);
}

// Removing a rail unpairs only what it was paired with: the region it swept
// loses its sweep, a rail it was left paired with one-sidedly lets go of it,
// and a pairing of two others stays.
TEST_F(RegionFamily, RemovingARailUnpairsOnlyItsOwnPair)
{
    // Numbers the surfaces through the whole test: 1 in the first block, 2 and 3 in the second, 4
    // in the third.
    float rails = 0;
    const auto railTo = [this, &rails](Carving* region, Carving* rail) {
        TykPtr<Surface> s = surfaceOf(Surface::TypeSweepRail);
        // Told apart from the surface before, as two rails' surfaces are.
        s->interval = ++rails;
        s->setRegion(rail->surfaceCarving(), false);
        EXPECT_TRUE(region->setSurface(s));
    };
    {
        // The region swept along the removed rail is a plain carving again.
        Carving* a = square();
        Carving* rail = square(400);
        railTo(a, rail);
        EXPECT_TRUE(rail->remove(true));
        EXPECT_EQ(a->sweepMate, nullptr);
        EXPECT_EQ(a->surface->type, Surface::TypeNone);
        EXPECT_FALSE(a->region);
    }
    {
        // The region moved on to a second rail: the first still names it,
        // and its removal leaves the region with its new rail.
        Carving* a = square();
        Carving* first = square(400);
        Carving* second = square(700);
        railTo(a, first);
        railTo(a, second);
        // Makes sure the one-sided link is really there; without it the removal below would prove
        // nothing.
        ASSERT_EQ(first->sweepMate, a);
        EXPECT_TRUE(first->remove(true));
        EXPECT_EQ(a->sweepMate, second);
        EXPECT_EQ(second->sweepMate, a);
        EXPECT_EQ(a->surface->type, Surface::TypeSweepRail);
    }
    {
        // A plain carving paired one way with a region: its removal clears
        // the region's side only when the region names it.
        Carving* a = square();
        Carving* rail = square(400);
        Carving* stray = square(700);
        railTo(a, rail);
        // Written to the field directly so that only this side is set: a goes on naming rail.
        stray->sweepMate = a;
        EXPECT_TRUE(stray->remove(true));
        EXPECT_EQ(a->sweepMate, rail);
        EXPECT_EQ(rail->sweepMate, a);
    }
}

TEST_F(RegionFamily, SurfaceOfACopyGoesToItsSource)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    TykPtr<Surface> puff = surfaceOf(Surface::TypePuff);
    EXPECT_TRUE(x->setSurface(puff));
    // The source takes the very object that was passed in, while the copy ends up with another
    // object of the same type.
    EXPECT_EQ(m->surface.get(), puff.get());
    ASSERT_TRUE(x->surface);
    EXPECT_EQ(x->surface->type, Surface::TypePuff);
    EXPECT_NE(x->surface.get(), puff.get());
    // The surface was set through x, but it names the carving of m as its region.
    EXPECT_EQ(puff->regionCarving(), m->surfaceCarving());
}

TEST_F(RegionFamily, EqualSurfaceRecordsNothing)
{
    Carving* c = square();
    c->setSurface(surfaceOf(Surface::TypePuff));
    // Cleared by hand so that the check at the end sees only what the second call does.
    c->dirty = false;
    const qsizetype mark = board.history->events.size();
    // A different object with the same content, so surfaces are compared by value and not by
    // address.
    EXPECT_TRUE(c->setSurface(surfaceOf(Surface::TypePuff)));
    EXPECT_EQ(board.history->events.size(), mark);
    EXPECT_FALSE(c->dirty);
}

TEST_F(RegionFamily, ModifierSwitchesRecordOnlyChanges)
{
    Carving* c = square();
    struct Case {
        const char* name;
        int code;
        std::function<void()> on;
    };
    // A carving may stand as its own sweep mate here, since only the recorded change matters.
    const Case cases[] = {
        {"decorated", Carving::DecoratedEvent, [&] { c->setDecorated(true); }},
        {"flattened", Carving::FlattenedEvent, [&] { c->setFlattened(true); }},
        {"sweep mate", Carving::SweepMateEvent, [&] { c->setSweepMate(c); }},
    };
    for (const Case& k : cases) {
        // Taken anew for each case, so events of the cases before do not count. The first call
        // must add one event and the repeated call none.
        const qsizetype mark = board.history->events.size();
        k.on();
        EXPECT_EQ(count(k.code, mark), 1) << k.name;
        k.on();
        EXPECT_EQ(count(k.code, mark), 1) << k.name;
    }
    EXPECT_EQ(c->optLevel, 100); // a raster pattern (none) gets the full level
}

TEST_F(RegionFamily, CanTilt)
{
    Carving* plain = square();
    EXPECT_FALSE(plain->canTilt());
    // Region and surface are set as plain fields, without their setters, to show that either one
    // alone is enough to tilt.
    plain->region = true;
    EXPECT_TRUE(plain->canTilt());
    Carving* surfaced = square(300);
    surfaced->surface = surfaceOf(Surface::TypeExtrude);
    EXPECT_TRUE(surfaced->canTilt());
}

// ---- Removal ----

TEST_F(RegionFamily, RemovingAMasterRemovesItsCopiesAndUndoesAsOne)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    Carving* y = copyOf(m, Carving::MirrorY);
    ASSERT_EQ(board.root().size(), 3);
    // Set before the removal, so a single undo has to bring back the master, both copies and the
    // links between them.
    UndoEvent* step = board.history->checkPoint(QStringLiteral("remove"));
    EXPECT_TRUE(m->remove(true));
    EXPECT_TRUE(board.root().isEmpty());
    EXPECT_TRUE(m->mirrorCopies.isEmpty());

    ASSERT_TRUE(board.history->undo(step, false));
    EXPECT_EQ(board.root().size(), 3);
    EXPECT_EQ(m->mirrorCopies.size(), 2);
    EXPECT_TRUE(m->mirrorCopies.contains(x) && m->mirrorCopies.contains(y));
    EXPECT_EQ(x->mirrorSource(), m);
}

TEST_F(RegionFamily, RefusedRemoveChangesNothing)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    Carving* mate = square(400);
    m->sweepMate = mate;
    mate->sweepMate = m;
    // With m off the board beforehand, remove has nothing to take away and must refuse before it
    // touches copies, mate or history.
    ASSERT_TRUE(board.takeNode(m, board.findNode(m), false));
    // Taken after the node has left the board, so only events from the refused call could show up.
    const qsizetype mark = board.history->events.size();
    EXPECT_FALSE(m->remove(true));
    EXPECT_EQ(board.history->events.size(), mark);
    EXPECT_EQ(m->mirrorCopies, QList<Carving*>{x});
    EXPECT_EQ(mate->sweepMate, m);
    board.addNode(m, 0, false);
}

TEST_F(RegionFamily, DelChild)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    const qsizetype mark = board.history->events.size();
    EXPECT_TRUE(m->delChild(x, true));
    // The copy is already gone from the family, so the second call reports false and adds no
    // second event.
    EXPECT_FALSE(m->delChild(x, true));
    EXPECT_EQ(count(Carving::CopyRemovedEvent, mark), 1);
}

// ---- Mirror family ----

TEST_F(RegionFamily, Composition)
{
    struct Case {
        int a, b, result;
    };
    // Codes 1, 2 and 3 act like two reflections and their product: each with itself gives 5, and
    // two different ones give the third, so 1 with 3 is 2. The last three rows hold codes that
    // leave the other one as it is, such as 5 with 2 giving 2.
    const Case cases[] = {
        {1, 1, 5}, {1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 2, 5}, {2, 3, 1},
        {3, 1, 2}, {3, 2, 1}, {3, 3, 5}, {5, 2, 2}, {4, 1, 1}, {1, 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Carving::composeMirror(c.a, c.b), c.result) << c.a << " with " << c.b;
}

TEST_F(RegionFamily, GrandCopyOfTwoReflectionsIsATranslation)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    Carving* xx = copyOf(x, Carving::MirrorX);
    // Reflecting twice across the same axis cancels the reflection, so seen from the master only a
    // shift is left. The carving still counts as a mirror.
    EXPECT_EQ(xx->master().mirror, Carving::LinkedCopy);
    EXPECT_TRUE(xx->isMirror());
}

TEST_F(RegionFamily, MapToSiblingWithoutOutlineIsInvalid)
{
    Carving* m = square();
    auto* empty = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(empty);
    const D<double> r = empty->mapToSibling(VertexCarving::Sibling{m, Carving::MirrorX}, 5, 5);
    // The flag is what marks the result as invalid. The zeros in dx and dy could also be a real
    // position.
    EXPECT_FALSE(r.zero);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.dy, 0);
}

TEST_F(RegionFamily, PlainCopyDoesNotFollow)
{
    Carving* m = square();
    Carving* c = copyOf(m, Carving::PlainCopy);
    EXPECT_EQ(c->mirrorSource(), nullptr);
    ASSERT_EQ(c->vertices().size(), m->vertices().size());
    // Moves the source from (100, 100) to (50, 50); the copy must keep its own 100.
    ConsPoint::moveToXY(m->vertices()[0], 50, 50, SolveThorough, nullptr);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 100);
}

TEST_F(RegionFamily, LinkedCopyRefreshesAtItsOffsetOrAtZero)
{
    Carving* m = square();
    Carving* c = copyOf(m, Carving::LinkedCopy, D<double>(50, 20, true));
    ASSERT_EQ(c->vertices().size(), 4);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 150);
    c->refreshMirror();
    // Counted again because a refresh that added vertices instead of replacing them would leave 8.
    ASSERT_EQ(c->vertices().size(), 4);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 150);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::y, 120);

    // Without the ties that hold the offset, the copy comes back on its source.
    c->vertices()[0]->removeConstraints(false);
    c->refreshMirror();
    ASSERT_EQ(c->vertices().size(), 4);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 100);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::y, 100);
}

TEST_F(RegionFamily, LineMirrorReflectsAcrossTheLine)
{
    Carving* m = square();
    Carving* c = copyOf(m, Carving::PlainCopy);
    ConsPoint p(500, 0, true), q(500, 100, true);
    // The plain copy had no source until now; this call ties it to m and reflects it. Across the
    // line x = 500 a point goes to 1000 - x, so 100 becomes 900 and 200 becomes 800, with y
    // unchanged.
    EXPECT_TRUE(c->setupLineMirror(m, &p, &q));
    EXPECT_EQ(c->mirrorSource(), m);
    EXPECT_EQ(c->mirrorType(), Carving::LineMirror);
    EXPECT_TRUE(m->mirrorCopies.contains(c));
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::x, 900);
    EXPECT_DOUBLE_EQ(c->vertices()[1]->ConsPoint::x, 800);
    EXPECT_DOUBLE_EQ(c->vertices()[0]->ConsPoint::y, 100);
    // The points p and q are locals, while c lives on until teardown, so the ties are taken off
    // while both points still exist.
    for (Vertex* v : c->vertices())
        v->removeConstraints(false);
}

TEST_F(RegionFamily, DraggedEndSnapsOntoTheAxis)
{
    struct Case {
        int type;
        double proposed;
        bool snaps;
        double result;
    };
    // The face is 1536 wide: the left-right axis is x = 768; a snap reaches 16 units.
    const Case cases[] = {
        {Carving::MirrorX, 760, true, 768},
        {Carving::MirrorX, 740, false, 740},
        {Carving::MirrorX, 800, true, 768},
        {Carving::MirrorXY, 760, false, 760},
    };
    for (const Case& k : cases) {
        Carving* m = outline({{600, 100}, {700, 100}}, false);
        // The copy itself is not looked at; its type decides whether the source has an axis to
        // snap to.
        copyOf(m, k.type);
        Vertex* end = m->vertices()[1];
        double x = k.proposed, y = 100;
        // x and y are changed in place, and x keeps its proposed value when nothing snaps.
        EXPECT_EQ(m->clampToMirrorAxis(end, x, y), k.snaps) << k.type << " at " << k.proposed;
        EXPECT_DOUBLE_EQ(x, k.result) << k.type << " at " << k.proposed;
    }
}

TEST_F(RegionFamily, OneLiveUnionAtATime)
{
    Carving* m = outline({{700, 100}, {760, 150}, {760, 300}}, false);
    copyOf(m, Carving::MirrorX);
    m->manageMirrorUnion(false);
    ASSERT_EQ(m->derivedDependents.size(), 1);
    Carving* first = m->getDerivedUnion();
    ASSERT_NE(first, nullptr);
    // The union is made by the carving and not by a helper of the fixture, so it has to be handed
    // to owned here.
    owned.emplace_back(first);
    EXPECT_EQ(first->carvingType(), Carving::Union);
    EXPECT_EQ(first->derivedSources.size(), 2);

    // The union from the first call is still on the board, so it is used again and the list stays
    // at one.
    m->manageMirrorUnion(false);
    EXPECT_EQ(m->derivedDependents.size(), 1);

    // Off the board the union no longer counts as live. The next call makes a new one, but the old
    // one stays in derivedDependents, which is why the size becomes 2 while getDerivedUnion
    // returns the new one.
    ASSERT_TRUE(board.takeNode(first, board.findNode(first), false));
    m->manageMirrorUnion(false);
    EXPECT_EQ(m->derivedDependents.size(), 2);
    Carving* second = m->getDerivedUnion();
    ASSERT_NE(second, nullptr);
    owned.emplace_back(second);
    EXPECT_NE(second, first);
}

// ---- Split ----

namespace {

// Joins neighbouring points by straight curves at z = 0, so four points give three curves. Fewer
// than two points give a path without curves; writing the test as i + 1 < size keeps an empty list
// from wrapping round. The caller owns the path.
SmPath* lines(const std::vector<QPointF>& points)
{
    auto* path = new SmPath();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        auto* c = new SmCurve();
        c->makeLine(points[i].x(), points[i].y(), 0, points[i + 1].x(), points[i + 1].y(), 0);
        path->addCurve(c);
    }
    return path;
}

// Collects the outline points in list order and leaves out vertices of other types, such as
// midpoints and construction points.
QList<QPointF> outlinePoints(Carving* c)
{
    QList<QPointF> out;
    for (Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            out.append(QPointF(v->ConsPoint::x, v->ConsPoint::y));
    return out;
}

} // namespace

TEST_F(RegionFamily, SplitClosedOutlineAtTwoPoints)
{
    Carving* c = square(0);
    const qsizetype before = board.root().size();
    // The two paths share the cut points: the first runs from the corner (0, 100) to (100, 150),
    // halfway down one side, and the second goes on from there round to (0, 100).
    std::unique_ptr<SmPath> a(lines({{0, 100}, {100, 100}, {100, 150}}));
    std::unique_ptr<SmPath> b(lines({{100, 150}, {100, 200}, {0, 200}, {0, 100}}));
    // The paths are only lent to split; the unique_ptrs still free them at the end of the test.
    c->split(a.get(), b.get());
    ASSERT_EQ(board.root().size(), before + 2);
    // New pieces go to the front of the list, so the one made last stands at index 0.
    auto* second = static_cast<Carving*>(board.root()[0]);
    auto* first = static_cast<Carving*>(board.root()[1]);
    owned.emplace_back(first);
    owned.emplace_back(second);
    EXPECT_EQ(outlinePoints(first), (QList<QPointF>{{0, 100}, {100, 100}, {100, 150}}));
    EXPECT_EQ(outlinePoints(second), (QList<QPointF>{{100, 150}, {100, 200}, {0, 200}, {0, 100}}));
    EXPECT_TRUE(first->selected);
    EXPECT_TRUE(second->selected);
}

TEST_F(RegionFamily, SplitOpenOutlineAtItsLastCurve)
{
    Carving* c = outline({{0, 0}, {100, 0}, {100, 100}}, false);
    const qsizetype before = board.root().size();
    std::unique_ptr<SmPath> a(lines({{0, 0}, {100, 0}, {100, 100}}));
    // With no second path there is just one new carving.
    c->split(a.get(), nullptr);
    ASSERT_EQ(board.root().size(), before + 1);
    auto* made = static_cast<Carving*>(board.root()[0]);
    owned.emplace_back(made);
    EXPECT_EQ(outlinePoints(made), (QList<QPointF>{{0, 0}, {100, 0}, {100, 100}}));
    // The split carving stays on the board, since the count above grew by one, but its outline
    // points are gone.
    EXPECT_TRUE(outlinePoints(c).isEmpty());
}

TEST_F(RegionFamily, EnvelopeAndTrajectoryLiveOnTheFamilyRoot)
{
    Carving* m = square();
    Carving* x = copyOf(m, Carving::MirrorX);
    // Stand-in objects: only their addresses are kept.
    alignas(8) char envelopeBytes[8] = {};
    // Separate storage from the envelope's, so the two addresses differ. Nothing may look behind
    // either pointer.
    alignas(8) char trajectoryBytes[8] = {};
    auto* e = reinterpret_cast<Envelope*>(envelopeBytes);
    auto* t = reinterpret_cast<PatternTrajectory*>(trajectoryBytes);
    const qsizetype mark = board.history->events.size();
    x->setEnvelope(e);
    x->setPatternTrajectory(t, true);
    EXPECT_EQ(m->envelope, e);
    EXPECT_EQ(m->trajectory, t);
    // Both were set through the copy, which must keep nothing itself: a value left here would be a
    // second one beside that of the root.
    EXPECT_EQ(x->envelope, nullptr);
    EXPECT_EQ(x->trajectory, nullptr);
    EXPECT_EQ(count(Carving::EnvelopeEvent, mark), 1);
    EXPECT_EQ(count(Carving::TrajectoryEvent, mark), 1);
    // The arrays end with this test while m lives until teardown, so the recorded events and both
    // pointers have to be dropped now.
    board.history->clear();
    m->envelope = nullptr;
    m->trajectory = nullptr;
}
