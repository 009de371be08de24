/*
 * Checks list rows from single values up to whole trees: storing and displaying values, arithmetic
 * and comparison on variants, then walking, placing and finding rows, and last streaming and
 * pictures. Value tests use loose rows with a fixed number of values; tree tests build rows on a
 * DragList, which owns them and gives them its three columns. Several tests first set a mark or an
 * old value, so that the later check can tell a real effect from a default. The picture test swaps
 * its own pool into the process-wide place and puts the former one back once its row is gone.
 */
#include "library/dialogs/DragList.h"
#include "library/dialogs/ListItem.h"
#include "library/dialogs/PixmapManager.h"
#include "support/LogCapture.h"

#include <QDataStream>
#include <QIODevice>
#include <QDate>
#include <gtest/gtest.h>

#include <limits>

namespace {

// The caller owns the list and holds it in a unique_ptr. Rows constructed on it, or on one of its
// rows, belong to the tree and go with it, which is why the tests create them with a bare new.
DragList* threeColumnList()
{
    auto* list = new DragList;
    list->setup(QAbstractItemView::SingleSelection, true, QHeaderView::Interactive, "Name", "Count", "Size",
                nullptr);
    return list;
}

} // namespace

TEST(ListItem, ValuesOutsideTheColumnsAreInvalidAndNeverWritten)
{
    // A loose row takes its number of values as first argument, so the valid columns here are 0 to
    // 2.
    ListItem row(3, ListId(0, 1), ListId::null);
    EXPECT_FALSE(row.value(5).isValid());
    EXPECT_FALSE(row.value(-1).isValid());
    EXPECT_TRUE(row.getText(5).isEmpty());

    LogCapture log;
    // A successful write clears the mark, as the next test shows. Setting it first turns it into a
    // witness: still set afterwards, neither call got as far as storing. Column 3 is the first one
    // past the end.
    row.marked = true;
    row.setValue(3, 42);
    row.setValue(-1, 42);
    EXPECT_EQ(row.valueCount(), 3);
    EXPECT_TRUE(row.marked) << "an ignored write changes nothing";
    EXPECT_TRUE(log.contains("outside the row's 3 values"));
}

// One call fills the columns from 0 upward and must reach both the text and the tooltip of a cell.
TEST(ListItem, SetValuesShowsEachValueAndClearsTheMark)
{
    ListItem row(3, ListId(0, 1), ListId::null);
    row.marked = true;
    row.setValues(1, 2, 3);
    EXPECT_EQ(row.text(0), "1");
    EXPECT_EQ(row.text(1), "2");
    EXPECT_EQ(row.text(2), "3");
    EXPECT_EQ(row.data(2, Qt::ToolTipRole).toString(), "3");
    EXPECT_FALSE(row.marked);
}

// Numbers with a fraction get two decimals, dates and times the ISO form, and an invalid variant
// an empty text. Each case gets a new row, so no earlier value can show through.
TEST(ListItem, DisplayTextFollowsTheValueType)
{
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {1234.5, "1234.50"},
        {2.5, "2.50"},
        {QString("Oak leaf"), "Oak leaf"},
        {QDate(2026, 3, 4), "2026-03-04"},
        {QTime(7, 8, 9), "07:08:09"},
        {QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)), "2026-03-04T07:08:09"},
        {qlonglong(-5), "-5"},
        {QVariant(), ""},
    };
    for (const auto& c : cases) {
        ListItem row(1, ListId(0, 1), ListId::null);
        row.setValue(0, c.value);
        EXPECT_EQ(row.text(0), c.text) << c.value.typeName();
    }
}

