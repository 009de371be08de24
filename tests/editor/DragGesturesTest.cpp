// The drags that reshape part of a figure or the whole box: group rotation
// and its Control steps, the group box's scale handles, arc bulges and their
// collinear case, rounded-rectangle corners, fillets and Bezier handles. Each
// drag restarts from the state at the press and ends as one undo step.
#include "EditorFixture.h"

#include "carving/RoundedRect.h"
#include "constraints/CenterPt.h"
#include "core/Undo.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace draggesturestest {

namespace {

using T = BoardTool;
// Most tests here play the gesture by hand: they fill in what a press would leave in the view,
// call the drag function with successive pointer positions and then send a release with the mode
// of that gesture. The last fixture sends real mouse events through a shown view instead. A drag
// step is computed from the state at the press and not from the step before, so the tests move the
// pointer several times and compare with figures worked out from the press. Flat lists of
// coordinates taken before and after let undo and redo be checked as a whole. Deg turns degrees
// into radians.
constexpr double Deg = 3.14159265358979323846 / 180;

class DragGestures : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
    }
    Undo* history() const { return board->undoHistory(); }
    // Opens the gesture's step as the press does.
    void press(const char* label, double x, double y)
    {
        // The step has to be open before the first drag call, so that the changes fall into it.
        // The snapshot is emptied with it, since an old one would carry the state of an earlier
        // gesture into this drag.
        view.lastCheckPoint = history()->checkPoint(QString::fromLatin1(label));
        view.snapshot.clear();
        view.pressPixel.board = board;
        view.pressPixel.face = 0;
        view.pressPixel.x = x;
        view.pressPixel.y = y;
    }
    Carving* square(double x0, double y0, double x1, double y1)
    {
        // The points run along y0 first, so v[1] is (x1, y0). Figures drawn with the rectangle
        // tool run the other way, with v[1] at (x0, y1). The sides may differ, despite the name.
        return makeOutline(board, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
    }
    // Every vertex, handle and centre of a carving.
    static QList<double> state(const Carving* c)
    {
        // The numbers are flattened without labels, and handles and centres add entries where they
        // exist. Two lists can therefore be compared just for the same carving with its vertices
        // in the same order.
        QList<double> out;
        for (const Vertex* v : c->vertices()) {
            out << v->ConsPoint::x << v->ConsPoint::y << double(v->flags);
            if (v->prevHandle)
                out << v->prevHandle->x << v->prevHandle->y;
            if (v->nextHandle)
                out << v->nextHandle->x << v->nextHandle->y;
            if (v->centerPt)
                out << v->centerPt->x << v->centerPt->y;
        }
        return out;
    }
    void release(ViewObject::InputMode mode)
    {
        // The event carries a zero position, so the final shape has to come from the last drag
        // call and not from the release.
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, {});
        EXPECT_TRUE(view.mouseRelease(&event, mode));
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
};

TEST(DragRotation, ControlStepsAndTheRange)
{
    const struct {
        double degrees;
        bool control;
        double expected;
    } cases[] = {
        {0.5, true, 0},    {-0.9, true, 0},    {8, true, 15},   {-8, true, -15},  {22.5, true, 30},
        {8, false, 8},     {190, false, -170}, {180, false, 180}, {-180, false, 180}, {-200, true, 165},
    };
    // With Control the angle goes to the nearest multiple of 15: 8 / 15 = 0.53 gives 15, and 22.5
    // / 15 = 1.5 goes up to 30. Results lie above -180 and up to 180, so 190 becomes -170 and -180
    // becomes 180. For -200 the nearest step is -195, which is 165 in that range.
    for (const auto& c : cases)
        EXPECT_NEAR(BoardEditor::snapRotation(c.degrees * Deg, c.control), c.expected * Deg, 1e-12)
            << c.degrees << " " << c.control;
}

