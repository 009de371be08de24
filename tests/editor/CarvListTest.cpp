// The carving list panel: rows in step with the face tree, cell edits, drops
// of rows, selection carried to the board, and the panel's Notes button.
#include "EditorFixture.h"

#include "carving/CarvingGroup.h"
#include "core/Undo.h"
#include "editor/CarvList.h"
#include "editor/CarvListItem.h"
#include "editor/CarvListWin.h"
#include "editor/MergeClipIconDelegate.h"
#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/LibraryPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>

#include <iostream>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list whose type menus are answered by the test.
class TestList : public CarvList {
public:
    // Stands in for the type menus: returns the preset answer without showing anything, where null
    // means that nothing was chosen. The count lets a test prove that a click opened no menu.
    QAction* chooseFromMenu(QMenu*, QAction*) override
    {
        ++menus;
        return answer;
    }
    QAction* answer = nullptr;
    int menus = 0;

    // Context menus: their entries ("-" for a separator) are kept, and the
    // entry named `pick` is run.
    QAction* execContextMenu(QMenu* menu, const QPoint&) override
    {
        shown.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->isSeparator() && a->text() == pick)
                chosen = a;
        }
        // QMenu::exec would trigger the chosen action itself; this replacement has to do it so
        // that the entry's handler runs before the call returns.
        if (chosen)
            chosen->trigger();
        return chosen;
    }
    QStringList shown;
    QString pick;
};

// The store: the patterns named in `downloads` came from it.
class FakeStore : public LibraryStore {
public:
    // Registers itself as the store for as long as it exists. The destructor sets null and does
    // not restore a previous store, so two at once would not nest.
    FakeStore() { LibraryStore::setInstance(this); }
    ~FakeStore() override { LibraryStore::setInstance(nullptr); }
    CollectionItem* downloadItem(const QUrl&) override { return nullptr; }
    void showStoreItem(const QString&, CollectionItem* item, QWidget*) override { delete item; }
    bool isStorePattern(const Pattern& pattern) const override { return downloads.contains(pattern.name); }
    QStringList downloads;
};

// The library's save dialog, answered by the test.
class SavePrompts : public LibraryPrompts {
public:
    // Records the proposed name and whether the item is a Pattern that carries a body, then gives
    // the preset reply. The names add up over the calls, while hadBody holds the latest call's
    // result.
    bool saveToLibrary(CollectionItem* item, const QString& name) override
    {
        auto* p = dynamic_cast<Pattern*>(item);
        asked << name;
        hadBody = p && p->body;
        return accept;
    }
    QStringList asked;
    bool hadBody = false;
    bool accept = true;
};

Carving* makeRelief(Board* board, double x, double y)
{
    std::vector<float> cells(64 * 64, 0.5f);
    Pattern p(QStringLiteral("Leaf"), 64, 64, cells.data(), 1, 0, 0, 64, 1);
    return new Carving(board, 0, p, x, y, 64, 64, 0);
}

