/*
 * Calls the event handlers and helpers of a tree list directly, with no real drag session, to
 * check where a drop would go, which rows it delivers, and how rows are ordered, deleted and
 * edited. A place is a pair of rows, dropParent and dropAfter: a null parent means the top level,
 * a null after means the first place under the parent. In a drag, the enter event gathers the rows
 * and finds the place, and the drop event hands both on through the drop signal. The payload of an
 * emulated drag sits in the static DragList::pDragItem, which outlives a single list, so a test
 * that sets it must see it deleted and cleared.
 */
#include "library/dialogs/ActiveBoardView.h"
#include "library/dialogs/DragItem.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/EditPopup.h"
#include "library/dialogs/ListItem.h"
#include "support/LogCapture.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRubberBand>
#include <QSignalSpy>
#include <QValidator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The list's event handlers, reachable from the tests.
class TestList : public DragList {
public:
    TestList()
    {
        setup(QAbstractItemView::MultiSelection, true, QHeaderView::Interactive, "Name", "Size", nullptr);
        allowDrop(true);
        // Tests rely on this size: they point at x 250 and y 390, which lies below the last of
        // their few rows.
        resize(300, 400);
    }
    using DragList::dragEnterEvent;
    using DragList::dragLeaveEvent;
    using DragList::dragMoveEvent;
    using DragList::dropEvent;
    using DragList::keyPressEvent;
};

class CountingValidator : public DragValidator {
public:
    // Accepts drops whose parent is not refused; refuses all when `all` is set.
    bool validate(const ListItemVector*, ListItem* parent, ListItem*) override
    {
        // Counted before the verdict, so refused places are counted as well, and a count of 0
        // proves that the validator was not consulted.
        ++asked;
        if (refuseAll)
            return false;
        return !(refuseTopLevel && !parent);
    }
    int asked = 0;
    bool refuseAll = false;
    bool refuseTopLevel = false;
};

// Makes a top-level row; the overload below makes a child. The parent id is merely stored and does
// not place the row: reparent is what acts on it. The tree owns the row in both cases.
ListItem* row(QTreeWidget* list, const char* name, ListId id = {}, ListId parentId = ListId::null)
{
    auto* r = new ListItem(list, id, parentId);
    r->setValue(0, QString::fromLatin1(name));
    return r;
}

ListItem* row(ListItem* parent, const char* name, ListId id = {}, ListId parentId = ListId::null)
{
    auto* r = new ListItem(parent, id, parentId);
    r->setValue(0, QString::fromLatin1(name));
    return r;
}

QStringList topLevelNames(const QTreeWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        names << list.topLevelItem(i)->text(0);
    return names;
}

QStringList childNames(const QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

} // namespace

// A, B (expanded: B1, B2), C in a list that decorates its top level.
class DropPosition : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = row(&list, "A");
        b = row(&list, "B");
        b1 = row(b, "B1");
        b2 = row(b, "B2");
        c = row(&list, "C");
        // The children need to be laid out, and the list shown, for visualItemRect to give the
        // rectangles the tests aim at.
        b->setExpanded(true);
        list.dragValidator = &validator;
        list.show();
    }
    // One pixel inside the top edge of the row, in viewport coordinates; lowerHalf does the same
    // at the bottom edge. The x matters as much as the half, because it selects the depth of the
    // drop.
    QPoint upperHalf(QTreeWidgetItem* r, int x = 150) const
    {
        return {x, list.visualItemRect(r).top() + 1};
    }
    QPoint lowerHalf(QTreeWidgetItem* r, int x = 150) const
    {
        return {x, list.visualItemRect(r).bottom() - 1};
    }

    TestList list;
    CountingValidator validator;
    ListItem *a, *b, *b1, *b2, *c;
};

TEST_F(DropPosition, EmptyListOffersTheFirstPlaceWithoutAskingTheValidator)
{
    TestList empty;
    empty.dragValidator = &validator;
    // A refusal of everything would block any place that was put to the validator, so the success
    // below shows that an empty list skips the question.
    validator.refuseAll = true;
    empty.show();
    ASSERT_TRUE(empty.findDropPosition({20, 20}));
    EXPECT_EQ(empty.dropParent, nullptr);
    EXPECT_EQ(empty.dropAfter, nullptr);
    EXPECT_EQ(validator.asked, 0);
    // The line is two pixels high and starts one pixel above the lower edge of the header, so it
    // straddles the boundary above the first place.
    EXPECT_EQ(empty.dropLine->geometry().top(), empty.header()->height() - 1);
    EXPECT_EQ(empty.dropLine->geometry().height(), 2);
    EXPECT_TRUE(empty.dropLine->isVisible());
}

