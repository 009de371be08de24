// The split across boards: each selected shape that crosses a board edge replaced by its parts
// on each board and the runs left over, as one undo step.
#include "WorkspaceFixtures.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFUndo.h"
#include "dxf/DXFUndoEvent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Splits shapes that cross the edge of a board and checks where each part lands, with the order
// and direction of its vertices. A test builds a model, places its boards, runs the split and
// compares the shapes under the board with those left in the unassigned list. Many then undo once
// and expect the original object back, not an equal copy. The number and kind of recorded events
// show what the split did within its single step.
DXFBoard* placeBoard(DXFModel& m, const DoubleRect& r)
{
    auto* board = new DXFBoard(nullptr, QStringLiteral("B"), r, 0, 0);
    m.createBoard(board, unsigned(-1));
    return board;
}

// A container can hold children that are not shapes, and the cast leaves those out. The child
// order is kept, since the tests pick shapes by index.
QList<DXFShape*> shapesIn(DXFContainer* c)
{
    QList<DXFShape*> shapes;
    for (DXFModelItem* item : c->childItems())
        if (auto* s = dynamic_cast<DXFShape*>(item))
            shapes.append(s);
    return shapes;
}

// The shape's vertices: its start, then each entity's end.
QList<DoublePoint> outline(DXFShape* s)
{
    // A shape of n entities gives n + 1 points, and a closed one repeats its start at the end.
    // Only the end of each later entity is read, so a gap in front of it would not show here.
    QList<DoublePoint> points{s->getEndPoints().first};
    for (DXFEntity* e : s->entities())
        points.append(e->getEndPoints().second);
    return points;
}

void expectOutline(DXFShape* s, std::initializer_list<DoublePoint> expected, const char* what)
{
    const QList<DoublePoint> got = outline(s);
    // The sizes must agree before the loop indexes into got. A failed assertion leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(got.size(), qsizetype(expected.size())) << what;
    qsizetype i = 0;
    for (const DoublePoint& p : expected) {
        EXPECT_NEAR(got[i].x, p.x, 1e-9) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, p.y, 1e-9) << what << " vertex " << i;
        ++i;
    }
}

// Counts over the whole history, so events recorded before the split are included.
int countEvents(DXFModel& m, bool deletions)
{
    int n = 0;
    for (DXFUndoEvent* e : m.undoHistory()->events())
        n += deletions ? dynamic_cast<DXFDeleteShapeEvent*>(e) != nullptr : dynamic_cast<DXFCreateShapeEvent*>(e) != nullptr;
    return n;
}

TEST(DXFSplitAcrossBoards, LineAcrossOneBoard)
{
    // The line runs from x = -1 to 11 and the board from 0 to 10, so the cuts leave lengths of 1,
    // 10 and 1.
    auto m = modelOfSegments({{-1, 5, 11, 5}});
    DXFBoard* board = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    DXFShape* line = shapesOf(*m).at(0);
    line->setSelected(true);
    m->splitSelectedItemsAcrossBoards();

    ASSERT_EQ(shapesIn(board).size(), 1);
    expectOutline(shapesIn(board).at(0), {{0, 5}, {10, 5}}, "on the board");
    const QList<DXFShape*> off = shapesOf(*m);
    ASSERT_EQ(off.size(), 2);
    expectOutline(off.at(0), {{-1, 5}, {0, 5}}, "left");
    expectOutline(off.at(1), {{10, 5}, {11, 5}}, "right");
    // The parts are new shapes. The original keeps its full geometry, which the undo below relies
    // on to bring it back whole.
    EXPECT_FALSE(off.contains(line));
    EXPECT_TRUE(shapesIn(board).at(0)->isSelected());
    EXPECT_TRUE(off.at(0)->isSelected() && off.at(1)->isSelected());
    EXPECT_EQ(m->selectedItems().size(), 3);

    m->undo();
    EXPECT_TRUE(shapesIn(board).isEmpty());
    ASSERT_EQ(shapesOf(*m).size(), 1);
    EXPECT_EQ(shapesOf(*m).at(0), line);
    expectOutline(line, {{-1, 5}, {11, 5}}, "restored");
}