// Lists three separate outlines on a board shown by the view. The list is attached last, when the
// outlines and type actions already exist.
class CarvListPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024, 128);
        view.setBoard(board);
        host.active = &view;
        a = makeOutline(board, {{100, 100}, {200, 100}, {200, 200}}, true);
        b = makeOutline(board, {{300, 300}, {400, 300}, {400, 400}}, true);
        c = makeOutline(board, {{500, 100}, {600, 100}, {600, 200}}, true);
        // The data value is the merge type an action stands for. The order matters to tests that
        // index the list: merge[2] carries 5, which must come out as MergeSubtractive.
        for (int type : {1, 4, 5, 13}) {
            auto* act = new QAction(QStringLiteral("merge %1").arg(type), &list);
            act->setData(type);
            act->setCheckable(true);
            merge.append(act);
        }
        list.setTypeActions(merge, {});
        list.setBoardWin(&view);
    }

    // The names of the rows under a row (null: the top level), in order.
    QStringList rowNames(QTreeWidgetItem* under = nullptr) const
    {
        QStringList out;
        const int n = under ? under->childCount() : list.topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (under ? under->child(i) : list.topLevelItem(i))->text(0);
        return out;
    }
    QStringList nodeNames(const QList<CarvingNode*>& nodes) const
    {
        QStringList out;
        for (CarvingNode* n : nodes)
            out << n->name;
        return out;
    }
    QString step() const { return board->undoHistory()->lastCheckPoint(); }

    // Moves the members in behind one another: with {a, b}, a goes after null, which is the front,
    // and b after a, so the group keeps the given order. The list is refreshed once, when the
    // group is complete.
    CarvingGroup* group(std::initializer_list<CarvingNode*> members, const QString& name)
    {
        auto* g = new CarvingGroup(board, 0, nullptr);
        g->setName(name);
        CarvingNode* after = nullptr;
        for (CarvingNode* m : members) {
            m->moveTo(g, after);
            after = m;
        }
        list.refresh(g);
        return g;
    }

    // Members are destroyed in reverse order, so the list goes before the view it is attached to,
    // and the view before the host that has it as active.
    FakeEditorHost host;
    TestEditor view;
    TestList list;
    QList<QAction*> merge;
    Board* board = nullptr;
    Carving *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(CarvListPanel, RowsFollowTheFaceTree)
{
    a->setName(QStringLiteral("A"));
    b->setName(QStringLiteral("B"));
    c->setName(QStringLiteral("C"));
    list.repopulate();
    EXPECT_EQ(rowNames(), nodeNames(board->rootList(0)));
    EXPECT_EQ(list.listedBoard(), board);
    EXPECT_EQ(list.listedFace(), 0);

    Carving* d = makeOutline(board, {{700, 100}, {800, 100}, {800, 200}}, true);
    d->setName(QStringLiteral("D"));
    list.refresh(d);
    EXPECT_EQ(rowNames(), nodeNames(board->rootList(0))) << "an inserted node's row takes its place";

    CarvingGroup* g = group({a, b}, QStringLiteral("G"));
    EXPECT_EQ(rowNames(), nodeNames(board->rootList(0)));
    CarvListItem* groupRow = list.findItem(g);
    ASSERT_TRUE(groupRow);
    EXPECT_EQ(rowNames(groupRow), QStringList({QStringLiteral("A"), QStringLiteral("B")}));

    // No list call follows, so the list has to drop the row by itself.
    d->remove(true);
    EXPECT_EQ(list.findItem(d), nullptr);
    EXPECT_EQ(rowNames(), nodeNames(board->rootList(0)));
}

TEST_F(CarvListPanel, TypeCellsApplyOnlyWhereTheNodeHasThem)
{
    CarvingGroup* g = group({a}, QStringLiteral("G"));
    CarvListItem* outline = list.findItem(b);
    CarvListItem* groupRow = list.findItem(g);
    ASSERT_TRUE(outline && groupRow);

    // -1 says that the node has no such type, and the cell then shows no icon. It differs from 0,
    // which the clip cells of the group and the relief give below.
    EXPECT_EQ(outline->value(CarvListItem::MergeColumn).toInt(), -1);
    EXPECT_EQ(outline->value(CarvListItem::ClipColumn).toInt(), -1);
    EXPECT_TRUE(outline->icon(CarvListItem::MergeColumn).isNull());
    EXPECT_TRUE(outline->text(CarvListItem::LockColumn).isEmpty()) << "icon cells show no text";
    list.editItemClicked(outline, CarvListItem::MergeColumn);
    list.editItemClicked(outline, CarvListItem::ClipColumn);
    EXPECT_EQ(list.menus, 0) << "a click where the node has no type asks nothing";
    EXPECT_EQ(b->mergeType, CarvingNode::MergeNone);

    EXPECT_EQ(groupRow->value(CarvListItem::MergeColumn).toInt(), CarvingNode::MergeNone);
    EXPECT_EQ(groupRow->value(CarvListItem::ClipColumn).toInt(), 0);
    list.answer = merge[2]; // subtractive
    list.editItemClicked(groupRow, CarvListItem::MergeColumn);
    EXPECT_EQ(g->mergeType, CarvingNode::MergeSubtractive);
    EXPECT_EQ(step(), QStringLiteral("Set Merge Type"));
    list.answer = nullptr;
    list.editItemClicked(groupRow, CarvListItem::MergeColumn);
    EXPECT_EQ(g->mergeType, CarvingNode::MergeSubtractive) << "no choice leaves it";

    Carving* relief = makeRelief(board, 800, 500);
    CarvListItem* reliefRow = list.findItem(relief);
    ASSERT_TRUE(reliefRow);
    EXPECT_EQ(reliefRow->value(CarvListItem::ClipColumn).toInt(), 0);
}

