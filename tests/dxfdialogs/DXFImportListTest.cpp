// The workspace tree list offscreen: its rows follow the model, the deleted list sorts last,
// drops move the model's selection by the row they land on, renames and row deletion.
#include "DxfDialogsFixtures.h"

#include "dxf/DXFBoard.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFShape.h"
#include "dxf/dialogs/DXFImportList.h"
#include "dxf/dialogs/DXFImportListItem.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A list whose drops come from the source the test names.
class DropList : public DXFImportList {
public:
    // Null stands for a drag that began in some other widget; a test that wants its drops taken
    // sets this to the list first.
    QObject* source = nullptr;

protected:
    QObject* dropSource(const QDropEvent*) const override { return source; }
};

// The model is declared before the list, so the list, whose rows refer to model items, is
// destroyed first.
class WorkspaceList : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = dxfModelOf({dxfLine(0, 0, 1, 1), dxfLine(2, 2, 3, 3), dxfLine(4, 4, 5, 5)});
        model->addBoard(DoublePoint(20, 20), false, 0, 0);
        board = model->boards().first();
        list.resize(300, 400);
        list.initialize(model.get());
        // A sorting tree places every row as it arrives; with sorting off the rows go in as
        // created and are sorted once when it is turned on again.
        list.setSortingEnabled(false);
        DXFFullModelIterator it(new DXFConcreteModelIterator(model->topLevelItems()));
        for (DXFModelItem* item = it.first(); item; item = it.next())
            list.created(item);
        list.setSortingEnabled(true);
        list.expandAll();
        list.show();
        shapes = dxfShapes(*model);
    }

    // Sends one drop at the middle of the target's row straight to the list, with no real drag,
    // and returns whether the list accepted it. What moves is the model's current selection; the
    // payload is the same for every call.
    bool drop(DXFModelItem* target, const QString& format = DXFImportList::dragMimeType())
    {
        // A row under a collapsed parent has no rectangle, and the tree delays its layout after
        // changes, so both steps are needed before the row's position can be read.
        list.expandAll();
        list.doItemsLayout();
        DXFImportListItem* row = list.rowOf(target);
        const QPoint p = list.visualItemRect(row).center();
        QMimeData data;
        data.setData(format, QByteArrayLiteral("dxfTextDrag"));
        QDropEvent e(QPointF(p), Qt::MoveAction, &data, Qt::LeftButton, {});
        // The event starts out refused, so a true result can only come from the handler.
        e.setAccepted(false);
        list.dropEvent(&e);
        return e.isAccepted();
    }

    std::unique_ptr<DXFModel> model;
    DXFBoard* board = nullptr;
    QList<DXFShape*> shapes;
    DropList list;
};

