// The workspace model: adopting a drawing, the selection and its order, the low-level tree
// changes the undo events use, and the queries over the selection.
#include "dxf/DXFModel.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFUndo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Line i runs from (i, 0) to (i + 1, 1), so n lines span x from 0 to n; the expected boxes in the
// tests below follow from this.
std::unique_ptr<DXFModel> modelOfLines(int n)
{
    DXFEntityList list;
    for (int i = 0; i < n; ++i)
        list.append(new DXFLine(DxfLineData{double(i), 0, 0, double(i) + 1, 1, 0}));
    // The list is a local that ends with this call, while its entities live on in the model's
    // shapes.
    return std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
}

// The index counts the children as they stand now, so removing or moving a shape shifts those
// behind it. The cast is unchecked: the child at i must be a shape, not a group.
DXFShape* shapeAt(DXFModel& m, int i)
{
    return static_cast<DXFShape*>(m.unassignedList()->childItems().at(i));
}

TEST(DXFModel, DrawingLandsInTheUnassignedList)
{
    auto m = modelOfLines(3);
    EXPECT_EQ(m->unassignedList()->name(), QStringLiteral("Unassigned List"));
    EXPECT_EQ(m->deletedList()->name(), QStringLiteral("Deleted List"));
    EXPECT_EQ(m->unassignedList()->childItems().size(), 3);
    EXPECT_TRUE(m->boards().isEmpty());
    EXPECT_TRUE(m->selectedItems().isEmpty());
    const DoubleRect all = m->getAllItemsBoundingBox(false);
    // The third line ends at x = 2 + 1 = 3.
    EXPECT_DOUBLE_EQ(all.maxX, 3);
}

