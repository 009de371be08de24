// Whole gestures through the view's own mouse entry points on a shown view:
// the shape builder's stroke, arc, centre and fillet drags from the drawn
// handles, the group rotation from its ring, and the smart-Bezier figure
// closed by a drag onto its first point. Each ends as one undo step (or none)
// that undoes exactly.
#include "EditorFixture.h"

#include "constraints/CenterPt.h"
#include "core/Undo.h"
#include "paths/ops/ShapeBuilder.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace gesturestroketest {

namespace {

using T = BoardTool;
using M = BoardEditor;

class Gesture : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        ASSERT_TRUE(view.showAt(640, 480));
        view.pass();
    }

    // A press at the first board point of face 0; returns the press's mode.
    ViewObject::InputMode press(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        last = view.pixelAt(at.x(), at.y());
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(last), QPointF(last), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
        mode = view.mousePress(&e);
        return mode;
    }
    void move(QPointF to, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        const QPoint p = view.pixelAt(to.x(), to.y());
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, buttons, modifiers);
        view.mouseMove(&e, mode, last);
        last = p;
    }
    void release(Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(last), QPointF(last), Qt::LeftButton, Qt::NoButton,
                      modifiers);
        view.mouseRelease(&e, mode);
        mode = 0;
        view.pass();
    }
    void gesture(const QList<QPointF>& points, Qt::KeyboardModifiers modifiers = {})
    {
        press(points.first(), modifiers);
        for (int i = 1; i < points.size(); ++i)
            move(points[i], modifiers);
        release(modifiers);
    }

    Undo* history() const { return board->undoHistory(); }
    int steps() const { return history()->checkPointCount; }
    QList<Carving*> carvings() const
    {
        QList<Carving*> out;
        for (CarvingNode* n : board->rootList(0))
            if (auto* c = dynamic_cast<Carving*>(n))
                out.append(c);
        return out;
    }
    // Every vertex, handle and centre of the face's carvings, in order.
    QList<double> faceState() const
    {
        QList<double> out;
        for (const Carving* c : carvings())
            for (const Vertex* v : c->vertices()) {
                out << v->ConsPoint::x << v->ConsPoint::y << double(v->form) << double(v->join);
                if (v->prevHandle)
                    out << v->prevHandle->x << v->prevHandle->y;
                if (v->nextHandle)
                    out << v->nextHandle->x << v->nextHandle->y;
                if (v->centerPt)
                    out << v->centerPt->x << v->centerPt->y;
            }
        return out;
    }
    void selectAll()
    {
        for (Carving* c : carvings())
            c->setSelected(true, true);
        view.selBoard = board;
        view.selFaceIndex = 0;
        view.pass();
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    ViewObject::InputMode mode = 0;
    QPoint last;
};

void expectNear(const QList<double>& a, const QList<double>& b, double tol)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], tol) << i;
}

// ---- Shape builder ----

// Two overlapping squares: regions left (100..200), middle (200..300) and
// right (300..400), all between y = 100 and 300.
class Stroke : public Gesture {
public:
    void SetUp() override
    {
        Gesture::SetUp();
        makeOutline(board, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, true);
        makeOutline(board, {{200, 100}, {400, 100}, {400, 300}, {200, 300}}, true);
        selectAll();
        host.tool = T::ShapeBuilderTool;
        atStart = faceState();
    }
    // The carving (if any) whose extent covers the point.
    int coveringCount(double x, double y) const
    {
        int n = 0;
        for (Carving* c : carvings()) {
            double cx = 0, cy = 0, w = 0, h = 0;
            c->dimensions(&cx, &cy, &w, &h);
            n += x > cx && x < cx + w && y > cy && y < cy + h;
        }
        return n;
    }
    QList<double> atStart;
};

TEST_F(Stroke, HoverTracksTheRegionUnderThePointer)
{
    const int before = steps();
    mode = ViewObject::InputMode(M::ModeNone);
    move({150, 200}, {}, Qt::NoButton);
    ASSERT_NE(view.sbSession, nullptr);
    const int left = view.sbSession->regionAt(150, 200);
    EXPECT_GE(left, 0);
    EXPECT_EQ(view.sbHover, left);
    EXPECT_EQ(view.shapeBuilder.hovered, left);
    EXPECT_EQ(view.shapeBuilder.board, board);
    EXPECT_EQ(view.shapeBuilder.regions.size(), 3);
    move({600, 600}, {}, Qt::NoButton);
    EXPECT_EQ(view.sbHover, -1);
    EXPECT_EQ(steps(), before);
}

