// Typed lengths, angles and radii with the shape tools' resizing rules, the
// orientation of a segment, and corner rounding.
#include "EditorFixture.h"
#include "EntryScript.h"

#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "core/Undo.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace dimensiontest {

namespace {

using T = BoardTool;

// Figures are drawn on a board and a dimension command is aimed at them by filling the view's
// dimFrom, dimTo, dimCorner or menuSegmentVertex, the fields a popup would otherwise set.
// EntryScript plays the user: an answer is queued before the edit call, and the text the edit
// offered is read back from entry.shown. The outcome is then checked in the geometry, in the
// constraint left behind, in the undo history and in host.messages, which stays empty when an edit
// goes through. One typed unit is 128 board units, so "1.5" means 192.
class Dimension : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        undo = board->undoHistory();
    }
    Carving* make(T::Tool tool, double x0, double y0, double x1, double y1)
    {
        return drawFigure(view, board, tool, {x0, y0}, {x1, y1});
    }
    Carving* line(double x0, double y0, double x1, double y1)
    {
        return makeOutline(board, {{x0, y0}, {x1, y1}}, false);
    }
    // Aims editLength at the segment between two vertices. The pointers stay in the view until
    // they are set again, so a test that removes its carving has to call this for the next figure
    // before it edits again.
    void side(Vertex* from, Vertex* to)
    {
        view.dimFrom = from;
        view.dimTo = to;
    }
    static double length(const Vertex* a, const Vertex* b) { return std::hypot(b->x() - a->x(), b->y() - a->y()); }
    // The count covers the global constraint list and not one figure, so it is useful as a
    // difference between two readings.
    static int constraintCount() { return Constraint::constraints().count; }
    int steps() const { return undo->checkPointCount; }

    FakeEditorHost host;
    TestEditor view;
    EntryScript entry;
    Board* board = nullptr;
    Undo* undo = nullptr;
};

void expectAt(const Vertex* v, double x, double y)
{
    EXPECT_NEAR(v->x(), x, 0.01);
    EXPECT_NEAR(v->y(), y, 0.01);
}

// ---- Lengths ----

TEST_F(Dimension, ASquareTypedTwiceAsLongGrowsAwayFromTheOppositeCorner)
{
    Carving* c = make(T::SquareTool, 128, 128, 256, 256);
    QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 4);
    // v[3] is the corner that must hold still while side v[1]-v[2] is typed. Doubling about (256,
    // 128) takes v[1] from (128, 256) to (0, 384), so the figure grows to the left and down.
    const QPointF opposite(v[3]->x(), v[3]->y());
    const int constraints = constraintCount();
    side(v[1], v[2]);
    entry.answer(QStringLiteral("2"));
    view.editLength(0);
    EXPECT_EQ(entry.shown, QStringList{QStringLiteral("1.000")});
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Set Length"));
    // The square takes the number as a resize and keeps no record of it: no constraint is added
    // anywhere, and none is found on the edited side.
    EXPECT_EQ(constraintCount(), constraints);
    expectAt(v[3], opposite.x(), opposite.y());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(length(v[i], v[(i + 1) % 4]), 256, 0.01) << i;
    EXPECT_EQ(BoardEditor::lengthConstraint(v[1], v[2]), nullptr);

    // One undo has to bring back the whole resize, which shows that the edit opened a single step.
    ASSERT_TRUE(undo->undo(nullptr, false));
    expectAt(v[1], 128, 256);
    expectAt(v[2], 256, 256);
}

TEST_F(Dimension, SideEditsOutsideTheSquareRuleAddALengthConstraint)
{
    GlobalVariables variables;
    // The variable must exist before the loop, because the first case types its name. Its 192
    // units are 1.5 as a typed length.
    ConsValue::global(QStringLiteral("sideVar"), 192, false);
    struct Case {
        const char* label;
        T::Tool tool;
        double x1, y1;
        QString typed;
        double expected;
    };
    // Both cases miss the plain resize in a different way. A named variable needs a constraint to
    // stay tied to the side, even on a true square. The second figure is 128 by 130, a ratio of
    // 1.0156, which is already too uneven to count as a square.
    const Case cases[] = {
        {"a variable on a square", T::SquareTool, 256, 256, QStringLiteral("sideVar"), 192},
        {"sides 1.5% apart", T::RectangleTool, 256, 258, QStringLiteral("2"), 256},
    };
    for (const Case& k : cases) {
        Carving* c = make(k.tool, 128, 128, k.x1, k.y1);
        QList<Vertex*> v = outlinePoints(c);
        side(v[1], v[2]);
        entry.answer(k.typed);
        view.editLength(0);
        DistanceCons* d = BoardEditor::lengthConstraint(v[1], v[2]);
        ASSERT_NE(d, nullptr) << k.label;
        EXPECT_NEAR(d->c()->value, k.expected, 0.01) << k.label;
        EXPECT_NEAR(length(v[1], v[2]), k.expected, 0.01) << k.label;
        EXPECT_TRUE(host.messages.isEmpty()) << k.label;
        c->remove(false);
    }
}

