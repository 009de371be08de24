// The lazy rebuild: dirty marks and their reach, the family update, raster
// paths of drills, paths and keyholes, the rotation handle, unions, full
// depth, and an update that touches no history, also on a worker thread.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingScript.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"
#include "patterns/Surface.h"

#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Builds small carvings on one test board, sets their dirty marks and links by hand, runs an
// update and checks what it leaves behind. The fixture's helpers create carvings that stay alive
// until teardown, so cases pass plain pointers around freely. Most cases go the same way:
// construct, link or flag, then call setDirty, updateCarving or paths, and read the fields
// directly. Expected values follow from the board's size and thickness, so a change to the board's
// defaults changes the numbers here. Later cases run the update on another thread or over many
// outlines at once and compare it with updates made one by one.
class CarvingUpdate : public ::testing::Test {
protected:
    // The fixture takes ownership at once; the returned pointer is borrowed and stays valid until
    // TearDown.
    Carving* make(Carving::Type type)
    {
        auto* c = new Carving(&board, 0, type);
        owned.emplace_back(c);
        return c;
    }
    // Fills the vertex list directly, setting each vertex's inList by hand, and then has
    // updateVertices work over the finished list. The closed flag is set before that call, so it
    // sees the final shape.
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape = false,
                     Carving::Type type = Carving::VectorOutline)
    {
        Carving* c = make(type);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = closedShape;
        c->updateVertices(false);
        return c;
    }
    // The copy is created after its source and so sits behind it in the owned list, which TearDown
    // empties from the back: a copy is destroyed before the carving it was made from.
    Carving* copyOf(Carving* source, int mirror)
    {
        auto* c = new Carving(source, mirror, D<double>(), nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    // Writes the flag itself instead of running an update, so a case starts from a known state and
    // nothing else about the carvings changes.
    static void clean(std::initializer_list<Carving*> carvings)
    {
        for (Carving* c : carvings)
            c->dirty = false;
    }
    // Works in two passes: the links of every carving are cut first, and only then is the first
    // one destroyed. Parent and sweepMate are not cleared here; a case that sets them resets them
    // itself.
    void TearDown() override
    {
        // Cases link carvings one way only (a dependent without its source,
        // or the reverse); undo those links so that no destructor walks to
        // a carving freed before it.
        for (auto& node : owned)
            if (auto* c = dynamic_cast<Carving*>(node.get())) {
                c->derivedDependents.clear();
                c->derivedSources.clear();
                c->cropSources.clear();
            }
        // Popping from the back fixes the order as newest first, which the vector's own clearing
        // does not promise.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board; // 1536 x 1024, 128 units per inch, 96 thick
    // Declared after the board, so it is destroyed before it; the nodes are built with a pointer
    // to that board.
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CarvingUpdate, SetDirtyWhileUpdatingChangesNothing)
{
    Carving* c = outline({{0, 0}, {10, 0}});
    Carving* dependent = outline({{0, 0}, {10, 0}});
    c->addDerivedDependent(dependent);
    clean({c, dependent});
    // Stands for a carving in the middle of its own update. A mark arriving now must be ignored
    // entirely: neither this carving nor its dependent may turn dirty.
    c->updating = true;
    c->setDirty();
    EXPECT_FALSE(c->dirty);
    EXPECT_FALSE(dependent->dirty);
    c->updating = false;
}

TEST_F(CarvingUpdate, DirtyReachesWhatDerivesFromTheCarving)
{
    Carving* a = outline({{0, 0}, {10, 0}});
    Carving* b = outline({{0, 0}, {10, 0}});
    Carving* c = outline({{0, 0}, {10, 0}});
    Carving* unrelated = outline({{0, 0}, {10, 0}});
    a->addDerivedDependent(b);
    // The carving c hangs on b alone, so its mark below shows that dirt travels along the whole
    // chain and not just to direct dependents.
    b->addDerivedDependent(c);
    auto* group = new CarvingGroup(&board, 0, nullptr);
    owned.emplace_back(group);
    a->parent = group;
    // Cleared before the call, like regionChanged below, so that a true value afterwards can only
    // come from setDirty.
    group->changed = false;
    a->surface->type = Surface::TypeExtrude;
    a->surface->regionChanged = false;
    clean({a, b, c, unrelated});
    a->setDirty();
    EXPECT_TRUE(a->dirty);
    EXPECT_TRUE(b->dirty);
    EXPECT_TRUE(c->dirty);
    EXPECT_FALSE(unrelated->dirty);
    EXPECT_TRUE(group->changed);
    EXPECT_TRUE(a->surface->regionChanged);
    // The group was added last and is therefore destroyed first; without this, the carving would
    // still point to a freed parent when its own turn comes.
    a->parent = nullptr;
}

// Project files can tie carvings into cycles; marking them still ends.
TEST_F(CarvingUpdate, CyclesEnd)
{
    Carving* a = outline({{0, 0}, {10, 0}});
    Carving* b = outline({{0, 0}, {10, 0}});
    // Cropped to each other.
    a->addDerivedDependent(b);
    // Closes the loop. A walk that did not stop at carvings already marked would go round between
    // the two without end.
    b->addDerivedDependent(a);
    clean({a, b});
    a->setDirty();
    EXPECT_TRUE(a->dirty && b->dirty);
    // Both links go before the second half, so the marks checked there can travel through
    // sweepMate alone.
    a->derivedDependents.clear();
    b->derivedDependents.clear();

    // Two sweep rails naming each other.
    a->sweepMate = b;
    b->sweepMate = a;
    a->surface->type = Surface::TypeSweepRail;
    b->surface->type = Surface::TypeSweepRail;
    clean({a, b});
    b->setDirty();
    EXPECT_TRUE(a->dirty && b->dirty);
    // TearDown leaves sweepMate as it is, so the pair is taken apart here, before either one is
    // freed.
    a->sweepMate = b->sweepMate = nullptr;
}

TEST_F(CarvingUpdate, FamilyUpdatesTogether)
{
    Carving* root = outline({{100, 100}, {200, 100}, {200, 200}}, true);
    Carving* copy = copyOf(root, Carving::MirrorX);
    Carving* dependent = outline({{0, 0}, {50, 50}});
    root->addDerivedDependent(dependent);
    root->surface->regionChanged = true;
    // Just the root's surface is flagged as changed; the copy's flag has to be raised by the
    // update itself.
    copy->surface->regionChanged = false;
    root->dirty = copy->dirty = dependent->dirty = true;
    // Asked of the copy, yet the root and the root's dependent must end clean too: the update
    // covers the family, whichever member it is called on.
    copy->updateCarving(0);
    EXPECT_FALSE(root->dirty);
    EXPECT_FALSE(copy->dirty);
    EXPECT_FALSE(dependent->dirty);
    EXPECT_TRUE(copy->surface->regionChanged);
    // The smooth paths are rebuilt and measured.
    double x = 0, y = 0, w = 0, h = 0;
    copy->dimensions(&x, &y, &w, &h);
    // The source spans 100 to 200 on both axes, and mirroring moves the copy without changing its
    // size.
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
}

TEST_F(CarvingUpdate, RasterPathsOfDrillsPathsAndKeyholes)
{
    Bit head(QStringLiteral("Head"), Bit::Straight, 0.5f, 0, 0), slot(QStringLiteral("Slot"), Bit::Straight, 0.25f, 0, 0);
    Carving* drill = make(Carving::Drill);
    // A drill is a single point, so it gets its one vertex here and not through the outline
    // helper; the round path comes from the cut's diameter.
    drill->vertices().append(new Vertex(drill, Vertex::OutlinePoint, 300, 300));
    drill->vertices().last()->inList = true;
    drill->defaultCut->diameter = 20;
    Carving* keyhole = outline({{500, 500}, {500, 600}}, false, Carving::Keyhole);
    keyhole->defaultCut->bit = &head;
    keyhole->defaultCut->cutBit = &slot;
    Path traced(1);
    // The last point repeats the first, which makes the traced path a closed 40 by 20 rectangle.
    for (QPointF q : {QPointF(10, 10), QPointF(50, 10), QPointF(50, 30), QPointF(10, 30), QPointF(10, 10)})
        traced.put(q.x(), q.y(), 0);
    auto* path = new Carving(&board, 0, &traced, 600, 600, 80, 40);
    owned.emplace_back(path);

    struct Case {
        const char* label;
        bool compiling;
        // The scale that paths() should pick when none is asked for: 1 without an active script,
        // 32 with one.
        int scale;
    } const cases[] = {{"preview", false, 1}, {"compile", true, 32}};
    // Every call is an empty override, because the case needs a script to be present, not anything
    // it would write.
    class Idle : public CarvingScript {
        void vectorBegin(Bit*, unsigned short, double) override {}
        void vectorOptimal(double, double, double, double) override {}
        void vectorPoint(int, int, int) override {}
        void vectorFlush() override {}
        void vectorEnd() override {}
        void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short,
                      unsigned short, unsigned short, Bit*, Path*, unsigned short) override
        {}
        void cutSetTabList(QList<TykMath::Point2d>*) override {}
        void cutEnd() override {}
        void drill(int, Bit*, double, double, double, unsigned short) override {}
        void drill(int, Bit*, double, double, double, double, unsigned short) override {}
        void keyhole(int, int, Bit*, int, int, int) override {}
        void edgeRout(Bit*, int, int, unsigned short, bool) override {}
    } script;
    for (const Case& k : cases) {
        board.activeScript = k.compiling ? &script : nullptr;
        for (Carving* c : {drill, keyhole, path}) {
            // No update is called between the mark and the read: paths() has to bring the carving
            // up to date itself.
            c->setDirty();
            PathList list = c->paths();
            EXPECT_FALSE(c->dirty) << k.label;
            ASSERT_EQ(list.count(), 1) << k.label;
            EXPECT_EQ(list.at(0)->scale(), k.scale) << k.label;
            EXPECT_FALSE(list.at(0)->isEmpty()) << k.label;
            EXPECT_TRUE(c->closed) << k.label;
        }
        // Compares pointers: closedPath hands out the entry of the list, not a path built
        // separately.
        EXPECT_EQ(drill->closedPath(0), drill->pathList.at(0)) << k.label;
    }
    // The script is a local object, so the board must let go of it before the case ends.
    board.activeScript = nullptr;
    // A different scale asked for brings the list up to date at that scale.
    EXPECT_EQ(drill->paths(8).at(0)->scale(), 8);
}

TEST_F(CarvingUpdate, RotationHandle)
{
    struct Case {
        const char* label;
        short angle;
        bool hFlip, vFlip;
        // The offset is 24 = 0.8 x 30. At angle 0 it is added to x: 50 + 24 = 74. At 90 it is
        // taken from y: 30 - 24 = 6, as y grows downwards. A flip reverses the offset on its axis:
        // 50 - 24 = 26 across, 30 + 24 = 54 down.
        QPointF expected;
    } const cases[] = {
        // Centre (50, 30), half sizes 50 and 30: r = 30, the handle 24 out.
        {"angle 0", 0, false, false, {74, 30}},
        {"angle 90", 90, false, false, {50, 6}},
        {"flipped across", 0, true, false, {26, 30}},
        {"flipped down", 90, false, true, {50, 54}},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, true, Carving::PatternCarving);
        // The fifth vertex, after the four corners. It starts at (0, 0), which is no expected
        // position, so a match proves that the update moved it.
        auto* handle = new Vertex(c, Vertex::RotationHandle, 0, 0);
        c->vertices().append(handle);
        handle->inList = true;
        c->angle = k.angle;
        c->hFlipped = k.hFlip;
        c->vFlipped = k.vFlip;
        c->updateCarving(0);
        EXPECT_NEAR(handle->ConsPoint::x, k.expected.x(), 1e-9) << k.label;
        EXPECT_NEAR(handle->ConsPoint::y, k.expected.y(), 1e-9) << k.label;
    }
    // Fewer than five vertices: nothing to place, nothing fails.
    Carving* small = outline({{0, 0}, {100, 0}, {100, 60}}, true, Carving::PatternCarving);
    small->updateCarving(0);
    EXPECT_FALSE(small->dirty);
}

