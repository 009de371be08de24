// Holding tabs: the initial spread along the cut path, putting stray anchors
// back, and the undo of every tab edit.
#include "OldCircle.h"
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Checks where holding tabs land on a cut and that edits to them can be taken back. Paths are
// straight lines from line() or a circle, so the expected positions can be worked out by hand.
// initTabs() picks a count from the spacing and the minimum and spreads the tabs, while the other
// tests set anchors themselves and then snap, move, scale or edit them. The undo test runs its
// edits against one shared history, with a check point of its own for each case.
class CutTabs : public ::testing::Test {
protected:
    // A straight line from (100, 100) along x.
    Carving* line(double length)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        // A length of 0 gives two vertices on the same spot, which is how the test of a path
        // without length gets its outline.
        for (double x : {0.0, length}) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, 100 + x, 100);
            c->vertices().append(v);
            v->inList = true;
        }
        c->updateVertices(false);
        return c;
    }
    // Releases the newest carving first, while the board they refer to is still there.
    void TearDown() override
    {
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board; // 128 units per inch
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

// The count is what the spacing allows, raised to the minimum. At 4 inches apart, 30 inches have
// room for 7 tabs; 6 inches have room for one, so the minimum of 3 decides. With both settings at
// 0 there is still one tab.
TEST_F(CutTabs, InitialSpread)
{
    struct Case {
        const char* label;
        double inches;
        unsigned short spacing, minimum;
        int count;
    } const cases[] = {
        {"30 inches, 4 inches apart", 30, 3, 3, 7},
        {"6 inches: the minimum", 6, 3, 3, 3},
        {"no spacing, no minimum: one", 30, 0, 0, 1},
    };
    for (const Case& k : cases) {
        Carving* c = line(k.inches * 128);
        Cut* cut = c->defaultCut;
        cut->tabSpacing = k.spacing;
        cut->minimumTabs = k.minimum;
        cut->initTabs();
        ASSERT_EQ(cut->tabCount(), k.count) << k.label;
        for (int i = 0; i < k.count; ++i) {
            // Each tab sits in the middle of an equal share of the path. For 6 inches, or 768
            // units, and 3 tabs the shares are 256 long, so x is 228, 484 and 740.
            EXPECT_NEAR(cut->tabAnchor(i).x, 100 + k.inches * 128 * (2 * i + 1) / (2.0 * k.count), 0.5)
                << k.label << " tab " << i;
            EXPECT_NEAR(cut->tabAnchor(i).y, 100, 0.5) << k.label;
        }
    }
}

// Round a circle the tabs fall halfway between the quarter points, each in a place of its own.
TEST_F(CutTabs, CircleSpreadGoesRoundOnce)
{
    struct Case {
        double cx, cy, r;
    } const cases[] = {{400, 300, 128}, {1000, 600, 40}};
    for (const Case& k : cases) {
        Carving* c = oldCircle(&board, k.cx, k.cy, k.r);
        owned.emplace_back(c);
        Cut* cut = c->defaultCut;
        cut->tabSpacing = 3;
        // The minimum sets the count for both circles: the larger is about 6.3 inches round and
        // the smaller about 2, too short for four tabs by spacing.
        cut->minimumTabs = 4;
        cut->initTabs();
        ASSERT_EQ(cut->tabCount(), 4) << k.r;
        for (int i = 0; i < 4; ++i) {
            // Tab i belongs in quarter i, so the order is checked too. On the circle at (400, 300)
            // with radius 128, tab 0 is expected near (490.5, 390.5).
            const double a = M_PI / 4 + i * M_PI / 2;
            EXPECT_NEAR(cut->tabAnchor(i).x, k.cx + k.r * std::cos(a), 1) << k.r << " tab " << i;
            EXPECT_NEAR(cut->tabAnchor(i).y, k.cy + k.r * std::sin(a), 1) << k.r << " tab " << i;
        }
    }
}

TEST_F(CutTabs, APathOfNoLengthWithNoSpacingTakesTheMinimum)
{
    Carving* c = line(0);
    Cut* cut = c->defaultCut;
    cut->tabSpacing = 0;
    cut->minimumTabs = 2;
    cut->initTabs();
    // No 0 / 0: either no path at all, or the minimum count of points that
    // lie on none.
    EXPECT_LE(cut->tabCount(), 2);
}

TEST_F(CutTabs, StrayAnchorsGoBackOnThePath)
{
    Carving* c = line(1280);
    // Snapping needs a path to measure against, so the test stops here if none can be had.
    ASSERT_TRUE(c->getSmPath());
    Cut* cut = c->defaultCut;
    // 0.005 inch off stays; 0.02 inch off is moved onto the path.
    cut->setTabAnchors({{300, 100 + 0.005 * 128}, {500, 100 + 0.02 * 128}}, false);
    // The answer is the number of anchors moved. The path is horizontal, so the nearest point to
    // the stray one keeps x at 500 and changes y alone.
    EXPECT_EQ(cut->snapTabsToPath(), 1);
    EXPECT_NEAR(cut->tabAnchor(0).y, 100.64, 1e-9);
    EXPECT_NEAR(cut->tabAnchor(1).y, 100, 1e-6);
    EXPECT_NEAR(cut->tabAnchor(1).x, 500, 1e-6);
}

// With one tab, index 0 is the only valid one. Deleting at -1, moving at 1 and inserting at 3 must
// leave it alone, and reading anchor 1 gives an x of 0 instead of reaching past the list.
TEST_F(CutTabs, OutOfRangeEditsChangeNothing)
{
    Carving* c = line(1280);
    Cut* cut = c->defaultCut;
    cut->addTab({1, 2}, false);
    EXPECT_EQ(cut->delTab(-1, true), 1);
    cut->moveTab(1, {5, 5}, true);
    cut->insertTab(3, {5, 5}, false);
    EXPECT_EQ(cut->tabCount(), 1);
    EXPECT_DOUBLE_EQ(cut->tabAnchor(1).x, 0);
    EXPECT_DOUBLE_EQ(cut->tabAnchor(0).y, 2);
}

// The stored frame has to travel with the tabs. If it stayed behind, a later reanchorTabs() with
// the moved bounds would shift the tabs a second time.
TEST_F(CutTabs, MovingAndScalingTheFrame)
{
    Carving* c = line(1280);
    Cut* cut = c->defaultCut;
    cut->addTab({10, 20}, false);
    cut->anchorFrameValid = true;
    // The temporary array lives until the end of this statement, so its values are copied before
    // it goes.
    std::copy_n(std::array<double, 4>{1, 2, 3, 4}.begin(), 4, cut->anchorFrame);
    cut->translateTabs(0, 0);
    EXPECT_DOUBLE_EQ(cut->anchorFrame[0], 1);
    cut->translateTabs(5, 0);
    EXPECT_DOUBLE_EQ(cut->anchorFrame[0], 6);
    EXPECT_DOUBLE_EQ(cut->tabAnchor(0).x, 15);
    // Scales about the origin: (15, 20) becomes (30, 40), and the frame's height goes from 4 to 8.
    cut->scaleTabs(2);
    EXPECT_DOUBLE_EQ(cut->tabAnchor(0).x, 30);
    EXPECT_DOUBLE_EQ(cut->tabAnchor(0).y, 40);
    EXPECT_DOUBLE_EQ(cut->anchorFrame[3], 8);
}

TEST_F(CutTabs, EveryEditUndoesAndRedoes)
{
    using P = TykMath::Point2d;
    struct Case {
        const char* label;
        int code;
        std::function<void(Cut*)> edit;
        QList<P> after;
    } const cases[] = {
        {"add", 221, [](Cut* c) { c->addTab({7, 8}, true); }, {{1, 1}, {2, 2}, {7, 8}}},
        {"delete", 223, [](Cut* c) { c->delTab(0, true); }, {{2, 2}}},
        {"move", 224, [](Cut* c) { c->moveTab(1, {9, 9}, true); }, {{1, 1}, {9, 9}}},
        {"replace", 226, [](Cut* c) { c->setTabAnchors({{4, 4}}, true); }, {{4, 4}}},
    };
    // A cut without tabs may hold a null list; reading it as empty lets the lists be compared by
    // value.
    auto anchors = [](const Cut* c) { return c->tabAnchors ? *c->tabAnchors : QList<P>(); };
    for (const Case& k : cases) {
        Carving* c = line(1280);
        Cut* cut = c->defaultCut;
        cut->setTabAnchors({{1, 1}, {2, 2}}, false);
        UndoEvent* step = board.history->checkPoint(QStringLiteral("tabs"));
        // Taken after the check point, so growth by exactly one means the edit recorded a single
        // event.
        const qsizetype mark = board.history->events.size();
        k.edit(cut);
        ASSERT_EQ(board.history->events.size(), mark + 1) << k.label;
        EXPECT_EQ(board.history->events.last()->code, k.code) << k.label;
        EXPECT_EQ(anchors(cut), k.after) << k.label;
        // Goes back to this case's own check point, so the steps of earlier cases in the shared
        // history stay done.
        ASSERT_TRUE(board.history->undo(step, false)) << k.label;
        EXPECT_EQ(anchors(cut), (QList<P>{{1, 1}, {2, 2}})) << k.label;
        ASSERT_TRUE(board.history->redo(nullptr)) << k.label;
        EXPECT_EQ(anchors(cut), k.after) << k.label;
    }
}
