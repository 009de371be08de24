// Outlines walked ahead on helper threads while a compile renders a face:
// the builder and the board see, call for call, what the walks in turn hand
// them; only the outlines that cut one constant-depth section are taken, and
// a walk that no longer fits its outline at its turn is dropped.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingScript.h"
#include "carving/CarvingWalkAhead.h"
#include "carving/Cut.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include "bits/Bit.h"

#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string point(double x, double y, double depth, double ride)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g", x, y, depth, ride);
    return text;
}

std::string begin(const Bit* bit, unsigned short flags, double passDepth)
{
    char text[96];
    std::snprintf(text, sizeof text, "begin %p %u %.17g", static_cast<const void*>(bit), flags, passDepth);
    return text;
}

// A builder that writes down every call as one line; with detached cuts, a
// commit writes the lines its section collected between a begin and an end.
class TraceScript : public CarvingScript {
public:
    explicit TraceScript(bool detached) : detached(detached) {}

    struct Trace : Section {
        std::string opening;
        std::vector<std::string> lines;
        bool closed = false;
        void run(const double* xs, const double* ys, int n, double depth, double ride) override
        {
            for (int i = 0; i < n; ++i)
                lines.push_back(point(xs[i], ys[i], depth, ride));
        }
        void flush() override { lines.push_back("flush"); }
        void close() override { closed = true; }
    };

    std::unique_ptr<Section> vectorSection(Bit* bit, unsigned short flags, double passDepth) override
    {
        if (!detached)
            return nullptr;
        auto t = std::make_unique<Trace>();
        t->opening = begin(bit, flags, passDepth);
        return t;
    }
    void vectorCommit(std::unique_ptr<Section> section) override
    {
        auto* t = static_cast<Trace*>(section.get());
        EXPECT_TRUE(t->closed);
        log.push_back(t->opening);
        log.insert(log.end(), t->lines.begin(), t->lines.end());
        log.push_back("end");
        ++commits;
    }

    void vectorBegin(Bit* bit, unsigned short flags, double passDepth) override
    {
        log.push_back(begin(bit, flags, passDepth));
    }
    void vectorOptimal(double x, double y, double depth, double ride) override
    {
        log.push_back(point(x, y, depth, ride));
    }
    void vectorPoint(int x, int y, int depth) override
    {
        log.push_back("plunge " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(depth));
    }
    void vectorFlush() override { log.push_back("flush"); }
    void vectorEnd() override { log.push_back("end"); }
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short, unsigned short,
                  unsigned short, Bit*, Path*, unsigned short) override
    {
        log.push_back("cutBegin");
    }
    void cutSetTabList(QList<TykMath::Point2d>*) override {}
    void cutEnd() override { log.push_back("cutEnd"); }
    void drill(int, Bit*, double, double, double, unsigned short) override { log.push_back("drill"); }
    void drill(int, Bit*, double, double, double, double, unsigned short) override { log.push_back("drill"); }
    void keyhole(int, int, Bit*, int, int, int) override { log.push_back("keyhole"); }
    void edgeRout(Bit*, int, int, unsigned short, bool) override { log.push_back("edgeRout"); }

    bool detached;
    std::vector<std::string> log;
    int commits = 0;
};

// A board that writes down the cells routed, with its cell factor and wrap.
class RoutBoard : public TestBoard {
public:
    RoutBoard() : TestBoard(640, 480) {}
    ~RoutBoard() override
    {
        for (auto& n : nodes)
            static_cast<Carving*>(n.get())->_master = nullptr;
        nodes.clear();
    }
    void routScaled(int x, int y, int depth16, int id, Bit*, int face) override
    {
        routs.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(depth16) + " " +
                        std::to_string(id) + " " + std::to_string(face));
    }
    int cellFactor() const override { return factor; }

    std::vector<std::string> routs;
    std::vector<std::unique_ptr<CarvingNode>> nodes;
    int factor = 1;
};

struct Outcome {
    std::vector<std::string> log;
    std::vector<std::string> routs;
    int taken = 0;
    int commits = 0;
};

class WalkAhead : public ::testing::Test {
protected:
    WalkAhead()
    {
        for (Bit* b : {&mill, &ball}) {
            b->description.toolType = Bit::Endmill;
            b->description.diameter = 0.125f;
        }
    }
    void TearDown() override
    {
        CarvingWalkAhead::enabled = true;
        CarvingWalkAhead::awaitHelpers = false;
    }

