// The current collection: opening and counting, categories, items, tags,
// folder import, and items that outlive their collection.
#include "LibraryFiles.h"
#include "support/LogCapture.h"

#include "core/Fio.h"
#include "library/LibraryCollection.h"
#include "patterns/Surface.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <memory>
#include <random>

namespace {

// An item kind whose save always fails.
class BrokenItem : public CollectionItem {
public:
    // Claims a known type, so that the failing save() is what makes the collection refuse it.
    const char* itemType() const override { return "Pattern"; }
    bool save(Fio*, Fio*) const override { return false; }
    bool loadHeader(Fio*) override { return true; }
    bool loadDetail(Fio*) override { return true; }
    bool unloadDetail() override { return true; }
};

class CollectionTest : public ::testing::Test {
protected:
    // The current collection is held by the class and would live on into the next test. TearDown
    // runs before the fixture's members are destroyed, so the file is closed while its folder
    // still exists.
    void TearDown() override { LibraryCollection::closeCurrent(); }

    // Opens with creation allowed. EXPECT is used because the ASSERT macros return without a value
    // and cannot stand in a function that returns one.
    LibraryCollection* openNew(const QString& name = "My Patterns.mpn5")
    {
        LibraryCollection* c = LibraryCollection::open(files.url(name), true);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // item() hands out a new object that the caller owns, hence the unique_ptr. The type is
    // checked before the cast because item() returns only the base class.
    std::unique_ptr<Pattern> pattern(LibraryCollection* c, int id)
    {
        CollectionItem* item = c->item(id);
        EXPECT_TRUE(item && item->itemIsA("Pattern"));
        return std::unique_ptr<Pattern>(static_cast<Pattern*>(item));
    }

    LibraryFiles files;
};

// -1 means that no detail is loaded; the tests use heights above zero, so the two cannot be
// confused.
float firstHeight(const Pattern& p)
{
    return p.body && p.body->grid ? p.body->cell(0, 0) : -1.0f;
}

} // namespace

TEST_F(CollectionTest, OpenCountsAndReplaces)
{
    LibraryCollection* a = openNew("a.mpn5");
    // Opening the current URL again gives the same object and raises its count, so each open needs
    // its own close().
    EXPECT_EQ(LibraryCollection::open(files.url("a.mpn5"), false), a);
    EXPECT_EQ(a->openCount(), 2);
    EXPECT_EQ(LibraryCollection::pCol, a);
    a->close();
    a->close();
    {
        LogCapture log;
        // The third close() for two opens is only logged, and the count stays at 0. The object
        // remains current at zero and can be opened again.
        a->close();
        EXPECT_EQ(log.lines(), QStringList({"Collection: Unequal opens and closes!"}));
        EXPECT_EQ(a->openCount(), 0);
    }
    LibraryCollection::open(files.url("a.mpn5"), false);
    LibraryCollection::open(files.url("a.mpn5"), false);
    {
        LogCapture log;
        // Another URL replaces the current collection even though two references are still
        // counted. The old pointer must not be used from here on, and the new collection starts
        // its own count at 1.
        LibraryCollection* b = openNew("b.mpn5");
        EXPECT_EQ(log.lines(), QStringList({"Collection: Open while references = 2"}));
        EXPECT_EQ(LibraryCollection::pCol, b);
        EXPECT_EQ(b->openCount(), 1);
        EXPECT_EQ(b->url(), files.url("b.mpn5"));
    }
    EXPECT_EQ(LibraryCollection::open(files.url("missing.mpn5"), false), nullptr);
    // A failed open still ends the previous collection: b is gone and nothing takes its place.
    EXPECT_EQ(LibraryCollection::pCol, nullptr);
}

TEST_F(CollectionTest, Categories)
{
    LibraryCollection* c = openNew();
    EXPECT_EQ(c->addCategory(0, "Leaves"), 1);
    EXPECT_EQ(c->addCategory(1, "Oak"), 2);
    EXPECT_EQ(c->categoryList(), QList<int>({0, 1, 2}));
    // With a parent given, only its direct children are listed. The root counts among its own
    // because its parent is itself.
    EXPECT_EQ(c->categoryList(0), QList<int>({0, 1}));
    EXPECT_EQ(c->categoryList(1), QList<int>({2}));

    // Only categories looked up by ID are found by name, never the top one.
    EXPECT_EQ(c->findCat(0, "leaves"), -1);
    // Asking for the name by ID is what makes category 1 known to the name search, so the same
    // search that gave -1 above gives 1 below, in either letter case.
    EXPECT_EQ(c->catName(1), "Leaves");
    EXPECT_EQ(c->catName(0), "My Patterns");
    EXPECT_EQ(c->findCat(0, "LEAVES"), 1);
    EXPECT_EQ(c->findCat(0, "My Patterns"), -1);
    // Oak lies below category 1, and the search looks only at direct children.
    EXPECT_EQ(c->findCat(0, "Oak"), -1);
    // This lookup makes category 2 known, which the next search by name needs.
    EXPECT_EQ(c->catParent(2), 1);
    EXPECT_EQ(c->findCat(1, "oak"), 2);
    EXPECT_EQ(c->findCat(7), nullptr);
    EXPECT_EQ(c->catName(7), QString());
    // An unknown ID gives 0, the same answer as for a category directly below the root.
    EXPECT_EQ(c->catParent(7), 0);

    EXPECT_TRUE(c->setCatName(2, "Maple"));
    // Renaming also updates the names already looked up, so the old one is no longer found.
    EXPECT_EQ(c->findCat(1, "oak"), -1);
    EXPECT_EQ(c->catName(2), "Maple");
    EXPECT_TRUE(c->setCatParent(2, 0));
    EXPECT_EQ(c->catParent(2), 0);

    Pattern p = makePattern("leaf", 1);
    ASSERT_GT(c->addItem(&p, 2), 0);
    EXPECT_TRUE(c->deleteCategory(2));
    EXPECT_EQ(c->findCat(2), nullptr);
    EXPECT_EQ(c->itemList(2), QList<int>({p.itemId})) << "items of a deleted category stay";

    // A table without rows starts again at 1.
    EXPECT_TRUE(c->deleteCategory(0));
    EXPECT_TRUE(c->deleteCategory(1));
    EXPECT_EQ(c->addCategory(0, "First"), 1);
}

TEST_F(CollectionTest, CategoryWalksStopAtLoops)
{
    LibraryCollection* c = openNew();
    const int a = c->addCategory(0, "a");
    const int b = c->addCategory(a, "b");
    const int d = c->addCategory(b, "d");
    EXPECT_EQ(c->categoryChain(d), QList<int>({d, b, a, 0}));
    // Closes a ring: a now lies below d, d below b and b below a. setCatParent() accepts this, so
    // the walks must guard themselves.
    ASSERT_TRUE(c->setCatParent(a, d));
    // The walk ends before it would repeat a category, giving d, b, a and no root, since the ring
    // never reaches it.
    EXPECT_EQ(c->categoryChain(d), QList<int>({d, b, a}));
    EXPECT_EQ(c->categoryChain(99), QList<int>());
}

TEST_F(CollectionTest, AddCategoryFailureIsMinusOne)
{
    openNew();
    // The file has to exist before a read-only open. Closing in between lets that open start with
    // a new collection instead of the writable one.
    LibraryCollection::closeCurrent();
    LibraryCollection* ro = LibraryCollection::open(files.url("My Patterns.mpn5"), false, true);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ro->addCategory(0, "x"), -1);
    Pattern p = makePattern("p", 1);
    // Items fail with 0 and categories with -1. Item IDs start at 1, which leaves 0 free, while
    // category 0 is the root.
    EXPECT_EQ(ro->addItem(&p, 0), 0);
    EXPECT_EQ(p.collection.get(), nullptr);
    // A writable open of the same URL makes the same object writable.
    EXPECT_EQ(LibraryCollection::open(files.url("My Patterns.mpn5"), false), ro);
    EXPECT_EQ(ro->addCategory(0, "x"), 1);
}

