// The workspace's hierarchy rule and the edits of the selection: containment, moves between
// boards and lists, delete and restore through recreated groups, grouping, drags, turns and
// mirrors, each undone in one step.
#include "WorkspaceFixtures.h"

#include "dxf/DXFEditEvents.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFUndo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A board of the given rectangle put straight into the model, outside the layout.
DXFBoard* boardAt(DXFModel& m, const DoubleRect& r)
{
    // Built without a parent; createBoard places it in the model, and the test never deletes it.
    auto* board = new DXFBoard(nullptr, QStringLiteral("B"), r, 0, 0);
    // The largest unsigned value adds the board at the end, so boards keep the order in which a
    // test creates them. Tests with a shared edge depend on that order.
    m.createBoard(board, unsigned(-1));
    return board;
}

// A shape counts as on a board if it passes the edge by no more than a small tolerance. It has to
// lie between 0.0000005, which is accepted, and 0.00001, which is not, so that rounding after
// moves does not throw a shape off its board.
TEST(DXFModelEdit, ContainmentTolerance)
{
    struct Case {
        double reach;
        bool onBoard;
        const char* label;
    };
    const Case cases[] = {
        {10.0000005, true, "beyond the edge by 0.0000005"},
        {10.00001, false, "beyond the edge by 0.00001"},
        {10, true, "on the edge"},
    };
    for (const Case& c : cases) {
        auto m = modelOfSegments({{1, 1, c.reach, 5}});
        DXFBoard* board = boardAt(*m, DoubleRect{0, 0, 10, 10});
        DXFShape* shape = shapesOf(*m).at(0);
        m->updateItemHierarchy(true);
        // The two branches have different pointer types, so one is cast to the common base to give
        // the conditional a single type.
        EXPECT_EQ(shape->getTopLevelParent(),
                  c.onBoard ? static_cast<DXFModelItem*>(board) : m->unassignedList())
            << c.label;
    }
}

TEST(DXFModelEdit, SharedEdgeGoesToTheFirstBoard)
{
    // The segment lies on y = 5, the top edge of one board and the bottom edge of the other, so
    // both contain it. The first in the model's order wins, and a shape has one parent.
    auto m = modelOfSegments({{2, 5, 4, 5}});
    DXFBoard* lower = boardAt(*m, DoubleRect{0, 0, 10, 5});
    DXFBoard* upper = boardAt(*m, DoubleRect{0, 5, 10, 10});
    DXFShape* shape = shapesOf(*m).at(0);
    m->updateItemHierarchy(false);
    EXPECT_EQ(shape->parentItem(), lower);
    EXPECT_TRUE(upper->childItems().isEmpty());
    // A shape that left every board goes back to the unassigned list.
    shape->moveBy(0, 20);
    m->updateItemHierarchy(false);
    EXPECT_EQ(shape->parentItem(), m->unassignedList());
}