TEST(DXFSplitAcrossBoards, SquareOverTheBoardCorner)
{
    auto m = modelOfSegments({});
    // No call selects the square, so this test depends on createShape leaving a new shape
    // selected.
    auto* square = new DXFShape({new DXFLine(DxfLineData{5, 5, 0, 15, 5, 0}), new DXFLine(DxfLineData{15, 5, 0, 15, 15, 0}),
                                 new DXFLine(DxfLineData{15, 15, 0, 5, 15, 0}), new DXFLine(DxfLineData{5, 15, 0, 5, 5, 0})},
                                nullptr, QStringLiteral("Square"));
    m->createShape(square, m->unassignedList());
    DXFBoard* board = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    m->splitSelectedItemsAcrossBoards();
    ASSERT_EQ(shapesIn(board).size(), 1);
    // The square starts inside the board at (5, 5), so its part on the board comes as two runs:
    // (5, 5) to (10, 5) first, and (5, 10) to (5, 5) at the end. They meet at the start of the
    // shape, which puts the later run in front.
    expectOutline(shapesIn(board).at(0), {{5, 10}, {5, 5}, {10, 5}}, "on the board");
    ASSERT_EQ(shapesOf(*m).size(), 1);
    expectOutline(shapesOf(*m).at(0), {{10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}}, "off the board");
}

TEST(DXFSplitAcrossBoards, RunsOnTheBoardCombinedSecondBeforeFirst)
{
    auto m = modelOfSegments({});
    // The first run on the board goes (2, 2), (8, 2), (10, 2) and the second (10, 8), (6, 8), (2,
    // 2). They connect only when the second is put before the first, so the joined outline starts
    // at (10, 8).
    auto* outlineShape = new DXFShape(
        {new DXFLine(DxfLineData{2, 2, 0, 8, 2, 0}), new DXFLine(DxfLineData{8, 2, 0, 14, 2, 0}),
         new DXFLine(DxfLineData{14, 2, 0, 14, 8, 0}), new DXFLine(DxfLineData{14, 8, 0, 6, 8, 0}),
         new DXFLine(DxfLineData{6, 8, 0, 2, 2, 0})},
        nullptr, QStringLiteral("Five"));
    m->createShape(outlineShape, m->unassignedList());
    DXFBoard* board = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    m->splitSelectedItemsAcrossBoards();
    ASSERT_EQ(shapesIn(board).size(), 1);
    DXFShape* joined = shapesIn(board).at(0);
    EXPECT_TRUE(joined->name().startsWith(QStringLiteral("Composite")));
    expectOutline(joined, {{10, 8}, {6, 8}, {2, 2}, {8, 2}, {10, 2}}, "joined on the board");
    ASSERT_EQ(shapesOf(*m).size(), 1);
    expectOutline(shapesOf(*m).at(0), {{10, 2}, {14, 2}, {14, 8}, {10, 8}}, "off the board");
    // The original, then the two runs the join replaced.
    EXPECT_EQ(countEvents(*m, true), 3);
    // Three runs, two on the board and one off it, and then the joined shape.
    EXPECT_EQ(countEvents(*m, false), 4);
    // The runs that were made and replaced within the step leave a sound workspace.
    auto back = reloaded(*m);
    ASSERT_NE(back, nullptr);
    // The saved history has to find the runs that were both created and deleted within the step,
    // or this undo could not get back to one shape.
    back->undo();
    EXPECT_EQ(shapesOf(*back).size(), 1);
    m->undo();
    EXPECT_TRUE(shapesIn(board).isEmpty());
    ASSERT_EQ(shapesOf(*m).size(), 1);
    EXPECT_EQ(shapesOf(*m).at(0), outlineShape);
}