TEST_F(Stroke, AStrokeAcrossThreeRegionsMergesThemAsOneStep)
{
    const int before = steps();
    EXPECT_EQ(press({150, 200}), ViewObject::InputMode(M::ModeShapeBuilder));
    EXPECT_EQ(view.sbPicked.size(), 1);
    // One long move: the samples every 6 units find the middle region too.
    move({350, 200});
    EXPECT_EQ(view.sbPicked.size(), 3);
    EXPECT_EQ(view.shapeBuilder.selected, view.sbPicked);
    release();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Shape Builder Merge"));
    EXPECT_EQ(view.sbSession, nullptr);
    ASSERT_EQ(carvings().size(), 1);
    double x = 0, y = 0, w = 0, h = 0;
    carvings().first()->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(w, 300, 1);

    const QList<double> merged = faceState();
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(faceState(), atStart);
    ASSERT_TRUE(history()->redo(nullptr));
    EXPECT_EQ(faceState(), merged);
}

TEST_F(Stroke, UndoStartsAFreshSessionOverTheFiguresBack)
{
    gesture({{150, 200}, {250, 200}});
    ASSERT_EQ(carvings().size(), 2);
    EXPECT_EQ(view.sbSession, nullptr);
    // The new figures are selected: a session over them, then undo.
    view.editUndo();
    EXPECT_EQ(faceState(), atStart);
    ASSERT_NE(view.sbSession, nullptr);
    EXPECT_EQ(view.sbSession->regionCount(), 3);
    EXPECT_TRUE(view.sbPicked.isEmpty());
    // Another tool: undo and redo end the session and start none.
    host.tool = T::PointerTool;
    view.editRedo();
    EXPECT_EQ(view.sbSession, nullptr);
}

TEST_F(Stroke, AltErasesWhatTheStrokeCrossed)
{
    gesture({{250, 150}, {250, 250}}, Qt::AltModifier);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Shape Builder Erase"));
    // The middle is gone; the two sides stay, each a carving of its own.
    EXPECT_EQ(carvings().size(), 2);
    EXPECT_EQ(coveringCount(250, 200), 0);
    EXPECT_EQ(coveringCount(150, 200), 1);
    EXPECT_EQ(coveringCount(350, 200), 1);
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(faceState(), atStart);
}

TEST_F(Stroke, AStrokeOverNoRegionRecordsNoStepAndEndsTheSession)
{
    const int before = steps();
    gesture({{600, 600}, {650, 650}, {700, 620}});
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(view.sbSession, nullptr);
    EXPECT_EQ(view.shapeBuilder.board, nullptr);
    EXPECT_EQ(faceState(), atStart);
}

TEST(StrokeSamples, ALongMoveIsSampledAlongItsWholeLength)
{
    // Three regions 12, 8 and 12 units wide far from both ends of a move of
    // 960 units: its 80 samples, 12 units apart (501, 513, 525 among them),
    // find each of them.
    FakeEditorHost host;
    TestEditor view;
    Board* board = makeBoard(1536, 1024);
    view.setBoard(board);
    makeOutline(board, {{500, 100}, {520, 100}, {520, 300}, {500, 300}}, true);
    makeOutline(board, {{512, 100}, {532, 100}, {532, 300}, {512, 300}}, true);
    for (CarvingNode* n : board->rootList(0))
        n->setSelected(true, true);
    view.selBoard = board;
    view.selFaceIndex = 0;
    BoardPixel p;
    p.board = board;
    p.face = 0;
    p.x = 21;
    p.y = 200;
    EXPECT_EQ(view.sbPress(p, false), ViewObject::InputMode(M::ModeShapeBuilder));
    ASSERT_NE(view.sbSession, nullptr);
    EXPECT_TRUE(view.sbPicked.isEmpty());
    p.x = 981;
    view.sbMove(p, true);
    EXPECT_EQ(view.sbPicked.size(), 3);
    EXPECT_EQ(view.sbLast, QPointF(981, 200));
    EXPECT_EQ(view.sbHover, -1);
    // Off the session's face nothing is picked and the stroke stays put.
    p.face = 3;
    view.sbMove(p, true);
    EXPECT_EQ(view.sbLast, QPointF(981, 200));
    view.sbReset();
}

// ---- Arc, centre and fillet drags from their drawn handles ----