// Both shapes of a group on a board deleted: one group of that name in the deleted list, the
// emptied group dissolved in the same step; one restored alone goes straight onto its board.
TEST(DXFModelEdit, DeleteAndRestoreThroughRecreatedGroups)
{
    auto m = modelOfSegments({{1, 1, 2, 2}, {3, 3, 4, 4}});
    DXFBoard* board = boardAt(*m, DoubleRect{0, 0, 10, 10});
    m->updateItemHierarchy(true);
    const QList<DXFShape*> shapes = shapesOf(*m);
    // Both shapes are on the board by now and shapesOf no longer returns them, so they are fetched
    // from the board's children.
    ASSERT_TRUE(shapes.isEmpty());
    DXFShape* a = static_cast<DXFShape*>(board->childItems().at(0));
    DXFShape* b = static_cast<DXFShape*>(board->childItems().at(1));
    a->setSelected(true);
    b->setSelected(true);
    ASSERT_TRUE(m->groupSelectedItems());
    auto* group = static_cast<DXFGroup*>(board->childItems().at(0));
    EXPECT_EQ(group->name(), QStringLiteral("NewGroup1"));
    EXPECT_EQ(group->childItems(), (QList<DXFModelItem*>{a, b}));

    // The shapes are selected one by one after clearing, so that the deletion acts on the two
    // shapes and not on the group as an item.
    m->selectAll(false);
    a->setSelected(true);
    b->setSelected(true);
    // Marks the start of the deletion's events, so the search below cannot find one from an
    // earlier step.
    const qsizetype before = m->undoHistory()->events().size();
    m->deleteSelectedItems();
    EXPECT_TRUE(board->childItems().isEmpty());
    ASSERT_EQ(m->deletedList()->childItems().size(), 1);
    auto* kept = static_cast<DXFGroup*>(m->deletedList()->childItems().at(0));
    // Deleting does not move the group itself. A second group with the same name is made in the
    // deleted list to hold the shapes, so that they can still be seen to belong together.
    EXPECT_NE(kept, group);
    EXPECT_EQ(kept->name(), QStringLiteral("NewGroup1"));
    EXPECT_EQ(kept->childItems(), (QList<DXFModelItem*>{a, b}));
    // Being inactive marks an item as lying in the deleted list; restoring must set it active
    // again.
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(m->selectedItems().isEmpty());
    bool dissolved = false;
    for (qsizetype i = before; i < m->undoHistory()->events().size(); ++i)
        dissolved = dissolved || dynamic_cast<DXFDeleteGroupEvent*>(m->undoHistory()->events().at(i));
    EXPECT_TRUE(dissolved);

    a->setSelected(true);
    m->restoreSelectedItems();
    // Only a is selected. Its geometry still lies inside the board, so it goes straight there,
    // outside any group, while b stays behind in the recreated group.
    EXPECT_EQ(a->parentItem(), board);
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(kept->childItems(), (QList<DXFModelItem*>{b}));

    // Two steps back: the group on the board holds both shapes again.
    m->undo();
    EXPECT_EQ(a->parentItem(), kept);
    m->undo();
    EXPECT_EQ(a->getTopLevelParent(), board);
    EXPECT_EQ(b->getTopLevelParent(), board);
    // The original group was dissolved by the deletion and is back now, so both shapes share a
    // parent again instead of lying loose on the board.
    EXPECT_EQ(a->parentItem(), b->parentItem());
    EXPECT_TRUE(a->isActive() && b->isActive());
    m->redo();
    EXPECT_EQ(a->getTopLevelParent(), m->deletedList());
}

TEST(DXFModelEdit, RestoringAGroupMovesItWhole)
{
    auto m = modelOfSegments({{1, 1, 2, 2}, {3, 3, 4, 4}});
    const QList<DXFShape*> s = shapesOf(*m);
    s[0]->setSelected(true);
    s[1]->setSelected(true);
    m->groupSelectedItems();
    auto* group = static_cast<DXFGroup*>(s[0]->parentItem());
    m->selectAll(false);
    // Moving a group to the deleted list must make its children inactive as well, as they are not
    // moved one by one.
    m->reparentItem(group, m->deletedList(), true);
    EXPECT_FALSE(s[0]->isActive());
    group->setSelected(true);
    EXPECT_TRUE(m->canRestoreSelectedItems());
    m->restoreSelectedItems();
    // The model has no boards, so the unassigned list is the place to return to. Since the group
    // was selected and not its shapes, it keeps its children and no new group is made.
    EXPECT_EQ(group->parentItem(), m->unassignedList());
    EXPECT_EQ(group->childItems().size(), 2);
    EXPECT_TRUE(group->isActive() && s[0]->isActive() && s[1]->isActive());
}