    // Eight outlines that qualify (two bits, depths and clean passes of
    // their own) and three that do not: an inset, a profile, no bit.
    // With `longLast`, a ninth that qualifies and is several times as long
    // as the others put together comes last: the helpers take it first.
    std::vector<Carving*> outlines(RoutBoard& board, bool longLast = false)
    {
        std::vector<Carving*> out;
        auto add = [&](double x, double y, double w, double h) {
            Carving* c = TestOutlines::rectangle(&board, 0, x, y, w, h);
            board.nodes.emplace_back(c);
            c->renderId = 10 + int(out.size());
            out.push_back(c);
            return c;
        };
        for (int k = 0; k < 8; ++k) {
            Carving* c = add(20 + 70 * (k % 4), 20 + 90 * (k / 4), 50 + 3 * k, 40);
            c->defaultCut->bit = k % 3 ? &mill : &ball;
            c->defaultCut->depth = 2 + k;
            c->defaultCut->cleanPassEnabled = k % 2 == 0;
        }
        Carving* inset = add(20, 250, 100, 60);
        inset->defaultCut->bit = &mill;
        inset->defaultCut->depth = 4;
        inset->defaultCut->inset = 3;
        Carving* profiled = add(150, 250, 100, 60);
        profiled->defaultCut->bit = &ball;
        profiled->defaultCut->depth = 6;
        profiled->defaultCut->profile = CutProfile::Leaf;
        Carving* bare = add(280, 250, 100, 60);
        bare->defaultCut->bit = nullptr;
        if (longLast) {
            Carving* big = add(8, 8, 620, 460);
            big->defaultCut->bit = &mill;
            big->defaultCut->depth = 3;
        }
        for (Carving* c : out) {
            if (c->dirty)
                c->updateCarving(0);
            c->getSmPath();
        }
        return out;
    }

    // One compile's walk of the face: the outlines' paths built ahead, then
    // each outline's turn; `between` runs after the walks have started.
    Outcome walk(bool ahead, int factor, bool rotary, const std::function<void(std::vector<Carving*>&)>& between,
                 bool longLast = false)
    {
        CarvingWalkAhead::enabled = ahead;
        CarvingWalkAhead::awaitHelpers = true;
        CarvingWalkAhead::taken = 0;
        RoutBoard board;
        board.factor = factor;
        board.rotary = rotary;
        TraceScript script(true);
        board.activeScript = &script;
        std::vector<Carving*> all = outlines(board, longLast);
        for (Carving* c : all)
            EXPECT_FALSE(c->dirty || c->smPathStale || !c->smPath);
        Carving::prepareRoutPaths(all, 32);
        std::unique_ptr<CarvingWalkAhead> walks = CarvingWalkAhead::start(all);
        if (between)
            between(all);
        for (Carving* c : all)
            c->render();
        walks.reset();
        board.activeScript = nullptr;
        return {script.log, board.routs, CarvingWalkAhead::taken, script.commits};
    }

    Bit mill;
    Bit ball;
};

} // namespace

TEST_F(WalkAhead, TheBuilderAndTheBoardSeeWhatTheWalksInTurnHandThem)
{
    struct Case {
        int factor;
        bool rotary;
        bool longLast;
        const char* label;
    };
    for (const Case& k : {Case{1, false, false, "cells of one unit"}, Case{4, false, false, "cells of four units"},
                          Case{1, true, false, "rotary"},
                          Case{1, false, true, "a long outline last, walked first"}}) {
        SCOPED_TRACE(k.label);
        const Outcome inTurn = walk(false, k.factor, k.rotary, nullptr, k.longLast);
        const Outcome ahead = walk(true, k.factor, k.rotary, nullptr, k.longLast);
        const int qualifying = k.longLast ? 9 : 8;
        EXPECT_EQ(inTurn.taken, 0);
        EXPECT_EQ(ahead.taken, qualifying);
        EXPECT_EQ(ahead.commits, qualifying);
        ASSERT_GT(inTurn.log.size(), 1000u);
        ASSERT_GT(inTurn.routs.size(), 100u);
        EXPECT_TRUE(ahead.log == inTurn.log);
        EXPECT_TRUE(ahead.routs == inTurn.routs);
    }
}

