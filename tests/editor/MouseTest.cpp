// Gestures on the real view by QTest-like events handed over as the view host
// does: figure clicks and drags as named undo steps, selection clicks, vertex
// drags through the mouse.
#include "EditorFixture.h"

#include "core/Undo.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace mousetest {

namespace {

using T = BoardTool;

// Drives a shown view through its mouse handlers. The board keeps makeBoard's default scale, at
// which half an inch is 64 units.
class Mouse : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        ASSERT_TRUE(view.showAt(640, 480));
        view.pass();
    }

    // Press, moves and release at board points of face 0, as the host hands them over.
    void gesture(const QList<QPointF>& points, Qt::KeyboardModifiers modifiers = {})
    {
        // Board points are turned into whole pixels, so a click may land slightly beside the point
        // asked for. Tests without snapping therefore allow one unit of error.
        const QPoint first = view.pixelAt(points.first().x(), points.first().y());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(first), QPointF(first), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        // The press decides the mode of the whole gesture; the moves and the release have to be
        // given the same one.
        ViewObject::InputMode mode = view.mousePress(&press);
        QPoint last = first;
        for (int i = 1; i < points.size(); ++i) {
            const QPoint p = view.pixelAt(points[i].x(), points[i].y());
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::LeftButton, modifiers);
            view.mouseMove(&move, mode, last);
            // Each move is told the pixel before it, so last has to advance only after the call.
            last = p;
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(last), QPointF(last), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        view.mouseRelease(&release, mode);
        view.pass();
    }
    // With a single point the move loop doesn't run, and press and release fall on the same pixel.
    void click(double x, double y, Qt::KeyboardModifiers modifiers = {}) { gesture({{x, y}}, modifiers); }

    // Returns the first root, or null on an empty board. The cast isn't checked, so a carving and
    // not a group must be in front.
    Carving* top() const
    {
        const QList<CarvingNode*>& roots = board->rootList(0);
        return roots.isEmpty() ? nullptr : static_cast<Carving*>(roots.first());
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
};

void expectPoints(const Carving* c, const QList<QPointF>& expected, double tol)
{
    // An ASSERT in a helper leaves only the helper; the calling test goes on with its next line.
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), expected.size());
    for (int i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i]->x(), expected[i].x(), tol) << i;
        EXPECT_NEAR(v[i]->y(), expected[i].y(), tol) << i;
    }
}

TEST_F(Mouse, TwoClicksMakeARectangleAsOneStep)
{
    host.tool = T::RectangleTool;
    const int steps = board->undoHistory()->checkPointCount;
    click(128, 64);
    click(256, 192);
    Carving* c = top();
    ASSERT_NE(c, nullptr);
    // The pixel grid gives the clicks to within a unit; the figure keeps them.
    const QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 4);
    // The corners are read from the figure itself, so its shape and its redo can be checked far
    // more closely than the one unit that the pixels allow.
    const double x0 = v[0]->x(), y0 = v[0]->y(), x2 = v[2]->x(), y2 = v[2]->y();
    EXPECT_NEAR(x0, 128, 1.0);
    EXPECT_NEAR(y0, 64, 1.0);
    EXPECT_NEAR(x2, 256, 1.0);
    EXPECT_NEAR(y2, 192, 1.0);
    expectPoints(c, {{x0, y0}, {x0, y2}, {x2, y2}, {x2, y0}}, 1e-9);
    EXPECT_TRUE(c->autoClose);
    EXPECT_EQ(board->undoHistory()->checkPointCount, steps + 1);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Add Figure"));
    EXPECT_EQ(view.newFigure, nullptr);
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_TRUE(board->rootList(0).isEmpty());
    ASSERT_TRUE(board->undoHistory()->redo(nullptr));
    // Tolerance 0 asks for the very same coordinates after redo.
    expectPoints(top(), {{x0, y0}, {x0, y2}, {x2, y2}, {x2, y0}}, 0);
}

TEST_F(Mouse, GridSnappedClicksGiveTheSameRectangle)
{
    BoardWin::Options o = view.getOptions();
    o.snapGrid = true;
    view.setOptions(o);
    view.gridSpacing = 0.5; // 64 units
    view.pass();
    // Puts grid lines at multiples of 64: 100 goes to 128, 70 to 64, 230 to 256 and 200 to 192.
    view.gridOriginX = view.gridOriginY = 0;
    host.tool = T::RectangleTool;
    click(100, 70);
    click(230, 200);
    expectPoints(top(), {{128, 64}, {128, 192}, {256, 192}, {256, 64}}, 1e-9);
}

TEST_F(Mouse, AShortMoveIsAClickALongerOneADrag)
{
    host.tool = T::RectangleTool;
    gesture({{300, 300}, {308, 300}});
    ASSERT_NE(view.newFigure, nullptr); // a click: the figure waits for its second point
    EXPECT_EQ(outlinePoints(view.newFigure).size(), 1);
    // Drops the waiting figure; otherwise the next press would set its second point instead of
    // starting a new one.
    view.cancelAction();
    // The second gesture starts with a move about as short as the first, but goes on to (600,
    // 400), so the release completes the rectangle.
    gesture({{500, 300}, {508, 301}, {600, 400}});
    Carving* c = top();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(outlinePoints(c).size(), 4);
    EXPECT_EQ(view.newFigure, nullptr);
}

// The clicks fall on the top edges at y 100. On empty board a plain click clears the selection,
// while one with Shift leaves it alone.
TEST_F(Mouse, ClicksSelectAndShiftClicksToggle)
{
    Carving* a = makeOutline(board, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true);
    Carving* b = makeOutline(board, {{300, 100}, {400, 100}, {400, 200}, {300, 200}}, true);
    view.pass();
    click(150, 100);
    EXPECT_TRUE(a->selected);
    EXPECT_FALSE(b->selected);
    click(350, 100, Qt::ShiftModifier);
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(b->selected);
    click(600, 600, Qt::ShiftModifier);
    EXPECT_TRUE(a->selected && b->selected);
    click(600, 600);
    EXPECT_FALSE(a->selected || b->selected);
}

TEST_F(Mouse, AVertexDragIsOneStepThatUndoesExactly)
{
    Carving* line = makeOutline(board, {{100, 100}, {200, 100}}, false);
    view.pass();
    Vertex* end = outlinePoints(line).last();
    const int steps = board->undoHistory()->checkPointCount;
    // Two moves in one gesture still make a single step, because the checkpoint belongs to the
    // drag and not to each move.
    gesture({{200, 100}, {220, 130}, {250, 150}});
    EXPECT_NEAR(end->x(), 250, 1.0);
    EXPECT_NEAR(end->y(), 150, 1.0);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Move Vertex"));
    EXPECT_EQ(board->undoHistory()->checkPointCount, steps + 1);
    const QPointF dragged(end->x(), end->y());
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    // Read through the pointer taken before the drag: undo and redo put values back into the same
    // vertex and don't replace it.
    EXPECT_EQ(QPointF(end->x(), end->y()), QPointF(200, 100));
    ASSERT_TRUE(board->undoHistory()->redo(nullptr));
    EXPECT_EQ(QPointF(end->x(), end->y()), dragged);
}

} // namespace

} // namespace mousetest