// The total is the row's own number plus those below it: 1 + 2 + 3 = 6. It replaces the row's
// value and text, while the two leaves, whose totals are their own numbers, stay at 2 and 3.
TEST(ListItem, SumTotalsTheSubtreeAndStoresEachTotal)
{
    std::unique_ptr<DragList> list(threeColumnList());
    auto* row = new ListItem(list.get(), ListId(0, 1), ListId::null);
    auto* a = new ListItem(row, ListId(0, 2), ListId(0, 1));
    auto* b = new ListItem(row, ListId(0, 3), ListId(0, 1));
    row->setValue(1, 1);
    a->setValue(1, 2);
    b->setValue(1, 3);

    const QVariant total = row->sum(1, true);
    // The total keeps the type of the row's own value, here int.
    EXPECT_EQ(total.typeId(), QMetaType::Int);
    EXPECT_EQ(total.toInt(), 6);
    EXPECT_EQ(row->value(1).toInt(), 6);
    EXPECT_EQ(row->text(1), "6");
    EXPECT_EQ(a->value(1).toInt(), 2);
    EXPECT_EQ(b->value(1).toInt(), 3);
}

// The row's own number decides whether there is a total at all: the child's 2 does not stand in
// for it.
TEST(ListItem, SumOfARowWithoutANumberIsInvalid)
{
    std::unique_ptr<DragList> list(threeColumnList());
    auto* row = new ListItem(list.get(), ListId(0, 1), ListId::null);
    auto* a = new ListItem(row, ListId(0, 2), ListId(0, 1));
    a->setValue(1, 2);
    // The 9 gives the cell a text first, so the empty text checked below proves that storing an
    // invalid value wipes what was shown.
    row->setValue(1, 9);
    row->setValue(1, QVariant());

    EXPECT_FALSE(row->sum(1, true).isValid());
    EXPECT_TRUE(row->text(1).isEmpty());

    // QVariant could convert this string to 12; the sum goes by the stored type and not by what is
    // convertible.
    row->setValue(1, QString("12"));
    EXPECT_FALSE(row->sum(1, false).isValid()) << "text is not a number to total";
}

// The second operand is converted to the type of the first before the operation: 7 + 2.9 becomes 7
// + 3 = 10, while 2.5 + 1 stays a double. Results wrap at the limits of that type, so the largest
// int plus 1 is the smallest int, and 0u - 1u is the largest uint. A first operand that is text or
// invalid, or the operation 2, gives an invalid variant.
TEST(ListItem, VariantMathKeepsTheFirstOperandsType)
{
    const struct {
        QVariant a, b;
        int op;
        QVariant expected;
    } cases[] = {
        {7, 2, JaySubtract, 5},
        {7, 2, JayAdd, 9},
        {7, 2, 2, QVariant()},
        {7, 2.9, JayAdd, 10}, // QVariant rounds to the nearest int
        {2.5, 1, JayAdd, 3.5},
        {qlonglong(1) << 40, 1, JayAdd, (qlonglong(1) << 40) + 1},
        {std::numeric_limits<int>::max(), 1, JayAdd, std::numeric_limits<int>::min()},
        {0u, 1u, JaySubtract, std::numeric_limits<uint>::max()},
        {qulonglong(5), qulonglong(2), JaySubtract, qulonglong(3)},
        {QString("7"), 2, JayAdd, QVariant()},
        {QVariant(), 2, JayAdd, QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant r = variantMath(c.a, c.b, c.op);
        // The type is compared on its own because QVariant's equality converts between numeric
        // types: an int 5 and a qlonglong 5 count as equal.
        EXPECT_EQ(r.typeId(), c.expected.typeId()) << c.a.typeName() << " op " << c.op;
        EXPECT_EQ(r, c.expected) << c.a.typeName() << " op " << c.op;
    }
}

// The extreme pairs catch shortcuts. Subtracting the smallest int from the largest wraps to -1 in
// 32 bits and would turn the order round; 2^40 cut down to an int is 0 and would look equal to 0;
// 2^63 read as signed is negative. The flag reverses text but not numbers: 1.5 against 1.25 stays
// positive with false. Text ignores case, so apple comes before Banana although B has the lower
// character code.
TEST(ListItem, CompareIsAThreeWayComparisonThatCannotOverflow)
{
    const qlonglong big = qlonglong(1) << 40;
    const struct {
        QVariant mine, theirs;
        bool ascending;
        int sign;
    } cases[] = {
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), true, 1},
        {std::numeric_limits<int>::min(), 1, true, -1},
        {big, qlonglong(0), true, 1},
        {-big, qlonglong(0), true, -1},
        {big, big + 1, true, -1},
        {0u, std::numeric_limits<uint>::max(), true, -1},
        {qulonglong(1) << 63, qulonglong(1), true, 1},
        {3, 3, false, 0},
        {1.5, 1.25, false, 1},
        {QDate(2026, 1, 2), QDate(2025, 12, 31), true, 1},
        {QTime(1, 0), QTime(2, 0), true, -1},
        {QString("apple"), QString("Banana"), true, -1},
        {QString("apple"), QString("Banana"), false, 1},
        {QString("Oak"), QString("oak"), true, 0},
    };
    for (const auto& c : cases) {
        ListItem a(1, ListId(0, 1), ListId::null);
        ListItem b(1, ListId(0, 2), ListId::null);
        a.setValue(0, c.mine);
        b.setValue(0, c.theirs);
        const int r = a.compare(&b, 0, c.ascending);
        // Reduces the result to -1, 0 or 1, since callers may rely on the sign but not on the
        // size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.mine.toString().toStdString() << " vs "
                                             << c.theirs.toString().toStdString();
    }
}

