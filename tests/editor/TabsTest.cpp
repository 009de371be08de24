// Holding tabs: where a clicked tab lands, the tab menu and its commands,
// clicks and drags of the Edit Tabs tool, and tabs of mirror copies.
#include "EditorFixture.h"

#include "carving/Cut.h"
#include "core/Undo.h"
#include "paths/SmPath.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace tabstest {

namespace {

using T = BoardTool;
using TykMath::Point2d;

// Lists the corners from (x0, y0) along the y0 side first. The first point is not repeated at the
// end, so the outline only becomes a box when it is made closed.
QList<QPointF> box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Snapping needs no window: an unshown view works at one pixel per unit.
class TabSnap : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    // Distribute replaces SetUp but inherits this, so whichever board its SetUp makes is deleted
    // here exactly once.
    void TearDown() override { delete board; }
    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(TabSnap, CornersAndSideMiddlesAttractWithinTenPixels)
{
    // A tall, narrow rectangle: its top side is 16 units long, so its middle
    // (108, 100) and its corner (100, 100) are both within reach near the corner.
    Carving* c = makeOutline(board, box(100, 100, 116, 300), true);
    // The ten pixel reach equals ten board units only at this scale, and the distances in the
    // cases below depend on it.
    ASSERT_EQ(view.glScale(), 1.0f);
    // The distances in the texts run along the side, from the path point nearest the click. For
    // example, (103, 97) drops to (103, 100), which is 3 from the corner and 5 from the middle, so
    // the corner wins. At (106, 97) it is 6 against 2, so the middle wins.
    struct Case {
        double x, y;
        double ex, ey;
        const char* what;
    } cases[] = {
        {103, 97, 100, 100, "corner 3 away, middle 5 away: the corner"},
        {106, 97, 108, 100, "corner 6 away, middle 2 away: the middle"},
        {94, 100, 100, 100, "beyond the corner along the side"},
        {112, 200, 116, 200, "the long side's middle (116, 200) 4 away"},
        {116, 180, 116, 180, "20 from the side middle and far from corners: stays"},
    };
    for (const Case& k : cases) {
        Point2d out;
        ASSERT_TRUE(view.snapTabPoint(c, k.x, k.y, out)) << k.what;
        EXPECT_NEAR(out.x, k.ex, 0.51) << k.what;
        EXPECT_NEAR(out.y, k.ey, 0.51) << k.what;
    }
}

TEST_F(TabSnap, SixPixelsFromACornerLandsOnItTwelveStayOnThePath)
{
    // The top side is 300 long, which puts its middle at (250, 100), far out of reach of both
    // clicks. That leaves the corner as the only thing that could attract them.
    Carving* c = makeOutline(board, box(100, 100, 400, 300), true);
    Point2d out;
    ASSERT_TRUE(view.snapTabPoint(c, 106, 96, out));
    EXPECT_DOUBLE_EQ(out.x, 100);
    EXPECT_DOUBLE_EQ(out.y, 100);
    ASSERT_TRUE(view.snapTabPoint(c, 112, 96, out));
    EXPECT_NEAR(out.x, 112, 1e-9);
    EXPECT_NEAR(out.y, 100, 1e-9);
}

TEST_F(TabSnap, ACircleHasNoCorners)
{
    Carving* c = drawFigure(view, board, T::CircleTool, {300, 300}, {350, 300});
    ASSERT_NE(c->getSmPath(), nullptr);
    // 5 units off the rightmost point, a little below it.
    Point2d out;
    ASSERT_TRUE(view.snapTabPoint(c, 355, 303, out));
    // The circle has radius 50 around (300, 300), so the nearest point lies in the direction of
    // the click, at atan2(3, 55), about 0.055 radians. Snapping to the rightmost point would give
    // 0 and miss the 0.02 tolerance.
    const double a = std::atan2(out.y - 300, out.x - 300);
    EXPECT_NEAR(std::hypot(out.x - 300, out.y - 300), 50, 0.2);
    EXPECT_NEAR(a, std::atan2(3.0, 55.0), 0.02);
}

TEST_F(TabSnap, NoPathNoPoint)
{
    // A single point forms no path to land on, so the call reports false, as it does for a null
    // carving.
    Carving* c = makeOutline(board, {{100, 100}}, false);
    Point2d out{7, 7};
    EXPECT_FALSE(view.snapTabPoint(c, 100, 100, out));
    EXPECT_FALSE(view.snapTabPoint(nullptr, 100, 100, out));
}

// Distribute Tabs on an open line 25 inches long (3200 units at 128 per inch).
class Distribute : public TabSnap {
public:
    // Makes its own, wider board and does not call the base SetUp, which would only create a
    // second one. The line starts at x = 100, so a tab's x is 100 plus its distance along the
    // path. The tab commands act on menuTabCarving.
    void SetUp() override
    {
        board = makeBoard(3400, 400);
        line = makeOutline(board, {{100, 100}, {3300, 100}}, false);
        ASSERT_NE(line->currentCut, nullptr);
        ASSERT_NEAR(line->getSmPath()->length(), 3200, 1);
        view.menuTabCarving = line;
    }
    // Reads the tabs in stored order. The line is horizontal, so x alone tells where each one
    // sits.
    QList<double> tabXs() const
    {
        QList<double> xs;
        for (int i = 0; i < line->currentCut->tabCount(); ++i)
            xs.append(line->currentCut->tabAnchor(i).x);
        return xs;
    }
    Carving* line = nullptr;
};

TEST_F(Distribute, SpacingAndMinimumGiveTheCount)
{
    // A larger spacing value gives more tabs on the same line: 1 yields 2 and 2 yields 4. The
    // minimum only raises that number, so 2 with a minimum of 5 yields 5 while a minimum of 3
    // leaves it at 4. With both at zero there is still one tab.
    struct Case {
        unsigned short spacing, minimum;
        int count;
    } cases[] = {{2, 3, 4}, {2, 5, 5}, {0, 0, 1}, {0, 3, 3}, {1, 0, 2}};
    for (const Case& k : cases) {
        line->currentCut->tabSpacing = k.spacing;
        line->currentCut->minimumTabs = k.minimum;
        view.distributeTabs();
        const QList<double> xs = tabXs();
        ASSERT_EQ(xs.size(), k.count) << k.spacing << " " << k.minimum;
        // Each tab sits in the middle of its equal share of the line. With 4 tabs a share is 800
        // units, so they land at 500, 1300, 2100 and 2900.
        for (int i = 0; i < k.count; ++i)
            EXPECT_NEAR(xs[i], 100 + 3200 * (i + 0.5) / k.count, 1.0) << i;
    }
}

TEST_F(Distribute, FourTabsAtTheEighthsAsOneStep)
{
    line->currentCut->tabSpacing = 2;
    line->currentCut->minimumTabs = 3;
    // This tab at x = 200 is there to be replaced: afterwards there are four tabs, not five.
    // Undoing the single step brings it back alone.
    line->currentCut->addTab({200, 100}, false);
    Undo* u = board->undoHistory();
    const int steps = u->checkPointCount;
    view.distributeTabs();
    EXPECT_EQ(u->checkPointCount, steps + 1);
    const QList<double> xs = tabXs();
    ASSERT_EQ(xs.size(), 4);
    EXPECT_NEAR(xs[0], 100 + 3200.0 / 8, 1.0);
    EXPECT_NEAR(xs[1], 100 + 3200.0 * 3 / 8, 1.0);
    EXPECT_NEAR(xs[2], 100 + 3200.0 * 5 / 8, 1.0);
    EXPECT_NEAR(xs[3], 100 + 3200.0 * 7 / 8, 1.0);
    u->undo(nullptr, false);
    EXPECT_EQ(tabXs(), QList<double>{200});
}

TEST_F(Distribute, DeleteAllAndDeleteTabAreOneStepEach)
{
    Cut* cut = line->currentCut;
    for (double x : {500.0, 900.0, 1300.0})
        cut->addTab({x, 100}, false);
    Undo* u = board->undoHistory();
    // Index 1 is the tab at 900, so the tabs on either side of it must survive.
    view.menuTabIndex = 1;
    view.deleteTab();
    EXPECT_EQ(tabXs(), (QList<double>{500, 1300}));
    EXPECT_EQ(u->lastCheckPoint(), QStringLiteral("Delete Tab"));
    view.deleteAllTabs();
    EXPECT_EQ(cut->tabCount(), 0);
    EXPECT_EQ(u->lastCheckPoint(), QStringLiteral("Delete All Tabs"));
    // Nothing to delete: no step.
    const int steps = u->checkPointCount;
    view.deleteAllTabs();
    view.deleteTab();
    EXPECT_EQ(u->checkPointCount, steps);
    // The steps come back in reverse order: first the two tabs taken by Delete All, then the one
    // at 900. This also shows that the two calls without effect left nothing in between.
    u->undo(nullptr, false);
    EXPECT_EQ(tabXs(), (QList<double>{500, 1300}));
    u->undo(nullptr, false);
    EXPECT_EQ(tabXs(), (QList<double>{500, 900, 1300}));
}

TEST_F(TabSnap, ATabAddedOnAMirrorCopyIsStoredInTheMaster)
{
    Carving* master = makeOutline(board, box(100, 100, 200, 160), true);
    auto* copy = new Carving(master, Carving::MirrorX, D<double>(300, 0), nullptr, -1);
    ASSERT_TRUE(copy->isMirror());
    Vertex* a = copy->first(Vertex::OutlinePoint);
    Vertex* b = master->first(Vertex::OutlinePoint);
    ASSERT_TRUE(a && b);
    // Ten units left of the copy's first point, on its first side, is ten
    // units right of the master's, on the master's first side.
    const Point2d p{a->x() - 10, a->y()};
    // The copy is mirrored along x, so an offset of -10 from its first point becomes +10 on the
    // master, while y keeps the master's own value.
    const Point2d m = BoardEditor::tabPointInMaster(copy, p);
    EXPECT_NEAR(m.x, b->x() + 10, 1e-9);
    EXPECT_NEAR(m.y, b->y(), 1e-9);
    // Anything that is no mirror copy keeps its point.
    const Point2d same = BoardEditor::tabPointInMaster(master, p);
    EXPECT_EQ(same.x, p.x);
    EXPECT_EQ(same.y, p.y);

    ASSERT_NE(copy->currentCut, nullptr);
    // The new tab is appended, so the old count is also its index.
    const int before = copy->currentCut->tabCount();
    view.menuTabCarving = copy;
    // The menu point is given on the copy, but the tab read back below is in the master's
    // coordinates. addTabHere() therefore has to convert it before storing.
    view.menuTabPoint = p;
    view.addTabHere();
    ASSERT_EQ(copy->currentCut->tabCount(), before + 1);
    const Point2d stored = copy->currentCut->tabAnchor(before);
    EXPECT_NEAR(stored.x, m.x, 1e-9);
    EXPECT_NEAR(stored.y, m.y, 1e-9);
}

// The menu and the tool's clicks on a real view.
class TabView : public ::testing::Test {
public:
    // The view is shown before any click is made from pixel positions, and the rectangle is
    // selected because the tab menu and clicks look for selected carvings. Tests that change tabs
    // by hand repeat updateCarving() and pass() before they use the view again.
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        host.tool = T::EditTabsTool;
        ASSERT_TRUE(view.showAt(640, 480));
        rect = makeOutline(board, box(200, 200, 400, 300), true);
        rect->setSelected(true, false);
        rect->updateCarving(0);
        view.selBoard = board;
        view.selFaceIndex = 0;
        view.pass();
    }
    // Turns the open menu into plain strings, with "-" for a separator and " (off)" after a
    // disabled entry. It also hides the menu, so the next tabMenu() call starts with none open.
    QStringList menuTexts() const
    {
        QStringList out;
        for (QAction* a : view.contextMenu->actions())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        view.contextMenu->hide();
        return out;
    }
    // Takes board coordinates, converts them to a widget pixel and hands the event straight to the
    // view. Keep the returned mode: the move and the release that follow need it.
    ViewObject::InputMode press(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p = view.pixelAt(x, y);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), view.mapToGlobal(QPointF(p)), button, button, {});
        return view.mousePress(&e);
    }
    // Ends the gesture begun by press() with the mode that one returned. No button is listed as
    // held, since the left one has just gone up.
    void release(double x, double y, ViewObject::InputMode mode)
    {
        const QPoint p = view.pixelAt(x, y);
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), view.mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::NoButton, {});
        view.mouseRelease(&e, mode);
        view.pass();
    }
    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    Carving* rect = nullptr;
};