TEST(DXFModel, EachShapeOfTheDrawingIsListedByItsEntitysName)
{
    // As the reader leaves them: each entity named by its kind and number.
    DXFEntityList list;
    list.append(new DXFLine(DxfLineData{0, 0, 0, 1, 1, 0}));
    list.append(new DXFCircularArc(DxfArcData{5, 5, 0, 1, 0, 90, false, {}}));
    list.append(new DXFLine(DxfLineData{2, 0, 0, 3, 1, 0}));
    // Numbers run per kind, so the second line becomes Line2 although it is third in the list.
    // This comes before the model is built, which lists its shapes under these names.
    list.numberEntities();
    DXFModel m(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
    QStringList names;
    for (DXFModelItem* item : m.unassignedList()->childItems())
        names << item->name();
    EXPECT_EQ(names, QStringList({QStringLiteral("Line1"), QStringLiteral("CircularArc1"), QStringLiteral("Line2")}));
}

TEST(DXFModel, SelectAllBothWaysSkipsDeletedShapes)
{
    auto m = modelOfLines(3);
    // The pointer is kept because index 2 no longer exists in the unassigned list once the shape
    // has moved.
    DXFShape* deleted = shapeAt(*m, 2);
    m->reparentItem(deleted, m->unassignedList(), m->deletedList(), nullptr);
    EXPECT_FALSE(deleted->isActive());
    // The spy starts after the move, so the counts below come from selectAll alone.
    QSignalSpy changed(m.get(), &DXFModel::selectionChanged);
    m->selectAll(true);
    // One signal stands for the whole change, not one for each of the two shapes selected.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m->selectedItems(), (QList<DXFModelItem*>{shapeAt(*m, 0), shapeAt(*m, 1)}));
    EXPECT_FALSE(deleted->isSelected());
    m->selectAll(false);
    EXPECT_TRUE(m->selectedItems().isEmpty());
    EXPECT_EQ(changed.count(), 2);
    // Back out of the deleted list: active again.
    m->reparentItem(deleted, m->deletedList(), m->unassignedList(), nullptr);
    EXPECT_TRUE(deleted->isActive());
}

// The selection runs in the order the model gave its items, not by address.
TEST(DXFModel, SelectionOrderIsTheModelsOrder)
{
    auto m = modelOfLines(4);
    // In this shuffled order, a selection that merely remembered when items were selected would
    // read 3, 0, 2, 1 and fail.
    for (int i : {3, 0, 2, 1})
        shapeAt(*m, i)->setSelected(true);
    EXPECT_EQ(m->selectedItems(),
              (QList<DXFModelItem*>{shapeAt(*m, 0), shapeAt(*m, 1), shapeAt(*m, 2), shapeAt(*m, 3)}));
}

TEST(DXFModel, RemoveShapeThenCreateItBack)
{
    auto m = modelOfLines(3);
    DXFShape* shape = shapeAt(*m, 0);
    shape->setSelected(true);
    QSignalSpy removed(m.get(), &DXFModel::removed);
    QSignalSpy created(m.get(), &DXFModel::created);
    m->removeShape(shape);
    EXPECT_TRUE(m->selectedItems().isEmpty());
    EXPECT_EQ(removed.count(), 1);
    // A removed shape still names its former parent although that list no longer holds it, which
    // is what lets the createShape call below pass shape->parentItem().
    EXPECT_EQ(shape->parentItem(), m->unassignedList());
    EXPECT_EQ(m->unassignedList()->childItems().size(), 2);
    m->createShape(shape, shape->parentItem());
    EXPECT_EQ(created.count(), 1);
    // The shape was first and comes back last: creation appends and does not restore the old
    // position.
    EXPECT_EQ(m->unassignedList()->childItems().last(), shape);
    EXPECT_EQ(m->selectedItems(), (QList<DXFModelItem*>{shape}));
}

TEST(DXFModel, OneSelectedGroupIsFalseForNestedGroups)
{
    auto m = modelOfLines(2);
    auto* outer = new DXFGroup(nullptr, QStringLiteral("Group1"));
    m->createGroup(outer, m->unassignedList());
    auto* inner = new DXFGroup(nullptr, QStringLiteral("Group2"));
    m->createGroup(inner, outer);
    DXFShape* a = shapeAt(*m, 0);
    // The tree is now unassigned list, outer, inner, a, so a selection of outer covers a second
    // group as well.
    m->reparentItem(a, m->unassignedList(), inner, nullptr);
    outer->setSelected(true);
    EXPECT_TRUE(m->hasSelectedGroups());
    EXPECT_FALSE(m->hasOneSelectedGroup());
    m->selectAll(false);
    inner->setSelected(true);
    EXPECT_TRUE(m->hasOneSelectedGroup());
    // The outer group comes before the one nested in it.
    EXPECT_EQ(m->groups(), (QList<DXFGroup*>{outer, inner}));
}

TEST(DXFModel, SelectionQueries)
{
    auto m = modelOfLines(3);
    EXPECT_FALSE(m->canGroupSelectedItems());
    EXPECT_FALSE(m->canDeleteSelectedItems());
    EXPECT_FALSE(m->canRestoreSelectedItems());
    // With nothing selected the box reads 0 here, so callers get a plain value to work with.
    EXPECT_EQ(m->getSelectedItemsBoundingBox().maxX, 0);
    shapeAt(*m, 0)->setSelected(true);
    shapeAt(*m, 2)->setSelected(true);
    EXPECT_TRUE(m->canGroupSelectedItems());
    EXPECT_TRUE(m->canDeleteSelectedItems());
    // Both selected shapes are in the unassigned list, so there is nothing to restore.
    EXPECT_FALSE(m->canRestoreSelectedItems());
    EXPECT_TRUE(m->selectedItemsAreAllShapesOrGroups());
    // A line is open, so neither of the two counts as closed.
    EXPECT_EQ(m->getNumClosedSelectedItems(), 0);
    const DoubleRect box = m->getSelectedShapesBoundingBox();
    EXPECT_DOUBLE_EQ(box.minX, 0);
    EXPECT_DOUBLE_EQ(box.maxX, 3);
}

TEST(DXFModel, ScaleReachesShapesNotTheirCount)
{
    auto m = modelOfLines(1);
    QSignalSpy scaled(m.get(), &DXFModel::updateScale);
    m->scale(2, false);
    EXPECT_DOUBLE_EQ(m->getAllItemsBoundingBox(false).maxX, 2);
    // A hard assert, because the next line reads the first recorded signal and there must be one.
    ASSERT_EQ(scaled.count(), 1);
    EXPECT_DOUBLE_EQ(scaled.at(0).at(0).toDouble(), 2);
}

TEST(DXFModel, ScaleUndoneInOneStep)
{
    auto m = modelOfLines(1);
    // Factors multiply: the line's end goes from x = 1 to 2 and then to 6. Each call is a step of
    // its own, so the undos give 2 and then 1.
    m->scale(2, true);
    m->scale(3, true);
    EXPECT_DOUBLE_EQ(m->getAllItemsBoundingBox(false).maxX, 6);
    m->undo();
    EXPECT_DOUBLE_EQ(m->getAllItemsBoundingBox(false).maxX, 2);
    m->undo();
    EXPECT_DOUBLE_EQ(m->getAllItemsBoundingBox(false).maxX, 1);
    EXPECT_EQ(m->undoHistory()->state(), DXFUndo::CanRedo);
    // Redo brings back the first factor alone: 1 * 2 = 2.
    m->redo();
    EXPECT_DOUBLE_EQ(m->getAllItemsBoundingBox(false).maxX, 2);
}

TEST(DXFModel, UnitsChangeUndone)
{
    auto m = modelOfLines(1);
    QSignalSpy spy(m.get(), &DXFModel::unitsChanged);
    m->updateMeasurementUnits(0, 2, true);
    EXPECT_EQ(m->units(), 2);
    m->undo();
    EXPECT_EQ(m->units(), 0);
    // The change and its undo each announce the units once.
    EXPECT_EQ(spy.count(), 2);
}

// The item of an undone creation lives in its event: a new edit destroys both; a done
// deletion's item is freed with the history.
TEST(DXFModel, EventsOwnTheItemsNoTreeHolds)
{
    auto m = modelOfLines(2);
    auto* made = new DXFShape(new DXFLine(DxfLineData{5, 5, 0, 6, 6, 0}), nullptr);
    made->setParentItem(m->unassignedList());
    m->createShape(made, m->unassignedList());
    m->undoHistory()->push(new DXFCreateShapeEvent(m.get(), made, false));
    // The single undo below passes over this dummy event and also takes back the creation pushed
    // before it.
    m->undoHistory()->push(new DXFDummyEvent);
    bool madeGone = false;
    // The shape's end is observed through its signal, since the pointer itself cannot be asked
    // once the object is gone.
    QObject::connect(made, &QObject::destroyed, [&] { madeGone = true; });
    m->undo();
    EXPECT_EQ(m->unassignedList()->childItems().size(), 2);
    // The undone shape has left the tree but must stay alive, as a redo would need it.
    EXPECT_FALSE(madeGone);
    DXFShape* doomed = shapeAt(*m, 0);
    m->removeShape(doomed);
    // The removal is made first and the event pushed after it. The push also discards the undone
    // creation, and with it the shape that creation held.
    m->undoHistory()->push(new DXFDeleteShapeEvent(m.get(), doomed, false));
    EXPECT_TRUE(madeGone);
    m->undoHistory()->push(new DXFDummyEvent);
    m->undo();
    EXPECT_EQ(m->unassignedList()->childItems().size(), 2);
    EXPECT_EQ(m->unassignedList()->childItems().last(), doomed);
    m->redo();
    EXPECT_EQ(m->unassignedList()->childItems().size(), 1);
    // The model's end frees the removed shape through the history (the sanitizer build checks).
}

TEST(DXFModel, ReparentUndoneBackToTheEnd)
{
    auto m = modelOfLines(3);
    DXFShape* first = shapeAt(*m, 0);
    m->reparentItem(first, m->unassignedList(), m->deletedList(), nullptr);
    // The event takes the old parent and the new one in the same order as the reparentItem call
    // just made.
    m->undoHistory()->push(
        new DXFReparentItemEvent(m.get(), first, m->unassignedList(), m->deletedList(), false));
    m->undoHistory()->push(new DXFDummyEvent);
    EXPECT_FALSE(first->isActive());
    m->undo();
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(m->unassignedList()->childItems().last(), first);
    // The shape was never selected by the test: undoing the move leaves it selected.
    EXPECT_TRUE(first->isSelected());
}

} // namespace
