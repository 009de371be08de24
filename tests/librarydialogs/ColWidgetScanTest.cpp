// Folder walks, collection files and the folder index cache of the browser.
#include "BrowserFixture.h"

#include "library/FolderIndex.h"

#include <QDataStream>
#include <QDateTime>
#include <QtEndian>

TEST_F(BrowserFixture, PatternsThreeLevelsBelowShowAFolderFourDoNot)
{
    // Counted from the listed folder, d is three levels down and e is four. The walk stops looking
    // before e, so Far seems to hold no patterns.
    writePattern("lib/Near/b/c/d/x.ptn", "x");
    writePattern("lib/Far/b/c/d/e/x.ptn", "x");
    walk("lib");
    EXPECT_TRUE(folderNames().contains("Near"));
    EXPECT_FALSE(folderNames().contains("Far"));
}

TEST_F(BrowserFixture, NumberedDuplicateOfAFolderIsHidden)
{
    writePattern("lib/02_Shells/a.ptn", "a");
    writePattern("lib/Shells/b.ptn", "b");
    writePattern("lone/02_Shells/a.ptn", "a");
    walk("lib");
    // The number prefix is dropped for display, so both folders would read "Shells". The one
    // without a number wins; when the numbered folder stands alone it is listed under the short
    // name but keeps its real path.
    EXPECT_EQ(folderNames(), QStringList({"Shells"}));
    ASSERT_EQ(browser->folderPaths.size(), 1u);
    EXPECT_EQ(browser->folderPaths.begin()->second, path("lib/Shells"));

    // A walk adds to the list and the map without emptying them, so the results of the first must
    // be cleared by hand.
    browser->itemList->clear();
    browser->folderPaths.clear();
    walk("lone");
    EXPECT_EQ(folderNames(), QStringList({"Shells"}));
    EXPECT_EQ(browser->folderPaths.begin()->second, path("lone/02_Shells"));
}

TEST_F(BrowserFixture, FolderWithOnlySubfoldersHasNoExpanderOfItsOwn)
{
    writePattern("lib/Top/Sub/a.ptn", "a");
    walk("lib");
    ColWidgetItem* top = entryNamed("Top");
    ColWidgetItem* sub = entryNamed("Sub");
    ASSERT_TRUE(top && sub);
    EXPECT_EQ(sub->parent(), top);
    // Top has no patterns of its own to load, so it is not marked as waiting. Sub is, and since
    // its rows do not exist until it is opened, its arrow has to be forced: Qt shows none for a
    // row without children.
    EXPECT_FALSE(browser->unexpandedFolders.contains(top->id.key));
    EXPECT_TRUE(browser->unexpandedFolders.contains(sub->id.key));
    EXPECT_EQ(sub->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

TEST_F(BrowserFixture, SupersededAndOldCollectionFilesAreNotListed)
{
    auto makeCollection = [this](const QString& relative, const QString& category) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path(relative)), true);
        // ASSERT_NE leaves only the lambda, not the test, and it compiles here because the lambda
        // returns nothing.
        ASSERT_NE(c, nullptr);
        c->addCategory(0, category);
        c->close();
        LibraryCollection::closeCurrent();
    };
    // In "a" a folder with the collection's name takes its place. In "b" the .mpn5 file replaces
    // the .mpn file of the same name, and favorites.mpn is left out although it has no newer twin.
    makeCollection("a/My Patterns.mpn5", "FromA5");
    writePattern("a/My Patterns/p.ptn", "p");
    makeCollection("b/My Patterns.mpn5", "FromB5");
    makeCollection("b/My Patterns.mpn", "FromBOld");
    makeCollection("b/favorites.mpn", "FromFavorites");
    makeCollection("b/Other.mpn5", "FromOther");
    walk("a");
    walk("b");
    const QStringList names = folderNames();
    EXPECT_FALSE(names.contains("FromA5"));
    EXPECT_TRUE(names.contains("My Patterns"));
    EXPECT_TRUE(names.contains("FromB5"));
    EXPECT_FALSE(names.contains("FromBOld"));
    EXPECT_FALSE(names.contains("FromFavorites"));
    EXPECT_TRUE(names.contains("FromOther"));
}