// A figure and its reflection whose ends meet within an eighth of an inch
// (16 units) make one raster path, closed when the free ends meet too.
TEST_F(CarvingUpdate, MirrorUnionJoinsAtTheMeetingEnds)
{
    struct Case {
        const char* label;
        // The centre line is x = 768, half of 1536. A free end at 768 meets its own reflection;
        // one at 700 reflects to 836, a gap of 136 units, far beyond the 16 allowed, so the path
        // stays open.
        QPointF first; // the source's free end; its last vertex lies on the centre line
        bool closedPath;
    } const cases[] = {
        {"both ends on the centre line", {768, 100}, true},
        {"one end apart", {700, 100}, false},
    };
    for (const Case& k : cases) {
        Carving* a = outline({k.first, {720, 150}, {768, 200}});
        Carving* b = copyOf(a, Carving::MirrorX);
        Carving* u = make(Carving::Union);
        // The links are made in both directions: the union finds its sources through this list,
        // and the sources reach the union as a dependent.
        u->derivedSources = {a, b};
        a->addDerivedDependent(u);
        b->addDerivedDependent(u);
        u->updateCarving(0);
        ASSERT_EQ(u->pathList.count(), 1) << k.label;
        const Path* p = u->pathList.at(0);
        EXPECT_EQ(u->closed, k.closedPath) << k.label;
        EXPECT_EQ(p->isClosed(), k.closedPath) << k.label;
        // The joined path runs from the source's free end through the shared end at (768, 200) to
        // the reflected free end; a join in the other direction would fail here.
        EXPECT_NEAR(p->startX(), k.first.x(), 1) << k.label;
        EXPECT_NEAR(p->startY(), k.first.y(), 1) << k.label;
        if (!k.closedPath) {
            EXPECT_NEAR(p->currentX(), 1536 - k.first.x(), 1) << k.label;
            EXPECT_NEAR(p->currentY(), k.first.y(), 1) << k.label;
        }
        ASSERT_NE(u->smPath, nullptr) << k.label;
        // Two segments from the source and two from its reflection; the join adds none and drops
        // none.
        EXPECT_EQ(u->smPath->curveCount(), 4) << k.label;
        double x = 0, y = 0, w = 0, h = 0;
        u->dimensions(&x, &y, &w, &h);
        EXPECT_NEAR(y, 100, 1) << k.label;
        EXPECT_NEAR(h, 100, 1) << k.label;
        for (Carving* s : {a, b})
            s->derivedDependents.clear();
        u->derivedSources.clear();
    }
}