TEST(DXFSplitAcrossBoards, ShapeTouchingTheNextBoardIsReplacedInTheSameStep)
{
    // The line ends exactly on x = 10, the edge that both boards share. It meets the right board
    // in a single point, so no part lands there, yet the line is still replaced by a new shape
    // with the same ends.
    auto m = modelOfSegments({{2, 5, 10, 5}});
    DXFBoard* left = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    DXFBoard* right = placeBoard(*m, DoubleRect{10, 0, 20, 10});
    DXFShape* line = shapesOf(*m).at(0);
    // Moves the line under the left board first, so the undo at the end must return it to that
    // board and not to the unassigned list.
    m->updateItemHierarchy(false);
    ASSERT_EQ(line->parentItem(), left);
    line->setSelected(true);
    m->splitSelectedItemsAcrossBoards();
    ASSERT_EQ(shapesIn(left).size(), 1);
    EXPECT_NE(shapesIn(left).at(0), line);
    expectOutline(shapesIn(left).at(0), {{2, 5}, {10, 5}}, "same entities on the first board");
    EXPECT_TRUE(shapesIn(right).isEmpty());
    EXPECT_TRUE(shapesOf(*m).isEmpty());
    EXPECT_EQ(countEvents(*m, true), 1);
    EXPECT_EQ(countEvents(*m, false), 1);
    m->undo();
    ASSERT_EQ(shapesIn(left).size(), 1);
    EXPECT_EQ(shapesIn(left).at(0), line);
}

TEST(DXFSplitAcrossBoards, UntouchedShapesRecordOnlyTheStepEnd)
{
    // The first segment lies wholly inside the board and the second wholly outside, so neither is
    // cut or replaced.
    auto m = modelOfSegments({{2, 2, 8, 8}, {30, 30, 40, 40}});
    DXFBoard* board = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    m->updateItemHierarchy(false);
    ASSERT_EQ(shapesIn(board).size(), 1);
    m->selectAll(true);
    m->splitSelectedItemsAcrossBoards();
    // A split that changes nothing still records its step end, so the next undo takes back this
    // empty step.
    ASSERT_EQ(m->undoHistory()->events().size(), 1);
    EXPECT_NE(dynamic_cast<DXFDummyEvent*>(m->undoHistory()->events().first()), nullptr);
    EXPECT_EQ(shapesIn(board).size(), 1);
    EXPECT_EQ(shapesOf(*m).size(), 1);
}

TEST(DXFSplitAcrossBoards, EllipseBecomesBezierPieces)
{
    auto m = modelOfSegments({});
    DxfEllipseData d;
    d.cx = 10;
    d.cy = 5;
    // The end of the major axis is given as a point, not as an offset from the centre: 13 - 10
    // makes the half axis 3, and the ratio 0.5 makes the other one 1.5. The centre lies on the
    // right edge of the board, so the cut halves the ellipse.
    d.mx = 13;
    d.my = 5;
    d.ratio = 0.5;
    d.angle1 = 0;
    d.angle2 = 2 * M_PI;
    auto* ellipse = new DXFEllipse(d);
    m->createShape(new DXFShape(ellipse, nullptr), m->unassignedList());
    DXFBoard* board = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    m->splitSelectedItemsAcrossBoards();
    const QList<DXFShape*> on = shapesIn(board), off = shapesOf(*m);
    ASSERT_FALSE(on.isEmpty());
    ASSERT_FALSE(off.isEmpty());
    // Both sides must consist of Bezier pieces, the part left off the board as well.
    for (const QList<DXFShape*>& group : {on, off})
        for (DXFShape* s : group)
            for (DXFEntity* e : s->entities())
                EXPECT_EQ(e->entityType(), E_DXF_ENTITY_TYPE_BEZIER_SPLINE);
    for (DXFShape* s : on)
        EXPECT_LE(s->getBoundingBox().maxX, 10 + 1e-6);
    for (DXFShape* s : off)
        EXPECT_GE(s->getBoundingBox().minX, 10 - 1e-6);
    // The two halves together still go all the way round: 7 to 13 across, 3.5 to 6.5 up.
    DoubleRect all = on.first()->getBoundingBox();
    for (const QList<DXFShape*>& group : {on, off})
        for (DXFShape* s : group) {
            const DoubleRect b = s->getBoundingBox();
            all = DoubleRect{std::min(all.minX, b.minX), std::min(all.minY, b.minY), std::max(all.maxX, b.maxX),
                             std::max(all.maxY, b.maxY)};
        }
    // The pieces only approximate an ellipse, hence the wide tolerance.
    EXPECT_NEAR(all.minX, 7, 0.01);
    EXPECT_NEAR(all.maxX, 13, 0.01);
    EXPECT_NEAR(all.minY, 3.5, 0.01);
    EXPECT_NEAR(all.maxY, 6.5, 0.01);
    m->undo();
    ASSERT_EQ(shapesOf(*m).size(), 1);
    // The very same entity comes back, so the conversion must leave the original shape's ellipse
    // in place.
    EXPECT_EQ(shapesOf(*m).at(0)->entities().at(0), ellipse);
}