TEST_F(CollectionTest, ItemsAreStoredListedLoadedAndRenamed)
{
    LibraryCollection* c = openNew();
    Pattern oak = makePattern("Oak", 10);
    oak.itemDesc = "a leaf";
    EXPECT_EQ(c->addItem(&oak, 0), 1);
    EXPECT_EQ(oak.itemId, 1);
    EXPECT_EQ(oak.collection.get(), c);
    Pattern elm = makePattern("Elm", 20);
    EXPECT_EQ(c->addItem(&elm, 0), 2);
    EXPECT_EQ(c->itemList(), QList<int>({1, 2}));
    EXPECT_EQ(c->itemList(0), QList<int>({1, 2}));

    auto read = pattern(c, 1);
    EXPECT_EQ(read->itemName, "Oak");
    EXPECT_EQ(read->itemDesc, "a leaf");
    EXPECT_EQ(read->name, "Oak");
    EXPECT_EQ(read->collection.get(), c);
    // Compared as text with milliseconds, the precision in which dates are stored.
    EXPECT_EQ(read->dateCreated.toString(Qt::ISODateWithMs), oak.dateCreated.toString(Qt::ISODateWithMs));
    // An item that was never changed may have no change date or one equal to its creation date,
    // but not a different one.
    EXPECT_FALSE(read->dateChanged.isValid() && read->dateChanged != read->dateCreated);
    EXPECT_EQ(firstHeight(*read), -1.0f) << "only the header is read";
    ASSERT_TRUE(read->itemLoadDetail());
    EXPECT_EQ(firstHeight(*read), firstHeight(oak));

    // The setters write to the row themselves: the item read next shows the name, description and
    // category without a call to updateItem().
    read->setItemName("Oak leaf", true);
    read->setItemDesc("renamed");
    read->setItemCat(5);
    auto again = pattern(c, 1);
    EXPECT_EQ(again->itemName, "Oak leaf");
    EXPECT_EQ(again->itemDesc, "renamed");
    EXPECT_EQ(again->categoryId, 5);
    // Renames by ID alone, without an item object.
    EXPECT_TRUE(c->renameItem(2, "Elm bark"));
    EXPECT_EQ(pattern(c, 2)->itemName, "Elm bark");

    // The highest ID is handed out again once its row is gone.
    EXPECT_TRUE(c->deleteItem(2));
    Pattern ash = makePattern("Ash", 30);
    EXPECT_EQ(c->addItem(&ash, 0), 2);
    // Item 1 was moved to category 5 above, so it goes, while item 2 in category 0 stays.
    EXPECT_TRUE(c->deleteItembyCategory(5));
    EXPECT_EQ(c->itemList(), QList<int>({2}));
    EXPECT_EQ(c->item(1), nullptr);
}