TEST(DXFModelEdit, UngroupOfNestedGroupsDissolvesTheOuterOnly)
{
    auto m = modelOfSegments({{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}});
    const QList<DXFShape*> s = shapesOf(*m);
    DXFList* list = m->unassignedList();
    auto* outer = new DXFGroup(nullptr, QStringLiteral("Outer"));
    m->createGroup(outer, list);
    auto* inner = new DXFGroup(nullptr, QStringLiteral("Inner"));
    // The inner group is created inside the outer one before any shape is moved there, which makes
    // it the first child; the order is checked below.
    m->createGroup(inner, outer);
    m->reparentItem(s[0], list, inner, nullptr);
    m->reparentItem(s[1], list, inner, nullptr);
    m->reparentItem(s[2], list, outer, nullptr);
    EXPECT_EQ(outer->childItems(), (QList<DXFModelItem*>{inner, s[2]}));
    m->selectAll(false);
    outer->setSelected(true);
    // Selecting a group selects everything below it, so the inner group is selected as well.
    // Removing the selected groups must still dissolve just the topmost one.
    EXPECT_TRUE(inner->isSelected());
    ASSERT_TRUE(m->removeSelectedGroups());
    EXPECT_EQ(inner->parentItem(), m->unassignedList());
    // The children of the dissolved group go to the end of its parent's list in their old order,
    // so the last two entries are compared.
    EXPECT_EQ(m->unassignedList()->childItems().mid(m->unassignedList()->childItems().size() - 2),
              (QList<DXFModelItem*>{inner, s[2]}));
    EXPECT_EQ(m->groups(), (QList<DXFGroup*>{inner}));
    m->undo();
    EXPECT_EQ(inner->parentItem(), outer);
    EXPECT_EQ(m->groups().size(), 2);
}

TEST(DXFModelEdit, RotateDragOfNothingRecordsNothing)
{
    auto m = modelOfSegments({{0, 0, 2, 0}});
    shapesOf(*m).at(0)->setSelected(true);
    const qsizetype before = m->undoHistory()->events().size();
    const DoubleRect box = m->startRotate();
    EXPECT_DOUBLE_EQ(box.maxX, 2);
    m->rotateSelectedItemsBy(0.25, true);
    // The two turns add up to zero. During a drag nothing is recorded, and at the end the total
    // decides whether there is anything to undo, so an idle drag leaves no empty step.
    m->rotateSelectedItemsBy(-0.25, true);
    m->endRotate();
    EXPECT_EQ(m->undoHistory()->events().size(), before);
    // A real turn: one step.
    m->startRotate();
    m->rotateSelectedItemsBy(0.5, true);
    m->endRotate();
    EXPECT_GT(m->undoHistory()->events().size(), before);
    m->undo();
    const DoubleRect back = boxOf(shapesOf(*m).at(0));
    // The turn and its undo both go through sine and cosine, so the old place is reached within a
    // tolerance and not exactly.
    EXPECT_NEAR(back.minX, 0, 1e-9);
    EXPECT_NEAR(back.maxX, 2, 1e-9);
    EXPECT_NEAR(back.maxY, 0, 1e-9);
}

TEST(DXFModelEdit, FlipAboutTheSelectionsCentreLine)
{
    auto m = modelOfSegments({{2, 0, 3, 1}, {5, 0, 6, 2}});
    for (DXFShape* s : shapesOf(*m))
        s->setSelected(true);
    // The mirror line belongs to the whole selection, not to each shape. The joint box runs from x
    // = 2 to 6, so each x becomes 8 - x: the shape at 2 to 3 moves to 5 to 6 and the other takes
    // its place.
    m->flipSelectedItems(DoublePoint::X);
    const QList<DXFShape*> s = shapesOf(*m);
    // Mirrored across x = 4.
    EXPECT_DOUBLE_EQ(boxOf(s[0]).minX, 5);
    EXPECT_DOUBLE_EQ(boxOf(s[0]).maxX, 6);
    EXPECT_DOUBLE_EQ(boxOf(s[1]).minX, 2);
    EXPECT_DOUBLE_EQ(boxOf(s[1]).maxX, 3);
    EXPECT_DOUBLE_EQ(boxOf(s[1]).maxY, 2);
    m->undo();
    EXPECT_DOUBLE_EQ(boxOf(s[0]).minX, 2);
    // Undo leaves the shapes selected, so a further edit can act on them at once.
    EXPECT_TRUE(s[0]->isSelected() && s[1]->isSelected());
}