// The tree is a with child a1 and grandchild a11, followed by b. nextItem goes depth first: down
// to a child if there is one, else to the next sibling of the nearest ancestor that has one, which
// takes a11 straight to b.
TEST(ListItem, TreeWalking)
{
    std::unique_ptr<DragList> list(threeColumnList());
    auto* a = new ListItem(list.get(), ListId(0, 1), ListId::null);
    auto* a1 = new ListItem(a, ListId(0, 2), ListId(0, 1));
    auto* a11 = new ListItem(a1, ListId(0, 3), ListId(0, 2));
    auto* b = new ListItem(list.get(), ListId(0, 4), ListId::null);

    EXPECT_EQ(a->nextItem(), a1);
    EXPECT_EQ(a1->nextItem(), a11);
    EXPECT_EQ(a11->nextItem(), b);
    EXPECT_EQ(b->nextItem(), nullptr);
    // A null ancestor stands for the list itself, so it holds every row. Otherwise the relation is
    // strict: a row is not its own child.
    EXPECT_TRUE(a11->isChildOf(nullptr));
    EXPECT_TRUE(a11->isChildOf(a));
    EXPECT_FALSE(a->isChildOf(a));
    EXPECT_FALSE(a->isChildOf(a11));
    EXPECT_EQ(a11->indentLevel(), 3) << "two ancestors and the decorated top level";
    list->setRootIsDecorated(false);
    EXPECT_EQ(a11->indentLevel(), 2);
    EXPECT_EQ(a->nextSibling(), b);
    EXPECT_EQ(b->previousSibling(), a);
    EXPECT_EQ(a1->nextSibling(), nullptr);

    // The search starts behind the row it is called on, so b does not find itself.
    b->setSelected(true);
    EXPECT_EQ(a->nextSelected(), b);
    EXPECT_EQ(b->nextSelected(), nullptr);
}

TEST(ListItem, ConstructorsPlaceTheRow)
{
    std::unique_ptr<DragList> list(threeColumnList());
    auto* a = new ListItem(list.get(), ListId(0, 1), ListId::null);
    auto* b = new ListItem(list.get(), ListId(0, 2), ListId::null);
    // The row argument names the one to go behind, so the order becomes a, afterA, b.
    auto* afterA = new ListItem(list.get(), a, ListId(0, 3), ListId::null);
    auto* child = new ListItem(b, ListId(0, 4), ListId(0, 2));
    // child sits below b and cannot be a neighbour at the top level; the new row goes to the front
    // instead of below b.
    auto* first = new ListItem(list.get(), child, ListId(0, 5), ListId::null);
    // A null predecessor means the first place, ahead of the child that is already there.
    auto* beforeChild = new ListItem(b, nullptr, ListId(0, 6), ListId(0, 2));

    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->topLevelItem(0), first) << "a row that is not top-level places it first";
    EXPECT_EQ(list->topLevelItem(1), a);
    EXPECT_EQ(list->topLevelItem(2), afterA);
    EXPECT_EQ(list->topLevelItem(3), b);
    EXPECT_EQ(b->child(0), beforeChild);
    EXPECT_EQ(b->child(1), child);
    EXPECT_EQ(child->valueCount(), 3);
}