TEST_F(DropPosition, Cases)
{
    // The offsets count steps of indentation. With a step of 20 pixels, the lower half of B2 gives
    // three places: x 65 makes a child of B2, x 45 a sibling after it, and x 5 a top-level row
    // after B. If the top level is refused, x 5 falls back to the sibling place. The upper half of
    // C is treated as the lower half of B2, the visible row above, and so also gives "after B" at
    // x 5. Under the expanded B, the first child place is given even at x 5.
    const int indent = list.indentation();
    const struct {
        const char* label;
        QPoint pos;
        bool refuseTopLevel;
        ListItem* parent;
        ListItem* after;
    } cases[] = {
        {"upper half of the first row: before it", upperHalf(a), false, nullptr, nullptr},
        {"upper half of a later row: lower half of the row above", upperHalf(c, 5), false, nullptr, b},
        {"lower half of an expanded row with children: its first child place", lowerHalf(b, 5), false, b,
         nullptr},
        {"lower half of a leaf, far right: its first child place", lowerHalf(a, 250), false, a, nullptr},
        {"lower half of a leaf, at the left: after it", lowerHalf(a, 5), false, nullptr, a},
        {"last child, pointer inside its indentation: its first child place", lowerHalf(b2, 3 * indent + 5),
         false, b2, nullptr},
        {"last child, pointer one step left: after it", lowerHalf(b2, 2 * indent + 5), false, b, b2},
        {"last child, pointer far left: after the subtree's parent", lowerHalf(b2, 5), false, nullptr, b},
        {"last child, far left, top level refused: stays in the subtree", lowerHalf(b2, 5), true, b, b2},
        {"below the last row, at the left: lower half of the last row", {5, 390}, false, nullptr, c},
        {"below the last row, far right: lower half of the last row", {250, 390}, false, c, nullptr},
    };
    for (const auto& k : cases) {
        // The validator is shared by the cases, so the flag is set anew for each one.
        validator.refuseTopLevel = k.refuseTopLevel;
        ASSERT_TRUE(list.findDropPosition(k.pos)) << k.label;
        EXPECT_EQ(list.dropParent, k.parent) << k.label;
        EXPECT_EQ(list.dropAfter, k.after) << k.label;
        EXPECT_TRUE(list.dropLine->isVisible()) << k.label;
    }
}

TEST_F(DropPosition, LineSitsUnderTheReferenceRowAtItsParentsIndentation)
{
    ASSERT_TRUE(list.findDropPosition(lowerHalf(b2, 2 * list.indentation() + 5)));
    const QRect line = list.dropLine->geometry();
    // Row rectangles are in viewport coordinates and the line is in those of the list, so the
    // header height is added.
    EXPECT_EQ(line.top(), list.header()->height() + list.visualItemRect(b2).bottom());
    EXPECT_EQ(line.left(), 2 * list.indentation()) << "parent B at depth one, plus the decoration";
    EXPECT_EQ(line.height(), 2);

    ASSERT_TRUE(list.findDropPosition(upperHalf(a)));
    // For a place before the first row, the line goes to the row's top edge instead. With that
    // edge at 0 this is the same height as in an empty list.
    EXPECT_EQ(list.dropLine->geometry().top(), list.header()->height() + list.visualItemRect(a).top() - 1);
}