TEST_F(CarvingUpdate, UnionOfUnrelatedSourcesUsesTheFirstTwo)
{
    Carving* a = outline({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true);
    Carving* b = outline({{150, 150}, {250, 150}, {250, 250}, {150, 250}}, true);
    Carving* c = outline({{800, 800}, {900, 800}, {900, 900}, {800, 900}}, true);
    Carving* u = make(Carving::Union);
    u->derivedSources = {a, b, c};
    u->updateCarving(0);
    ASSERT_EQ(u->pathList.count(), 1);
    EXPECT_TRUE(u->closed);
    double x = 0, y = 0, w = 0, h = 0;
    u->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x, 100, 1);
    // The first two squares span 100 to 250, hence 150. Had the third been included, the extent
    // would reach 900 and the width would be 800.
    EXPECT_NEAR(w, 150, 1);
    u->derivedSources.clear();

    // Without points a union measures nothing.
    Carving* empty = make(Carving::Union);
    // The four variables still hold the previous union's measure, so the zero below shows that
    // dimensions writes them even when there is nothing to measure.
    empty->updateCarving(0);
    empty->dimensions(&x, &y, &w, &h);
    EXPECT_EQ(x + y + w + h, 0);
}

TEST_F(CarvingUpdate, FullDepthAndTilt)
{
    struct Case {
        const char* label;
        Carving::Type type;
        bool region;
        // Full depth goes one unit past the material: 96 + 1 = 97. The plain outline ends at 16
        // although its flag is set too, so the flag acts on reliefs and regions alone in this
        // table.
        double depthAfter;
        // Both angles start at 5; the plain outline, having no relief to tilt, must come out with
        // 0.
        float tiltAfter;
    } const cases[] = {
        {"relief", Carving::PatternCarving, false, 97, 5},
        {"region", Carving::VectorOutline, true, 97, 5},
        {"plain outline", Carving::VectorOutline, false, 16, 0},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{0, 0}, {100, 0}, {100, 100}}, true, k.type);
        c->region = k.region;
        c->currentCut->fullDepth = true;
        c->hTiltAngle = c->vTiltAngle = 5;
        c->updateCarving(0);
        EXPECT_DOUBLE_EQ(c->currentCut->depth, k.depthAfter) << k.label;
        EXPECT_FLOAT_EQ(c->hTiltAngle, k.tiltAfter) << k.label;
    }
}

