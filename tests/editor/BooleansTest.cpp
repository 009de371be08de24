// Booleans of closed shapes and the mirror across a selected line: which
// selections take part, the resulting outlines, the refusals and the undo step.
#include "CommandScript.h"
#include "EditorFixture.h"

#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <vector>

namespace booleanstest {

namespace {

// Builds a relief whose cells share one height. The size_t cast makes the product be taken in
// size_t rather than int, and the cell buffer lives only until this function returns.
Pattern flatRelief(int w, int h)
{
    std::vector<float> cells(size_t(w) * h, 1000.0f);
    return Pattern(QStringLiteral("Relief"), w, h, cells.data(), 1048576, 0, 0, 0, 0);
}

// TearDown deletes the board before the members are destroyed, so the view still exists at that
// moment.
class Booleans : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override { delete board; }

    Carving* square(double x, double y, double side)
    {
        return makeOutline(board, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
    }
    QList<Carving*> faceCarvings() const { return allCarvings(board); }
    // Walks face 0 and collects carvings at the top level and inside groups. The CarvingsOnly
    // filter keeps groups out, which makes the static_cast below valid and lets the tests count
    // carvings without their groups.
    static QList<Carving*> allCarvings(Board* b)
    {
        QList<Carving*> out;
        CarvingNodeIterator it(b->rootList(0), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(static_cast<Carving*>(n));
        return out;
    }
    // Adds to the current selection without clearing it, then points the view at the board by
    // hand, because SetUp does not call setBoard.
    void select(std::initializer_list<Carving*> list)
    {
        for (Carving* c : list)
            c->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
    }
    static QRectF extent(Carving* c)
    {
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        return QRectF(x, y, w, h);
    }

    FakeEditorHost host;
    ScriptedCommandDialogs dialogs;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(Booleans, AnOpenLineDoesNotCountAsAShape)
{
    Carving* a = square(100, 100, 100);
    Carving* line = makeOutline(board, {{300, 100}, {400, 200}}, false);
    select({a, line});
    // Two carvings are selected but one of them is closed, so the count falls short of two and the
    // refusal leaves both in place.
    view.applyBooleanOp(0);
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Boolean Operation"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Please select 2 or more closed shapes."));
    EXPECT_EQ(faceCarvings().size(), 2);
}

TEST_F(Booleans, UnionTakesAShapeInsideAGroupAndUndoBringsTheSourcesBack)
{
    Carving* a = square(100, 100, 100);
    Carving* b = square(150, 150, 100);
    auto* group = new CarvingGroup(board, 0, nullptr);
    // Puts b one level below a, so the selection spans the top level and a group.
    b->moveTo(group, nullptr);
    select({a, b});
    view.applyBooleanOp(0);
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    const QList<Carving*> after = faceCarvings();
    ASSERT_EQ(after.size(), 1);
    EXPECT_FALSE(after.contains(a));
    // The squares cover 100 to 200 and 150 to 250, so their union is bounded by 100 and 250 on
    // both axes.
    const QRectF box = extent(after.first());
    EXPECT_NEAR(box.left(), 100, 1);
    EXPECT_NEAR(box.top(), 100, 1);
    EXPECT_NEAR(box.right(), 250, 1);
    EXPECT_NEAR(box.bottom(), 250, 1);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Boolean Operation"));

    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    const QList<Carving*> restored = faceCarvings();
    EXPECT_EQ(restored.size(), 2);
    // Pointers are compared, so undo must bring back the very same objects and not equal copies.
    EXPECT_TRUE(restored.contains(a));
    EXPECT_TRUE(restored.contains(b));
}

TEST_F(Booleans, IntersectionOfDisjointShapesKeepsTheSources)
{
    Carving* a = square(100, 100, 50);
    Carving* b = square(400, 400, 50);
    select({a, b});
    // One square ends at 150 and the other starts at 400, so operation 2, the intersection, is
    // empty. It must be reported and must not consume its sources.
    view.applyBooleanOp(2);
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Information));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("The operation produced no result shape."));
    const QList<Carving*> kept = faceCarvings();
    EXPECT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept.contains(a) && kept.contains(b));
}

class Mirror : public Booleans {};