TEST_F(Dimension, ARoundedSquareKeepsItsArcs)
{
    Carving* c = make(T::RoundedRectangleTool, 128, 128, 384, 384);
    QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 8);
    // The outline alternates straight sides and corner arcs, with the arcs starting at the odd
    // indices, so v[0]-v[1] is a straight part between two arcs.
    side(v[0], v[1]);
    entry.answer(QStringLiteral("1"));
    view.editLength(0);
    // The points are read again because the check is about the outline after the edit: still eight
    // points with the arcs in the same places. Equal sides do not bring in the square's resize
    // here, so a length constraint is expected.
    v = outlinePoints(c);
    ASSERT_EQ(v.size(), 8);
    for (int i : {1, 3, 5, 7})
        EXPECT_EQ(v[i]->form, Vertex::ArcForm) << i;
    EXPECT_NE(BoardEditor::lengthConstraint(v[0], v[1]), nullptr);
}

TEST_F(Dimension, ASecondEditOfTheSameLengthSucceeds)
{
    Carving* c = make(T::RectangleTool, 128, 128, 256, 320);
    QList<Vertex*> v = outlinePoints(c);
    side(v[1], v[2]);
    entry.answer(QStringLiteral("1.5"));
    view.editLength(0);
    DistanceCons* first = BoardEditor::lengthConstraint(v[1], v[2]);
    ASSERT_NE(first, nullptr);
    entry.answer(QStringLiteral("2.5"));
    view.editLength(0);
    EXPECT_TRUE(host.messages.isEmpty());
    // The second edit must change the value of the existing constraint. A second constraint on the
    // same side would contradict the first, 192 against 320, and could not be solved.
    EXPECT_EQ(BoardEditor::lengthConstraint(v[1], v[2]), first);
    EXPECT_NEAR(first->c()->value, 320, 0.01);
    // Retyping changes the number but leaves the value a fixed one.
    EXPECT_TRUE(first->c()->isReadOnly());
    EXPECT_NEAR(length(v[1], v[2]), 320, 0.01);
    // Index 1 is the second prompt, which offers the length left by the first edit: 192 / 128 =
    // 1.500.
    EXPECT_EQ(entry.shown.value(1), QStringLiteral("1.500"));

    // Each edit is one step.
    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_NEAR(length(v[1], v[2]), 192, 0.01);
}

TEST_F(Dimension, RemovingALengthOpensItsStep)
{
    Carving* c = make(T::RectangleTool, 128, 128, 256, 320);
    QList<Vertex*> v = outlinePoints(c);
    side(v[1], v[2]);
    const int before = steps();
    // Argument 1 asks for removal and 0 for a typed value. With nothing to remove, no step may be
    // opened, or the user would meet an undo that does nothing.
    view.editLength(1);
    EXPECT_EQ(steps(), before);
    entry.answer(QStringLiteral("1.5"));
    view.editLength(0);
    view.editLength(1);
    EXPECT_EQ(BoardEditor::lengthConstraint(v[1], v[2]), nullptr);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Remove Length"));
}

// ---- Radii and angles ----