TEST_F(CollectionTest, FailedSaveWritesNoRow)
{
    LibraryCollection* c = openNew();
    BrokenItem broken;
    EXPECT_EQ(c->addItem(&broken, 0), 0);
    // A refused item stays as it was, with no ID and no collection.
    EXPECT_EQ(broken.itemId, 0);
    EXPECT_EQ(broken.collection.get(), nullptr);
    EXPECT_TRUE(c->itemList().isEmpty());
    // Braces are needed: with round brackets this line would declare a function.
    Pattern empty{QString()};
    EXPECT_EQ(c->addItem(&empty, 0), 0) << "a pattern without data does not save";
}

TEST_F(CollectionTest, UpdateKeepsTheRowWhenSaveFailsAndTheDetailWhenUnread)
{
    LibraryCollection* c = openNew();
    Pattern oak = makePattern("Oak", 10);
    ASSERT_EQ(c->addItem(&oak, 0), 1);
    auto read = pattern(c, 1);
    // Only the header of this item has been read. updateItem() has to fetch the detail before
    // saving, or the stored heights would be lost.
    read->itemDesc = "header only";
    ASSERT_TRUE(c->updateItem(read.get()));
    auto back = pattern(c, 1);
    EXPECT_EQ(back->itemDesc, "header only");
    ASSERT_TRUE(back->itemLoadDetail());
    EXPECT_EQ(firstHeight(*back), 10.0f) << "the detail was read before it was rewritten";

    const QVariant header = c->database()->getFieldByID(1, "Item", "Header");
    BrokenItem broken;
    // The broken item is tied to row 1 by hand, because addItem() would refuse it.
    broken.collection = c;
    broken.itemId = 1;
    broken.itemName = "broken";
    EXPECT_FALSE(c->updateItem(&broken));
    EXPECT_EQ(c->database()->getFieldByID(1, "Item", "Header"), header);
    // Neither the header nor the name may change when save() fails, so the row still says "Oak"
    // and not "broken".
    EXPECT_EQ(pattern(c, 1)->itemName, "Oak");
}

TEST_F(CollectionTest, LookupsByName)
{
    LibraryCollection* c = openNew();
    // Makes items 1, 2 and 3 in categories 3, 4 and 3. By name alone the highest ID wins (3);
    // within category 3 the candidates are 1 and 3, and the lowest wins (1).
    for (int category : {3, 4, 3}) {
        Pattern p = makePattern("Rose", float(category));
        c->addItem(&p, category);
    }
    std::unique_ptr<CollectionItem> highest(c->item(QString("Rose")));
    ASSERT_NE(highest, nullptr);
    EXPECT_EQ(highest->itemId, 3);
    std::unique_ptr<CollectionItem> lowest(c->item("Rose", 3));
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->itemId, 1);
    EXPECT_EQ(c->item("Rose", 9), nullptr);
    EXPECT_EQ(c->item(QString("Tulip")), nullptr);
}