TEST_F(Gesture, AnArcBulgeDragStartsOnItsMidpointHandle)
{
    Carving* arc = makeOutline(board, {{100, 200}, {300, 200}}, false);
    Vertex* start = outlinePoints(arc)[0];
    ASSERT_TRUE(start->_setForm(Vertex::ArcForm, true));
    ASSERT_TRUE(start->setCenter(200, 250, true, nullptr));
    selectAll();
    double mx = 0, my = 0;
    ASSERT_TRUE(start->arcMidpoint(&mx, &my));
    const QList<double> atPress = faceState();
    const int before = steps();

    EXPECT_EQ(press({mx, my}), ViewObject::InputMode(M::ModeArcMidpoint));
    EXPECT_EQ(view.dragVertex, start);
    move({200, 120});
    move({200, 100});
    release();
    // The arc runs through the pointer between its fixed ends.
    const D<double> c = start->center();
    const double r = std::hypot(c.dx - 100, c.dy - 200);
    EXPECT_NEAR(std::hypot(c.dx - 300, c.dy - 200), r, 1e-6);
    EXPECT_NEAR(std::hypot(c.dx - 200, c.dy - 100), r, 1.5);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Move Vertex"));
    const QList<double> dragged = faceState();
    ASSERT_TRUE(history()->undo(nullptr, false));
    expectNear(faceState(), atPress, 1e-9);
    ASSERT_TRUE(history()->redo(nullptr));
    expectNear(faceState(), dragged, 1e-9);
}

TEST_F(Gesture, ACentreDragStartsOnTheCentreHandle)
{
    Carving* arc = makeOutline(board, {{100, 200}, {300, 200}}, false);
    Vertex* start = outlinePoints(arc)[0];
    ASSERT_TRUE(start->_setForm(Vertex::ArcForm, true));
    ASSERT_TRUE(start->setCenter(200, 250, true, nullptr));
    selectAll();
    const QList<double> atPress = faceState();

    EXPECT_EQ(press({200, 250}), ViewObject::InputMode(M::ModeMoveCenter));
    EXPECT_EQ(view.dragVertex, start);
    move({200, 270});
    move({200, 300});
    release();
    // The centre follows the pointer; both ends stay on its circle.
    const D<double> c = start->center();
    EXPECT_NEAR(c.dx, 200, 1.5);
    EXPECT_NEAR(c.dy, 300, 1.5);
    const QList<Vertex*> v = outlinePoints(arc);
    EXPECT_NEAR(std::hypot(v[0]->x() - c.dx, v[0]->y() - c.dy), std::hypot(v[1]->x() - c.dx, v[1]->y() - c.dy),
                0.01);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Move Vertex"));
    ASSERT_TRUE(history()->undo(nullptr, false));
    expectNear(faceState(), atPress, 1e-9);
}

TEST_F(Gesture, AFilletDragSlidesTheRoundingAlongItsBisector)
{
    Carving* c = makeOutline(board, {{100, 300}, {300, 300}, {300, 100}}, false);
    Vertex* corner = outlinePoints(c)[1];
    ASSERT_NE(c->roundCorner(corner, 40, 1), nullptr);
    ASSERT_EQ(corner->form, Vertex::ArcForm);
    selectAll();
    double mx = 0, my = 0;
    ASSERT_TRUE(corner->arcMidpoint(&mx, &my));
    const QList<double> atPress = faceState();

    EXPECT_EQ(press({mx, my}), ViewObject::InputMode(M::ModeArcMidpoint));
    move({280, 280});
    move({265, 265});
    release();
    EXPECT_TRUE(view.filletActive);
    // Lines kept, the arc tangent to both, its midpoint at the pointer.
    const QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(QPointF(v[0]->x(), v[0]->y()), QPointF(100, 300));
    EXPECT_EQ(QPointF(v[3]->x(), v[3]->y()), QPointF(300, 100));
    EXPECT_EQ(v[1]->y(), 300);
    EXPECT_EQ(v[2]->x(), 300);
    EXPECT_EQ(QPointF(corner->centerPt->x, corner->centerPt->y), QPointF(v[1]->x(), v[2]->y()));
    EXPECT_NEAR(corner->centerPt->radius.value, 300 - v[1]->x(), 1);
    ASSERT_TRUE(corner->arcMidpoint(&mx, &my));
    EXPECT_NEAR(mx, 265, 1.5);
    EXPECT_NEAR(my, 265, 1.5);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Move Vertex"));
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(faceState(), atPress);
}

// ---- Group rotation ----