TEST_F(BrowserFixture, OnlyTheDefaultCollectionIsWritableAndMaterialsKeepTheirFlags)
{
    // The flag sets the first item only; the second is stored as writable. The mix shows whether a
    // row follows the stored flag or the collection's rule.
    auto makeCollection = [this](const QString& name, bool firstReadOnly) {
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path("lib/" + name)), true);
        ASSERT_NE(c, nullptr);
        const int cat = c->addCategory(0, name + " cat");
        Pattern a = makeTestPattern(name + " a");
        a.readOnly = firstReadOnly;
        Pattern b = makeTestPattern(name + " b");
        b.readOnly = false;
        c->addItem(&a, cat);
        c->addItem(&b, cat);
        c->close();
        LibraryCollection::closeCurrent();
    };
    QDir().mkpath(path("lib"));
    makeCollection("My Patterns.mpn5", true);
    makeCollection("Shop.mpn5", false);
    makeCollection("materials.mpn5", true);
    walk("lib");
    // The rule overrides the stored flags both ways: "My Patterns.mpn5 a" is stored read-only and
    // listed as writable, while "Shop.mpn5 b" is stored writable and listed as read-only.
    struct Case {
        const char* name;
        bool readOnly;
    } cases[] = {{"My Patterns.mpn5 cat", false}, {"My Patterns.mpn5 a", false}, {"My Patterns.mpn5 b", false},
                 {"Shop.mpn5 cat", true},         {"Shop.mpn5 b", true},        {"materials.mpn5 cat", true}};
    for (const Case& c : cases) {
        ColWidgetItem* e = entryNamed(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->readOnly, c.readOnly) << c.name;
    }
    // Materials items keep the flag they are read with, whatever the
    // collection's own rule would say.
    LibraryCollection* m = LibraryCollection::open(QUrl::fromLocalFile(path("lib/materials.mpn5")), false);
    ASSERT_NE(m, nullptr);
    for (int id : m->itemList()) {
        // The item returned by the collection belongs to the caller, so it is held in a
        // unique_ptr.
        std::unique_ptr<CollectionItem> stored(m->item(id));
        ColWidgetItem* e = entryNamed(stored->itemName);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->readOnly, stored->readOnly) << qPrintable(stored->itemName);
    }
    m->close();
}

TEST_F(BrowserFixture, ItemEntriesFollowTheTypeFilter)
{
    LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path("Shop.mpn5")), true);
    ASSERT_NE(c, nullptr);
    Pattern a = makeTestPattern("a");
    c->addItem(&a, 0);
    c->close();
    browser->setType("Texture");
    // A scan that finds nothing of the wanted type still succeeds. False is what the missing file
    // at the end gives.
    ASSERT_TRUE(browser->scanCollection(QUrl::fromLocalFile(path("Shop.mpn5")), noStop, browser->itemList));
    EXPECT_EQ(browser->itemList->topLevelItemCount(), 0);
    browser->setType("Pattern");
    ASSERT_TRUE(browser->scanCollection(QUrl::fromLocalFile(path("Shop.mpn5")), noStop, browser->itemList));
    ASSERT_EQ(browser->itemList->topLevelItemCount(), 1);
    auto* e = static_cast<ColWidgetItem*>(browser->itemList->topLevelItem(0));
    EXPECT_LT(e->id.group, 0);
    // The complement turns a pattern's group back into an index into urls(): -1 gives 0, -2 gives
    // 1.
    EXPECT_EQ(browser->urls().at(~e->id.group), QUrl::fromLocalFile(path("Shop.mpn5")));
    EXPECT_FALSE(browser->scanCollection(QUrl::fromLocalFile(path("missing.mpn5")), noStop, browser->itemList));
}

TEST_F(BrowserFixture, LinkToAParentFolderEndsTheWalk)
{
    writePattern("lib/Loop/a.ptn", "a");
    // Followed blindly, this link would lead from lib to Loop and back to lib without end. The
    // second link points to a folder that is already listed and must not add another row for it.
    ASSERT_TRUE(QFile::link(path("lib"), path("lib/Loop/back")));
    ASSERT_TRUE(QFile::link(path("lib/Loop"), path("lib/Again")));
    walk("lib");
    EXPECT_EQ(folderNames(), QStringList({"Loop"}));
}

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be64(qint64 v)
{
    QByteArray b(8, 0);
    qToBigEndian(v, b.data());
    return b;
}