TEST_F(DragGestures, ControlRotationOfEightDegreesTurnsTheGroupFifteen)
{
    Carving* a = square(100, 100, 200, 200);
    Carving* b = square(300, 100, 400, 200);
    a->setSelected(true, true);
    b->setSelected(true, true);
    // The box gathers the selected carvings first and measures them second; the rotation takes its
    // centre from these bounds. Here they are 100 to 400 by 100 to 200, so the centre is (250,
    // 150).
    view.groupBox.rebuild(board);
    view.groupBox.refreshBounds();
    ASSERT_TRUE(view.groupBox.shown());
    const QList<double> before = state(a);
    ASSERT_TRUE(view.startGroupRotation());
    EXPECT_DOUBLE_EQ(view.rotation.u, 250);
    EXPECT_DOUBLE_EQ(view.rotation.v, 150);
    view.pressPixel.board = board;
    view.pressPixel.face = 0;
    // The press lies 150 units straight to the right of the centre, at angle zero. A pointer
    // placed at 8 degrees on that circle is then a turn of 8 degrees. The sine is subtracted
    // because y grows downwards.
    view.pressPixel.x = 400;
    view.pressPixel.y = 150;
    // Counted after the rotation has started, so the one new step must come from the drag and its
    // release, however many moves there were.
    const int steps = history()->checkPointCount;

    // Half a degree with Control turns nothing; eight turn fifteen.
    view.rotateGroupTo(250 + 150 * std::cos(0.5 * Deg), 150 - 150 * std::sin(0.5 * Deg), true);
    EXPECT_EQ(view.rotation.angle, 0.0);
    view.rotateGroupTo(250 + 150 * std::cos(8 * Deg), 150 - 150 * std::sin(8 * Deg), true);
    EXPECT_NEAR(view.rotation.angle, 15 * Deg, 1e-12);
    release(ViewObject::InputMode(BoardEditor::ModeRotateGroup));
    EXPECT_FALSE(view.rotation.active);
    EXPECT_EQ(history()->checkPointCount, steps + 1);
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Vector Rotate"));

    // Each corner turned 15 degrees about the box centre.
    const QList<Vertex*> v = outlinePoints(a);
    const double x0 = 100 - 250, y0 = 100 - 150;
    const double x1 = v[0]->x() - 250, y1 = v[0]->y() - 150;
    EXPECT_NEAR(std::hypot(x1, y1), std::hypot(x0, y0), 1e-3);
    // The cross and dot products of the offset before and after give atan2 the turn between them.
    // The absolute value leaves the direction out, so just the size of 15 degrees is checked.
    EXPECT_NEAR(std::fabs(std::atan2(x0 * y1 - y0 * x1, x0 * x1 + y0 * y1)), 15 * Deg, 1e-4);
    const QList<double> turned = state(a);
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(state(a), before);
    ASSERT_TRUE(history()->redo(nullptr));
    EXPECT_EQ(state(a), turned);
}

TEST_F(DragGestures, AMirroredCarvingStartsNoRotation)
{
    Carving* a = square(100, 100, 200, 200);
    auto* copy = new Carving(a, Carving::MirrorX, D<double>(0, 0), board, 0);
    ASSERT_TRUE(copy->isMirror());
    // Just the original is selected. Being the source of a mirrored copy is enough to refuse the
    // rotation, even though the group box is shown.
    a->setSelected(true, true);
    view.groupBox.rebuild(board);
    view.groupBox.refreshBounds();
    ASSERT_TRUE(view.groupBox.shown());
    EXPECT_FALSE(view.startGroupRotation());
    EXPECT_FALSE(view.rotation.active);
}