TEST_F(Gesture, AGroupRotationFromItsRingEndsAsOneStepWithoutTheRotation)
{
    makeOutline(board, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true);
    makeOutline(board, {{300, 100}, {400, 100}, {400, 200}, {300, 200}}, true);
    selectAll();
    ASSERT_TRUE(view.groupBox.shown());
    const QList<double> atPress = faceState();
    const int before = steps();

    // The ring round the top-right handle, outside the handle itself.
    const double e = 16;
    const QPointF ring(view.groupBox.right + e + 10, view.groupBox.top - e);
    EXPECT_EQ(press(ring), ViewObject::InputMode(M::ModeRotateGroup));
    EXPECT_TRUE(view.rotation.active);
    // A quarter turn anticlockwise on the screen about the box centre (250, 150).
    const QPointF centre(250, 150);
    const QPointF from = ring - centre;
    for (double a : {0.3, 0.8, 1.5707963267948966}) {
        const double x = from.x() * std::cos(a) + from.y() * std::sin(a);
        const double y = -from.x() * std::sin(a) + from.y() * std::cos(a);
        move(centre + QPointF(x, y));
    }
    release();
    EXPECT_FALSE(view.rotation.active);
    EXPECT_FALSE(view.groupRotate);
    EXPECT_EQ(steps(), before + 1);
    // The boxes stand upright now: 100 wide, 300 high about the same centre.
    EXPECT_NEAR(view.groupBox.right - view.groupBox.left, 100, 2);
    EXPECT_NEAR(view.groupBox.bottom - view.groupBox.top, 300, 2);
    EXPECT_NEAR((view.groupBox.left + view.groupBox.right) / 2.0, 250, 1.5);
    const QList<double> turned = faceState();
    ASSERT_TRUE(history()->undo(nullptr, false));
    expectNear(faceState(), atPress, 1e-9);
    ASSERT_TRUE(history()->redo(nullptr));
    expectNear(faceState(), turned, 1e-9);
}

// ---- Smart Bezier ----

TEST_F(Gesture, ASmartBezierDragOntoTheFirstPointClosesItSmoothly)
{
    host.tool = T::SmartBezierTool;
    // The first point with its handles pulled out to the right.
    gesture({{200, 300}, {220, 300}, {240, 300}, {260, 300}});
    ASSERT_NE(view.newFigure, nullptr);
    Carving* c = view.newFigure;
    // Two more points by clicks.
    gesture({{400, 200}});
    gesture({{200, 150}});
    ASSERT_EQ(outlinePoints(c).size(), 3);
    Vertex* first = outlinePoints(c).first();
    double nx = 0, ny = 0;
    ASSERT_TRUE(first->getNextBezierControlPoint(nx, ny));
    const QPointF outgoing(nx - first->x(), ny - first->y());

    // Hover over the first point, then drag from it.
    const QPointF at(first->x(), first->y());
    mode = ViewObject::InputMode(M::ModeNone);
    move(at, {}, Qt::NoButton);
    ASSERT_EQ(view.connectTarget, first);
    const int before = steps();
    press(at);
    move(at + QPointF(15, 10));
    move(at + QPointF(40, 20));
    release();
    EXPECT_EQ(view.newFigure, nullptr);
    EXPECT_EQ(view.connectTarget, nullptr);
    EXPECT_TRUE(c->autoClose);
    ASSERT_EQ(outlinePoints(c).size(), 3);
    EXPECT_EQ(first->join, Vertex::TangentJoin);
    // The outgoing handle kept, the incoming one turned straight opposite.
    double px = 0, py = 0;
    ASSERT_TRUE(first->getNextBezierControlPoint(nx, ny));
    EXPECT_NEAR(nx - first->x(), outgoing.x(), 1e-6);
    EXPECT_NEAR(ny - first->y(), outgoing.y(), 1e-6);
    ASSERT_TRUE(first->getPrevBezierControlPoint(px, py));
    const QPointF in(px - first->x(), py - first->y());
    EXPECT_GT(std::hypot(in.x(), in.y()), 1e-3);
    EXPECT_NEAR(in.x() * outgoing.y() - in.y() * outgoing.x(), 0, 1e-6);
    EXPECT_LT(in.x() * outgoing.x() + in.y() * outgoing.y(), 0);
    // The closing drag adds no step of its own: the figure's step holds it.
    EXPECT_EQ(steps(), before);
    // The tool's session of control points has ended.
    EXPECT_FALSE(view.controlPointsBySession);
}

} // namespace

} // namespace gesturestroketest