TEST_F(CarvingUpdate, RegionWithADirtyProfileSurfaceGetsAPlaceholder)
{
    Carving* c = outline({{0, 0}, {100, 0}, {100, 100}}, true);
    c->name = QStringLiteral("Panel");
    c->region = true;
    c->surface->type = Surface::TypeExtrude;
    c->surface->regionChanged = true;
    // With the profile surface still marked as changed, the update does not produce the full
    // relief; it leaves a one by one pattern that carries the carving's name.
    c->updateCarving(0);
    ASSERT_NE(c->pattern.body, nullptr);
    EXPECT_EQ(c->pattern.name, QStringLiteral("Panel"));
    EXPECT_EQ(c->pattern.width(), 1);
    EXPECT_EQ(c->pattern.height(), 1);
}

// The update runs on the render thread: it must record nothing, whatever it
// derives (tab depth and level, full depth, settled arc centres).
TEST_F(CarvingUpdate, UpdateRecordsNothingAndRunsOnAWorkerThread)
{
    Carving* tab = outline({{0, 0}, {30, 0}, {30, 10}});
    tab->_tabProfile = Carving::TabRound;
    tab->tabWidth = 4;
    tab->tabHeight = 10;
    tab->tabDepth = 12;
    Carving* relief = outline({{0, 0}, {100, 0}, {100, 100}}, true, Carving::PatternCarving);
    relief->currentCut->fullDepth = true;
    Carving* arc = outline({{100, 100}, {200, 100}});
    // The arc gets its form but no centre, so the update has to settle one, which the last check
    // of this case confirms.
    arc->vertices()[0]->form = Vertex::ArcForm;
    // Given a diameter but no vertex, so the update also meets a drill without a position.
    Carving* drill = make(Carving::Drill);
    drill->defaultCut->diameter = 10;
    // Counted after the setup, so that anything recorded while building the carvings does not
    // matter.
    const qsizetype before = board.history->events.size();
    std::thread worker([&] {
        // Smooth paths replaced between renderBegin and renderEnd are kept until flushRetired,
        // since a render may still be reading them.
        SmPath::renderBegin();
        for (Carving* c : {tab, relief, arc, drill})
            c->updateCarving(0);
        SmPath::renderEnd();
    });
    // The join must come before the flush and the checks: from here on no other thread touches the
    // carvings or the history.
    worker.join();
    SmPath::flushRetired();
    EXPECT_EQ(board.history->events.size(), before);
    // Runs zero times on success; on failure it names the code of each extra event, which the bare
    // count above would not tell.
    for (qsizetype i = before; i < board.history->events.size(); ++i)
        ADD_FAILURE() << "recorded event " << board.history->events[i]->code;
    EXPECT_EQ(tab->mergeType, CarvingNode::MergeTab);
    EXPECT_EQ(tab->optLevel, 100);
    EXPECT_DOUBLE_EQ(relief->currentCut->depth, 97);
    EXPECT_TRUE(arc->vertices()[0]->hasCenter());
}