TEST_F(WorkspaceList, DeletedListSortsLastAndOnlyBoardRowsAtTheTopAreSelectable)
{
    // Three rows at the top: the unassigned list, the one board and the deleted list.
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(2), list.rowOf(model->deletedList()));
    EXPECT_FALSE(list.rowOf(model->unassignedList())->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(list.rowOf(model->deletedList())->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(list.rowOf(board)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(list.rowOf(shapes[0])->flags() & Qt::ItemIsDragEnabled);
}

TEST_F(WorkspaceList, DropsMoveTheModelsSelectionByTheRowTheyLandOn)
{
    list.source = &list;
    // The shapes lie off the board, so the hierarchy keeps them in the unassigned list; a
    // group there keeps what is dropped on it.
    model->selectAll(false);
    shapes[0]->setSelected(true);
    ASSERT_TRUE(model->groupSelectedItems());
    auto* group = qobject_cast<DXFGroup*>(shapes[0]->parentItem());
    ASSERT_NE(group, nullptr);
    model->selectAll(false);
    shapes[1]->setSelected(true);
    EXPECT_TRUE(drop(group));
    EXPECT_EQ(shapes[1]->parentItem(), group);
    // The qualified name asks for the parent row in the tree, not for the parent of the model
    // item.
    EXPECT_EQ(list.rowOf(shapes[1])->QTreeWidgetItem::parent(), list.rowOf(group)) << "the row follows";

    model->selectAll(false);
    shapes[2]->setSelected(true);
    EXPECT_TRUE(drop(shapes[1])) << "onto a shape: into its parent";
    EXPECT_EQ(shapes[2]->parentItem(), group);

    EXPECT_TRUE(drop(model->deletedList()));
    EXPECT_EQ(shapes[2]->getTopLevelParent(), model->deletedList());
    // Selected anew, so this drop has something to move whatever the drop on the deleted list did
    // to the selection.
    shapes[2]->setSelected(true);
    EXPECT_TRUE(drop(model->unassignedList()));
    EXPECT_EQ(shapes[2]->parentItem(), model->unassignedList());

    // Shape 2 is still selected after the last drop, so here the target is itself part of what
    // would move.
    EXPECT_FALSE(drop(shapes[2])) << "onto a selected shape";
    model->selectAll(false);
    group->setSelected(true);
    EXPECT_FALSE(drop(group)) << "onto a selected group";
    model->selectAll(false);
    board->setSelected(true);
    shapes[2]->setSelected(true);
    EXPECT_TRUE(drop(board)) << "onto a selected board";

    // The drop on the board is checked only for being accepted, so the parent is read here,
    // whatever it is, and both refused drops must leave it alone.
    const DXFModelItem* before = shapes[2]->parentItem();
    list.source = nullptr;
    EXPECT_FALSE(drop(model->unassignedList())) << "from another widget";
    list.source = &list;
    EXPECT_FALSE(drop(model->unassignedList(), QStringLiteral("text/plain"))) << "another format";
    EXPECT_EQ(shapes[2]->parentItem(), before);
}

TEST_F(WorkspaceList, RenameStaysOpenAndTakesAnEmptyText)
{
    // Changing a row's flags makes the tree report a changed item, just as a new text does; the
    // list has to tell the two apart.
    list.startItemRename(shapes[0]);
    DXFImportListItem* row = list.rowOf(shapes[0]);
    EXPECT_TRUE(row->flags() & Qt::ItemIsEditable) << "making the row editable is not a rename";
    row->setText(0, QStringLiteral("Leaf"));
    EXPECT_EQ(shapes[0]->name(), QStringLiteral("Leaf"));
    EXPECT_FALSE(row->flags() & Qt::ItemIsEditable) << "the rename ends the edit";
    list.startItemRename(shapes[0]);
    // An empty text is a name like any other here: it replaces "Leaf" and is not taken as a
    // cancelled edit.
    row->setText(0, QString());
    EXPECT_EQ(shapes[0]->name(), QString());
}

TEST_F(WorkspaceList, DeletingAGroupsRowForgetsTheRowsBelowIt)
{
    model->selectAll(false);
    shapes[0]->setSelected(true);
    shapes[1]->setSelected(true);
    ASSERT_TRUE(model->groupSelectedItems());
    auto* group = qobject_cast<DXFGroup*>(shapes[0]->parentItem());
    ASSERT_NE(group, nullptr);
    ASSERT_NE(list.rowOf(group), nullptr);
    const size_t rows = list.rowCount();
    // Only the rows go; the group and its shapes stay in the model, so shapes[0] can still signal
    // afterwards. The count falls by 3: the group's row and the rows of its two shapes.
    list.removed(group);
    EXPECT_EQ(list.rowCount(), rows - 3);
    EXPECT_EQ(list.rowOf(shapes[0]), nullptr);
    // Neither reaches a freed row.
    emit shapes[0]->update();
    list.updateAll();
    // A shape without a parent has no row to be put under; the list must cope with being told of
    // it.
    DXFShape outside(dxfLine(0, 0, 1, 0), nullptr);
    list.created(&outside);
}

// The keys go to the list with no dialog round it, so the list itself has to turn them into steps
// of the model.
TEST_F(WorkspaceList, KeysUndoRedoAndDeleteOnce)
{
    model->selectAll(false);
    shapes[0]->setSelected(true);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(shapes[0]->getTopLevelParent(), model->deletedList());
    QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shapes[0]->getTopLevelParent(), model->unassignedList());
    QTest::keyClick(&list, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shapes[0]->getTopLevelParent(), model->deletedList());
}

// Rows named by counters list in counting order; the model keeps its own.
TEST(WorkspaceListOrder, NamesWithNumbersSortByTheirValue)
{
    DXFEntityList entities;
    // Twelve lines, because two-digit numbers are what tells the orders apart: plain text order
    // would put Line10 to Line12 between Line1 and Line2.
    for (int i = 0; i < 12; ++i)
        entities.append(dxfLine(10.0 * i, 0, 10.0 * i + 1, 1));
    DxfEllipseData ellipse;
    ellipse.cx = 200;
    ellipse.mx = 5;
    ellipse.ratio = 0.5;
    ellipse.angle2 = 2 * M_PI;
    entities.append(new DXFEllipse(ellipse));
    entities.numberEntities();
    auto model = std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &entities);
    const QList<DXFShape*> shapes = dxfShapes(*model);
    ASSERT_EQ(shapes.size(), 13);
    // Noted before the list exists and compared at the end, since sorting the rows must not
    // reorder the model's children.
    QStringList modelOrder;
    for (DXFShape* shape : shapes)
        modelOrder << shape->name();

    DXFImportList list;
    list.initialize(model.get());
    list.setSortingEnabled(false);
    DXFFullModelIterator it(new DXFConcreteModelIterator(model->topLevelItems()));
    for (DXFModelItem* item = it.first(); item; item = it.next())
        list.created(item);
    list.setSortingEnabled(true);

    QTreeWidgetItem* unassigned = list.rowOf(model->unassignedList());
    ASSERT_EQ(unassigned->childCount(), 13);
    QStringList shown;
    for (int i = 0; i < unassigned->childCount(); ++i)
        shown << unassigned->child(i)->text(0);
    // The ellipse was added last but comes first: the letters are compared before any number.
    QStringList expected{QStringLiteral("Ellipse1")};
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("Line%1").arg(i);
    EXPECT_EQ(shown, expected);

    QStringList after;
    for (DXFShape* shape : dxfShapes(*model))
        after << shape->name();
    EXPECT_EQ(after, modelOrder);
}

