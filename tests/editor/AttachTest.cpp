// Attachments typed into the value popup, their edits and failures, the count
// and removal of every user constraint, and the Make Equal tool.
#include "EditorFixture.h"
#include "EntryScript.h"

#include "carving/CarvingGroup.h"
#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace attachtest {

namespace {

using T = BoardTool;

// Runs the editor's attachment and Make Equal calls on a bare board, with popup answers scripted
// through entry and messages collected by host. Positions are in board units, 128 to the inch, so
// the 1536 x 1024 board is 12 by 8 inches. An answer must be queued before the call that opens the
// popup, because the call returns only once the popup is done.
class Attach : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        undo = board->undoHistory();
    }
    Carving* line(double x0, double y0, double x1, double y1)
    {
        return makeOutline(board, {{x0, y0}, {x1, y1}}, false);
    }
    // Returns the first user attachment in the vertex's list, or null if there is none. The cast
    // relies on isUserAttachment accepting nothing but distance constraints.
    static DistanceCons* attachmentOn(Vertex* v)
    {
        for (int i = 0; i < v->constraints.count; ++i)
            if (BoardEditor::isUserAttachment(v->constraints.at(i)))
                return static_cast<DistanceCons*>(v->constraints.at(i));
        return nullptr;
    }
    // Makes a constraint directly, without popup or checkpoint. The value is in board units; axis
    // 1 measures along x, 2 along y, and 0 the straight distance between the points.
    DistanceCons* pin(ConsPoint* a, ConsPoint* b, double value, int axis)
    {
        auto* d = new DistanceCons(a, b, ConsValue::global(value, true), axis, undo);
        EXPECT_TRUE(d->activate(SolveThorough, undo));
        return d;
    }
    // Compared before and after an action, this tells how many undo steps it added.
    int steps() const { return undo->checkPointCount; }

    FakeEditorHost host;
    TestEditor view;
    EntryScript entry;
    Board* board = nullptr;
    Undo* undo = nullptr;
};

// The vertex is 260 - 100 = 160 units from the reference, which the popup shows as 1.250 inches.
// Typing the same distance back must leave the figure in place and still create the attachment.
TEST_F(Attach, AReferenceToTheLeftIsFirstAndThePopupShowsTheDistance)
{
    Carving* c = line(260, 300, 400, 300);
    Vertex* a = outlinePoints(c)[0];
    ConsPoint* reference = ConsPoint::global(100, 200, true);
    entry.answer(QStringLiteral("1.25"));
    ASSERT_TRUE(view.setAttachment(QPoint(10, 10), a, reference, 1));
    EXPECT_EQ(entry.shown, QStringList{QStringLiteral("1.250")});
    DistanceCons* d = attachmentOn(a);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->a(), reference);
    EXPECT_EQ(d->b(), a);
    EXPECT_EQ(d->axis, 1);
    EXPECT_DOUBLE_EQ(d->c()->value, 1.25 * 128);
    EXPECT_TRUE(d->c()->isReadOnly());
    EXPECT_NEAR(a->x(), 260, 0.01);
}

// One inch puts the first end at y 100 + 128 = 228, a shift of -72 that also takes the other end
// from 320 to 248. Axis 2 leaves x alone. If only the attached vertex moved, the line would change
// its slope.
TEST_F(Attach, ATypedDistanceMovesTheFigureBeforeItHolds)
{
    Carving* c = line(300, 300, 400, 320);
    QList<Vertex*> v = outlinePoints(c);
    ConsPoint* reference = ConsPoint::global(100, 100, true);
    entry.answer(QStringLiteral("1"));
    ASSERT_TRUE(view.setAttachment(QPoint(10, 10), v[0], reference, 2));
    // Along y the figure lies 2 inches below: it comes up to 1 inch, whole.
    EXPECT_NEAR(v[0]->y(), 228, 0.01);
    EXPECT_NEAR(v[1]->y(), 248, 0.01);
    EXPECT_NEAR(v[0]->x(), 300, 0.01);
}

TEST_F(Attach, ACancelledPopupChangesNothing)
{
    Carving* c = line(300, 300, 400, 300);
    Vertex* a = outlinePoints(c)[0];
    // Read after the line is made, so that any steps from setting up are not counted.
    const int before = steps();
    entry.cancelNext();
    EXPECT_FALSE(view.setAttachment(QPoint(10, 10), a, ConsPoint::global(100, 100, true), 1));
    EXPECT_EQ(attachmentOn(a), nullptr);
    EXPECT_EQ(steps(), before);
}