TEST_F(TabView, TheMenuOffersAddOffAMarkerAndDeleteOnOne)
{
    // Starts without tabs, so no marker can lie near the click and Delete All Tabs has to be
    // disabled.
    rect->currentCut->clearTabs();
    rect->updateCarving(0);
    view.pass();
    // One unit inside the top side and right at its middle, as the side runs from x = 200 to 400.
    view.pressPixel = view.pixel(300, 201);
    ASSERT_TRUE(view.tabMenu(QPoint(10, 10)));
    EXPECT_EQ(menuTexts(), (QStringList{"Add Tab Here", "-", "Distribute Tabs Evenly", "Delete All Tabs (off)"}));
    EXPECT_EQ(view.menuTabIndex, -1);
    // The side's middle attracts.
    EXPECT_NEAR(view.menuTabPoint.x, 300, 1.0);
    EXPECT_NEAR(view.menuTabPoint.y, 200, 1e-6);
    view.addTabHere();
    ASSERT_EQ(rect->currentCut->tabCount(), 1);
    view.pass();
    // Presses exactly on the stored tab, so the menu offers Delete Tab instead of Add Tab Here and
    // menuTabIndex names that tab.
    view.pressPixel = view.pixel(rect->currentCut->tabAnchor(0).x, rect->currentCut->tabAnchor(0).y);
    ASSERT_TRUE(view.tabMenu(QPoint(10, 10)));
    EXPECT_EQ(menuTexts(), (QStringList{"Delete Tab", "-", "Distribute Tabs Evenly", "Delete All Tabs"}));
    EXPECT_EQ(view.menuTabIndex, 0);
    // Far from any selected carving: no menu.
    view.pressPixel = view.pixel(600, 600);
    EXPECT_FALSE(view.tabMenu(QPoint(10, 10)));
}