// The order is strict, also for names equal by value ("Line01", "Line1").
TEST(WorkspaceListOrder, PairsOfNames)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digits compare as a number where the text before them is equal: 3 < 20 puts "Spline3 copy"
    // before "Spline20" whatever follows. With equal numbers the rest decides, so "Line2b" is
    // after "Line2a". Case counts: "line2" comes after "Line10", since small letters sort after
    // capitals.
    const Case cases[] = {
        {"Line2", "Line10", true},
        {"Line10", "Line2", false},
        {"Line9", "Line9", false},
        {"Ellipse2", "Line1", true},
        {"Line1", "Line1a", true},
        {"Spline3 copy", "Spline20", true},
        {"Board 2", "Board 11", true},
        {"Line100", "Line99", false},
        {"Line007", "Line10", true},
        {"Line2b", "Line2a", false},
        {"line2", "Line10", false},
        {"Line", "Line1", true},
    };
    QTreeWidget tree;
    tree.setSortingEnabled(true);
    DXFShape one(dxfLine(0, 0, 1, 0), nullptr);
    DXFShape two(dxfLine(0, 0, 1, 0), nullptr);
    // The rows stand on the stack after the tree, so they are destroyed first and take themselves
    // out of it; the tree would otherwise delete them.
    DXFImportListItem rowA(&tree, &one);
    DXFImportListItem rowB(&tree, &two);
    for (const Case& c : cases) {
        rowA.setText(0, QString::fromLatin1(c.a));
        rowB.setText(0, QString::fromLatin1(c.b));
        EXPECT_EQ(rowA < rowB, c.less) << c.a << " < " << c.b;
    }
    rowA.setText(0, QStringLiteral("Line01"));
    rowB.setText(0, QStringLiteral("Line1"));
    // Exactly one of the two comparisons must hold. Both numbers are 1, so the differing text has
    // to break the tie.
    EXPECT_NE(rowA < rowB, rowB < rowA);
}

} // namespace