TEST_F(CarvingUpdate, TabsFollowTheExtent)
{
    Carving* c = outline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
    c->currentCut->tabAnchors = new QList<TykMath::Point2d>{{50, 0}};
    c->updateCarving(0);
    ASSERT_NE(c->placedTabs, nullptr);
    ASSERT_EQ(c->placedTabs->size(), 1);
    // The anchor lies at 50 of a width of 100, halfway along. After the widening to 200, halfway
    // is 100, although the anchor itself was never edited.
    EXPECT_DOUBLE_EQ((*c->placedTabs)[0].x, 50);
    // Twice as wide: the anchor keeps its place relative to the extent.
    c->vertices()[1]->ConsPoint::set(200, 0, nullptr);
    c->vertices()[2]->ConsPoint::set(200, 50, nullptr);
    // Marked explicitly, so the second update does not depend on whether moving the points
    // directly has already done so.
    c->setDirty();
    c->updateCarving(0);
    EXPECT_DOUBLE_EQ((*c->placedTabs)[0].x, 100);
}

namespace {

// What an update leaves of an outline, to compare two updates by.
struct Updated {
    bool dirty;
    int x, y, w, h;
    std::vector<double> samples;
    std::vector<double> tabs;
    // Compares the doubles exactly, without tolerance: an update on a helper thread has to give
    // the very same values as one made in turn.
    bool operator==(const Updated&) const = default;
};

Updated updated(Carving* c)
{
    Updated u{c->dirty, c->extentX, c->extentY, c->extentWidth, c->extentHeight, {}, {}};
    // A missing or stale path leaves the samples empty. The caller checks that they are not, since
    // two empty results would otherwise count as equal.
    if (c->smPath && !c->smPathStale)
        for (long i = 0; i < c->smPath->sampleCount(); ++i) {
            double x = 0, y = 0;
            c->smPath->getPoint(i, x, y);
            u.samples.insert(u.samples.end(), {x, y});
        }
    if (c->placedTabs)
        for (const TykMath::Point2d& p : *c->placedTabs)
            u.tabs.insert(u.tabs.end(), {p.x, p.y});
    return u;
}

} // namespace