TEST(DXFModelEdit, QuarterTurnAboutTheCentre)
{
    auto m = modelOfSegments({{0, 0, 4, 0}});
    DXFShape* shape = shapesOf(*m).at(0);
    shape->setSelected(true);
    m->rotateSelectedItems();
    const DoubleRect r = boxOf(shape);
    // The segment from (0, 0) to (4, 0) turns about its middle (2, 0) and ends up upright at x =
    // 2, reaching 2 down and 2 up.
    EXPECT_NEAR(r.minX, 2, 1e-9);
    EXPECT_NEAR(r.maxX, 2, 1e-9);
    EXPECT_NEAR(r.minY, -2, 1e-9);
    EXPECT_NEAR(r.maxY, 2, 1e-9);
}

// Dragged from one board onto another: it changes container on the way without recording, and
// one undo puts it back where the drag started.
TEST(DXFModelEdit, DragAcrossBoardsUndoneInOneStep)
{
    auto m = modelOfSegments({{1, 1, 2, 2}});
    DXFBoard* first = boardAt(*m, DoubleRect{0, 0, 10, 10});
    DXFBoard* second = boardAt(*m, DoubleRect{20, 0, 30, 10});
    m->updateItemHierarchy(true);
    DXFShape* shape = static_cast<DXFShape*>(first->childItems().at(0));
    shape->setSelected(true);
    // Taken after the boards and the selection are in place, so the later comparison covers the
    // drag alone.
    const qsizetype before = m->undoHistory()->events().size();
    m->startTranslate();
    m->translateSelectedItemsBy(10, 0, true);
    // After the first 10 the shape spans 11 to 12, in the gap between the boards that end at 10
    // and begin at 20. It belongs to neither, so it waits in the unassigned list; the second 10
    // takes it to 21 and onto the other board.
    EXPECT_EQ(shape->parentItem(), m->unassignedList());
    m->translateSelectedItemsBy(10, 0, true);
    EXPECT_EQ(shape->parentItem(), second);
    EXPECT_EQ(m->undoHistory()->events().size(), before);
    // Ending the drag records the move from the first parent and position to the last. The stop in
    // the unassigned list is not kept, which is why one undo leads straight back to the first
    // board.
    m->endTranslate();
    EXPECT_EQ(shape->parentItem(), second);
    EXPECT_DOUBLE_EQ(boxOf(shape).minX, 21);
    m->undo();
    EXPECT_EQ(shape->parentItem(), first);
    EXPECT_DOUBLE_EQ(boxOf(shape).minX, 1);
    m->redo();
    EXPECT_EQ(shape->parentItem(), second);
    EXPECT_DOUBLE_EQ(boxOf(shape).minX, 21);
}

TEST(DXFModelEdit, EmptySelectionEditsOnlyCloseTheStep)
{
    auto m = modelOfSegments({{1, 1, 2, 2}});
    EXPECT_FALSE(m->groupSelectedItems());
    m->flipSelectedItems(DoublePoint::Y);
    m->rotateSelectedItems();
    // Compared with a plain 2 and not with a count taken before, so anything the fixture leaves in
    // the history counts here too.
    EXPECT_EQ(m->undoHistory()->events().size(), 2);
    QSignalSpy changed(m.get(), &DXFModel::hierarchyChanged);
    m->updateItemHierarchy(false);
    // Nothing changes its parent, so the signal must stay silent; listeners would otherwise
    // rebuild for no reason.
    EXPECT_EQ(changed.count(), 0);
}

// The model's order, not the items' addresses, decides the new group's child order.
TEST(DXFModelEdit, GroupChildOrderIsTheModelsOrder)
{
    // Several rounds with fresh models give the shapes a chance of lying at different addresses,
    // so an order taken from sorted or hashed pointers is more likely to show up.
    for (int run = 0; run < 3; ++run) {
        auto m = modelOfSegments({{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}});
        const QList<DXFShape*> s = shapesOf(*m);
        // Selected out of order on purpose, so that the expected order cannot come from the order
        // of selection either.
        for (int i : {2, 0, 1})
            s[i]->setSelected(true);
        m->groupSelectedItems();
        auto* group = static_cast<DXFGroup*>(s[0]->parentItem());
        EXPECT_EQ(group->childItems(), (QList<DXFModelItem*>{s[0], s[1], s[2]}));
    }
}

} // namespace
