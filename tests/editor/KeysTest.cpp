// Keys, cursor, snapping and tool switching of the board editor.
#include "EditorFixture.h"

#include "editor/PlacementDialog.h"

#include "carving/Cut.h"
#include "core/Undo.h"
#include "library/dialogs/PatternTools.h"
#include "widgets/Cursors.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace keystest {

namespace {

using T = BoardTool;

// A key pressed and released the way the view host hands it over.
bool key(BoardEditor& view, int k, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    // The mode returned by the press has to be handed to the release, because some keys, such as
    // Delete on a selection, act only then.
    const int mode = view.keyPress(&press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    return view.keyRelease(&release, mode);
}

// Starts with two open outlines of which only a is selected, so b shows whether an action reaches
// beyond the selection.
class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cursor tests compare pointers to shared cursors, so these are set up before the view
        // is used.
        initCursors();
        board = makeBoard(1200, 800, 100);
        view.setBoard(board);
        // The view follows tool changes only while the host names it as the active one.
        host.active = &view;
        a = makeOutline(board, {{100, 100}, {200, 100}, {200, 200}}, false);
        b = makeOutline(board, {{300, 300}, {400, 300}}, false);
        view.doSelection(a, false, nullptr);
    }

    Undo* history() const { return board->undoHistory(); }
    // Reads the vertices afresh on every call, so it also shows the state after undo and redo. The
    // index isn't checked and must lie within the outline.
    static QPointF at(Carving* c, int i) { return {outlinePoints(c)[i]->x(), outlinePoints(c)[i]->y()}; }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    Carving* a = nullptr;
    Carving* b = nullptr;
};

// Arrows in both directions join the same step as long as nothing comes between them. Up lowers y,
// so five rights and two ups take (100, 100) to (105, 98), and one undo takes all seven back.
TEST_F(Keys, ARunOfArrowsIsOneStep)
{
    for (int i = 0; i < 5; ++i)
        key(view, Qt::Key_Right);
    for (int i = 0; i < 2; ++i)
        key(view, Qt::Key_Up);
    // One step of 1/100 inch is one unit at 100 units per inch.
    EXPECT_EQ(at(a, 0), QPointF(105, 98));
    EXPECT_EQ(at(a, 2), QPointF(205, 198));
    EXPECT_EQ(at(b, 0), QPointF(300, 300));
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Tweak Carving"));
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(at(a, 0), QPointF(100, 100));
    ASSERT_TRUE(history()->redo(nullptr));
    EXPECT_EQ(at(a, 0), QPointF(105, 98));
}

TEST_F(Keys, ASelectionChangeStartsANewStep)
{
    key(view, Qt::Key_Right);
    key(view, Qt::Key_Right);
    // Adding b to the selection ends the run. The next arrow moves both outlines, and undoing it
    // leaves the two earlier moves of a in place at x 102.
    view.doSelection(b, true, nullptr);
    key(view, Qt::Key_Down);
    EXPECT_EQ(at(a, 0), QPointF(102, 101));
    EXPECT_EQ(at(b, 0), QPointF(300, 301));
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(at(a, 0), QPointF(102, 100));
    EXPECT_EQ(at(b, 0), QPointF(300, 300));
}

// A run of nudges can't be recognised by the selection alone, since a vertex drag doesn't change
// it. If the third nudge joined the first two, undoing it would also take back the drag.
TEST_F(Keys, ANudgeAfterAVertexDragKeepsTheDrag)
{
    key(view, Qt::Key_Right);
    key(view, Qt::Key_Right);
    // A vertex drag leaves the selection state alone.
    history()->checkPoint(QStringLiteral("Move Vertex"));
    Vertex* v = outlinePoints(a)[2];
    ASSERT_TRUE(v->move2(250, 260, nullptr));
    // Read back after the move and not assumed to be (250, 260), so the test holds whatever move2
    // makes of the target.
    const QPointF dragged(v->x(), v->y());
    key(view, Qt::Key_Right);
    EXPECT_EQ(QPointF(v->x(), v->y()), dragged + QPointF(1, 0));
    // The nudge moves the whole outline: two steps before the drag and one after it bring the
    // first point to 103.
    EXPECT_EQ(at(a, 0), QPointF(103, 100));
    // Undoing the nudge gives back the drag, not the position before it.
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(QPointF(v->x(), v->y()), dragged);
}

