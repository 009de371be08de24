// The database layer and the collection file: opening, the schema, row
// operations by ID, refused names and the conversion of older files.
#include "LibraryFiles.h"
#include "support/LogCapture.h"

#include "library/LibraryCollectionDB.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Ids of every row of a table, as the test's own connection sees them.
QList<QVariantList> rows(const LibraryFiles& files, const QString& file, const QString& statement)
{
    // The rows come from LibraryFiles and not from the database object under test, so what is seen
    // here has reached the file.
    return files.sql(file, {statement});
}

} // namespace

// Covers four refusals: a URL that is not a local file, a missing file without leave to create it,
// a file of zero bytes, and creation combined with read-only.
TEST(Database, RefusedOpensFailWithoutALogLine)
{
    LibraryFiles files;
    // SQLite itself accepts a file of zero bytes as a new, empty database, so openDB() has to
    // refuse it on its own account.
    QFile empty(files.path("empty.mpn5"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Capturing starts after the set-up, so the check for an empty log concerns only the four
    // opens.
    LogCapture log;
    LibraryCollectionDB db;
    EXPECT_FALSE(db.openDB(QUrl("http://example.invalid/x.mpn5"), true));
    EXPECT_FALSE(db.openDB(files.url("missing.mpn5"), false));
    EXPECT_FALSE(db.openDB(files.url("empty.mpn5"), false));
    EXPECT_FALSE(db.openDB(files.url("new.mpn5"), true, true)) << "creation cannot be read-only";
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("|").toStdString();
    // SQLite by default creates a file that is missing, so a refused open must also be shown to
    // leave nothing behind.
    EXPECT_FALSE(QFile::exists(files.path("missing.mpn5")));
}

TEST(Database, CreateBuildsTheSchemaAndTheRootRow)
{
    LibraryFiles files;
    {
        // The inner scope ends the database object before the file is read through another
        // connection.
        LibraryCollectionDB db;
        ASSERT_TRUE(db.openDB(files.url("a.mpn5"), true));
        EXPECT_EQ(db.count("Category"), 1);
        EXPECT_EQ(db.count("Item"), 0);
        EXPECT_EQ(db.count("Tag"), 0);
        // -1 stands for a table without rows. 0 could not, because it is a real ID: the root
        // category has it, as the next line shows.
        EXPECT_EQ(db.lastID("Item"), -1);
        EXPECT_EQ(db.lastID("Category"), 0);
        EXPECT_FALSE(db.createTable("Tag", LibraryCollectionDB::collectionSchema()[2].columns))
            << "an existing table is not made again";
    }
    // The root row names itself as its parent (ID 0, Parent 0), so code that follows parents
    // cannot wait for a missing one to stop.
    EXPECT_EQ(rows(files, "a.mpn5", "SELECT ID, Parent, Name FROM Category"),
              QList<QVariantList>({{0, 0, "My Patterns"}}));
    // The columns exactly as declared, in order.
    for (const Database::Table& table : LibraryCollectionDB::collectionSchema()) {
        QStringList declared;
        for (const QVariantList& row : rows(files, "a.mpn5", "PRAGMA table_info(" + table.name + ")")) {
            QString definition = row[1].toString() + ' ' + row[2].toString();
            if (row[5].toInt() == 1)
                definition += " PRIMARY KEY";
            declared << definition;
        }
        EXPECT_EQ(declared, table.columns) << table.name.toStdString();
    }
}

// Opening a collection that exists with creation allowed (as each start
// opens "My Patterns") keeps its categories and reports no failed insert.
TEST(Database, CreatingOverAnExistingCollectionKeepsItsRootQuietly)
{
    LibraryFiles files;
    {
        LibraryCollectionDB db;
        ASSERT_TRUE(db.openDB(files.url("a.mpn5"), true));
        // The root gets a name that differs from the default, so a second open that wrote the root
        // row again would show.
        ASSERT_TRUE(db.setFieldByID(0, "Category", "Name", "Renamed root"));
    }
    LogCapture log;
    {
        LibraryCollectionDB db;
        ASSERT_TRUE(db.openDB(files.url("a.mpn5"), true));
        EXPECT_EQ(db.count("Category"), 1);
    }
    // SQLite reports a repeated primary key as a failed UNIQUE constraint, so this word in the log
    // would mean that the root was inserted a second time.
    EXPECT_FALSE(log.contains("UNIQUE")) << log.lines().join('\n').toStdString();
    EXPECT_EQ(
        rows(files, "a.mpn5", "SELECT ID, Parent, Name FROM Category"), QList<QVariantList>({{0, 0, "Renamed root"}}));
}

// Both databases are open at the same time. Qt keeps connections by name, so a name made from the
// file name alone would let the second open take over the connection of the first.
TEST(Database, SameNamedFilesInTwoFoldersKeepTheirContents)
{
    LibraryFiles files;
    ASSERT_TRUE(files.dir().mkdir("one"));
    ASSERT_TRUE(files.dir().mkdir("two"));
    LibraryCollectionDB first;
    LibraryCollectionDB second;
    ASSERT_TRUE(first.openDB(files.url("one/My Patterns.mpn5"), true));
    ASSERT_TRUE(second.openDB(files.url("two/My Patterns.mpn5"), true));
    EXPECT_TRUE(first.isOpen());
    // Both rows have the same ID and Name and differ only in Value. A shared connection would show
    // as a failed second insert or as the wrong value.
    EXPECT_TRUE(first.insert("Tag", {{"ID", 1}, {"Name", "folder"}, {"Value", "one"}}));
    EXPECT_TRUE(second.insert("Tag", {{"ID", 1}, {"Name", "folder"}, {"Value", "two"}}));
    EXPECT_EQ(first.getField("Name", "folder", "Tag", "Value").toString(), "one");
    EXPECT_EQ(second.getField("Name", "folder", "Tag", "Value").toString(), "two");
    EXPECT_NE(Database::connectionName(files.path("one/My Patterns.mpn5"), false),
              Database::connectionName(files.path("two/My Patterns.mpn5"), false));
    // A reopen of the same file through another spelling of its path takes
    // the registered connection of that file.
    EXPECT_EQ(Database::connectionName(files.path("one/../one/My Patterns.mpn5"), false),
              Database::connectionName(files.path("one/My Patterns.mpn5"), false));
}

TEST(Database, RowsFieldsAndBoundValues)
{
    LibraryFiles files;
    LibraryCollectionDB db;
    ASSERT_TRUE(db.openDB(files.url("a.mpn5"), true));
    // Pasted into a statement, this text would close the string and drop the table. As a bound
    // value it is stored and found like any other name.
    const QString hostile = "x'); DROP TABLE Item; --";
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    // The row mixes a valid date with an invalid date and a null string; the last two are expected
    // back as NULL.
    ASSERT_TRUE(db.insert("Item", {{"ID", 1}, {"Name", hostile}, {"CategoryID", 3}, {"DateCreated", when},
                                   {"DateChanged", QDateTime()}, {"Desc", QString()}}));
    ASSERT_TRUE(db.insert("Item", {{"ID", 2}, {"Name", "same"}, {"CategoryID", 3}}));
    ASSERT_TRUE(db.insert("Item", {{"ID", 3}, {"Name", "same"}, {"CategoryID", 4}}));
    EXPECT_EQ(db.count("Item"), 3);
    EXPECT_EQ(db.getField("Name", hostile, "Item", "ID").toInt(), 1);
    // Rows 2 and 3 share the name, and the one with ID 3 wins.
    EXPECT_EQ(db.getField("Name", "same", "Item", "ID").toInt(), 3) << "the last matching row";
    EXPECT_FALSE(db.getField("Name", "none", "Item", "ID").isValid());
    EXPECT_TRUE(db.keyExists("Name", "same", "Item"));
    // Key lookups respect case.
    EXPECT_FALSE(db.keyExists("Name", "Same", "Item"));
    // Dates are kept as ISO text with milliseconds, so the 890 ms survive.
    EXPECT_EQ(db.getFieldByID(1, "Item", "DateCreated").toString(), "2021-03-04T05:06:07.890");
    EXPECT_TRUE(db.getFieldByID(1, "Item", "DateChanged").isNull());
    EXPECT_TRUE(db.getFieldByID(1, "Item", "Desc").isNull());
    // A row that does not exist gives an invalid QVariant.
    EXPECT_FALSE(db.getFieldByID(9, "Item", "Name").isValid());
    // The query comes back standing before its first row, so next() must be called before reading,
    // and its false result is how a missing row shows.
    QSqlQuery missing = db.getRecordByID(9, "Item", {"Name"});
    EXPECT_FALSE(missing.next());

    // An empty filter selects the whole table.
    EXPECT_EQ(db.findRecords("Item", QMap<QString, QVariant>()), QList<int>({1, 2, 3}));
    EXPECT_EQ(db.findRecords("Item", "CategoryID", 3), QList<int>({1, 2}));
    // Several fields must all match: category 3 gives rows 1 and 2, the name gives 2 and 3, and
    // only 2 is in both.
    EXPECT_EQ(db.findRecords("Item", {{"CategoryID", 3}, {"Name", "same"}}), QList<int>({2}));
    // The third argument sets the order. Rows 3, 2, 1 have categories 4, 3, 3, and repeated values
    // are kept.
    EXPECT_EQ(db.getIntList("Item", "CategoryID", "ID DESC"), QList<int>({4, 3, 3}));

    EXPECT_TRUE(db.setFieldByID(2, "Item", "Name", hostile + "2"));
    EXPECT_EQ(db.getFieldByID(2, "Item", "Name").toString(), hostile + "2");
    // The value is passed as text, but the column is declared INTEGER, so SQLite converts "7" to a
    // number when storing it.
    EXPECT_TRUE(db.setFieldByID(2, "Item", "CategoryID", "7"));
    EXPECT_EQ(db.getFieldByID(2, "Item", "CategoryID").typeId(), QMetaType::LongLong) << "stored as an integer";
    EXPECT_TRUE(db.updateByID("Item", {{"Name", "renamed"}, {"Desc", "d"}}, 3));
    EXPECT_EQ(db.getFieldByID(3, "Item", "Name").toString(), "renamed");
    // Deleting where nothing matches counts as success, so the result does not tell whether a row
    // went.
    EXPECT_TRUE(db.deleteRecord("Item", "Name", "nothing"));
    EXPECT_TRUE(db.deleteRecordByID(3, "Item"));
    // lastID() is the highest ID still present: 2, now that row 3 is gone.
    EXPECT_EQ(db.lastID("Item"), 2);
    EXPECT_EQ(db.count("Item"), 2);
}

// SQL parameters can stand for values but not for table or column names. Names therefore become
// part of the statement text and have to be checked against the schema first. Each call puts a
// foreign name in a different place and expects that method's failure value.
TEST(Database, NamesOutsideTheSchemaAreRefusedAndLogged)
{
    LibraryFiles files;
    LibraryCollectionDB db;
    ASSERT_TRUE(db.openDB(files.url("a.mpn5"), true));
    LogCapture log;
    EXPECT_FALSE(db.setFieldByID(0, "Category; DROP TABLE Item", "Name", "x"));
    EXPECT_FALSE(db.setFieldByID(0, "Category", "Name = 'x', Parent", "5"));
    // sqlite_master exists in every SQLite file, so being a real table is not enough; it must
    // belong to the collection schema.
    EXPECT_FALSE(db.getField("Name", "x", "sqlite_master", "sql").isValid());
    EXPECT_TRUE(db.findRecords("Item", {{"1=1 OR Name", 1}}).isEmpty());
    // The order argument accepts forms such as "ID DESC" but neither a second statement nor a
    // subquery.
    EXPECT_TRUE(db.getIntList("Item", "ID", "ID; DROP TABLE Item").isEmpty());
    EXPECT_TRUE(db.getIntList("Item", "ID", "(SELECT 1)").isEmpty());
    EXPECT_FALSE(db.updateByID("Item", {{"Header = Detail, Name", "x"}}, 1));
    EXPECT_FALSE(db.insert("Item; --", {{"ID", 1}}));
    EXPECT_FALSE(db.deleteRecord("Item", "ID OR 1", 1));
    EXPECT_FALSE(db.getRecordByID(0, "Category", {"*"}).next());
    // A refused name gives the same -1 as an empty table; only the log tells them apart.
    EXPECT_EQ(db.lastID("Tag UNION SELECT 99"), -1);
    // The name and the columns are tested in turn: here an unknown table with a plain column, then
    // a known table with extra SQL in its column.
    EXPECT_FALSE(db.createTable("Evil", {"ID INTEGER"}));
    EXPECT_FALSE(db.createTable("Tag", {"ID INTEGER); DROP TABLE Item; --"}));
    // The log is checked once for the whole group, so this shows at least one refusal line, not
    // one for each call.
    EXPECT_TRUE(log.contains("refused")) << log.lines().join("|").toStdString();
    EXPECT_EQ(db.count("Category"), 1);
    EXPECT_EQ(db.getFieldByID(0, "Category", "Name").toString(), "My Patterns");
    // The exact list shows both that no table was dropped and that none was added.
    EXPECT_EQ(db.connection().tables(), QStringList({"Category", "Item", "Tag"}));
}

TEST(Database, ReadOnlyOpensWriteNothing)
{
    LibraryFiles files;
    {
        // The file has to be made by a writable open first, since creation and read-only cannot be
        // combined.
        LibraryCollectionDB db;
        ASSERT_TRUE(db.openDB(files.url("a.mpn5"), true));
    }
    LibraryCollectionDB reader;
    ASSERT_TRUE(reader.openDB(files.url("a.mpn5"), false, true));
    EXPECT_TRUE(reader.isReadOnly());
    EXPECT_EQ(reader.count("Category"), 1);
    EXPECT_FALSE(reader.setFieldByID(0, "Category", "Name", "changed"));
    // The failed write leaves the connection usable, and the old value is still read through it.
    EXPECT_EQ(reader.getFieldByID(0, "Category", "Name").toString(), "My Patterns");
}

// An older collection file: top category 1, a self-parented category 5, an
// item with a NULL date and a large header.
class CollectionConvert : public ::testing::Test {
protected:
    // Builds old.mpn in the older layout. Each flag leaves out one part, so a test can make a
    // chosen step of the conversion fail. Without Detail the item rows are left out too, because
    // their nine values would no longer fit the table.
    void makeOld(bool withTags = true, bool withDetail = true)
    {
        QStringList statements = {
            "CREATE TABLE Category (ID INTEGER PRIMARY KEY, Parent INTEGER, Name VARCHAR(50))",
            QString("CREATE TABLE Item (ID INTEGER PRIMARY KEY, CategoryID INTEGER, Type VARCHAR(50), "
                    "Header TEXT, %1Name VARCHAR(50), Desc VARCHAR(500), DateCreated VARCHAR(50), "
                    "DateChanged VARCHAR(50))")
                .arg(withDetail ? "Detail TEXT, " : ""),
            "INSERT INTO Category VALUES (0, 0, 'Root'), (1, 1, 'Old top'), (5, 5, 'Self'), (6, 1, 'Leaves')",
        };
        // 70000 bytes before encoding, so the header that has to be copied is far from a short
        // text.
        const QString big = Database::binaryEncode(QByteArray(70000, 'h'));
        if (withDetail) {
            // The two items differ in their gaps. Item 3 has quotes within its name and a NULL
            // DateChanged; item 9 has an empty header, a NULL Detail and an empty DateChanged.
            statements << "INSERT INTO Item VALUES (3, 6, 'Pattern', '" + big +
                              "', '2xy_0', 'Oak ''leaf''', 'desc', '2020-01-02T03:04:05.006', NULL)"
                       << "INSERT INTO Item VALUES (9, 5, 'Texture', '', NULL, 'Bark', NULL, NULL, '')";
        }
        if (withTags)
            statements << "CREATE TABLE Tag (ID INTEGER PRIMARY KEY, Name VARCHAR(32), Value VARCHAR(500))"
                       << "INSERT INTO Tag VALUES (2, 'version', '4')";
        files.sql("old.mpn", statements);
    }
    // Hidden files are listed too, so a leftover scratch file with a leading dot would be seen.
    QStringList folder() const { return files.dir().entryList(QDir::Files | QDir::Hidden); }

    LibraryFiles files;
};

TEST_F(CollectionConvert, CopiesEverythingAndFixesTheTop)
{
    makeOld();
    // Static, so the lambda can reach the list without a capture. It outlives one run of the test
    // and is therefore cleared first.
    static QList<int> seen;
    seen.clear();
    LibraryCollectionDB::setProgressReporter([](unsigned char p) { seen << p; });
    LogCapture log;
    ASSERT_TRUE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    // The reporter is set on the class and not on an object, so it would otherwise stay in place
    // for later tests.
    LibraryCollectionDB::setProgressReporter(nullptr);
    EXPECT_EQ(seen, QList<int>({0, 5, 10, 15, 20, 50, 80, 90, 95, 100}));
    // Only the root may be its own parent. Category 5 is moved and logged, while category 0 keeps
    // itself as parent without a line.
    EXPECT_TRUE(log.contains("fixing self-parented category 5"));
    EXPECT_FALSE(log.contains("fixing self-parented category 0"));
    // Old rows (0,0), (1,1), (5,5), (6,1) become (0,0), (1,0), (5,1), (6,1). The old top goes
    // below the root, the self-parented one below the old top, and both 0 and 1 take the default
    // name.
    EXPECT_EQ(rows(files, "new.mpn5", "SELECT ID, Parent, Name FROM Category ORDER BY ID"),
              QList<QVariantList>({{0, 0, "My Patterns"}, {1, 0, "My Patterns"}, {5, 1, "Self"}, {6, 1, "Leaves"}}));
    // Every item column byte for byte, with its storage class.
    const QString items = "SELECT ID, CategoryID, Type, Header, Detail, Name, Desc, DateCreated, DateChanged, "
                          "typeof(Detail), typeof(DateChanged), hex(Header) FROM Item ORDER BY ID";
    // One query runs on both files, so the old file serves as the expected result. typeof()
    // separates the NULL DateChanged of item 3 from the empty text of item 9.
    EXPECT_EQ(rows(files, "new.mpn5", items), rows(files, "old.mpn", items));
    EXPECT_EQ(rows(files, "new.mpn5", "SELECT ID, Name, Value FROM Tag"), QList<QVariantList>({{2, "version", "4"}}));
    EXPECT_EQ(folder(), QStringList({"new.mpn5", "old.mpn"})) << "no scratch file is left";
}

TEST_F(CollectionConvert, SucceedsWithoutATagTable)
{
    makeOld(false);
    LogCapture log;
    ASSERT_TRUE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    // A failing tag step is logged and passed over, unlike a failing item step, which ends the
    // conversion.
    EXPECT_TRUE(log.contains("error was ignored"));
    EXPECT_EQ(rows(files, "new.mpn5", "SELECT COUNT(*) FROM Item"), QList<QVariantList>({{2}}));
}

TEST_F(CollectionConvert, LeavesNoTargetAfterAFailure)
{
    // The source does not exist yet, and the attempt must create neither it nor the target.
    EXPECT_FALSE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    EXPECT_TRUE(folder().isEmpty());

    QFile empty(files.path("old.mpn"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    EXPECT_EQ(folder(), QStringList({"old.mpn"}));
    ASSERT_TRUE(QFile::remove(files.path("old.mpn")));

    // Categories copy, then the item step fails on a file without Detail.
    makeOld(true, false);
    LogCapture log;
    // By now the target already holds categories, so the failure has to remove a partly filled
    // file.
    EXPECT_FALSE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    EXPECT_TRUE(log.contains("SQl Error (Item)")) << log.lines().join("|").toStdString();
    EXPECT_EQ(folder(), QStringList({"old.mpn"}));
}

TEST_F(CollectionConvert, NeverReplacesAnExistingTarget)
{
    makeOld();
    QFile target(files.path("new.mpn5"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The target is not even a database; that a file is there is enough to refuse.
    target.write("keep me");
    target.close();
    EXPECT_FALSE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep me"));
}

TEST_F(CollectionConvert, ReadsTheSourceWithoutChangingIt)
{
    makeOld();
    QFile source(files.path("old.mpn"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The whole file is kept for comparison, so a change outside the tables would show as well.
    const QByteArray before = source.readAll();
    source.close();
    ASSERT_TRUE(LibraryCollectionDB::convert(files.path("old.mpn"), files.path("new.mpn5")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), before);
}