TEST_F(CarvListPanel, ClickingTheLockCellOfALockedNodeUnlocksItInOneStep)
{
    a->lock(true, false);
    list.refresh(a);
    CarvListItem* row = list.findItem(a);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(CarvListItem::LockColumn).toInt(), 1);
    const int checkPoints = board->undoHistory()->checkPointCount;
    list.editItemClicked(row, CarvListItem::LockColumn);
    EXPECT_FALSE(a->locked);
    EXPECT_EQ(row->value(CarvListItem::LockColumn).toInt(), 0);
    EXPECT_EQ(board->undoHistory()->checkPointCount, checkPoints + 1);
    EXPECT_EQ(step(), QStringLiteral("Unlock"));

    // The same row pointer is used again after the unlock, so an edit must update the row and not
    // replace it.
    list.editItemClicked(row, CarvListItem::HideColumn);
    EXPECT_TRUE(a->hidden);
    EXPECT_EQ(step(), QStringLiteral("Hide"));
}

// Outer holds Inner and c, Inner holds b, while a and the counterbore group stay at the top level.
// These depths let the table tell a direct parent from a deeper descendant.
TEST_F(CarvListPanel, TheDropValidatorTakesTopLevelAndGroupsButNotTheDraggedRows)
{
    CarvingGroup* inner = group({b}, QStringLiteral("Inner"));
    CarvingGroup* outer = group({inner, c}, QStringLiteral("Outer"));
    auto* bore = new CarvingGroup(board, 0, nullptr);
    bore->operationGroup = true;
    bore->operationKind = CarvingGroup::Counterbore;
    list.repopulate();
    CarvListItem* rowA = list.findItem(a);
    CarvListItem* rowOuter = list.findItem(outer);
    CarvListItem* rowInner = list.findItem(inner);
    CarvListItem* rowBore = list.findItem(bore);
    ASSERT_TRUE(rowA && rowOuter && rowInner && rowBore);

    // A case names the dragged rows, the row they would land under, null being the top level, and
    // the expected verdict. The case with two dragged rows shows that a single bad one spoils the
    // drop.
    struct Row {
        ListItemVector dragged;
        ListItem* parent;
        bool ok;
        const char* label;
    } rows[] = {
        {{rowA}, nullptr, true, "top level"},
        {{rowA}, rowOuter, true, "into a group"},
        {{rowOuter}, list.findItem(a), false, "onto a carving row"},
        {{rowOuter}, rowOuter, false, "into itself"},
        {{rowOuter}, rowInner, false, "into its own descendant"},
        {{rowA, rowOuter}, rowInner, false, "one of several dragged rows holds the parent"},
        {{rowA}, rowBore, false, "a group that keeps its children out"},
    };
    CarvList::MyDragValidator validator;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(validator.validate(&r.dragged, r.parent, nullptr), r.ok);
    }
}

