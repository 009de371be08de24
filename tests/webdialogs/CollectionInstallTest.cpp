// Installing downloaded pattern collections: collection files made here with
// the library's own record encoding, installed into a temporary library
// folder, and the messages of the files that are refused.
#include "DownloadFixture.h"

#include "core/Fio.h"
#include "core/TykSettings.h"
#include "library/Database.h"
#include "patterns/Pattern.h"
#include "web/dialogs/CollectionInstall.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <vector>

namespace {

using D = DownloadManager;

// A row whose category is 0, or has no matching CategoryRow, is expected straight in the
// collection's own folder. damaged spoils only the detail half of the record.
struct Row {
    int category;
    QString name;
    bool damaged = false;
};

// parent 0 marks a top category. The table declares no foreign key, so a parent may be absent or
// may form a loop.
struct CategoryRow {
    int id;
    int parent;
    QString name;
};

class CollectionInstall : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        QDir library(TykSettings::libraryDir());
        // The base class empties only the download folder, so collections installed by an earlier
        // test or case would still be here and would turn up in installed(). The download folder
        // is passed over because the base has just made it anew.
        for (const QString& folder : library.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (folder != "download")
                QDir(library.filePath(folder)).removeRecursively();
    }

    // A collection file at `path` with its title, categories and pattern rows.
    static void makeCollection(const QString& path, const QString& title, const QList<CategoryRow>& categories,
                               const QList<Row>& rows)
    {
        // A file left by an earlier call would already hold the tables, and CREATE TABLE would
        // fail on it.
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).path());
        {
            // The inner block ends the life of db and q before removeDatabase is called. Qt needs
            // that, since removing a connection still held by a database or query object breaks
            // those objects.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "testCollection");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE Tag (Name TEXT, Value TEXT)"));
            ASSERT_TRUE(q.exec("CREATE TABLE Category (ID INTEGER PRIMARY KEY, Parent INTEGER, Name TEXT)"));
            ASSERT_TRUE(q.exec("CREATE TABLE Item (ID INTEGER PRIMARY KEY, CategoryID INTEGER, Type TEXT, "
                               "Header TEXT, Detail TEXT, Name TEXT)"));
            // A null title writes no Tag row at all; an empty but not null one would still write a
            // row.
            if (!title.isNull()) {
                q.prepare("INSERT INTO Tag (Name, Value) VALUES ('title', ?)");
                q.addBindValue(title);
                ASSERT_TRUE(q.exec());
            }
            for (const CategoryRow& c : categories) {
                q.prepare("INSERT INTO Category (ID, Parent, Name) VALUES (?, ?, ?)");
                q.addBindValue(c.id);
                q.addBindValue(c.parent);
                q.addBindValue(c.name);
                ASSERT_TRUE(q.exec());
            }
            int id = 1;
            for (const Row& r : rows) {
                QByteArray header, detail;
                records(r.name, &header, &detail);
                // The cut is made before encoding, so the column holds well-formed text whose
                // decoded record stops after 5 bytes.
                if (r.damaged)
                    detail = detail.left(5);
                q.prepare("INSERT INTO Item (ID, CategoryID, Type, Header, Detail, Name) VALUES (?, ?, 'Pattern', ?, "
                          "?, ?)");
                q.addBindValue(id++);
                q.addBindValue(r.category);
                q.addBindValue(Database::binaryEncode(header));
                q.addBindValue(Database::binaryEncode(detail));
                q.addBindValue(r.name);
                ASSERT_TRUE(q.exec());
            }
            // Every collection also gets one item of another type, under the next free ID: 4 after
            // three pattern rows. It must not be counted, so a collection made with no rows still
            // has an Item row and yet no patterns.
            q.prepare("INSERT INTO Item (ID, CategoryID, Type, Header, Detail, Name) VALUES (?, 0, 'Surface', '', '', "
                      "'Not a pattern')");
            q.addBindValue(id);
            ASSERT_TRUE(q.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase("testCollection");
    }

    static void records(const QString& name, QByteArray* header, QByteArray* detail)
    {
        // Six heights fill the 3 by 2 grid. The pattern's own save writes both halves through the
        // buffers into the caller's arrays.
        std::vector<float> heights(6, 0.25f);
        Pattern pattern(name, 3, 2, heights.data(), 0, 0, 0, 0, 0);
        QBuffer h(header), d(detail);
        Fio headerFio(h, Fio::Write), detailFio(d, Fio::Write);
        ASSERT_TRUE(pattern.save(&headerFio, &detailFio));
    }

    static QString library() { return TykSettings::libraryDir(); }

    // Every file under the library folder outside the download folder, relative.
    static QStringList installed()
    {
        QStringList found;
        QDirIterator it(library(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(library()).relativeFilePath(it.next());
            if (!path.startsWith("download/") && path.endsWith(".ptn"))
                found << path;
        }
        // Sorting makes the result independent of directory order. It goes by character code, so
        // "Leaf (2).ptn" comes before "Leaf.ptn" (a space sorts below a dot) and both come before
        // "leaf (3).ptn"; expected lists must follow that order.
        found.sort();
        return found;
    }

    QString download(const QString& name) const { return manager()->path(D::Library, name); }
};

TEST_F(CollectionInstall, TheBirdsCollection)
{
    // Category 1 bears the collection's own title and adds no second folder: row one goes to
    // Birds/Songbirds/Finches, not Birds/Birds/Songbirds/Finches. The slash in its name becomes an
    // underscore, and category 9 does not exist.
    makeCollection(download("3001.mpn5"), "Birds", {{1, 0, "Birds"}, {2, 1, "Songbirds"}, {3, 2, "Finches"}},
                   {{3, "Gold/Finch"}, {0, "Loose"}, {9, "Lost category"}});
    MessageWatcher messages;
    EXPECT_TRUE(manager()->open(D::Library, "3001.mpn5"));
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(installed(), (QStringList{"Birds/Loose.ptn", "Birds/Lost category.ptn",
                                        "Birds/Songbirds/Finches/Gold_Finch.ptn"}));
    Pattern read;
    EXPECT_TRUE(read.load(library() + "/Birds/Songbirds/Finches/Gold_Finch.ptn", true));
    EXPECT_EQ(read.width(), 3);
    EXPECT_EQ(D::installedCollectionDir(3001), library() + "/Birds");
    // Opening through the manager removes the collection file once everything is installed, which
    // is why the file is made again below.
    EXPECT_FALSE(QFileInfo::exists(download("3001.mpn5")));

    // A second install writes nothing and reports every pattern installed.
    const QFileInfo before(library() + "/Birds/Loose.ptn");
    makeCollection(download("3001.mpn5"), "Birds", {{1, 0, "Birds"}, {2, 1, "Songbirds"}, {3, 2, "Finches"}},
                   {{3, "Gold/Finch"}, {0, "Loose"}, {9, "Lost category"}});
    QString folder;
    // Starting from -1 shows that the call itself sets the count to 0.
    int failed = -1;
    // Patterns that are already there count as installed, so the result is 3 again and not 0.
    EXPECT_EQ(installCollection(download("3001.mpn5"), "3001", &folder, &failed), 3);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(QFileInfo(library() + "/Birds/Loose.ptn").lastModified(), before.lastModified());
    EXPECT_TRUE(manager()->open(D::Library, "3001.mpn5"));
    EXPECT_EQ(installed().size(), 3);

    // Once the folder is gone the collection no longer counts as installed, even though it was
    // installed under this number.
    QDir(library() + "/Birds").removeRecursively();
    EXPECT_TRUE(D::installedCollectionDir(3001).isEmpty());
    EXPECT_TRUE(D::installedCollectionDir(0).isEmpty());
}

TEST_F(CollectionInstall, NamesFoldersAndCycles)
{
    struct Case {
        const char* label;
        QString title;
        QList<CategoryRow> categories;
        QList<Row> rows;
        // Listed in the order installed() sorts them.
        QStringList expected;
    };
    // In the first case names are compared without regard to letter case and the number counts on:
    // Leaf, Leaf (2), leaf (3). In the cycle, the way up from category 1 gives A, then its parent
    // B, and stops on meeting 1 again, hence B/A. Names of dots get an underscore in front, so the
    // pattern ".." becomes "_.." and with its extension "_...ptn".
    const QList<Case> cases = {
        {"names made unique per folder", "Leaves", {{1, 0, "Oak"}}, {{1, "Leaf"}, {1, "Leaf"}, {1, "leaf"}},
         {"Leaves/Oak/Leaf (2).ptn", "Leaves/Oak/Leaf.ptn", "Leaves/Oak/leaf (3).ptn"}},
        {"a category cycle ends", "Knots", {{1, 2, "A"}, {2, 1, "B"}}, {{1, "Knot"}}, {"Knots/B/A/Knot.ptn"}},
        {"no title: the download's name", QString(), {}, {{0, "Star"}}, {"4242/Star.ptn"}},
        {"a title of dots", "...", {{1, 0, ".."}}, {{1, ".."}}, {"_.../_../_...ptn"}},
        {"a folder the program keeps", "download", {}, {{0, "Dome"}}, {"download (Collection)/Dome.ptn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs an empty library, or the names of the one before would be found in
        // installed().
        SetUp();
        makeCollection(download("4242.mpn5"), c.title, c.categories, c.rows);
        QString folder;
        int failed = -1;
        EXPECT_EQ(installCollection(download("4242.mpn5"), "4242", &folder, &failed), c.rows.size());
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(installed(), c.expected);
        // Canonical paths resolve dots and links, so the folder must really lie inside the
        // library. The added slash keeps a neighbour whose name merely begins the same way from
        // matching.
        EXPECT_TRUE(QFileInfo(folder).canonicalFilePath().startsWith(QFileInfo(library()).canonicalFilePath() + "/"));
    }
    // Called directly, installCollection leaves the collection file in place; removing it is part
    // of the manager's open.
    EXPECT_EQ(QDir(manager()->path(D::Library)).entryList(QDir::Files), QStringList{"4242.mpn5"});
}

TEST_F(CollectionInstall, RefusedFilesShowTheirMessages)
{
    struct Case {
        const char* label;
        QByteArray bytes; // empty: a collection made by makeCollection with `rows`
        QList<Row> rows;
        // Zero or more is the number of patterns installed; -1 stands for a file that cannot be
        // opened and -2 for the older format.
        int rc;
        QString message;
        // Whether the collection file is still there after the manager's open. It goes as soon as
        // some pattern was installed, even if another failed.
        bool kept;
    };
    QByteArray random(4096, '\0');
    // The unsigned product wraps around, so the bytes look random but are the same on each run.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 2654435761u) >> 13);
    // The bare header case is 15 bytes of text and 85 of filler: 100 bytes, the length of an
    // SQLite 3 file header, with nothing usable behind the opening words.
    const QList<Case> cases = {
        {"an SQLite 2 file", QByteArray("** This file contains an SQLite 2.1 database **") + QByteArray(100, '\0'),
         {}, -2, "This collection is still in the Plankwise 5 format", true},
        {"random bytes", random, {}, -1, "The collection could not be opened.", true},
        {"an SQLite 3 header and nothing else", QByteArray("SQLite format 3") + QByteArray(85, 'x'), {}, -1,
         "The collection could not be opened.", true},
        {"no pattern rows", {}, {}, 0, "This collection has no patterns in it.", true},
        {"one damaged among good ones", {}, {{0, "Good"}, {0, "Bad", true}}, 1,
         "1 patterns were installed, but 1 could not be.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        if (c.bytes.isEmpty()) {
            makeCollection(download("77.mpn5"), "Shapes", {}, c.rows);
        } else {
            QDir().mkpath(manager()->path(D::Library));
            QFile file(download("77.mpn5"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        QString folder;
        int failed = 0;
        // This direct call already installs "Good" in the last case. The open below then finds it
        // in place, counts it as 1 again and still reports the damaged one.
        EXPECT_EQ(installCollection(download("77.mpn5"), "77", &folder, &failed), c.rc);
        MessageWatcher messages;
        EXPECT_FALSE(manager()->open(D::Library, "77.mpn5"));
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts.first().startsWith(c.message)) << qPrintable(messages.texts.first());
        EXPECT_EQ(messages.titles.first(), "Collection");
        EXPECT_EQ(QFileInfo::exists(download("77.mpn5")), c.kept);
        // A negative result must leave the library untouched, unlike the damaged case, which keeps
        // its good pattern.
        if (c.rc < 0) {
            EXPECT_TRUE(installed().isEmpty());
        }
    }
    // The named connection must be gone after the refusals too, or it would linger in Qt's list of
    // connections.
    EXPECT_FALSE(QSqlDatabase::contains(CollectionInstallConnection));
}

} // namespace
