// The library item base: write-through of table fields, clones and equality.
#include "patterns/Collection.h"
#include "patterns/CollectionDB.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Runs library items, in the form of Pattern, against an in-memory collection. Each write an item
// sends to its collection's database becomes one line of text, so a test can compare the content
// and the order of the writes at once. The tests attach an item by setting its collection and
// itemId directly, then check which setter calls reach the database. Others cover copies, the loss
// of the collection and the creation time.
class FakeDb : public CollectionDB {
public:
    bool setFieldByID(int id, const QString& table, const QString& column, const QString& value) override
    {
        // Column and value are filled in by one call, so a percent sequence inside the value is
        // not expanded again.
        writes << QStringLiteral("%1 %2 %3=%4").arg(table).arg(id).arg(column, value);
        return true;
    }
    QStringList writes;
};

class FakeCollection : public Collection {
public:
    bool loadDetail(CollectionItem* item) override
    {
        // Counted before the null check, so failed reads count too.
        ++detailReads;
        return item != nullptr;
    }
    CollectionDB* database() override { return &db; }
    FakeDb db;
    int detailReads = 0;
};

} // namespace

TEST(CollectionItem, WritesThroughOnlyChanges)
{
    FakeCollection collection;
    Pattern p("x");
    EXPECT_TRUE(p.readOnly);
    EXPECT_TRUE(p.dateCreated.isValid());
    EXPECT_FALSE(p.dateChanged.isValid());

    // With no collection set, the name still changes in memory although a write is asked for.
    p.setItemName("Rose", true);
    EXPECT_EQ(p.itemName, "Rose");
    EXPECT_FALSE(p.itemLoadDetail()) << "a detached item has no collection to read from";

    p.collection = &collection;
    p.itemId = 7;
    p.setItemName("Leaf", true);
    // The repeated name adds no write, and the false below keeps "Vine" in memory only, so the
    // last name written stays "Leaf".
    p.setItemName("Leaf", true);
    p.setItemName("Vine", false);
    p.setItemCat(3);
    p.setItemCat(3);
    p.setItemDesc("carved");
    EXPECT_EQ(p.itemName, "Vine");
    EXPECT_EQ(collection.db.writes,
              QStringList({"Item 7 Name=Leaf", "Item 7 CategoryID=3", "Item 7 Desc=carved"}));
    EXPECT_TRUE(p.itemLoadDetail());
    EXPECT_EQ(collection.detailReads, 1);
}

TEST(CollectionItem, CloneAndEquality)
{
    std::vector<float> v = {1, 2};
    Pattern a("a", 2, 1, v.data(), 0, 0, 0, 0, 0);
    a.itemName = "Library name";
    std::unique_ptr<CollectionItem> clone(a.itemClone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->itemIsA("Pattern"));
    EXPECT_FALSE(clone->itemIsA(nullptr));
    EXPECT_EQ(clone->itemName, "Library name");
    EXPECT_TRUE(*clone == a);

    Pattern b(a);
    EXPECT_TRUE(a == b);
    // Detaching alone ends equality; no height is edited in between.
    b.detach();
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.itemThumb().size(), QSize(32, 32));
}

TEST(CollectionItem, ForgetsADestroyedCollection)
{
    Pattern p("x");
    auto first = std::make_unique<FakeCollection>();
    p.collection = first.get();
    p.itemId = 4;
    // Copied while the collection is alive, so both references have to notice its end.
    Pattern copy(p);
    first.reset();
    EXPECT_EQ(p.collection.get(), nullptr);
    EXPECT_EQ(copy.collection.get(), nullptr);
    EXPECT_TRUE(p.collection.lost());
    // A reference that was never set also reads null, but only one whose collection was destroyed
    // counts as lost.
    EXPECT_FALSE(Pattern("y").collection.lost());
    EXPECT_FALSE(p.itemLoadDetail());

    // A new collection, possibly at the old address, is not the item's.
    FakeCollection second;
    p.setItemName("Leaf", true);
    EXPECT_TRUE(second.db.writes.isEmpty());
    EXPECT_EQ(second.detailReads, 0);
}

// A new item is stamped with the local time of its making: many in one millisecond share
// it, and one made later (or on another thread) is never stamped with an older time.
TEST(CollectionItem, StampsTheLocalTimeOfItsMaking)
{
    const QDateTime before = QDateTime::currentDateTime();
    Pattern first(QStringLiteral("first"));
    Pattern second(QStringLiteral("second"));
    const QDateTime between = QDateTime::currentDateTime();
    EXPECT_EQ(first.dateCreated.timeSpec(), Qt::LocalTime);
    EXPECT_LE(before, first.dateCreated);
    EXPECT_LE(first.dateCreated, second.dateCreated);
    EXPECT_LE(second.dateCreated, between);

    // Longer than the clock's millisecond step, so the strict comparison below cannot tie.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Pattern later(QStringLiteral("later"));
    EXPECT_GT(later.dateCreated, between);

    QDateTime onThread;
    // The join comes before onThread is read, so the two threads never touch it at the same time.
    std::thread([&] { onThread = Pattern(QStringLiteral("thread")).dateCreated; }).join();
    EXPECT_EQ(onThread.timeSpec(), Qt::LocalTime);
    EXPECT_LE(later.dateCreated, onThread);
    EXPECT_LE(onThread, QDateTime::currentDateTime());
}