TEST_F(CarvListPanel, DroppedRowsMoveTheirNodesAsOneStep)
{
    CarvingGroup* inner = group({b}, QStringLiteral("Inner"));
    CarvingGroup* outer = group({inner}, QStringLiteral("Outer"));
    list.repopulate();
    CarvListItem* rowOuter = list.findItem(outer);
    CarvListItem* rowInner = list.findItem(inner);
    CarvListItem* rowA = list.findItem(a);
    ASSERT_TRUE(rowOuter && rowInner && rowA);

    // Into its own descendant: refused, list and tree unchanged.
    const QStringList before = rowNames();
    const ListItemVector self{rowOuter};
    // Outer would end up inside its own child, cutting both off from the tree, so the drop must
    // change neither nodes nor rows.
    list.itemDrop(&self, rowInner, nullptr);
    EXPECT_EQ(outer->parent, nullptr);
    EXPECT_EQ(rowOuter->parent(), nullptr);
    EXPECT_EQ(rowNames(), before);

    // A group into another group travels with its children.
    const int checkPoints = board->undoHistory()->checkPointCount;
    // The checkpoint count was read before this group is built and still has to rise by just one,
    // so the helper's moves must record no checkpoint of their own.
    CarvingGroup* target = group({c}, QStringLiteral("Target"));
    list.repopulate();
    CarvListItem* rowTarget = list.findItem(target);
    // Rows are looked up again after a repopulate, since earlier pointers may no longer refer to
    // listed rows.
    rowOuter = list.findItem(outer);
    const ListItemVector moving{rowOuter};
    list.itemDrop(&moving, rowTarget, list.findItem(c));
    EXPECT_EQ(outer->parent, target);
    rowTarget = list.findItem(target);
    ASSERT_TRUE(rowTarget);
    EXPECT_EQ(list.findItem(outer)->parent(), rowTarget);
    EXPECT_EQ(rowNames(rowTarget), nodeNames(target->children));
    // Outer's contents must travel along: b stays in Inner, and its row still sits two levels
    // below Outer's.
    EXPECT_EQ(b->parent, inner);
    EXPECT_EQ(list.findItem(b)->parent()->parent(), list.findItem(outer));
    EXPECT_EQ(board->undoHistory()->checkPointCount, checkPoints + 1);
    EXPECT_EQ(step(), QStringLiteral("Move Carvings"));

    // Onto a carving row: refused.
    rowA = list.findItem(a);
    const ListItemVector one{list.findItem(c)};
    list.itemDrop(&one, rowA, nullptr);
    EXPECT_EQ(c->parent, target);
}

TEST_F(CarvListPanel, SelectingRowsSelectsTheirNodesWithOneDeferredUpdate)
{
    list.repopulate();
    // The nodes follow at once, before events are processed, while the update is put off to the
    // event loop. Two selections in a row must therefore add one update, not two.
    const int updates = list.deferredUpdates;
    list.findItem(a)->setSelected(true);
    list.findItem(c)->setSelected(true);
    EXPECT_TRUE(a->selected);
    EXPECT_FALSE(b->selected);
    EXPECT_TRUE(c->selected);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.deferredUpdates, updates + 1);
}

// An import of a traced photo leaves thousands of selected outlines in one group: their
// rows are listed in order and selected as their nodes are, the selection made in one
// call and never once per row (which costs the square of the rows).
TEST_F(CarvListPanel, ThousandsOfSelectedRowsListInOrderWithTheirSelection)
{
    auto* g = new CarvingGroup(board, 0, nullptr);
    g->setName(QStringLiteral("svg_group"));
    CarvingNode* after = nullptr;
    QList<Carving*> made;
    for (int i = 0; i < 6000; ++i) {
        // Lays the outlines out 100 to a line. The last, i = 5999, starts at x = 10 + 99 * 14 =
        // 1396 and y = 10 + 59 * 16 = 954, so with its side of 10 it still fits the 1536 by 1024
        // board.
        const double x = 10 + (i % 100) * 14, y = 10 + (i / 100) * 16;
        Carving* k = makeOutline(board, {{x, y}, {x + 10, y}, {x + 10, y + 10}}, true);
        k->setName(QStringLiteral("path %1").arg(i));
        // Goes in behind the previous outline, so the order in the group is the order in made,
        // which the row check below depends on.
        k->moveTo(g, after);
        after = k;
        // Every row but each seventh selected: runs of neighbours and gaps.
        k->selected = i % 7 != 3;
        made.append(k);
    }
    // The time is printed at the end and not asserted, so a slow machine does not fail the test.
    QElapsedTimer clock;
    clock.start();
    list.repopulate();
    const qint64 ms = clock.elapsed();
    CarvListItem* groupRow = list.findItem(g);
    ASSERT_TRUE(groupRow);
    ASSERT_EQ(groupRow->childCount(), int(made.size()));
    int selectedRows = 0;
    for (int i = 0; i < groupRow->childCount(); ++i) {
        auto* row = static_cast<CarvListItem*>(groupRow->child(i));
        ASSERT_EQ(row->node, made.at(i)) << i;
        EXPECT_EQ(row->isSelected(), made.at(i)->selected) << i;
        selectedRows += row->isSelected() ? 1 : 0;
    }
    // Unselected are 3, 10, 17 and so on, one in each full run of seven: 6000 / 7 = 857. The
    // remainder 6000 % 7 = 1 does not reach past 3, so the last term is 0 and 5143 rows remain.
    EXPECT_EQ(selectedRows, 6000 - 6000 / 7 - (6000 % 7 > 3 ? 1 : 0));
    EXPECT_EQ(list.selectedItems().size(), selectedRows);
    // A refresh of every row after the board's selection changed keeps them.
    made.at(0)->selected = false;
    // The flag was changed on the node directly, so refresh has to read it back. Outline 0 had
    // been selected, as 0 % 7 is not 3, so the count drops by one.
    list.refresh();
    EXPECT_FALSE(list.findItem(made.at(0))->isSelected());
    EXPECT_EQ(list.selectedItems().size(), selectedRows - 1);
    std::cout << "6000 rows listed in " << ms << " ms\n";
}