TEST_F(Attach, FinishingAPendingAttachIsOneNamedStep)
{
    Carving* c = line(300, 300, 400, 300);
    Vertex* a = outlinePoints(c)[0];
    ConsPoint* edge = ConsPoint::global(0, 300, true);
    // With nothing pending the call must do nothing; no answer is queued for it either.
    view.finishAttach(QPoint(10, 10));
    EXPECT_EQ(attachmentOn(a), nullptr);

    // Sets by hand the state that a finished drag leaves behind. Two inches from the edge at x 0
    // is 256, so the line shifts by -44 and its far end goes from 400 to 356.
    view.attachPending = true;
    view.attachCarving = c;
    view.attachSource = a;
    view.attachPreview = edge;
    view.attachPreviewKind = 1;
    const int before = steps();
    entry.answer(QStringLiteral("2"));
    view.finishAttach(QPoint(10, 10));
    EXPECT_FALSE(view.attachPending);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Set Attachment"));
    ASSERT_NE(attachmentOn(a), nullptr);
    EXPECT_NEAR(a->x(), 256, 0.01);
    EXPECT_NEAR(outlinePoints(c)[1]->x(), 356, 0.01);

    // One undo takes back both the attachment and the move, which shows that they share a
    // checkpoint.
    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_EQ(attachmentOn(a), nullptr);
    EXPECT_NEAR(a->x(), 300, 0.01);
}

TEST_F(Attach, ANamedVariableBindsEveryFigureAttachedByIt)
{
    GlobalVariables variables;
    // Named variables last as long as the process, as in the program: one
    // left by an earlier run of this test would be taken up, moved.
    delete ConsValue::global(QStringLiteral("gapBind"));
    ConsValue* gap = ConsValue::global(QStringLiteral("gapBind"), 200, false);
    Carving* c1 = line(300, 100, 400, 100);
    Carving* c2 = line(300, 400, 400, 400);
    ConsPoint* reference = ConsPoint::global(100, 0, true);
    entry.answer(QStringLiteral("gapBind"));
    entry.answer(QStringLiteral("gapBind"));
    // The popup accepts a variable's name as well as a number. Both attachments then hold the same
    // ConsValue object, not copies of its value, which is what lets one change reach both figures.
    ASSERT_TRUE(view.setAttachment(QPoint(10, 10), outlinePoints(c1)[0], reference, 1));
    ASSERT_TRUE(view.setAttachment(QPoint(10, 10), outlinePoints(c2)[0], reference, 1));
    EXPECT_EQ(attachmentOn(outlinePoints(c1)[0])->c(), gap);
    EXPECT_EQ(attachmentOn(outlinePoints(c2)[0])->c(), gap);

    // move takes an offset, not a new value: 200 + 64 = 264, and from the reference at x 100 that
    // puts both figures at 364.
    gap->move(64, SolveThorough, undo);
    EXPECT_NEAR(outlinePoints(c1)[0]->x(), 364, 0.01);
    EXPECT_NEAR(outlinePoints(c2)[0]->x(), 364, 0.01);
}