TEST_F(Dimension, ARoundedRectangleRadiusStopsShortOfHalfTheShorterSide)
{
    Carving* c = make(T::RoundedRectangleTool, 128, 128, 384, 256);
    QList<Vertex*> v = outlinePoints(c);
    // A radius edit needs just the vertex where the arc starts; dimTo is left alone.
    view.dimFrom = v[1];
    entry.answer(QStringLiteral("1"));
    view.editRadius(0);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Set Radius"));
    // The remembered radius is the typed 1.0, while the corners get the clamped one. The box is
    // 256 by 128, so half the shorter side is 64 and the arcs stop at 63.99 instead of 128.
    EXPECT_DOUBLE_EQ(view.cornerRadius[0], 1.0);
    for (int i : {1, 3, 5, 7})
        EXPECT_NEAR(v[i]->radius(), 64 - 0.01, 0.01) << i;
    // The box stays.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    // The arcs' end points lie on the box's sides, so the extremes over the eight points give the
    // box without asking the handles.
    for (Vertex* p : v) {
        x0 = std::min(x0, p->x()), x1 = std::max(x1, p->x());
        y0 = std::min(y0, p->y()), y1 = std::max(y1, p->y());
    }
    EXPECT_NEAR(x0, 128, 0.01);
    EXPECT_NEAR(x1, 384, 0.01);
    EXPECT_NEAR(y0, 128, 0.01);
    EXPECT_NEAR(y1, 256, 0.01);
}