TEST_F(CarvListPanel, ACounterboreGroupIsOneRow)
{
    auto* bore = new CarvingGroup(board, 0, nullptr);
    bore->operationGroup = true;
    bore->operationKind = CarvingGroup::Counterbore;
    // Both outlines are children of the group in the tree, yet get no rows: the group's row stands
    // for them, and looking one up gives null.
    a->moveTo(bore, nullptr);
    b->moveTo(bore, a);
    list.repopulate();
    CarvListItem* row = list.findItem(bore);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->childCount(), 0);
    EXPECT_EQ(list.findItem(a), nullptr);
}

TEST_F(CarvListPanel, RemovingAUnionShowsTheRowsItCovered)
{
    list.repopulate();
    Carving* joined = Carving::createUnion(a, b);
    ASSERT_TRUE(joined);
    // The union's row is looked up once pending events have run. After the removal below no events
    // are processed, so the covered rows, which were merely hidden, must reappear at once.
    QCoreApplication::processEvents();
    ASSERT_TRUE(list.findItem(joined));
    EXPECT_TRUE(list.findItem(a)->isHidden());
    EXPECT_TRUE(list.findItem(b)->isHidden());
    joined->remove(true);
    EXPECT_EQ(list.findItem(joined), nullptr);
    EXPECT_FALSE(list.findItem(a)->isHidden());
    EXPECT_FALSE(list.findItem(b)->isHidden());
}

TEST_F(CarvListPanel, ANullViewWhileABoardIsListedChangesNothing)
{
    list.repopulate();
    const int rows = list.topLevelItemCount();
    list.setBoardWin(nullptr);
    EXPECT_EQ(list.listedBoard(), board);
    EXPECT_EQ(list.boardWin(), &view);
    EXPECT_EQ(list.topLevelItemCount(), rows);
}

TEST_F(CarvListPanel, ARemovedBoardEmptiesTheList)
{
    std::unique_ptr<Board> other(makeBoard(512, 384, 128));
    makeOutline(other.get(), {{10, 10}, {50, 10}, {50, 50}}, true);
    list.setFace(other.get(), 0);
    EXPECT_EQ(list.topLevelItemCount(), 1);
    // Deleting the board is the sole signal the list gets, so it must let go by itself rather than
    // keep a dangling pointer.
    other.reset();
    EXPECT_EQ(list.listedBoard(), board) << "back to the view's own board";
    EXPECT_EQ(list.topLevelItemCount(), int(board->rootList(0).size()));
}

TEST(CarvListIcons, AHiddenCarvingsIconIsGreyed)
{
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(64, 32, 0, 255));
    icon.setPixel(1, 0, qRgba(255, 255, 255, 255));
    const QImage grey = CarvList::greyed(icon);
    // The grey agrees with Qt's qGray: (64 * 11 + 32 * 16 + 0 * 5) / 32 = 38. Alpha drops from 255
    // to 128, and white stays white.
    EXPECT_EQ(grey.pixel(0, 0), qRgba(38, 38, 38, 128));
    EXPECT_EQ(qRed(grey.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 128);
}

TEST(CarvListIcons, IconCellsPutTheIconAgainstTheRightEdge)
{
    EXPECT_EQ(MergeClipIconDelegate::iconSide(30), 22);
    EXPECT_EQ(MergeClipIconDelegate::iconSide(16), 14);
    // A 16-pixel icon in a cell 30 wide and 21 high at (100, 50).
    const QRect r = MergeClipIconDelegate::iconRect(QRect(100, 50, 30, 21), QSize(16, 16));
    // QRect::right() is left + width - 1. The cell covers columns 100 to 129, so an icon ending at
    // 128 leaves column 129 free.
    EXPECT_EQ(r.right(), 100 + 30 - 2) << "one pixel left free";
    // Centred with integer division: (21 - 16) / 2 = 2, so two pixel rows stay free above and
    // three below.
    EXPECT_EQ(r.top(), 50 + 2);
    EXPECT_EQ(r.size(), QSize(16, 16));
}