// The attachment is on one vertex of hole, but the figures form an operation group, so bore must
// come along. Two inches is 256, so the vertex goes from 300 to 356 and everything in the group
// shifts by 56.
TEST_F(Attach, EditingAnAttachmentInAWholeGroupMovesTheGroup)
{
    auto* group = new CarvingGroup(board, 0, nullptr);
    group->operationGroup = true;
    Carving* hole = line(300, 300, 340, 300);
    Carving* bore = line(290, 320, 350, 320);
    hole->moveTo(group, nullptr);
    bore->moveTo(group, nullptr);
    Vertex* h0 = outlinePoints(hole)[0];
    DistanceCons* d = pin(ConsPoint::global(100, 300, true), h0, 200, 1);
    // The test sets this checkpoint itself, so the undo below returns to the state just before the
    // edit, with the pin in place.
    undo->checkPoint(QStringLiteral("Edit Attachment"));
    entry.answer(QStringLiteral("2"));
    ASSERT_TRUE(view.editAttachment(QPoint(10, 10), d));
    EXPECT_NEAR(h0->x(), 356, 0.01);
    EXPECT_NEAR(outlinePoints(bore)[0]->x(), 346, 0.01);
    EXPECT_NEAR(outlinePoints(bore)[1]->x(), 406, 0.01);
    // Registration is tested first, so d is not read through once it has been unregistered. The
    // edit puts a new constraint in its place instead of changing the value in d.
    EXPECT_FALSE(Constraint::isRegistered(d) && d->isActive());
    DistanceCons* now = attachmentOn(h0);
    ASSERT_NE(now, nullptr);
    EXPECT_DOUBLE_EQ(now->c()->value, 256);

    // One step back gives the old attachment and place.
    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_NEAR(h0->x(), 300, 0.01);
    EXPECT_NEAR(outlinePoints(bore)[0]->x(), 290, 0.01);
    // The very same object must be back, so an edit has to keep the replaced constraint alive for
    // the undo history.
    EXPECT_EQ(attachmentOn(h0), d);
}

// The vertex is held from both sides, 200 from x 100 and 200 from x 500. One inch on the left
// would need x 228 while the right still demands 300, so there is no solution, and the edit must
// restore positions and constraints and report once.
TEST_F(Attach, AFailingEditLeavesTheBoardAsItWas)
{
    Carving* c = line(300, 300, 400, 300);
    QList<Vertex*> v = outlinePoints(c);
    DistanceCons* left = pin(ConsPoint::global(100, 300, true), v[0], 200, 1);
    DistanceCons* right = pin(v[0], ConsPoint::global(500, 300, true), 200, 1);
    undo->checkPoint(QStringLiteral("Edit Attachment"));
    // Comparing the count later catches a half-made replacement left on the vertex, which the
    // checks on left and right would miss.
    const int constraintsBefore = v[0]->constraints.count;
    entry.answer(QStringLiteral("1"));
    EXPECT_FALSE(view.editAttachment(QPoint(10, 10), left));
    EXPECT_NEAR(v[0]->x(), 300, 0.01);
    EXPECT_NEAR(v[1]->x(), 400, 0.01);
    EXPECT_TRUE(Constraint::isRegistered(left));
    EXPECT_TRUE(left->isActive());
    EXPECT_TRUE(right->isActive());
    EXPECT_EQ(v[0]->constraints.count, constraintsBefore);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].id, 13);
}

// The flag true only counts and false removes, and both return the number found. The board gets
// one centring, one fixed radius and one attachment, hence 3, and a single undo must bring back
// all three.
TEST_F(Attach, RemoveAllCountsEachKindOnceAndRemovesThemInOneStep)
{
    EXPECT_EQ(view.removeUserConstraints(board, true), 0);
    Carving* centred = makeOutline(board, {{100, 100}, {100, 200}, {200, 200}, {200, 100}}, true);
    ASSERT_TRUE(centred->hCenter(true));
    Carving* rounded = drawFigure(view, board, T::RoundedRectangleTool, {600, 100}, {900, 300});
    Vertex* arc = outlinePoints(rounded)[1];
    // Fixes the radius at its present value, so the constraint is added without changing the
    // shape.
    ASSERT_TRUE(arc->setRadius(arc->radius(), true));
    ASSERT_TRUE(arc->radiusFixed());
    Carving* attached = line(300, 600, 400, 600);
    DistanceCons* d = pin(ConsPoint::global(100, 600, true), outlinePoints(attached)[0], 200, 1);

    EXPECT_EQ(view.removeUserConstraints(board, true), 3);
    const int before = steps();
    EXPECT_EQ(view.removeUserConstraints(board, false), 3);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Remove Constraints"));
    EXPECT_FALSE(centred->hCentered);
    EXPECT_FALSE(arc->radiusFixed());
    EXPECT_FALSE(Constraint::isRegistered(d));
    EXPECT_EQ(view.removeUserConstraints(board, true), 0);

    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_EQ(view.removeUserConstraints(board, true), 3);
}