TEST_F(TabView, AClickAddsATabAsOneStepAndAClickOffSwitchesToThePointer)
{
    const int tabs = rect->currentCut->tabCount();
    Undo* u = board->undoHistory();
    const int steps = u->checkPointCount;
    // The press is an argument of release(), so it runs first. It lands 2 units below the bottom
    // side, and the tab has to end up on the side itself, at y = 300.
    release(250, 300, press(250, 302));
    ASSERT_EQ(rect->currentCut->tabCount(), tabs + 1);
    EXPECT_EQ(u->checkPointCount, steps + 1);
    EXPECT_EQ(u->lastCheckPoint(), QStringLiteral("Add Tab"));
    EXPECT_NEAR(rect->currentCut->tabAnchor(tabs).y, 300, 1e-6);
    u->undo(nullptr, false);
    EXPECT_EQ(rect->currentCut->tabCount(), tabs);
    // With the selection gone the press at (700, 700) meets no carving to put a tab on, and the
    // press alone is enough to change the tool.
    rect->setSelected(false, false);
    view.pass();
    host.toolRequests = 0;
    press(700, 700);
    EXPECT_EQ(host.tool, int(T::PointerTool));
}

TEST_F(TabView, ADraggedTabMovesAlongThePathAsOneStep)
{
    rect->currentCut->clearTabs();
    rect->currentCut->addTab({250, 300}, false);
    rect->updateCarving(0);
    view.pass();
    // Makes sure the marker has been placed before the press that has to grab it.
    ASSERT_TRUE(rect->placedTabs && rect->placedTabs->size() == 1);
    Undo* u = board->undoHistory();
    const int steps = u->checkPointCount;
    ViewObject::InputMode mode = press(250, 300);
    ASSERT_EQ(mode, BoardEditor::ModeMoveTab);
    // The target is 4 units below the side, so the tab follows the path and not the pointer. It is
    // 40 units from the side's middle and 60 from the corner, too far for either to attract it.
    const QPoint to = view.pixelAt(340, 304);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton, Qt::LeftButton, {});
    view.mouseMove(&move, mode, view.pixelAt(250, 300));
    release(340, 304, mode);
    EXPECT_EQ(u->checkPointCount, steps + 1);
    EXPECT_NEAR(rect->currentCut->tabAnchor(0).x, 340, 1.0);
    EXPECT_NEAR(rect->currentCut->tabAnchor(0).y, 300, 1e-6);
    // Pressed and released without moving: no step.
    mode = press(rect->currentCut->tabAnchor(0).x, 300);
    // The tab already sits on this point, so the release changes nothing and the count stays at
    // the one step of the drag.
    release(rect->currentCut->tabAnchor(0).x, 300, mode);
    EXPECT_EQ(u->checkPointCount, steps + 1);
}

} // namespace

} // namespace tabstest