TEST_F(CarvListPanel, TheNotesButtonShowsWhetherTheBoardHasNotes)
{
    // The window has a list of its own, apart from the fixture's, and its buttons start disabled
    // until a view is set.
    CarvListWin win;
    EXPECT_FALSE(win.notesButton()->isEnabled());
    EXPECT_EQ(win.groupButton()->text(), QStringLiteral("Group"));
    EXPECT_FALSE(win.groupButton()->isEnabled());
    win.setBoardWin(&view);
    EXPECT_TRUE(win.notesButton()->isEnabled());
    EXPECT_EQ(win.notesButton()->text(), QStringLiteral("Notes"));
    EXPECT_EQ(win.notesButton()->font().weight(), QFont::Normal);
    board->setNotes(QStringLiteral("Walnut, 1/8 ball nose"));
    win.refreshNotesButton();
    EXPECT_EQ(win.notesButton()->text(), QStringLiteral("Notes *"));
    EXPECT_EQ(win.notesButton()->font().weight(), QFont::Bold);
    EXPECT_EQ(win.list()->listedBoard(), board);
}

TEST_F(CarvListPanel, AReliefFromTheStoreOffersInstallWhileAStoreIsThere)
{
    Carving* relief = makeRelief(board, 800, 600);
    relief->pattern.name = QStringLiteral("Acanthus");
    Carving* own = makeRelief(board, 200, 600);
    own->pattern.name = QStringLiteral("Mine");
    list.repopulate();
    list.resize(400, 400);
    // The menu is opened by position, so the list needs a size and a layout for visualItemRect to
    // give a point inside the wanted row.
    list.show();
    auto menuAt = [&](CarvingNode* node) {
        CarvListItem* row = list.findItem(node);
        // Cleared first, so a node with no row yields an empty list and not the entries of the
        // previous menu.
        list.shown.clear();
        if (row)
            list.contextMenu(list.visualItemRect(row).center());
        return list.shown;
    };
    const QString install = QStringLiteral("Install Pattern"), rename = QStringLiteral("Rename");

    // Without a store nothing is a download.
    EXPECT_EQ(menuAt(relief).mid(0, 2), QStringList({"-", rename}));

    FakeStore store;
    store.downloads << QStringLiteral("Acanthus");
    struct Row {
        CarvingNode* node;
        QStringList head;
    };
    // Just the first entries are compared, so later ones may change freely. The relief named in
    // downloads gets the install entry, the other relief keeps the bare separator, and an outline
    // starts with Rename.
    const Row rows[] = {
        {relief, {install, "-", rename}},
        {own, {"-", rename}},
        {a, {rename}},
    };
    for (const Row& r : rows) {
        const QStringList shown = menuAt(r.node);
        ASSERT_GE(shown.size(), r.head.size()) << qPrintable(r.node->name);
        EXPECT_EQ(shown.mid(0, r.head.size()), r.head) << qPrintable(r.node->name);
    }

    SavePrompts prompts;
    LibraryPrompts::setInstance(&prompts);
    // Clears the registered prompts on leaving the test. Declared after prompts, it is destroyed
    // first, so no pointer to a dead object stays registered.
    struct Restore {
        ~Restore() { LibraryPrompts::setInstance(nullptr); }
    } restore;
    list.pick = install;
    // Refusal comes first: it must leave the entry in place, so that the second round asks again
    // with the same name.
    for (bool accept : {false, true}) {
        prompts.accept = accept;
        menuAt(relief);
    }
    EXPECT_EQ(prompts.asked, QStringList({QStringLiteral("Acanthus"), QStringLiteral("Acanthus")}))
        << "the save dialog proposes the relief's own name";
    EXPECT_TRUE(prompts.hadBody);
    EXPECT_NE(relief->pattern.body, nullptr) << "a copy is saved; the carving keeps its relief";
}

} // namespace