// Both carvings are open, so either could serve as the line. The test reads the walk order instead
// of assuming that creation order decides it.
TEST_F(Mirror, OfTwoLinesTheFirstInWalkOrderIsTheMirrorLine)
{
    Carving* one = makeOutline(board, {{500, 100}, {500, 600}}, false);
    Carving* two = makeOutline(board, {{300, 200}, {400, 300}}, false);
    select({one, two});
    // Read before the command runs, since the copy comes out selected and would join a later walk.
    const QList<Carving*> walk = BoardEditor::selectedCarvingsOf(board, 0);
    ASSERT_EQ(walk.size(), 2);
    Carving* line = walk[0];
    Carving* shape = walk[1];
    view.startMirrorAcrossLine();
    ASSERT_TRUE(dialogs.boxes.isEmpty());
    Carving* copy = shape->getMirror(Carving::LineMirror);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(line->getMirror(Carving::LineMirror), nullptr);
    EXPECT_TRUE(copy->selected);

    // Each point of the copy is its source's reflection across the line.
    const QList<Vertex*> from = outlinePoints(shape), to = outlinePoints(copy);
    ASSERT_EQ(from.size(), to.size());
    Vertex* a = line->first(Vertex::OutlinePoint);
    Vertex* b = line->last(Vertex::OutlinePoint);
    for (qsizetype i = 0; i < from.size(); ++i) {
        const double ux = b->x() - a->x(), uy = b->y() - a->y();
        // s is how far along a to b the foot of the perpendicular lies, and 2 * foot - point is
        // the reflection. With the line from (500, 100) to (500, 600), the point (300, 200) gives
        // s = 100 * 500 / 250000 = 0.2, foot (500, 200) and image (700, 200).
        const double s = ((from[i]->x() - a->x()) * ux + (from[i]->y() - a->y()) * uy) / (ux * ux + uy * uy);
        const double px = a->x() + s * ux, py = a->y() + s * uy;
        EXPECT_NEAR(to[i]->x(), 2 * px - from[i]->x(), 0.5);
        EXPECT_NEAR(to[i]->y(), 2 * py - from[i]->y(), 0.5);
    }

    // Everything went into one group named after the command.
    ASSERT_NE(line->parent, nullptr);
    EXPECT_EQ(line->parent->name, QStringLiteral("Mirror Across Line"));
    EXPECT_EQ(shape->parent, line->parent);
    EXPECT_EQ(copy->parent, line->parent);
    EXPECT_EQ(line->parent->children.size(), 3);
}

TEST_F(Mirror, ALineShorterThanAUnitIsNoMirrorLine)
{
    // Steps of 0.6 on both axes make a length of about 0.85, under one unit, and the square is
    // closed, so neither can be the mirror line.
    Carving* shortLine = makeOutline(board, {{500, 100}, {500.6, 100.6}}, false);
    Carving* shape = square(100, 100, 50);
    select({shortLine, shape});
    view.startMirrorAcrossLine();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("No suitable mirror line found in the selection.\n"
                                                    "Select an open line along with the shapes to mirror."));
    EXPECT_EQ(shape->getMirror(Carving::LineMirror), nullptr);
}

TEST_F(Mirror, NothingSelectedAsksForTheLineAndShapes)
{
    square(100, 100, 50);
    view.selBoard = board;
    view.selFaceIndex = 0;
    // TearDown deletes the board, so the view is marked before it receives the board and is
    // detached again at the end.
    view.notOwner = true;
    view.setBoard(board);
    view.startMirrorAcrossLine();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Please select the line to mirror across and the shapes to mirror."));
    view.setBoard(nullptr);
}

TEST_F(Mirror, AReliefAcrossADiagonalSwitchesItsLeftRightFlip)
{
    Carving* line = makeOutline(board, {{600, 100}, {900, 400}}, false);
    auto* relief = new Carving(board, 0, flatRelief(100, 60), 300, 300, 100, 60, 0);
    select({line, relief});
    view.startMirrorAcrossLine();
    Carving* copy = relief->getMirror(Carving::LineMirror);
    ASSERT_NE(copy, nullptr);
    // The line runs at 45 degrees. Reflecting across it equals a left-right flip plus a quarter
    // turn, so one flip flag changes and the other stays clear.
    EXPECT_TRUE(copy->hFlipped);
    EXPECT_FALSE(copy->vFlipped);
    EXPECT_FALSE(relief->hFlipped);
}

TEST_F(Mirror, ASecondRunWarnsThatALineMirrorExistsAndUndoRemovesTheFirst)
{
    Carving* line = makeOutline(board, {{500, 100}, {500, 600}}, false);
    Carving* shape = square(100, 100, 50);
    select({line, shape});
    // Marks the state with both shapes drawn; the undo at the end returns to this event and must
    // keep them.
    UndoEvent* before = board->undoHistory()->checkPoint(QStringLiteral("Drawn"));
    view.startMirrorAcrossLine();
    ASSERT_NE(shape->getMirror(Carving::LineMirror), nullptr);
    EXPECT_EQ(faceCarvings().size(), 3);

    // No new selection is made, so this run meets a shape that already has its line mirror and
    // must add nothing.
    view.startMirrorAcrossLine();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Could not create mirror \u2014 shapes may already have a line mirror."));
    EXPECT_EQ(faceCarvings().size(), 3);

    // Back to before the first run: no copy, no group.
    ASSERT_TRUE(board->undoHistory()->undo(before, true));
    EXPECT_EQ(faceCarvings().size(), 2);
    EXPECT_EQ(shape->getMirror(Carving::LineMirror), nullptr);
    EXPECT_EQ(shape->parent, nullptr);
    EXPECT_EQ(line->parent, nullptr);
}

} // namespace

} // namespace booleanstest