// From the far left of B2 there are several places to fall back on. When none is allowed, the
// search fails, hides the line and clears dropValid.
TEST_F(DropPosition, RefusedEverywhereHidesTheLineAndIgnoresTheDrop)
{
    validator.refuseAll = true;
    EXPECT_FALSE(list.findDropPosition(lowerHalf(b2, 5)));
    EXPECT_FALSE(list.dropLine->isVisible());
    EXPECT_FALSE(list.dropValid);

    QSignalSpy drops(&list, &DragList::drop);
    a->setSelected(true);
    // The enter needs a payload and a source to be accepted, so an emulated drag is set up by
    // hand. The drop then fails for want of a valid place, not because the payload is unknown.
    DragList::pDragItem = list.dragObject();
    list.emulatedDragSource = true;
    QDragEnterEvent enter(lowerHalf(c), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted()) << "the enter is accepted whatever it finds";
    QDropEvent dropped(lowerHalf(c), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dropEvent(&dropped);
    EXPECT_FALSE(dropped.isAccepted());
    EXPECT_EQ(drops.count(), 0);
    // This fixture has no TearDown that frees the payload, and the static would still point to it
    // in the next test.
    delete DragList::pDragItem;
    DragList::pDragItem = nullptr;
    list.emulatedDragSource = false;
}

// X and Y are selected and form the payload; Z stays unselected and serves as the place to drop
// on.
class Dragging : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = row(&list, "X");
        y = row(&list, "Y");
        z = row(&list, "Z");
        x->setSelected(true);
        y->setSelected(true);
        list.show();
    }
    // Deleting null does nothing, so this also suits tests that started no drag or whose release
    // has already freed the payload.
    void TearDown() override
    {
        delete DragList::pDragItem;
        DragList::pDragItem = nullptr;
        DragList::emulatedDragInside = false;
    }
    // Starts a drag of the selected rows the way the emulated drag does.
    void startDrag()
    {
        DragList::pDragItem = list.dragObject();
        list.emulatedDragSource = true;
    }
    // The small x keeps the place at the top level, directly after the row. Further right, the
    // same height would mean a child of the row.
    QPoint below(QTreeWidgetItem* r) const { return {5, list.visualItemRect(r).bottom() - 1}; }

    TestList list;
    ListItem *x, *y, *z;
};