// A compile's copies come in dirty; the outlines that stand alone are brought
// up to date together on helper threads, each as its own update would leave
// it, and the ones whose update reaches further are left to it.
TEST_F(CarvingUpdate, OutlinesThatStandAloneUpdateTogetherAsEachAlone)
{
    // Forty outlines of several kinds, some with tabs on their own cut, and
    // five whose updates reach other carvings, points along them or the
    // solver (an arc whose centre is still to settle).
    const auto set = [this](std::vector<Carving*>* alone, std::vector<Carving*>* others) {
        for (int k = 0; k < 40; ++k) {
            // Position and size depend on k alone, so two calls build identical sets. For k = 23:
            // column 3 and row 2 give x = 115, y = 90, with w = 22 and h = 18. Widths stay below
            // the step of 35 and heights below 40, so neighbours do not overlap.
            const double x = 10 + 35 * (k % 10), y = 10 + 40 * (k / 10), w = 20 + k % 7, h = 15 + k % 5;
            Carving* c = nullptr;
            if (k % 4 == 3) {
                c = TestOutlines::ellipse(&board, 0, x + w / 2, y + h / 2, w / 2, h / 2);
                owned.emplace_back(c);
            } else {
                // Every k divisible by five that gets here stays open, so open and closed outlines
                // are both covered.
                c = outline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, k % 5 != 0);
            }
            if (k % 4 == 1) {
                // An arc whose centre an earlier update settled.
                c->vertices()[0]->form = Vertex::ArcForm;
                // Settles the centre now, so the update under test has no solving left to do for
                // this outline. The arc among the others skips this step, and that is what keeps
                // it out of the shared update.
                c->updateCarving(0);
            }
            if (k % 6 == 0)
                c->currentCut->tabAnchors = new QList<TykMath::Point2d>{{x + w / 2, y}};
            alone->push_back(c);
        }
        Carving* root = outline({{500, 10}, {540, 10}, {540, 40}}, true);
        Carving* copy = copyOf(root, Carving::MirrorX);
        Carving* tab = outline({{500, 100}, {530, 100}, {530, 110}});
        tab->_tabProfile = Carving::TabRound;
        Carving* along = outline({{500, 200}, {560, 200}, {560, 240}}, true);
        auto* v = new Vertex(along, Vertex::DistancePoint, 2500, 0);
        along->vertices().append(v);
        v->inList = true;
        Carving* arc = outline({{500, 300}, {560, 300}, {560, 340}}, true);
        arc->vertices()[0]->form = Vertex::ArcForm;
        *others = {root, copy, tab, along, arc};
        // Marked last, because the updates made during construction clear the flag again.
        for (Carving* c : *alone)
            c->dirty = true;
        for (Carving* c : *others)
            c->dirty = true;
    };
    std::vector<Carving*> alone, others, inTurn, othersInTurn;
    set(&alone, &others);
    set(&inTurn, &othersInTurn);
    // The reference results. The second set of others is not updated, as nothing compares against
    // it.
    for (Carving* c : inTurn)
        c->updateCarving(0);

    std::vector<Carving*> all = alone;
    all.insert(all.end(), others.begin(), others.end());
    const qsizetype before = board.history->events.size();
    SmPath::renderBegin();
    // Receives both kinds mixed together, so sorting out those that cannot be updated alone is
    // left to the function.
    Carving::updateAlone(all);
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_EQ(board.history->events.size(), before);
    for (size_t k = 0; k < alone.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(alone[k]->dirty);
        EXPECT_TRUE(updated(alone[k]) == updated(inTurn[k]));
        EXPECT_FALSE(updated(alone[k]).samples.empty());
    }
    for (Carving* c : others)
        EXPECT_TRUE(c->dirty);
}

namespace {

// Adds no members; it gives the case below a suite name of its own while keeping the fixture's
// helpers.
class OpenRegion : public CarvingUpdate {};

} // namespace

// A profile surface on an open outline (the rails of a two-rail sweep) keeps
// the stand-in relief after its fill: the outline gives no mask, and without
// a pattern the render would pass the region by.
TEST_F(OpenRegion, AProfileSurfaceOnAnOpenOutlineKeepsItsStandIn)
{
    for (Surface::Type type : {Surface::TypeSweepRail, Surface::TypeSweepCorner}) {
        Carving* rail = outline({{100, 100}, {300, 120}});
        rail->region = true;
        rail->surface = TykPtr<Surface>(new Surface(type));
        rail->surface->regionChanged = false;
        rail->dirty = true;
        rail->updateSelf(1);
        EXPECT_TRUE(rail->pattern.body) << type;
    }
    Carving* plain = outline({{100, 100}, {300, 120}});
    plain->region = true;
    plain->dirty = true;
    plain->updateSelf(1);
    // Passes with no body at all as well as with a body that has no grid; the second test is
    // reached only when a body exists.
    EXPECT_FALSE(plain->pattern.body && plain->pattern.body->grid) << "a region without profile surface has no mask";
}