TEST_F(DragGestures, SideAndCornerHandlesScaleFromThePressState)
{
    Carving* a = square(100, 100, 200, 200);
    Carving* b = square(300, 100, 400, 200);
    a->setSelected(true, true);
    b->setSelected(true, true);
    view.selBoard = board;
    view.selFaceIndex = 0;
    view.groupBox.rebuild(board);
    view.groupBox.refreshBounds();
    ASSERT_TRUE(view.groupBox.shown());
    const QList<double> before = state(b);

    // The right side handle: the pointer's y is ignored.
    press("Scale Figures", 400, 150);
    view.groupBox.initScale(90, 400, 150);
    // The copy must be taken after initScale, so that it holds the handle and the press point as
    // well as the bounds. The scale steps that follow start from it.
    view.groupBoxAtPress = view.groupBox;
    // The left side at 100 stays put. The width goes from 300 to 600, a factor of 2, so x = 300
    // moves to 500 and 400 to 700, while the pointer's 30 units in y have no effect.
    view.scaleGroupTo(700, 180);
    EXPECT_NEAR(outlinePoints(b)[1]->x(), 700, 1e-6);
    EXPECT_NEAR(outlinePoints(b)[0]->x(), 500, 1e-6);
    EXPECT_NEAR(outlinePoints(b)[2]->y(), 200, 1e-6);
    // The next step starts again from the press: half the width, not a quarter.
    view.scaleGroupTo(250, 150);
    // From the press the factor is 150 / 300 = 0.5, which takes 200 to 150, 300 to 200 and 400 to
    // 250. The doubled shape of the previous call plays no part.
    EXPECT_NEAR(outlinePoints(a)[1]->x(), 150, 1e-6);
    EXPECT_NEAR(outlinePoints(b)[0]->x(), 200, 1e-6);
    EXPECT_NEAR(outlinePoints(b)[1]->x(), 250, 1e-6);
    EXPECT_NEAR(view.groupBox.right, 250, 1e-6);
    release(ViewObject::InputMode(BoardEditor::ModeScaleGroup));
    EXPECT_EQ(history()->lastCheckPoint(), QStringLiteral("Scale Figures"));
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(state(b), before);

    // A corner handle keeps the proportions of the box.
    view.groupBox.refreshBounds();
    press("Scale Figures", 400, 200);
    view.groupBox.initScale(135, 400, 200);
    view.groupBoxAtPress = view.groupBox;
    // The pointer asks for a factor of 2 across and 1.6 down. One common factor has to serve for
    // both, so the 300 by 100 box keeps its ratio of 3 and grows away from its top left corner.
    view.scaleGroupTo(700, 260);
    const double w = view.groupBox.right - view.groupBox.left, h = view.groupBox.bottom - view.groupBox.top;
    EXPECT_GT(w, 300 + 1);
    EXPECT_NEAR(w / h, 3.0, 1e-6);
    EXPECT_NEAR(view.groupBox.left, 100, 1e-6);
    EXPECT_NEAR(view.groupBox.top, 100, 1e-6);
}