TEST_F(WalkAhead, AWalkThatNoLongerFitsItsOutlineIsDropped)
{
    // Changed after the walks began: the depth of one cut, the bit of
    // another, a third outline hidden. Their turns walk them as they now are.
    auto change = [](std::vector<Carving*>& all) {
        all[1]->defaultCut->depth = 9;
        all[2]->defaultCut->bit = all[0]->defaultCut->bit;
        all[3]->hidden = true;
    };
    const Outcome inTurn = walk(false, 1, false, change);
    const Outcome ahead = walk(true, 1, false, change);
    // The hidden one's turn never asks for its walk.
    EXPECT_EQ(ahead.taken, 7);
    EXPECT_EQ(ahead.commits, 5);
    EXPECT_TRUE(ahead.log == inTurn.log);
    EXPECT_TRUE(ahead.routs == inTurn.routs);

    // The long outline the helpers walk first, given a new depth once its
    // walk has begun, and then hidden: no turn asks for its walk.
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "the long outline hidden" : "the long outline deeper");
        auto changeLong = [&](std::vector<Carving*>& all) {
            change(all);
            all.back()->defaultCut->depth = 5;
            all.back()->hidden = hide;
        };
        const Outcome longInTurn = walk(false, 1, false, changeLong, true);
        const Outcome longAhead = walk(true, 1, false, changeLong, true);
        EXPECT_EQ(longAhead.taken, hide ? 7 : 8);
        EXPECT_EQ(longAhead.commits, 5);
        EXPECT_TRUE(longAhead.log == longInTurn.log);
        EXPECT_TRUE(longAhead.routs == longInTurn.routs);
    }
}

// The outlines' raster paths built on helpers while the render goes on are
// the paths built in turn; an outline changed after the start keeps none of
// them, and one with a new smooth path gets its path built from that.
TEST_F(WalkAhead, RoutPathsBuiltAheadAreThosePreparedInTurn)
{
    // Each outline's path at the compile's scale as x, y, z triples; none
    // when it has no such path.
    auto pathsOf = [](const std::vector<Carving*>& all) {
        std::vector<std::vector<int>> out;
        for (Carving* c : all) {
            std::vector<int>& flat = out.emplace_back();
            if (c->pathList.count() == 1 && c->pathList.at(0)->scale() == 32)
                for (const Path::GridPoint& g : c->pathList.at(0)->gridPoints())
                    flat.insert(flat.end(), {g.x, g.y, g.z});
        }
        return out;
    };
    RoutBoard inTurnBoard;
    std::vector<Carving*> inTurn = outlines(inTurnBoard, true);
    Carving::prepareRoutPaths(inTurn, 32);
    const auto want = pathsOf(inTurn);
    ASSERT_FALSE(want.front().empty());

    RoutBoard board;
    std::vector<Carving*> all = outlines(board, true);
    // As in a render: a smooth path replaced meanwhile goes only after it.
    SmPath::renderBegin();
    const std::shared_ptr<Carving::RoutPathsAhead> ahead = Carving::startRoutPaths(all, 32);
    ASSERT_TRUE(ahead);
    // Changed while the helpers build: one outline made stale, two given the
    // smooth paths of two others.
    all[1]->smPathStale = true;
    const std::pair<size_t, size_t> swapped[] = {{2, 0}, {3, 4}};
    for (const auto& [k, from] : swapped) {
        SmPath* replaced = new SmPath(*all[from]->smPath);
        SmPath::retire(all[k]->smPath);
        all[k]->smPath = replaced;
    }
    Carving::prepareRoutPaths(all, 32, ahead.get());
    SmPath::renderEnd();
    SmPath::flushRetired();
    const auto got = pathsOf(all);
    ASSERT_FALSE(want[2] == want[0]);
    for (size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(k);
        if (k == 1)
            EXPECT_TRUE(got[k].empty()) << "a stale outline is built in its turn";
        else if (k == 2 || k == 3)
            EXPECT_TRUE(got[k] == want[k == 2 ? 0 : 4]) << "built from its new smooth path";
        else
            EXPECT_TRUE(got[k] == want[k]);
    }
}