// Deleting a tab is finished on the press. It returns KeyNone, so the release has nothing left to
// do and the selected outline survives.
TEST_F(Keys, DeleteOverAHoveredTabDeletesOnlyTheTab)
{
    Cut* cut = a->currentCut;
    ASSERT_NE(cut, nullptr);
    cut->addTab(TykMath::Point2d(150, 100), false);
    cut->addTab(TykMath::Point2d(200, 150), false);
    host.tool = T::EditTabsTool;
    // The hover is set by hand in place of a mouse move. Carving and index belong together, and
    // index 0 is the first of the two tabs.
    view.hoverTabCarving = a;
    view.hoverTabIndex = 0;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(view.keyPress(&press), BoardEditor::KeyNone);
    EXPECT_EQ(cut->tabCount(), 1);
    // The index is reset along with the deletion; left at 0 it would point to the remaining tab,
    // and the next Delete would take that one too.
    EXPECT_EQ(view.hoverTabIndex, -1);
    EXPECT_TRUE(a->selected);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Delete Tab"));
    // Without a hovered tab the key waits for its release to delete the selection.
    EXPECT_EQ(view.keyPress(&press), BoardEditor::KeyDelete);
}

TEST_F(Keys, EscapeCancelsAndReturnsToThePointer)
{
    host.tool = T::ConnectedTool;
    // An outline already on the board stands in for a figure being drawn; Escape must clear both
    // drawing pointers as well as the tool.
    view.newFigure = a;
    view.drawVertex = outlinePoints(a)[1];
    EXPECT_TRUE(key(view, Qt::Key_Escape));
    EXPECT_EQ(view.newFigure, nullptr);
    EXPECT_EQ(view.drawVertex, nullptr);
    EXPECT_EQ(host.tool, T::PointerTool);
}

TEST_F(Keys, EscapeDropsTheChosenPattern)
{
    PatternTools tools;
    host.tools = &tools;
    std::vector<float> cells(16, 0.5f);
    Pattern p(QStringLiteral("Dot"), 4, 4, cells.data(), 1, 0, 0, 4, 1);
    // A null body means no pattern, so without this check the test for null after Escape could
    // pass without showing anything.
    ASSERT_NE(p.body, nullptr);
    tools.setSelected(p);
    host.tool = T::PatternTool;
    EXPECT_EQ(view.actionAt(view.mapCoord(0, 0)), BoardEditor::ActForbidden);
    EXPECT_TRUE(key(view, Qt::Key_Escape));
    EXPECT_EQ(tools.selected().body, nullptr);
    EXPECT_EQ(host.tool, T::PointerTool);
    // The tools are local and die before the host, which is a fixture member, so the host's
    // pointer is cleared first.
    host.tools = nullptr;
}

TEST_F(Keys, ReadOnlyViewsLeaveKeysToTheBase)
{
    view.setReadOnly(true);
    key(view, Qt::Key_Right);
    EXPECT_EQ(at(a, 0), QPointF(100, 100));
}

// ---- Snapping ----

TEST_F(Keys, GridSnapsToTheNearerLine)
{
    // The options are changed on a copy and take effect through setOptions.
    BoardWin::Options o = view.getOptions();
    o.snapGrid = true;
    view.setOptions(o);
    view.gridSpacing = 0.5; // 50 units at 100 units per inch
    struct Case {
        double in, out;
    };
    // Lines lie at multiples of 50. 130 is nearer to 150, 120 nearer to 100, and 125, exactly
    // halfway, goes up to 150.
    for (const Case& c : {Case{130, 150}, Case{120, 100}, Case{125, 150}, Case{100, 100}, Case{1190, 1200}}) {
        double x = c.in, y = 10;
        view.mapToSnap(board, x, y, false);
        EXPECT_DOUBLE_EQ(x, c.out) << c.in;
        EXPECT_DOUBLE_EQ(y, 0) << c.in;
    }
    double dx = 130, dy = 10;
    // With the last argument true the values come back as the correction instead of the snapped
    // point: 150 - 130 = 20 and 0 - 10 = -10.
    view.mapToSnap(board, dx, dy, true);
    EXPECT_DOUBLE_EQ(dx, 20);
    EXPECT_DOUBLE_EQ(dy, -10);
    // Without a board nothing moves.
    double x = 130, y = 10;
    view.mapToSnap(nullptr, x, y, false);
    EXPECT_DOUBLE_EQ(x, 130);
}