// Positions and flags equal; handle offsets replayed by undo within rounding.
void expectSame(const QList<double>& a, const QList<double>& b)
{
    // The sizes are checked first because the loop indexes both lists with one counter. A failure
    // here leaves this helper, not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

class ArcDrag : public DragGestures {
protected:
    void SetUp() override
    {
        DragGestures::SetUp();
        arc = makeOutline(board, {{100, 200}, {300, 200}}, false);
        start = outlinePoints(arc)[0];
        // The form and the centre of a segment belong to the vertex it starts from, so the arc has
        // to be formed on the first point before its centre can be set. The centre (200, 250) is
        // equally far from both ends.
        ASSERT_TRUE(start->_setForm(Vertex::ArcForm, true));
        ASSERT_TRUE(start->setCenter(200, 250, true, nullptr));
        start->reverseArc(false, true);
    }
    Carving* arc = nullptr;
    Vertex* start = nullptr;
};

TEST_F(ArcDrag, TheBulgeFollowsThePointerOnEitherSideAndCollinearKeepsThePress)
{
    const QList<double> atPress = state(arc);
    press("Move Vertex", 200, 200);
    // The first two pointers give the same circle, with centre (200, 200) and radius 100, so only
    // the reversed flag tells the upper bulge from the lower. For (150, 120) the centre is (200,
    // 206.875) and the radius about 100.24.
    const struct {
        double x, y;
        bool reversed;
    } cases[] = {{200, 100, false}, {200, 300, true}, {150, 120, false}};
    for (const auto& c : cases) {
        view.arcDragTo(start, true, c.x, c.y);
        double mx = 0, my = 0;
        ASSERT_TRUE(start->arcMidpoint(&mx, &my));
        // The arc runs through the pointer: its end points stay, its centre is
        // equally far from both and from the pointer.
        const D<double> centre = start->center();
        const double r = std::hypot(centre.dx - 100, centre.dy - 200);
        EXPECT_NEAR(std::hypot(centre.dx - 300, centre.dy - 200), r, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(std::hypot(centre.dx - c.x, centre.dy - c.y), r, 1e-6) << c.x << "," << c.y;
        EXPECT_EQ(start->isArcReversed(), c.reversed) << c.x << "," << c.y;
        EXPECT_EQ((my - 200 < 0), (c.y - 200 < 0)) << c.x << "," << c.y;
    }
    // The pointer lies on the line through both ends, where no circle passes through the three
    // points. The arc goes back to its state at the press and does not keep the bulge of the last
    // step.
    view.arcDragTo(start, true, 250, 200);
    expectSame(state(arc), atPress);

    view.arcDragTo(start, true, 200, 100);
    const QList<double> dragged = state(arc);
    release(ViewObject::InputMode(BoardEditor::ModeArcMidpoint));
    ASSERT_TRUE(history()->undo(nullptr, false));
    expectSame(state(arc), atPress);
    ASSERT_TRUE(history()->redo(nullptr));
    expectSame(state(arc), dragged);
}

TEST_F(DragGestures, ACornerArcSetsTheRectangleRadius)
{
    // The first pointer is 20 units in from the corner both ways, 28.28 along the diagonal. A
    // scallop is centred on the corner, so that is its radius. A rounded corner has its centre r
    // times the root of 2 away, leaving r * 0.4142 between corner and arc, so r = 28.28 * 2.4142 =
    // 68.28. Out of range, the radius is held between 0.01 and 127.99 on this box of 256.
    const struct {
        T::Tool tool;
        double x, y, radius;
    } cases[] = {
        {T::RoundedRectangleTool, 148, 84, 40 * 0.7071067811865475 * 2.414213562373095},
        {T::ScallopedRectangleTool, 148, 84, 40 * 0.7071067811865475},
        {T::RoundedRectangleTool, 128, 64, 0.01},       // on the corner itself
        {T::RoundedRectangleTool, 110, 50, 0.01},       // outside it
        {T::ScallopedRectangleTool, 256, 192, 127.99},  // far inside: half the side less 0.01
    };
    for (const auto& c : cases) {
        // Both remembered radii are reset, since each case leaves its own result in one of them.
        // They are kept in units of 128, and the figure is drawn with them.
        view.cornerRadius[0] = view.cornerRadius[1] = 20 / 128.0;
        Carving* rr = drawFigure(view, board, c.tool, {128, 64}, {384, 320});
        ASSERT_TRUE(isRoundedRect(rr));
        const QList<Vertex*> handles = pointsOfType(rr, Vertex::ConstructionPoint);
        const QList<double> corners{handles[0]->x(), handles[0]->y(), handles[1]->x(), handles[1]->y()};
        press("Move Vertex", 0, 0);
        view.arcDragTo(outlinePoints(rr)[1], true, c.x, c.y);
        for (int i : {1, 3, 5, 7})
            EXPECT_NEAR(outlinePoints(rr)[i]->radius(), c.radius, 1e-6) << c.x << "," << c.y << " L" << i;
        EXPECT_NEAR(view.cornerRadius[c.tool == T::RoundedRectangleTool ? 0 : 1], c.radius / 128, 1e-9);
        // The two construction points are the box's corners. They must match exactly, as a radius
        // drag may not shift the box.
        EXPECT_EQ((QList<double>{handles[0]->x(), handles[0]->y(), handles[1]->x(), handles[1]->y()}), corners);
        EXPECT_NEAR(rrRadiiDisagreement(rr, nullptr), 0, 1e-6);
        release(ViewObject::InputMode(BoardEditor::ModeArcMidpoint));
    }
}

TEST_F(DragGestures, AFilletSlidesAlongItsCornerAndStopsShortOfTheLineEnds)
{
    Carving* c = makeOutline(board, {{100, 300}, {300, 300}, {300, 100}}, false);
    Vertex* corner = outlinePoints(c)[1];
    ASSERT_NE(c->roundCorner(corner, 40, 1), nullptr);
    ASSERT_EQ(corner->form, Vertex::ArcForm);
    const QList<double> atPress = state(c);
    press("Move Vertex", 0, 0);
    // The press helper does not touch this flag, so it is cleared here to show that the drag
    // itself raises it.
    view.filletActive = false;
    // 50 units along the bisector from the corner (300, 300): r = 50 sin 45 / (1 - sin 45).
    const double b = std::sqrt(0.5);
    view.arcDragTo(corner, true, 300 - 50 * b, 300 - 50 * b);
    EXPECT_TRUE(view.filletActive);
    const QList<Vertex*> v = outlinePoints(c);
    EXPECT_EQ(QPointF(v[0]->x(), v[0]->y()), QPointF(100, 300));
    // The formula gives 50 * 0.7071 / 0.2929 = 120.71, which becomes the whole number 121. At a
    // right angle the tangent length equals the radius, so the arc starts at 300 - 121 = 179. The
    // whole numbers are what allow exact comparisons here.
    EXPECT_EQ(QPointF(v[1]->x(), v[1]->y()), QPointF(179, 300));
    EXPECT_EQ(QPointF(v[2]->x(), v[2]->y()), QPointF(300, 179));
    EXPECT_EQ(QPointF(v[3]->x(), v[3]->y()), QPointF(300, 100));
    EXPECT_EQ(QPointF(corner->centerPt->x, corner->centerPt->y), QPointF(179, 179));
    EXPECT_EQ(corner->centerPt->radius.value, 121);
    // Far out the tangent length stops one unit short of the shorter line.
    view.arcDragTo(corner, true, -500, -500);
    // Both lines are 200 long, so the tangent length stops at 199 and the arc begins at 300 - 199
    // = 101, one unit from the line's end.
    EXPECT_EQ(QPointF(v[1]->x(), v[1]->y()), QPointF(101, 300));
    EXPECT_EQ(QPointF(v[2]->x(), v[2]->y()), QPointF(300, 101));
    EXPECT_EQ(corner->centerPt->radius.value, 199);
    release(ViewObject::InputMode(BoardEditor::ModeArcMidpoint));
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(state(c), atPress);
}

TEST_F(DragGestures, BezierHandlesFollowTheJoin)
{
    using M = BoardEditor;
    // The handles start 50 units before and 60 units after the vertex at (200, 200), unequal so
    // that a kept length can be told from a copied one. In the first tangent case the dragged
    // offset is (36, -48). The opposite direction at length 50 is (-30, 40), which puts the other
    // handle at (170, 240).
    const struct {
        Vertex::Intersect join;
        M::Mode mode;
        QPointF to, prev, next;
    } cases[] = {
        // A free join moves only the dragged handle.
        {Vertex::PlainJoin, M::ModeNextHandle, {260, 150}, {150, 200}, {260, 150}},
        {Vertex::PlainJoin, M::ModePrevHandle, {160, 170}, {160, 170}, {260, 200}},
        // A tangent join turns the other handle opposite, keeping its length.
        {Vertex::TangentJoin, M::ModeNextHandle, {236, 152}, {170, 240}, {236, 152}},
        {Vertex::TangentJoin, M::ModePrevHandle, {170, 160}, {170, 160}, {236, 248}},
        // The smooth-path join moves nothing.
        {Vertex::PathJoin, M::ModeNextHandle, {260, 150}, {150, 200}, {260, 200}},
        // Smart Bezier: both handles, symmetric about the vertex.
        {Vertex::PlainJoin, M::ModeSmartHandle, {230, 160}, {170, 240}, {230, 160}},
    };
    for (const auto& c : cases) {
        Carving* f = makeOutline(board, {{100, 300}, {200, 200}, {300, 300}}, false);
        const QList<Vertex*> v = outlinePoints(f);
        // The handle before v[1] shapes the segment that starts at v[0], so both segments must be
        // Bezier before the two handles are placed.
        ASSERT_TRUE(v[0]->_setForm(Vertex::BezierForm, false));
        ASSERT_TRUE(v[1]->_setForm(Vertex::BezierForm, false));
        v[1]->join = c.join;
        v[1]->setPrevBezierControlPoint(150, 200, nullptr);
        v[1]->setNextBezierControlPoint(260, 200, nullptr);
        view.handleDragTo(v[1], c.mode, c.to.x(), c.to.y());
        double px = 0, py = 0, nx = 0, ny = 0;
        v[1]->getPrevBezierControlPoint(px, py);
        v[1]->getNextBezierControlPoint(nx, ny);
        EXPECT_NEAR(px, c.prev.x(), 1e-6) << c.join << " " << c.mode;
        EXPECT_NEAR(py, c.prev.y(), 1e-6) << c.join << " " << c.mode;
        EXPECT_NEAR(nx, c.next.x(), 1e-6) << c.join << " " << c.mode;
        EXPECT_NEAR(ny, c.next.y(), 1e-6) << c.join << " " << c.mode;
        EXPECT_EQ(QPointF(v[1]->x(), v[1]->y()), QPointF(200, 200));
    }
}

// The same gestures through the mouse on a shown view, as the host hands them over.
class DragMouse : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        ASSERT_TRUE(view.showAt(640, 480));
        view.pass();
    }
    // Sends one press, a move for every further point and a release at the last pixel. The list
    // needs at least one point; with exactly one it is a plain click. The mode answered by the
    // press goes to the moves and the release, which is how they know the gesture.
    void gesture(const QList<QPointF>& points)
    {
        const QPoint first = view.pixelAt(points.first().x(), points.first().y());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(first), QPointF(first), Qt::LeftButton, Qt::LeftButton,
                          {});
        mode = view.mousePress(&press);
        QPoint last = first;
        for (int i = 1; i < points.size(); ++i) {
            const QPoint p = view.pixelAt(points[i].x(), points[i].y());
            // A move names no button of its own but reports the left one as held, as Qt does
            // during a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::LeftButton, {});
            view.mouseMove(&move, mode, last);
            last = p;
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(last), QPointF(last), Qt::LeftButton, Qt::NoButton,
                            {});
        view.mouseRelease(&release, mode);
        view.pass();
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    ViewObject::InputMode mode = 0;
};

TEST_F(DragMouse, ControlHoldsADraggedEndOnItsNeighboursAxis)
{
    Carving* line = makeOutline(board, {{100, 100}, {200, 100}}, false);
    view.pass();
    Vertex* end = outlinePoints(line).last();
    // Control is passed to the view apart from the mouse events, which carry no modifiers here. It
    // must be cleared before the second gesture, or that drag would be held to an axis too.
    view.keyButtonUpdate(Qt::ControlModifier);
    gesture({{200, 100}, {230, 140}, {250, 130}});
    view.keyButtonUpdate(0);
    EXPECT_NEAR(end->x(), 250, 1.0);
    // The last pointer is 150 across and 30 down from the neighbour at (100, 100), so the end
    // stays on the horizontal. Its y is exact because it comes from the neighbour, while x comes
    // from a pixel and gets a tolerance.
    EXPECT_EQ(end->y(), 100);
    // This drag has to begin at (250, 100), where the first one left the end point.
    gesture({{250, 100}, {260, 160}, {240, 220}});
    EXPECT_NEAR(end->x(), 240, 1.0);
    EXPECT_NEAR(end->y(), 220, 1.0);
}

} // namespace

} // namespace draggesturestest