// Builds started while others are still queued each end, in the order they
// were started; one dropped unused waits for its build; none for an empty set.
TEST_F(WalkAhead, RoutPathBuildsQueuedTogetherEachEnd)
{
    RoutBoard inTurnBoard;
    std::vector<Carving*> inTurn = outlines(inTurnBoard, true);
    Carving::prepareRoutPaths(inTurn, 32);
    auto flat = [](Carving* c) {
        std::vector<int> out;
        if (c->pathList.count() == 1 && c->pathList.at(0)->scale() == 32)
            for (const Path::GridPoint& g : c->pathList.at(0)->gridPoints())
                out.insert(out.end(), {g.x, g.y, g.z});
        return out;
    };
    EXPECT_EQ(Carving::startRoutPaths({}, 32), nullptr);
    EXPECT_TRUE(Carving::routPathsBuilt(nullptr));
    std::vector<RoutBoard> boards(3);
    std::vector<std::vector<Carving*>> sets;
    std::vector<std::shared_ptr<Carving::RoutPathsAhead>> builds;
    for (RoutBoard& b : boards) {
        sets.push_back(outlines(b, true));
        builds.push_back(Carving::startRoutPaths(sets.back(), 32));
        ASSERT_TRUE(builds.back());
    }
    // Dropped unused while it may still be building.
    {
        RoutBoard dropped;
        std::vector<Carving*> unused = outlines(dropped, true);
        Carving::startRoutPaths(unused, 32).reset();
    }
    for (size_t k = 0; k < builds.size(); ++k) {
        Carving::prepareRoutPaths(sets[k], 32, builds[k].get());
        EXPECT_TRUE(Carving::routPathsBuilt(builds[k].get()));
        for (size_t i = 0; i < inTurn.size(); ++i)
            EXPECT_TRUE(flat(sets[k][i]) == flat(inTurn[i])) << k << " " << i;
    }
}

TEST_F(WalkAhead, NothingIsWalkedAheadForABuilderWithoutDetachedCuts)
{
    RoutBoard board;
    TraceScript script(false);
    board.activeScript = &script;
    std::vector<Carving*> all = outlines(board);
    Carving::prepareRoutPaths(all, 32);
    EXPECT_EQ(CarvingWalkAhead::start(all), nullptr);
    board.activeScript = nullptr;
    // Nor in a preview.
    Carving::prepareRoutPaths(all, 1);
    EXPECT_EQ(CarvingWalkAhead::start(all), nullptr);
}

// A compile's outlines brought up to date together get, from the helper that
// updates each, the very raster path at the compile's scale that building it
// in its turn gives; without the scale none is kept, and an outline that does
// not update alone (updated here before) is left to its turn.
TEST_F(WalkAhead, OutlinesUpdatedTogetherKeepTheirCompilePaths)
{
    auto flat = [](Carving* c) {
        std::vector<int> out;
        if (c->pathList.count() == 1 && c->pathList.at(0)->scale() == 32)
            for (const Path::GridPoint& g : c->pathList.at(0)->gridPoints())
                out.insert(out.end(), {g.x, g.y, g.z});
        return out;
    };
    // Enough dirty outlines for the helpers to share them (fewer are left to
    // their own updates), of several sizes.
    auto make = [&](RoutBoard& board) {
        std::vector<Carving*> all;
        for (int k = 0; k < 24; ++k) {
            Carving* c = TestOutlines::rectangle(&board, 0, 10 + 25 * (k % 6), 10 + 30 * (k / 6), 12 + k, 9 + k % 5);
            board.nodes.emplace_back(c);
            c->defaultCut->bit = &mill;
            c->defaultCut->depth = 3;
            c->dirty = true;
            all.push_back(c);
        }
        return all;
    };
    RoutBoard inTurnBoard;
    std::vector<Carving*> inTurn = make(inTurnBoard);
    for (Carving* c : inTurn) {
        c->updateCarving(0);
        c->getSmPath();
    }
    Carving::prepareRoutPaths(inTurn, 32);

    for (const int scale : {32, 0}) {
        SCOPED_TRACE(scale);
        RoutBoard board;
        std::vector<Carving*> all = make(board);
        // The first is up to date already: the update passes it by.
        all.front()->updateCarving(0);
        all.front()->getSmPath();
        const std::vector<int> before = flat(all.front());
        Carving::updateAlone(all, scale);
        EXPECT_EQ(flat(all.front()), before);
        for (size_t k = 1; k < all.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_FALSE(all[k]->dirty);
            const std::vector<int> want = flat(inTurn[k]);
            ASSERT_FALSE(want.empty());
            if (scale == 0)
                EXPECT_TRUE(flat(all[k]).empty());
            else
                EXPECT_TRUE(flat(all[k]) == want);
        }
    }
}