TEST_F(Dimension, AReflexCornerIsOfferedAsItsInsideAngle)
{
    // An L: the corner at (256, 256) turns 270 degrees one way round.
    Carving* c = makeOutline(board,
                             {{128, 128}, {128, 384}, {384, 384}, {384, 256}, {256, 256}, {256, 128}}, true);
    QList<Vertex*> v = outlinePoints(c);
    // The angle depends on the order of its ends: swapping them turns 90 into 270. The pair is put
    // in the order that measures 270, whichever way round the outline was stored.
    const double measured = AngleCons::angle(v[3], v[4], v[5]);
    Vertex* from = measured > 180 ? v[3] : v[5];
    Vertex* to = measured > 180 ? v[5] : v[3];
    ASSERT_NEAR(AngleCons::angle(from, v[4], to), 270, 0.01);
    view.dimCorner = v[4];
    view.dimFrom = from;
    view.dimTo = to;
    entry.answer(QStringLiteral("90"));
    view.editAngle(0);
    // The prompt offers 360 - 270 = 90. Inside here means the angle below 180, not the side that
    // lies within the L, which is the 270 one.
    EXPECT_EQ(entry.shown, QStringList{QStringLiteral("90.0")});
    AngleCons* a = BoardEditor::cornerAngleConstraint(v[4], from, to);
    ASSERT_NE(a, nullptr);
    // The constraint stores the ends swapped, so that its own angle runs the 90 way. With the ends
    // in the given order, a value of 90 would force the corner to fold over.
    EXPECT_EQ(a->a(), to);
    EXPECT_EQ(a->c(), from);
    EXPECT_NEAR(a->d()->value, 90, 0.01);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(Dimension, OrientationCommandsOpenAStepOnlyWhenTheyChangeSomething)
{
    Carving* c = line(128, 128, 300, 200);
    QList<Vertex*> v = outlinePoints(c);
    view.menuSegmentVertex = v[0];
    EXPECT_EQ(view.currentOrient(v[0]), 0);
    int before = steps();
    // The line is already free, so asking for no orientation changes nothing and must leave the
    // history alone.
    view.orientSelected(0);
    EXPECT_EQ(steps(), before);

    view.orientSelected(1);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Constrain Line"));
    EXPECT_EQ(view.currentOrient(v[0]), 1);
    EXPECT_NEAR(v[0]->y(), v[1]->y(), 0.01);
    view.orientSelected(1);
    EXPECT_EQ(steps(), before + 1);

    view.orientSelected(2);
    EXPECT_EQ(view.currentOrient(v[0]), 2);
    EXPECT_NEAR(v[0]->x(), v[1]->x(), 0.01);
    // The axis names the coordinate whose difference is held: 1 is x, so a vertical line has a
    // zero distance along x.
    EXPECT_EQ(BoardEditor::orientConstraint(v[0], v[1])->axis, 1);
    int orientations = 0;
    // Going from horizontal to vertical must replace the first constraint. If both stayed active,
    // the two ends would be forced onto one point.
    for (int i = 0; i < v[0]->constraints.count; ++i)
        if (auto* d = dynamic_cast<DistanceCons*>(v[0]->constraints.at(i)); d && d->isActive() && d->axis != 0)
            ++orientations;
    EXPECT_EQ(orientations, 1);

    // The count is taken again because the change to vertical has opened a step of its own since
    // the first reading.
    before = steps();
    view.orientSelected(0);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(view.currentOrient(v[0]), 0);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(Dimension, CornersTooFlatOrTooSharpCannotBeRounded)
{
    struct Case {
        const char* label;
        QPointF next;
        bool ok;
    };
    // The first arm points along +x from (200, 200), so the direction of the second arm is also
    // the angle between them. Near 180 the corner is almost straight, near 0 the arms almost
    // coincide.
    const double a = 179 * M_PI / 180;
    const Case cases[] = {
        {"right angle", {200, 300}, true},
        {"179 degrees", {200 + 100 * std::cos(a), 200 + 100 * std::sin(a)}, false},
        {"one degree", {200 + 100 * std::cos(M_PI / 180), 200 + 100 * std::sin(M_PI / 180)}, false},
    };
    for (const Case& k : cases) {
        Carving* c = makeOutline(board, {{300, 200}, {200, 200}, k.next}, false);
        Vertex* corner = outlinePoints(c)[1];
        EXPECT_EQ(view.initRoundCorner(corner), k.ok) << k.label;
        c->remove(false);
    }
    Carving* c = makeOutline(board, {{300, 200}, {200, 200}, {200, 300}}, false);
    ASSERT_TRUE(view.initRoundCorner(outlinePoints(c)[1]));
    // cornerAngle is half the corner, 45 degrees here, and cornerMax is 49 on arms of 100. The
    // bisector is a unit vector between (1, 0) and (0, 1).
    EXPECT_NEAR(view.cornerAngle, M_PI / 4, 1e-9);
    EXPECT_NEAR(view.cornerMax, 0.49 * 100, 1e-6);
    EXPECT_NEAR(view.cornerOrigin.x(), 200, 1e-9);
    EXPECT_NEAR(view.cornerBisector.x(), M_SQRT1_2, 1e-9);
    EXPECT_NEAR(view.cornerBisector.y(), M_SQRT1_2, 1e-9);
}

class RoundCornerPress : public Dimension {
protected:
    void SetUp() override
    {
        Dimension::SetUp();
        ASSERT_TRUE(view.showAt(640, 480));
    }
    // The position goes through whole pixels, so the press can land a fraction off the board point
    // asked for.
    void press(double x, double y, Qt::KeyboardModifiers keys)
    {
        view.pass();
        const QPoint p = view.pixelAt(x, y);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton, keys);
        view.mousePress(&e);
    }
};

TEST_F(RoundCornerPress, AltClicksCycleTheCornerKindAtTheSameSize)
{
    host.tool = T::RoundCornerTool;
    Carving* c = makeOutline(board, {{100, 100}, {100, 300}, {400, 300}, {400, 100}}, true);
    Vertex* corner = outlinePoints(c)[1];
    press(100, 300, {});
    ASSERT_NE(corner->cornerStyle, 0);
    EXPECT_EQ(corner->cornerStyle, 1);
    ASSERT_TRUE(view.initRoundCorner(corner));
    // Rounding moves the vertex from the sharp corner to where the arc begins. Its distance from
    // cornerOrigin times the tangent of the half angle is the radius; at a right angle the factor
    // is 1.
    const double size = std::tan(view.cornerAngle) *
                        std::hypot(corner->x() - view.cornerOrigin.x(), corner->y() - view.cornerOrigin.y());
    for (int expected : {2, 3, 1}) {
        // The press aims at the vertex where it is now, since it no longer sits at (100, 300).
        // Starting from kind 1, three Alt clicks give 2, 3 and 1 again.
        press(corner->x(), corner->y(), Qt::AltModifier);
        EXPECT_EQ(corner->cornerStyle, expected);
        ASSERT_TRUE(view.initRoundCorner(corner));
        EXPECT_NEAR(std::tan(view.cornerAngle) * std::hypot(corner->x() - view.cornerOrigin.x(),
                                                            corner->y() - view.cornerOrigin.y()),
                    size, 0.5);
    }
    // A plain click takes the rounding off again.
    press(corner->x(), corner->y(), {});
    EXPECT_EQ(corner->cornerStyle, 0);
    EXPECT_EQ(outlinePoints(c).size(), 4);
}

} // namespace

} // namespace dimensiontest