TEST_F(Keys, EdgesSnapUnlessControlIsHeld)
{
    BoardWin::Options o = view.getOptions();
    o.snapEdge = true;
    view.setOptions(o);
    // The expected snaps are worked out for scale 1, so the test stops here if the view has
    // another one.
    ASSERT_DOUBLE_EQ(view.glScale(), 1.0);
    double x = 1190, y = 400;
    view.mapToSnap(board, x, y, false);
    EXPECT_DOUBLE_EQ(x, 1200);
    EXPECT_DOUBLE_EQ(y, 400);
    // Each axis snaps by itself: x 5 goes to the left edge and y 795 to the bottom one, while y
    // 400 above was far from both edges and stayed.
    x = 5, y = 795;
    view.mapToSnap(board, x, y, false);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 800);
    // The modifier state is kept in the view, so it stays in force until it is updated again.
    view.keyButtonUpdate(Qt::ControlModifier);
    x = 1190;
    view.mapToSnap(board, x, y, false);
    EXPECT_DOUBLE_EQ(x, 1190);
    view.keyButtonUpdate(0);
}

TEST_F(Keys, DistToGridKeepsTheSmallestCorrection)
{
    BoardWin::Options o = view.getOptions();
    o.snapGrid = true;
    view.setOptions(o);
    view.gridSpacing = 0.5;
    Carving* c = makeOutline(board, {{130, 10}, {148, 10}}, false);
    // With lines every 50 units the two points need +20 and +2 in x, so 2 wins; in y both need
    // -10.
    double dx = 0, dy = 0;
    view.distToGrid(outlinePoints(c), dx, dy);
    EXPECT_DOUBLE_EQ(dx, 2);
    EXPECT_DOUBLE_EQ(dy, -10);
    // Per carving: the carving whose correction is smallest.
    Carving* d = makeOutline(board, {{101, 51}}, false);
    // c needs (2, -10) and d needs (-1, -1), so d's correction is the one returned for the pair.
    dx = dy = 0;
    view.distToGrid(QList<Carving*>{c, d}, dx, dy);
    EXPECT_DOUBLE_EQ(dx, -1);
    EXPECT_DOUBLE_EQ(dy, -1);
    // No grid: the offset stays.
    o.snapGrid = false;
    view.setOptions(o);
    // Values other than zero are put in first, to show that they are left alone and not reset.
    dx = 3, dy = 4;
    view.distToGrid(outlinePoints(c), dx, dy);
    EXPECT_DOUBLE_EQ(dx, 3);
    EXPECT_DOUBLE_EQ(dy, 4);
}

// ---- Tool change and placement ----

class CountingDialog : public PlacementDialog {
public:
    // exec returns the given result at once, without showing anything. Deletions are counted
    // through a pointer into the factory, which must therefore outlive its dialogs.
    CountingDialog(int result, int* deletes) : result(result), deletes(deletes) {}
    ~CountingDialog() override { ++*deletes; }
    int exec() override { return result; }
    int result;
    int* deletes;
};

// Hands out each dialog as a raw pointer and keeps none of them, so the deletes count shows
// whether the editor frees what it asked for.
class CountingFactory : public PlacementDialogs {
public:
    CountingFactory() { setInstance(this); }
    ~CountingFactory() override { setInstance(nullptr); }
    PlacementDialog* create(int tool, Board*, int, QWidget*) override
    {
        ++made;
        lastTool = tool;
        return new CountingDialog(result, &deletes);
    }
    int result = 0;
    int made = 0;
    int lastTool = -1;
    int deletes = 0;
};