TEST_F(CollectionTest, RowsTurnIntoTheirKindOrNothing)
{
    LibraryCollection* c = openNew();
    LibraryCollectionDB* db = c->database();
    QBuffer buffer;
    {
        // The writer lives in its own scope, so it is finished before the buffer's bytes are
        // encoded.
        Fio fio(buffer, Fio::Write);
        Surface texture(Surface::TypeTexture);
        ASSERT_TRUE(texture.save(&fio, nullptr));
    }
    const QString header = Database::binaryEncode(buffer.data());
    struct Row {
        int id;
        const char* type;
        QString header;
        bool made;
    };
    // The type decides whether an item is made: an unknown one and one in the wrong letter case
    // give null. A header that is unreadable or empty does not prevent it.
    const Row rows[] = {
        {1, "Texture", header, true},     {2, "Extrude", header, false}, {3, "pattern", header, false},
        {4, "Pattern", "not text", true}, {5, "Material", "", true},
    };
    for (const Row& row : rows)
        ASSERT_TRUE(db->insert("Item", {{"ID", row.id}, {"Type", row.type}, {"Header", row.header},
                                        {"Name", "n"}, {"DateCreated", ""}, {"CategoryID", 2}}));
    for (const Row& row : rows) {
        std::unique_ptr<CollectionItem> item(c->item(row.id));
        EXPECT_EQ(item != nullptr, row.made) << row.type;
        if (!item)
            continue;
        // Name and category come from the row's columns, so they are right even where the header
        // could not be read.
        EXPECT_EQ(item->itemName, "n");
        EXPECT_EQ(item->categoryId, 2);
        // An empty creation date falls back to midnight on 1 January 2000, and a change date that
        // was never stored follows it.
        EXPECT_EQ(item->dateCreated, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        EXPECT_EQ(item->dateChanged, item->dateCreated);
    }
    std::unique_ptr<CollectionItem> texture(c->item(1));
    EXPECT_TRUE(texture->itemIsA("Texture"));
}

TEST_F(CollectionTest, Tags)
{
    LibraryCollection* c = openNew();
    c->setTag("version", "5");
    c->setTag("owner", "me");
    c->setTag("version", "6");
    // Setting "version" twice leaves one tag of that name, so there are two and not three.
    EXPECT_EQ(c->tagList().size(), 2);
    EXPECT_EQ(c->getTag("version"), "6");
    EXPECT_EQ(c->getTag("missing"), QString());
    const QPair<QString, QString> last = c->getTag(c->tagList().last());
    // The replaced tag is now the last one, although "version" was first set before "owner".
    EXPECT_EQ(last, qMakePair(QString("version"), QString("6")));
    EXPECT_EQ(c->getTag(99), qMakePair(QString(), QString()));
}

TEST_F(CollectionTest, PopulateReadsAFolderTree)
{
    QDir top = files.dir();
    ASSERT_TRUE(top.mkpath("lib/Leaves/Oak"));
    ASSERT_TRUE(top.mkpath("lib/.hidden"));
    // The stored name differs from the file name, to show which one is used. The expected "Acorn"
    // is the file name up to its first dot, and the suffix is accepted in capitals.
    ASSERT_TRUE(makePattern("stored name", 1).save(files.path("lib/Leaves/Acorn.small.v2.PTN")));
    ASSERT_TRUE(makePattern("x", 2).save(files.path("lib/Leaves/Oak/Twig.ptn")));
    ASSERT_TRUE(makePattern("x", 3).save(files.path("lib/.hidden/Secret.ptn")));
    QFile other(files.path("lib/readme.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // The link leads from the deepest folder back to the top, so a walk that followed it would go
    // round in circles.
    QFile::link(files.path("lib"), files.path("lib/Leaves/Oak/loop"));

    LibraryCollection* c = openNew();
    EXPECT_FALSE(c->populate(files.path("absent")));
    ASSERT_TRUE(c->populate(files.path("lib")));
    // Entry 0 of this list is the root itself, so the first imported category is entry 1.
    const int leaves = c->categoryList(0).value(1);
    EXPECT_EQ(c->catName(leaves), "Leaves");
    const QList<int> oak = c->categoryList(leaves);
    ASSERT_EQ(oak.size(), 1);
    EXPECT_EQ(c->catName(oak[0]), "Oak");
    EXPECT_TRUE(c->categoryList(oak[0]).isEmpty()) << "a link back up the tree is not followed";
    const QList<int> inLeaves = c->itemList(leaves);
    ASSERT_EQ(inLeaves.size(), 1);
    EXPECT_EQ(pattern(c, inLeaves[0])->itemName, "Acorn");
    ASSERT_EQ(c->itemList(oak[0]).size(), 1);
    EXPECT_EQ(pattern(c, c->itemList(oak[0])[0])->itemName, "Twig");
    EXPECT_EQ(c->itemList().size(), 2) << "hidden folders and other files are passed over";
}

TEST_F(CollectionTest, AnItemOfAReplacedCollectionFailsCleanly)
{
    LibraryCollection* a = openNew("a.mpn5");
    Pattern oak = makePattern("Oak", 1);
    ASSERT_EQ(a->addItem(&oak, 0), 1);
    std::unique_ptr<CollectionItem> fromA(a->item(1));
    ASSERT_NE(fromA, nullptr);

    LibraryCollection* b = openNew("b.mpn5");
    Pattern elm = makePattern("Elm", 2);
    // Elm gets the same ID in b that Oak had in a. A write that went by ID alone would therefore
    // hit the wrong item.
    ASSERT_EQ(b->addItem(&elm, 0), 1);
    // The item's link to its collection turns null when the collection is replaced, which is what
    // lets the calls below fail instead of reaching a deleted object.
    EXPECT_EQ(fromA->collection.get(), nullptr);
    EXPECT_FALSE(fromA->itemLoadDetail());
    // Without a collection the setters have no row to write to, and Elm is checked below to be
    // unchanged.
    fromA->setItemName("Written into b?", true);
    fromA->setItemDesc("no");
    EXPECT_FALSE(b->loadDetail(fromA.get()));
    EXPECT_FALSE(b->updateItem(fromA.get()));
    auto inB = pattern(b, 1);
    EXPECT_EQ(inB->itemName, "Elm");
    EXPECT_EQ(inB->itemDesc, QString());
}

TEST_F(CollectionTest, DamagedHeaderAndDetailTextsNeverCrash)
{
    LibraryCollection* c = openNew();
    Pattern oak = makePattern("Oak", 1);
    ASSERT_EQ(c->addItem(&oak, 0), 1);
    LibraryCollectionDB* db = c->database();
    const QString header = db->getFieldByID(1, "Item", "Header").toString();
    const QString detail = db->getFieldByID(1, "Item", "Detail").toString();
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Exactly 64 characters, matching the index range of random() % 64 below.
    const QString alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";
    auto mutate = [&](QString text) {
        switch (random() % 4) {
        case 0: // truncate, keeping the length 1 mod 4
            // For a text of 101 characters the factor is 0 to 25, which gives lengths 1, 5, 9 and
            // so on up to 101, so the text can also stay whole.
            text.truncate(1 + 4 * int(random() % (text.size() / 4 + 1)));
            break;
        case 1: // random characters
            // The limit is drawn anew on each pass: at least one character is replaced and at most
            // eight. The index starts at 1, which keeps the first character.
            for (int i = 0; i < 1 + int(random() % 8); ++i)
                text[1 + random() % (text.size() - 1)] = alphabet[random() % 64];
            break;
        case 2: { // random bytes of a random length
            QByteArray junk(int(random() % 200), Qt::Uninitialized);
            for (char& b : junk)
                b = char(random());
            // The junk is encoded properly, so the damage lies in the decoded bytes and not in the
            // text form. The length can be zero.
            text = Database::binaryEncode(junk);
            break;
        }
        default: // a run of the text repeated
            // Keeps the first character and repeats the next 40 up to four times; with zero
            // repeats only that first character is left.
            text = text.left(1) + text.mid(1, 40).repeated(int(random() % 5));
        }
        return text;
    };
    // One transaction for all rounds: the rows are read back on the same
    // connection, and nothing waits for the disk.
    ASSERT_TRUE(db->connection().transaction());
    for (int round = 0; round < 300; ++round) {
        // Each type gets its own fresh damage, made from the undamaged texts, so it does not add
        // up over the rounds. As "Texture" the row also feeds pattern data to the wrong reader.
        for (const char* type : {"Pattern", "Texture"}) {
            ASSERT_TRUE(db->updateByID(
                "Item", {{"Type", type}, {"Header", mutate(header)}, {"Detail", mutate(detail)}}, 1));
            std::unique_ptr<CollectionItem> item(c->item(1));
            // However damaged the header is, an item of a known type is still made.
            ASSERT_NE(item, nullptr);
            // The result is ignored, since damaged detail may load or fail; what counts is that
            // the call returns.
            item->itemLoadDetail();
        }
    }
    db->connection().rollback();
}