TEST_F(Dragging, DropHandsTheDraggedRowsToTheOwner)
{
    QSignalSpy drops(&list, &DragList::drop);
    startDrag();
    QDragEnterEvent enter(below(z), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dragEnterEvent(&enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(list.dragged, (ListItemVector{x, y}));
    QDropEvent dropped(below(z), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dropEvent(&dropped);
    ASSERT_EQ(drops.count(), 1);
    // The spy keeps the pointer from the signal, not a copy of the rows, so this line needs the
    // vector to outlive dropEvent.
    EXPECT_EQ(*drops[0][0].value<const ListItemVector*>(), (ListItemVector{x, y}));
    EXPECT_EQ(drops[0][1].value<ListItem*>(), nullptr);
    EXPECT_EQ(drops[0][2].value<ListItem*>(), z);
    EXPECT_FALSE(list.dropLine->isVisible());
}

TEST_F(Dragging, RowDeletedDuringTheDragIsNotDelivered)
{
    // The rows are copied while the signal is being delivered, so the check does not depend on how
    // long the list keeps its vector.
    ListItemVector delivered;
    QObject::connect(&list, &DragList::drop, [&](const ListItemVector* items, ListItem*, ListItem*) {
        delivered = *items;
    });
    startDrag();
    QDragEnterEvent enter(below(z), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dragEnterEvent(&enter);
    // X was gathered by the enter event. The list has to forget it when it is destroyed, or the
    // owner would receive a dangling pointer along with Y.
    delete x; // a rescan in a nested event loop
    QDropEvent dropped(below(z), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dropEvent(&dropped);
    EXPECT_EQ(delivered, ListItemVector{y});
}

TEST_F(Dragging, DropOnAPlaceDeletedDuringTheDragIsIgnored)
{
    QSignalSpy drops(&list, &DragList::drop);
    startDrag();
    QDragEnterEvent enter(below(z), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dragEnterEvent(&enter);
    ASSERT_EQ(list.dropAfter, z);
    delete z;
    // The position below Y would be a valid place by itself. The drop is refused all the same,
    // because the place found on entering was after Z, and a drop does not quietly choose another.
    QDropEvent dropped(below(y), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dropEvent(&dropped);
    EXPECT_EQ(drops.count(), 0);
    EXPECT_FALSE(dropped.isAccepted());
}

TEST_F(Dragging, ForeignPayloadIsNeverDecoded)
{
    // Addresses from another process: nothing here may read through them.
    ListItemVector bogus{reinterpret_cast<ListItem*>(quintptr(0xdeadbeef0)),
                         reinterpret_cast<ListItem*>(quintptr(0x10))};
    // Encoding merely writes the addresses as numbers, so making this payload reads nothing
    // through them. The list must refuse it before it turns them back into rows.
    DragItem foreign(bogus, listItemMimeType);
    QDragEnterEvent enter(below(z), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    list.dragEnterEvent(&enter);
    EXPECT_FALSE(enter.isAccepted()) << "no source in this process";
    EXPECT_TRUE(list.dragged.isEmpty());

    // The list's own emulated drag does not vouch for another payload.
    startDrag();
    QDragEnterEvent other(below(z), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    list.dragEnterEvent(&other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_TRUE(list.dragged.isEmpty());

    QDragMoveEvent move(below(z), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    list.dragMoveEvent(&move);
    EXPECT_FALSE(move.isAccepted());
}

// The payload is the current one and the list claims to be its source, so those two checks pass.
// What remains is that the row belongs to another tree, and this alone must cause the refusal.
TEST_F(Dragging, RowsOfAnotherListAreNotTaken)
{
    TestList other;
    ListItem* stranger = row(&other, "S");
    stranger->setSelected(true);
    DragList::pDragItem = other.dragObject();
    list.emulatedDragSource = true;
    QDragEnterEvent enter(below(z), Qt::CopyAction, DragList::pDragItem, Qt::LeftButton, {});
    list.dragEnterEvent(&enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_TRUE(list.dragged.isEmpty());
}

namespace {

// Takes the place of the board and records the type and position of the moves and drops it
// receives, in its own coordinates. The cast is needed because activeWin is const but hands out a
// widget that can be changed.
class BoardStandIn : public QWidget, public ActiveBoardView {
public:
    QWidget* activeWin() const override { return const_cast<BoardStandIn*>(this); }
    QList<QPair<QEvent::Type, QPoint>> events;

protected:
    void dragMoveEvent(QDragMoveEvent* e) override { events.append({e->type(), e->position().toPoint()}); }
    void dropEvent(QDropEvent* e) override { events.append({e->type(), e->position().toPoint()}); }
};

} // namespace

TEST_F(Dragging, EmulatedDragLooksEighteenPixelsBelowThePointer)
{
    BoardStandIn board;
    board.setGeometry(400, 0, 200, 200);
    board.setAcceptDrops(true);
    board.show();
    ActiveBoardView::setInstance(&board);
    QSignalSpy drops(&list, &DragList::drop);

    // The press position decides when a drag starts. A move to the same point covers no distance
    // and starts nothing; the next one, two rows further down, creates the payload. Only the move
    // after that is delivered to the list as a drag.
    list.pressPos = below(x);
    list.emulatedMouseMove(below(x), Qt::LeftButton, {});
    EXPECT_EQ(DragList::pDragItem, nullptr) << "not beyond the start distance yet";
    const QPoint inside = below(z);
    list.emulatedMouseMove(inside, Qt::LeftButton, {});
    ASSERT_NE(DragList::pDragItem, nullptr);
    EXPECT_TRUE(list.emulatedDragSource);

    list.emulatedMouseMove(inside, Qt::LeftButton, {});
    EXPECT_TRUE(DragList::emulatedDragInside);
    EXPECT_EQ(list.dragged.size(), 2);
    EXPECT_EQ(list.dropAfter, z) << "the list's own moves use the pointer itself";

    // The pointer 10 pixels above the bottom edge: its tip is outside.
    const QPoint nearBottom(20, list.height() - 10);
    list.emulatedMouseMove(nearBottom, Qt::LeftButton, {});
    EXPECT_FALSE(DragList::emulatedDragInside);
    EXPECT_TRUE(list.dragged.isEmpty()) << "the list saw the drag leave";
    // The board is a window of its own, so the expected tip is mapped from the list's viewport to
    // the screen and from there to the board.
    const QPoint tip = board.mapFromGlobal(list.viewport()->mapToGlobal(nearBottom + QPoint(0, 18)));
    ASSERT_EQ(board.events.size(), 1);
    EXPECT_EQ(board.events[0].first, QEvent::DragMove);
    EXPECT_EQ(board.events[0].second, tip);

    // The release sends the drop to the board, frees the payload and ends the role as source. The
    // list must not report a drop of its own.
    list.emulatedMouseRelease(nearBottom, Qt::NoButton, {});
    ASSERT_EQ(board.events.size(), 2);
    EXPECT_EQ(board.events[1].first, QEvent::Drop);
    EXPECT_EQ(board.events[1].second, tip);
    EXPECT_EQ(drops.count(), 0);
    EXPECT_EQ(DragList::pDragItem, nullptr);
    EXPECT_FALSE(list.emulatedDragSource);
    // The board is local to this test, so the registered instance has to be cleared before it is
    // destroyed.
    ActiveBoardView::setInstance(nullptr);
}

TEST_F(Dragging, EmulatedDropInsideTheList)
{
    QSignalSpy drops(&list, &DragList::drop);
    // From (0, 0) to (40, 40) is far enough to start the drag. The next move enters the list and
    // finds the place after Z, which the release then uses.
    list.pressPos = {0, 0};
    list.emulatedMouseMove({40, 40}, Qt::LeftButton, {});
    list.emulatedMouseMove(below(z), Qt::LeftButton, {});
    list.emulatedMouseRelease(below(z), Qt::NoButton, {});
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][2].value<ListItem*>(), z);
    EXPECT_EQ(DragList::pDragItem, nullptr);
}

// The format is a four-byte count followed by eight bytes per row: 4 + 2 * 8 = 20. The addresses
// are made up and are compared as numbers, never read through.
TEST(DragItem, TwoRowsAreTwentyBigEndianBytes)
{
    auto* first = reinterpret_cast<ListItem*>(quintptr(0x0000123456789ab0ull));
    auto* second = reinterpret_cast<ListItem*>(quintptr(0x00007f0000000010ull));
    DragItem item({first, second}, listItemMimeType);
    EXPECT_TRUE(DragItem::canDecode(&item));
    const QByteArray bytes = item.data(QString::fromLatin1(listItemMimeType));
    EXPECT_EQ(bytes.toHex(), QByteArray("00000002"
                                        "0000123456789ab0"
                                        "00007f0000000010"));
    ListItemVector back;
    ASSERT_TRUE(DragItem::decode(&item, back));
    EXPECT_EQ(back, (ListItemVector{first, second}));
}

TEST(DragItem, DecodeChecksTypeAndLength)
{
    const QString type = QString::fromLatin1(listItemMimeType);
    // The count must match the bytes that follow. A count of 3 with a single address is refused.
    // The value fffffffe in place of the count means that a 64-bit count follows: with 1 and one
    // address it decodes, while a huge count before the same eight bytes is refused.
    const struct {
        const char* hex;
        bool ok;
        int rows;
    } cases[] = {
        {"00000000", true, 0},
        {"00000001" "0000000000000010", true, 1},
        {"fffffffe" "0000000000000001" "0000000000000010", true, 1},
        {"00000003" "0000000000000010", false, 0},
        {"fffffffe" "7fffffffffffffff" "0000000000000010", false, 0},
        {"000000", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setData(type, QByteArray::fromHex(c.hex));
        // The vector starts with three entries to show that decode empties it first, even when the
        // length is wrong. With a foreign type, as further down, it returns before touching the
        // vector.
        ListItemVector items{nullptr, nullptr, nullptr};
        EXPECT_EQ(DragItem::decode(&data, items), c.ok) << c.hex;
        EXPECT_EQ(items.size(), c.rows) << c.hex;
    }
    QMimeData text;
    text.setText("rows");
    ListItemVector untouched{nullptr};
    EXPECT_FALSE(DragItem::canDecode(&text));
    EXPECT_FALSE(DragItem::decode(&text, untouched));
    EXPECT_EQ(untouched.size(), 1);
}

// The arguments are the row, its new parent and the row to follow. Moving a row under itself or
// its own child would cut that branch off from the tree, so both calls leave the order as it was.
TEST(DragListTree, MoveItemRefusesItsOwnSubtreeAndSortedParents)
{
    TestList list;
    ListItem* a = row(&list, "a");
    ListItem* a1 = row(a, "a1");
    ListItem* b = row(&list, "b");
    ListItem* c = row(&list, "c");

    list.moveItem(a, a1, nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    list.moveItem(a, a, nullptr);
    EXPECT_EQ(topLevelNames(list), (QStringList{"a", "b", "c"}));

    // Each move starts from the result of the last. C goes behind a, then b goes under a behind
    // a1, and then a1 leaves for the top level, giving a, c, a1.
    list.moveItem(c, nullptr, a);
    EXPECT_EQ(topLevelNames(list), (QStringList{"a", "c", "b"}));
    list.moveItem(b, a, a1);
    EXPECT_EQ(childNames(a), (QStringList{"a1", "b"}));
    list.moveItem(a1, nullptr, c);
    EXPECT_EQ(topLevelNames(list), (QStringList{"a", "c", "a1"}));
    list.moveItem(c, b, a);
    EXPECT_EQ(childNames(b), QStringList{"c"}) << "an `after` that is not a child places it first";

    list.setSorting(0, true);
    // Without the sort, null for both arguments would bring a1 to the front. In a sorted list the
    // position belongs to the sort, so a move within the same parent does nothing.
    list.moveItem(a1, nullptr, nullptr);
    EXPECT_EQ(topLevelNames(list), (QStringList{"a", "a1"})) << "same parent in a sorted list: nothing";
}

// Rows are added flat, some before the parent they name. Those naming {0, 1} end up under cat as
// p2, p3, sub, by id and not in the order they were added. No row has the id {0, 42}, so orphan
// stays at the top.
TEST(DragListTree, ReparentHangsRowsUnderTheirParentsInIdOrder)
{
    TestList list;
    row(&list, "p3", {0, 3}, {0, 1});
    ListItem* cat = row(&list, "cat", {0, 1}, ListId::null);
    row(&list, "p2", {-1, 2}, {0, 1});
    row(&list, "orphan", {-1, 9}, {0, 42});
    ListItem* sub = row(&list, "sub", {0, 5}, {0, 1});
    row(&list, "p1", {-1, 1}, {0, 5});
    cat->setSelected(true);

    list.reparent();
    EXPECT_EQ(topLevelNames(list), (QStringList{"cat", "orphan"}));
    EXPECT_EQ(childNames(cat), (QStringList{"p2", "p3", "sub"}));
    EXPECT_EQ(childNames(sub), QStringList{"p1"});
    EXPECT_TRUE(cat->isSelected());
    EXPECT_EQ(list.count(), 6);
}

// First can go under Second. Doing the same for Second would then hang it below its own child and
// detach both from the tree, so it stays where it is and a warning is logged.
TEST(DragListTree, ReparentOfRowsNamingEachOtherWarnsAndMovesOnlyTheFirst)
{
    TestList list;
    ListItem* first = row(&list, "First", {0, 1}, {0, 2});
    ListItem* second = row(&list, "Second", {0, 2}, {0, 1});
    LogCapture log;
    list.reparent();
    EXPECT_EQ(first->parent(), second);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(log.contains(
        "DragList::reparent: \"Second\" names its own subcategory \"First\" as its parent -- left at the top level"));
}

TEST(DragListTree, ChangeSortTogglesOnOneColumnAndStartsAscendingOnAnother)
{
    TestList list;
    const char* names[] = {"b", "a", "c"};
    const char* sizes[] = {"2", "3", "1"};
    for (int i = 0; i < 3; ++i)
        row(&list, names[i])->setValue(1, QString::fromLatin1(sizes[i]));
    // With -2 the list is sorted by clicks on the header, and none has happened yet, so sorting
    // counts as off.
    list.setSorting(-2, true);
    EXPECT_FALSE(list.sortEnabled());
    const struct {
        int column;
        QStringList order;
    } clicks[] = {
        {0, {"a", "b", "c"}},
        {0, {"c", "b", "a"}},
        {0, {"a", "b", "c"}},
        {1, {"c", "b", "a"}},
        {1, {"a", "b", "c"}},
    };
    // Two more clicks on column 0 turn the order around and back. Column 1 then starts ascending
    // by size: c has 1, b has 2 and a has 3, hence c, b, a.
    for (const auto& click : clicks) {
        list.changeSort(click.column);
        EXPECT_EQ(topLevelNames(list), click.order) << "column " << click.column;
    }
    list.setSorting(-1, true);
    list.changeSort(0);
    EXPECT_EQ(topLevelNames(list), (QStringList{"a", "b", "c"})) << "only header-click mode reacts";
}

TEST(DragListTree, SumOverDoublesIsAnInt)
{
    TestList list;
    row(&list, "a")->setValue(1, 1.0);
    row(&list, "b")->setValue(1, 2.0);
    const QVariant total = list.sum(1, false);
    EXPECT_EQ(total.typeId(), QMetaType::Int);
    EXPECT_EQ(total.toInt(), 3);
}

// Deleting a also deletes its child a1, which is selected too, so the list must not delete a1 a
// second time. A row has to be both selected and deletable: "locked" lacks permission and "kept"
// the selection.
TEST(DragListTree, DeleteRemovesSelectedDeletableRowsOnce)
{
    TestList list;
    ListItem* a = row(&list, "a");
    ListItem* a1 = row(a, "a1");
    ListItem* kept = row(&list, "kept");
    row(&list, "locked")->setSelected(true);
    a->allowDelete(true);
    a1->allowDelete(true);
    kept->allowDelete(true);
    a->setSelected(true);
    a1->setSelected(true);

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    list.keyPressEvent(&del);
    EXPECT_EQ(topLevelNames(list), (QStringList{"kept", "locked"}));

    // A key event starts out accepted, so the handler must have ignored this one explicitly.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    list.keyPressEvent(&down);
    EXPECT_FALSE(down.isAccepted()) << "no other key is handled";
}

TEST(DragListTree, MarkAndDeleteRefresh)
{
    TestList list;
    ListItem* a = row(&list, "a", {0, 1});
    row(a, "a1", {0, 2});
    ListItem* b = row(&list, "b", {0, 3});
    ListItem* b1 = row(b, "b1", {0, 4});
    row(&list, "c", {0, 5});
    // A refresh marks every row, clears the mark on those it finds again and deletes the rest.
    // Here b and b1 are found again; a goes together with its child, and c goes too.
    list.setMarked(true);
    b->marked = false;
    b1->marked = false;
    list.deleteMarked();
    EXPECT_EQ(topLevelNames(list), QStringList{"b"});
    EXPECT_EQ(childNames(b), QStringList{"b1"});
    EXPECT_EQ(list.findItem({0, 4}), b1);
    // The pointer to a is dangling by now, so the row is looked up by its id.
    EXPECT_EQ(list.findItem({0, 1}), nullptr);
}

TEST(DragListTree, ClickOnAnEditableCellStoresAChangedValue)
{
    // Stands in for a user's input: editing 21 yields 42, a changed value that has to be stored
    // and reported.
    class Doubling : public ListItem {
    public:
        using ListItem::ListItem;
        QVariant editValue(int column) override { return value(column).toInt() * 2; }
    };
    TestList list;
    auto* r = new Doubling(&list, ListId(0, 1), ListId::null);
    r->setValues(QString("a"), 21);
    QSignalSpy changes(&list, &DragList::itemChanged);

    list.editItemClicked(r, 1);
    EXPECT_EQ(changes.count(), 0) << "column not editable";
    list.setColumnEditable(1, true);
    // The list has two columns, so a setting for column 7 is ignored rather than remembered.
    list.setColumnEditable(7, true);
    EXPECT_FALSE(list.isColumnEditable(7));
    list.editItemClicked(r, 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(r->text(1), "42");

    // This row uses the normal editValue, which gives back the 5 unchanged here. No signal
    // follows, but the editor has been prepared by then, so its validator can be checked.
    auto* plain = row(&list, "plain");
    plain->setValue(1, 5);
    list.editItemClicked(plain, 1);
    EXPECT_EQ(changes.count(), 1) << "an unchanged value is not stored";
    EXPECT_EQ(list.editor->validator(), list.intValidator) << "the editor checks what an int cell takes";
    QIntValidator own;
    list.setColumnValidator(1, &own);
    list.editItemClicked(plain, 1);
    EXPECT_EQ(list.editor->validator(), &own) << "a column's own validator comes first";
    // Without a column validator the type of the value decides: unsigned numbers get a validator
    // of their own, and strings get none.
    EXPECT_EQ(list.defaultValidator(QMetaType::ULongLong), list.uintValidator);
    EXPECT_EQ(list.defaultValidator(QMetaType::QString), nullptr);
}

// Null means there is nothing to drag, either because no row is selected or because the selected
// one does not allow it. In a mixed selection the rows that cannot be dragged are left out. The
// caller owns the result, hence the unique_ptr.
TEST(DragListTree, DragObjectTakesTheSelectedDraggableRows)
{
    TestList list;
    EXPECT_EQ(list.dragObject(), nullptr);
    ListItem* a = row(&list, "a");
    ListItem* fixed = row(&list, "fixed");
    fixed->setFlags(fixed->flags() & ~Qt::ItemIsDragEnabled);
    fixed->setSelected(true);
    EXPECT_EQ(list.dragObject(), nullptr);
    a->setSelected(true);
    std::unique_ptr<DragItem> data(list.dragObject());
    ListItemVector rows;
    ASSERT_TRUE(DragItem::decode(data.get(), rows));
    EXPECT_EQ(rows, ListItemVector{a});
}