// Both ends list the same constraint, so a count made vertex by vertex meets it twice. The ASSERT
// makes sure that the second end really lists it, as the test would otherwise prove nothing.
TEST_F(Attach, ALengthHeldByBothItsPointsCountsOnce)
{
    Carving* c = line(300, 300, 400, 300);
    QList<Vertex*> v = outlinePoints(c);
    pin(v[0], v[1], 100, 0);
    ASSERT_GT(v[1]->constraints.count, 0);
    EXPECT_EQ(view.removeUserConstraints(board, true), 1);
}

// ---- Make Equal ----

TEST_F(Attach, TheReferenceClickedAgainStaysTheReference)
{
    // The first pick becomes the reference: kind 2 is a length, here 100. Picking it again must
    // neither equal the line to itself nor add an undo step.
    Carving* c = line(300, 300, 400, 300);
    QList<Vertex*> v = outlinePoints(c);
    view.applyEqual(c, v[0], v[1]);
    EXPECT_EQ(view.equalRefKind, 2);
    EXPECT_NEAR(view.equalRefValue, 100, 1e-9);
    const int before = steps();
    view.applyEqual(c, v[0], v[1]);
    EXPECT_EQ(view.equalRefKind, 2);
    EXPECT_EQ(view.equalRefVertex, v[0]);
    EXPECT_EQ(view.equalRefVertex2, v[1]);
    EXPECT_EQ(steps(), before);
    EXPECT_NEAR(v[1]->x(), 400, 1e-9);
}

// A length cannot be given to an arc, so picking one replaces the reference, with kind 1 and the
// arc's radius as its value. Neither figure may change, and no step is added.
TEST_F(Attach, AnArcOverALengthReferenceBecomesTheReference)
{
    Carving* l = line(300, 300, 400, 300);
    view.applyEqual(l, outlinePoints(l)[0], outlinePoints(l)[1]);
    Carving* rounded = drawFigure(view, board, T::RoundedRectangleTool, {600, 100}, {900, 300});
    QList<Vertex*> o = outlinePoints(rounded);
    const QPointF before(o[2]->x(), o[2]->y());
    const int stepsBefore = steps();
    view.applyEqual(rounded, o[1], o[2]);
    EXPECT_EQ(view.equalRefKind, 1);
    EXPECT_EQ(view.equalRefVertex, o[1]);
    EXPECT_EQ(view.equalRefCarving, rounded);
    EXPECT_NEAR(view.equalRefValue, o[1]->radius(), 1e-9);
    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_EQ(QPointF(o[2]->x(), o[2]->y()), before);
    EXPECT_NEAR(outlinePoints(l)[1]->x(), 400, 1e-9);
}

// The small figure is 128 square and the wide one 256 by 128. Shortening the top by moving one
// corner alone would tilt the side next to it, so the opposite corner has to follow.
TEST_F(Attach, EquallingARectangleSideKeepsItsRightAngles)
{
    Carving* small = drawFigure(view, board, T::RectangleTool, {100, 100}, {228, 228});
    Carving* wide = drawFigure(view, board, T::RectangleTool, {400, 100}, {656, 228});
    QList<Vertex*> s = outlinePoints(small), w = outlinePoints(wide);
    view.applyEqual(small, s[0], s[1]);
    ASSERT_EQ(view.equalRefKind, 2);
    // The wide rectangle's top side (V1 to V2) takes the small one's 128.
    view.applyEqual(wide, w[1], w[2]);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Make Equal Length"));
    EXPECT_NEAR(std::hypot(w[2]->x() - w[1]->x(), w[2]->y() - w[1]->y()), 128, 0.01);
    // Still a rectangle: opposite sides parallel to the axes.
    EXPECT_NEAR(w[0]->x(), w[1]->x(), 0.01);
    EXPECT_NEAR(w[1]->y(), w[2]->y(), 0.01);
    EXPECT_NEAR(w[2]->x(), w[3]->x(), 0.01);
    EXPECT_NEAR(w[3]->y(), w[0]->y(), 0.01);
    for (int i = 0; i < 4; ++i) {
        // The index i + 3 modulo 4 is the previous corner without going negative: for corner 0 it
        // is 3. A right angle may read as 90 or 270, depending on the direction in which the
        // outline runs.
        const double a = AngleCons::angle(w[(i + 3) % 4], w[i], w[(i + 1) % 4]);
        EXPECT_TRUE(std::fabs(a - 90) < 0.01 || std::fabs(a - 270) < 0.01) << i << ": " << a;
    }
}

} // namespace

} // namespace attachtest