TEST_F(Keys, DrillToolArmsItsDialogAndCancellingReturnsToThePointer)
{
    CountingFactory factory;
    host.setTool(T::DrillTool);
    EXPECT_EQ(factory.made, 0); // armed after the tool change has been handled
    // Arming is put off until the event loop runs, so the dialog appears only once events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(factory.lastTool, int(T::DrillTool));
    // Result 0 counts as cancelled: the dialog is deleted, the view's pointer cleared and the tool
    // set back.
    EXPECT_EQ(factory.deletes, 1);
    EXPECT_EQ(host.tool, T::PointerTool);
    EXPECT_EQ(view.placementDialog, nullptr);

    // Accepted, it stays until the next tool change.
    factory.result = 1;
    host.setTool(T::MortiseTool);
    QCoreApplication::processEvents();
    EXPECT_EQ(factory.made, 2);
    EXPECT_NE(view.placementDialog, nullptr);
    host.setTool(T::PointerTool);
    EXPECT_EQ(view.placementDialog, nullptr);
    EXPECT_EQ(factory.deletes, 2);

    // A tool changed again before the arming runs arms nothing.
    host.setTool(T::DrillTool);
    host.setTool(T::SquareTool);
    QCoreApplication::processEvents();
    // Arming left over from the drill tool must notice that the tool has changed, or a drill
    // dialog would open over the square tool.
    EXPECT_EQ(factory.made, 2);
}

TEST_F(Keys, OnlyTheActiveMainWindowViewFollowsToolChanges)
{
    view.newFigure = a;
    // With no active view the change is ignored and the unfinished figure stays; the same call
    // drops it once the view is active.
    host.active = nullptr;
    view.toolChanged(T::SquareTool);
    EXPECT_EQ(view.newFigure, a);
    host.active = &view;
    view.toolChanged(T::SquareTool);
    EXPECT_EQ(view.newFigure, nullptr);
}

TEST_F(Keys, TheMenuGuardLastsOnePassOfTheEventLoop)
{
    view.menuShow();
    EXPECT_TRUE(view.menuVisible);
    EXPECT_EQ(view.boardCursor(), myArrowCursor);
    view.menuHide();
    // Hiding the menu only starts the end of the guard; the flag falls when the event loop has
    // run.
    EXPECT_TRUE(view.menuVisible);
    // The count limits the wait, so a guard that never ends fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 5 && view.menuVisible; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(view.menuVisible);
    EXPECT_EQ(view.menuTimer, 0);
}

TEST_F(Keys, ForcedModesSetTheirCursors)
{
    view.setMode(4);
    EXPECT_EQ(view.viewMode, 4);
    EXPECT_EQ(view.boardCursor(), panCursor);
    view.setMode(3);
    // Modes 3 and 6 share the magnifier cursor, and mode 0 goes back to the arrow.
    EXPECT_EQ(view.boardCursor(), magZoomCursor);
    view.setMode(6);
    EXPECT_EQ(view.boardCursor(), magZoomCursor);
    view.setMode(0);
    EXPECT_EQ(view.boardCursor(), myArrowCursor);
}

// ---- Cursor over a real view ----

TEST(EditorCursor, HoverShowsWhatAPressWouldDo)
{
    initCursors();
    FakeEditorHost host;
    TestEditor view;
    Board* board = makeBoard();
    view.setBoard(board);
    host.active = &view;
    Carving* line = makeOutline(board, {{100, 100}, {200, 100}}, false);
    (void)line;
    // Hit tests work on a view that is really shown, so the test stops here if that fails.
    ASSERT_TRUE(view.showAt(640, 480));
    view.pass();
    // (100, 100) is an end point of the line, so a press there would take hold of a vertex.
    view.setBoardCursor(view.pixel(100, 100));
    EXPECT_EQ(view.boardCursor(), vertexCursor);
    view.setBoardCursor(view.mapAt({2, 2}));
    EXPECT_EQ(view.boardCursor(), myForbiddenCursor);
    view.setBoardCursor(view.pixel(150, 300));
    EXPECT_EQ(view.boardCursor(), myArrowCursor);
    host.tool = T::SquareTool;
    view.setBoardCursor(view.pixel(150, 300));
    // Compared by its shape, where the other checks compare pointers to shared cursors.
    EXPECT_EQ(view.boardCursor()->shape(), Qt::CrossCursor);
    host.tool = T::MagnifyTool;
    view.setBoardCursor(view.pixel(150, 300));
    EXPECT_EQ(view.boardCursor(), magPlusCursor);
    view.keyButtonUpdate(Qt::ControlModifier);
    // The cursor is worked out again after Control goes down, at the same spot, so only the
    // modifier turns plus into minus.
    view.setBoardCursor(view.pixel(150, 300));
    EXPECT_EQ(view.boardCursor(), magMinusCursor);
}

} // namespace

} // namespace keystest