// update looks a row up by its id first. Failing that it makes one below the row with the parent
// id, or at the top level when no row has that id.
TEST(ListItem, UpdateFindsOrMakesTheRow)
{
    std::unique_ptr<DragList> list(threeColumnList());
    ListItem* made = ListItem::update(list.get(), ListId(0, 2), ListId(0, 1));
    EXPECT_EQ(made->parent(), nullptr) << "an empty list gets a top-level row";
    EXPECT_EQ(list->topLevelItemCount(), 1);

    // With this parent in place the same parent id as before now leads to a child row. Its values
    // start out invalid.
    auto* parent = new ListItem(list.get(), ListId(0, 1), ListId::null);
    ListItem* child = ListItem::update(list.get(), ListId(0, 3), ListId(0, 1));
    EXPECT_EQ(child->parent(), parent);
    EXPECT_FALSE(child->value(0).isValid());

    made->marked = true;
    // The id is known, so the same row comes back with the new parent id recorded and the mark
    // cleared, even though no row has the id (0, 9).
    EXPECT_EQ(ListItem::update(list.get(), ListId(0, 2), ListId(0, 9)), made);
    EXPECT_EQ(made->parentId, ListId(0, 9));
    EXPECT_FALSE(made->marked);
    EXPECT_EQ(ListItem::update(list.get(), ListId(0, 4), ListId(0, 9))->parent(), nullptr)
        << "an unknown parent gives a top-level row";
}

TEST(ListItem, IdsOrderByGroupThenKey)
{
    // The group outweighs the key: 99 is larger than 0, yet group -1 puts the id first.
    EXPECT_LT(ListId(-1, 99), ListId(0, 0));
    EXPECT_LT(ListId(0, 1), ListId(0, 2));
    EXPECT_EQ(ListId(), ListId::null);
    EXPECT_EQ(ListId::null, ListId(-999999999, -999999999));
}

// What is streamed is the row's address as 8 bytes and not its content, so the result means
// something just within this process and while the row lives.
TEST(ListItem, StreamedAddressRoundTrips)
{
    ListItem row(1, ListId(0, 1), ListId::null);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << &row;
    }
    ASSERT_EQ(bytes.size(), 8);
    QDataStream in(bytes);
    ListItem* back = nullptr;
    in >> back;
    EXPECT_EQ(back, &row);
}

TEST(ListItem, PicturesAreRebuiltFromTheirImageAfterThePoolTakesThemBack)
{
    // The false keeps the cleanup thread from starting; the exact free counts below depend on
    // nobody else taking entries.
    PixmapManager pool(PixmapManager::systemClock, false);
    PixmapManager* previous = PixmapManager::exchangeInstance(&pool);
    {
        // The inner scope destroys the row while this pool is still installed, so its picture goes
        // back to the pool it came from.
        ListItem row(2, ListId(0, 1), ListId::null);
        EXPECT_EQ(row.pixmap(0), nullptr) << "no picture";
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(Qt::green);
        row.setPixmap(0, QPixmap::fromImage(image));

        QPixmap* first = row.pixmap(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->size(), QSize(8, 6));
        EXPECT_EQ(row.pixmap(0), first) << "kept while the pool leaves it";

        // Does by hand what the pool does when it takes an entry back. The row keeps the image, so
        // the next draw can borrow a different entry and fill it again.
        row.clearCachedPixmap(first);
        QPixmap* second = row.pixmap(0);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first) << "a new pool entry";
        EXPECT_EQ(second->toImage().pixelColor(2, 2), QColor(Qt::green));

        EXPECT_EQ(pool.freeCount(), PixmapManager::poolSize - 1) << "the cleared one went back";

        // Replacing the picture with a null one also returns the borrowed entry, which makes the
        // pool full again.
        row.setPixmap(0, QPixmap());
        EXPECT_EQ(row.pixmap(0), nullptr) << "a null picture shows nothing";
        EXPECT_EQ(pool.freeCount(), PixmapManager::poolSize);
    }
    EXPECT_EQ(PixmapManager::exchangeInstance(previous), &pool);
}