// The prefix counts bytes, not characters: "oak.ptn" has 7 characters and gets a length of 14.
// This is how QDataStream writes a QString that is not null.
QByteArray utf16String(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return be32(quint32(b.size())) + b;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class FolderIndexTest : public BrowserFixture {
protected:
    // Walks the library again and opens the folder, which fills in its rows and brings its index
    // file up to date. The walk adds rows, so a caller expanding a second time must clear the list
    // first or may be handed the old row. Returns null if the folder is not listed.
    ColWidgetItem* expand(const QString& folderName)
    {
        walk("lib");
        ColWidgetItem* folder = entryNamed(folderName);
        EXPECT_NE(folder, nullptr);
        if (folder)
            folder->setExpanded(true);
        return folder;
    }
    QString indexPath() const { return path("lib/Leaves/.ptnindex"); }
};

TEST_F(FolderIndexTest, OneEntryFileHasTheLayoutByteForByte)
{
    writePattern("lib/Leaves/oak.ptn", "Oak Leaf");
    ColWidgetItem* folder = expand("Leaves");
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_EQ(folder->child(0)->text(0), "Oak Leaf");

    const QByteArray bytes = readFile(indexPath());
    const qint64 mtime = QFileInfo(path("lib/Leaves/oak.ptn")).lastModified().toMSecsSinceEpoch();
    // The order is magic, version 2, entry count, then file name, modification time in
    // milliseconds, pattern name and flag byte. The picture follows with its own length. Its bytes
    // depend on the PNG encoder, so they are checked by length, signature and decoding instead of
    // being compared.
    QByteArray expected = QByteArray("PTNC") + be32(2) + be32(1) + utf16String("oak.ptn") + be64(mtime) +
                          utf16String("Oak Leaf") + QByteArray(1, '\0');
    ASSERT_GT(bytes.size(), expected.size() + 4);
    EXPECT_EQ(bytes.left(expected.size()).toHex(), expected.toHex());
    const QByteArray tail = bytes.mid(expected.size());
    const quint32 pngLength = qFromBigEndian<quint32>(tail.constData());
    ASSERT_EQ(tail.size(), 4 + qint64(pngLength)) << "nothing after the last entry";
    EXPECT_TRUE(tail.mid(4).startsWith("\x89PNG"));
    EXPECT_FALSE(QImage::fromData(tail.mid(4), "PNG").isNull());
}

TEST_F(FolderIndexTest, FreshEntriesAreTrustedAndTheFileLeftAlone)
{
    writePattern("lib/Leaves/oak.ptn", "Oak Leaf");
    expand("Leaves");
    // A cache entry under another name for the same file shows that the
    // second expansion reads the cache instead of the file.
    FolderIndex index = FolderIndexFile::read(path("lib/Leaves"), false);
    // Only the name changes. The modification time still matches the file, so the entry counts as
    // fresh and the false name is shown.
    index["oak.ptn"].name = "Cached Name";
    ASSERT_TRUE(FolderIndexFile::write(path("lib/Leaves"), index));
    const QByteArray before = readFile(indexPath());
    browser->itemList->clear();
    ColWidgetItem* folder = expand("Leaves");
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_EQ(folder->child(0)->text(0), "Cached Name");
    EXPECT_EQ(readFile(indexPath()), before);
}

TEST_F(FolderIndexTest, StaleRenamedAndOlderEntriesAreRebuilt)
{
    writePattern("lib/Leaves/oak.ptn", "Oak Leaf");
    writePattern("lib/Leaves/elm.ptn", "Elm Leaf");
    expand("Leaves");

    struct Case {
        const char* what;
        std::function<void(FolderIndex&)> damage;
    } cases[] = {
        {"one millisecond off", [](FolderIndex& i) { i["oak.ptn"].mtime += 1; i["oak.ptn"].name = "Stale"; }},
        {"entry of a renamed file", [](FolderIndex& i) {
             // Moving the entry leaves oak.ptn without one and old-oak.ptn without a file. The
             // first must be read from disk again and the second dropped, while elm.ptn is
             // unaffected.
             FolderIndexEntry e = i.take("oak.ptn");
             e.fileName = "old-oak.ptn";
             e.name = "Stale";
             i.insert(e.fileName, e);
         }},
    };
    for (const Case& c : cases) {
        FolderIndex index = FolderIndexFile::read(path("lib/Leaves"), false);
        c.damage(index);
        ASSERT_TRUE(FolderIndexFile::write(path("lib/Leaves"), index));
        browser->itemList->clear();
        ColWidgetItem* folder = expand("Leaves");
        QStringList names;
        for (int i = 0; i < folder->childCount(); ++i)
            names << folder->child(i)->text(0);
        EXPECT_EQ(names, QStringList({"Elm Leaf", "Oak Leaf"})) << c.what;
        const FolderIndex rewritten = FolderIndexFile::read(path("lib/Leaves"), false);
        EXPECT_EQ(rewritten.keys(), QStringList({"elm.ptn", "oak.ptn"})) << c.what;
        EXPECT_EQ(rewritten["oak.ptn"].name, "Oak Leaf") << c.what;
    }

    // A version 1 file is ignored and replaced.
    QByteArray old = readFile(indexPath());
    // The version is stored big-endian in bytes 4 to 7, so its value sits in byte 7, and this
    // turns 2 into 1.
    old[7] = 1;
    {
        // The inner scope closes the file, so the bytes are on disk before the index is read
        // again.
        QFile f(indexPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    }
    EXPECT_TRUE(FolderIndexFile::read(path("lib/Leaves"), false).isEmpty());
    browser->itemList->clear();
    expand("Leaves");
    EXPECT_EQ(readFile(indexPath()).mid(4, 4), be32(2));
    EXPECT_EQ(FolderIndexFile::read(path("lib/Leaves"), false).size(), 2);
}

TEST(FolderIndexFileTest, DamagedFilesGiveWhatWasReadBeforeTheDamage)
{
    FolderIndex index;
    for (const char* name : {"a.ptn", "b.ptn"}) {
        FolderIndexEntry e;
        e.fileName = name;
        e.mtime = 1234567890123;
        e.name = QString(name).toUpper();
        e.flag = 0;
        e.png = QByteArray("not a png");
        index.insert(e.fileName, e);
    }
    const QByteArray bytes = FolderIndexFile::encode(index);
    EXPECT_EQ(FolderIndexFile::decode(bytes, true).size(), 2);
    // The header takes 12 bytes and an entry 50, so the whole is 112 bytes. The cuts fall in the
    // magic, in the count, right after the header, inside the first file name and one byte before
    // the end. Just the last leaves a complete entry, a.ptn.
    for (int cut : {0, 3, 11, 12, 20, int(bytes.size()) - 1}) {
        const FolderIndex partial = FolderIndexFile::decode(bytes.left(cut), true);
        EXPECT_LE(partial.size(), 1) << cut;
    }
    EXPECT_EQ(FolderIndexFile::decode(bytes.left(bytes.size() - 1), true).keys(), QStringList({"a.ptn"}));
    // A length that claims more bytes than are left allocates nothing.
    QByteArray huge = bytes.left(12) + be32(0x7FFFFFF0) + QByteArray(8, 'x');
    EXPECT_TRUE(FolderIndexFile::decode(huge, true).isEmpty());
    // The decoded thumbnail of a bad PNG is null: such an entry is stale.
    EXPECT_TRUE(FolderIndexFile::decode(bytes, false)["a.ptn"].image.isNull());
    QByteArray flagged = bytes;
    // Skips the header, the file name with its length, the time, and the pattern name with its
    // length: 48 bytes in all. The two names have 5 characters each, hence 10 bytes.
    const int flagAt = 12 + 4 + 10 + 8 + 4 + 10;
    flagged[flagAt] = char(7);
    // The stored 7 comes back as 1, so the byte is read as yes or no and not as a number.
    EXPECT_EQ(FolderIndexFile::decode(flagged, true)["a.ptn"].flag, 1);
}

TEST_F(BrowserFixture, ShippedFolderListsFromTheBuiltInIndex)
{
    writePattern("data/Shells/real.ptn", "On Disk");
    QImage thumb(8, 8, QImage::Format_RGB32);
    thumb.fill(Qt::blue);
    // Just the first entry lies directly in Shells; the second is a level deeper and the third in
    // another folder. The file real.ptn on disk must not appear either, since the index stands in
    // for the folder's contents.
    ColWidget::shippedIndex() = {{"Shells/one.ptn", "Shipped One", thumb},
                                 {"Shells/deeper/two.ptn", "Deeper", thumb},
                                 {"Other/three.ptn", "Elsewhere", thumb}};
    browser->scanDirectory("data", noStop, browser->itemList, true);
    ColWidgetItem* folder = entryNamed("Shells");
    ASSERT_NE(folder, nullptr);
    folder->setExpanded(true);
    // The index is shared by all browsers, so it is emptied before an assertion can end the test.
    // The rows were already made when the folder was expanded.
    ColWidget::shippedIndex().clear();
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_EQ(folder->child(0)->text(0), "Shipped One");
    EXPECT_FALSE(QFile::exists(path("data/Shells/.ptnindex")));
    auto* child = static_cast<ColWidgetItem*>(folder->child(0));
    // No one.ptn exists on disk: the path is put together from the scanned folder, made absolute,
    // and the name in the index.
    EXPECT_EQ(browser->itemPaths[child->id.key], QDir("data").absolutePath() + "/Shells/one.ptn");
}