TEST(DXFSplitAcrossBoards, DeletedShapesTakeNoPart)
{
    auto m = modelOfSegments({{-1, 5, 11, 5}});
    placeBoard(*m, DoubleRect{0, 0, 10, 10});
    DXFShape* line = shapesOf(*m).at(0);
    line->setSelected(true);
    m->deleteSelectedItems();
    const qsizetype before = m->undoHistory()->events().size();
    // Selected again after the deletion, so the selection alone cannot be what keeps the line out
    // of the split.
    line->setSelected(true);
    m->splitSelectedItemsAcrossBoards();
    EXPECT_EQ(line->parentItem(), m->deletedList());
    // The count covers the earlier deletion too, so zero also means that deleteSelectedItems
    // records another kind of event.
    EXPECT_EQ(countEvents(*m, true), 0);
    EXPECT_EQ(m->undoHistory()->events().size(), before + 1);
}

// A line whose every cut takes off a hundredth of it, whatever the rectangle: it reaches the
// iteration limit with a fifth of it left.
class CrumblingLine : public DXFLine {
public:
    CrumblingLine() : DXFLine(DxfLineData{-1, 5, 0, 11, 5, 0}) {}
    DXFEntity* split(DoubleRect) override
    {
        // Each cut takes 0.1 from a length of 12, so this end would need about 120 calls. The
        // limit of 100 comes first.
        if (_endPoint.x - _startPoint.x <= 1e-6)
            return nullptr;
        // The copy is taken before the start moves, so it keeps the old start and then ends at the
        // new one. Pieces and rest therefore always add up to the full length. The piece is a
        // plain DXFLine and does not crumble in its turn.
        auto* piece = new DXFLine(*this);
        _startPoint.x += 0.1;
        piece->_endPoint = _startPoint;
        return piece;
    }
};

TEST(DXFSplitAcrossBoards, EntityAtTheIterationLimitKeepsAllItsParts)
{
    auto m = modelOfSegments({});
    DXFBoard* board = placeBoard(*m, DoubleRect{0, 0, 10, 10});
    DXFShape work(new CrumblingLine, m->unassignedList());
    // The shape lives on the stack, while the list belongs to the model. Left in that list, it
    // would also be returned by shapesOf, and the loops below would count its entities twice.
    m->unassignedList()->takeChildItem(&work);
    m->splitShape(&work, board);
    double length = 0;
    int pieces = 0;
    // Parts may have moved into the model as new shapes or stayed in work, so both places are
    // added up.
    for (DXFShape* s : shapesOf(*m))
        for (DXFEntity* e : s->entities()) {
            const auto [a, b] = e->getEndPoints();
            length += std::hypot(b.x - a.x, b.y - a.y);
            ++pieces;
        }
    for (DXFEntity* e : work.entities()) {
        const auto [a, b] = e->getEndPoints();
        length += std::hypot(b.x - a.x, b.y - a.y);
        ++pieces;
    }
    // The pieces make 100 * 0.1 = 10 and the rest adds 2. A part lost or kept twice would change
    // the sum.
    EXPECT_NEAR(length, 12, 1e-9);
    // 100 cut pieces and what was left of the line.
    EXPECT_EQ(pieces, 101);
    // The last rest starts where the 100th piece ended.
    ASSERT_FALSE(work.entities().isEmpty());
    // From -1, a hundred steps of 0.1 lead to 9. The steps add up with rounding, hence the
    // tolerance.
    EXPECT_NEAR(work.entities().last()->getEndPoints().first.x, 9, 1e-9);
    EXPECT_NEAR(work.entities().last()->getEndPoints().second.x, 11, 1e-9);
}

} // namespace
