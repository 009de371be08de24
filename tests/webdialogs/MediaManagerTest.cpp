// The media catalogue against real files: "My Media.db" in a temporary
// library folder, a favourites collection written with the library's record
// encoding, downloaded archives in a folder of their own, and the store
// import from the stand-in.
#include "DownloadFixture.h"

#include "core/Base32.h"
#include "core/Fio.h"
#include "core/TykSettings.h"
#include "library/Database.h"
#include "patterns/Pattern.h"
#include "web/dialogs/MediaManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

using M = MediaManager;

class MediaCatalogue : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(projects());
    }
    QString library() const { return folder.path(); }
    QString projects() const { return folder.filePath("projects"); }
    std::unique_ptr<M> open()
    {
        auto made = std::make_unique<M>(library());
        made->setProjectFolder(projects());
        return made;
    }
    void writeProject(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(projects()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The favourites collection with one row per (name, uuid) and a row of
    // another type that the scan must pass over.
    void writeFavourites(const QList<QPair<QString, QUuid>>& patterns)
    {
        const QString path = QDir(library()).filePath(M::FavouritesFile);
        QFile::remove(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "testFavourites");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Type TEXT, Header TEXT, Name TEXT)"));
            for (const auto& [name, uuid] : patterns) {
                std::vector<float> heights(6, 0.5f);
                Pattern pattern(name, 3, 2, heights.data(), 0, 0, 0, 0, 0);
                pattern.body->uuid.fromUuid(uuid);
                QByteArray header, detail;
                QBuffer h(&header), d(&detail);
                Fio headerFio(h, Fio::Write), detailFio(d, Fio::Write);
                ASSERT_TRUE(pattern.save(&headerFio, &detailFio));
                q.prepare("INSERT INTO Item (Type, Header, Name) VALUES ('Pattern', ?, ?)");
                q.addBindValue(Database::binaryEncode(header));
                q.addBindValue(name);
                ASSERT_TRUE(q.exec());
            }
            ASSERT_TRUE(q.exec("INSERT INTO Item (Type, Header, Name) VALUES ('Surface', 'zz', 'Not a pattern')"));
            ASSERT_TRUE(q.exec("INSERT INTO Item (Type, Header, Name) VALUES ('Pattern', '', 'No header')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("testFavourites");
    }
    static QStringList sorted(QStringList rows)
    {
        rows.sort();
        return rows;
    }
    static QString idOf(const QUuid& uuid) { return uuid.toString(QUuid::Id128); }
    // Every local row as "checksum|title|kind", sorted.
    QStringList localRows() const
    {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "testCatalogue");
            db.setDatabaseName(QDir(library()).filePath(M::CONNECTION_NAME));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT checksum, title, kind FROM local"));
            while (q.next())
                rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        }
        QSqlDatabase::removeDatabase("testCatalogue");
        rows.sort();
        return rows;
    }

    QTemporaryDir folder;
};

TEST_F(MediaCatalogue, FirstStartCreatesTablesAndASecondReadsTheLastId)
{
    {
        auto media = open();
        EXPECT_EQ(M::getInstance(), media.get());
        EXPECT_EQ(media->lastId(), 0);
        QSqlQuery q(QSqlDatabase::database(M::CONNECTION_NAME));
        ASSERT_TRUE(q.exec("INSERT INTO available (checksum,title,patternid,kind) VALUES ('aa','A',41,'Pattern')"));
        ASSERT_TRUE(q.exec("INSERT INTO available (checksum,title,patternid,kind) VALUES ('bb','B',7,'Pattern')"));
    }
    EXPECT_EQ(M::getInstance(), nullptr);
    EXPECT_FALSE(QSqlDatabase::contains(M::CONNECTION_NAME));
    auto media = open();
    EXPECT_EQ(media->lastId(), 41);
    EXPECT_TRUE(media->isAvailable("AA", false));
}

TEST_F(MediaCatalogue, IdentifiersOfFilesAndPatterns)
{
    writeProject("abc.zip", "abc");
    EXPECT_EQ(M::getId(QDir(projects()).filePath("abc.zip")), "900150983cd24fb0d6963f7d28e17f72");
    writeProject("empty.zip", "");
    EXPECT_EQ(M::getId(QDir(projects()).filePath("empty.zip")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(M::getId(QDir(projects()).filePath("missing.zip")), QString());

    const QUuid uuid("{3F2A1C5E-7B44-4D0E-9A61-0C5E2B7D9A01}");
    std::vector<float> heights(4, 0.5f);
    Pattern pattern("Leaf", 2, 2, heights.data(), 0, 0, 0, 0, 0);
    pattern.body->uuid = Base32();
    EXPECT_EQ(M::getId(&pattern), QString());
    pattern.body->uuid.fromUuid(uuid);
    EXPECT_EQ(M::getId(&pattern), "3f2a1c5e7b444d0e9a610c5e2b7d9a01");
    EXPECT_EQ(M::getId(static_cast<const Pattern*>(nullptr)), QString());
    EXPECT_EQ(M::getId(std::make_unique<Pattern>("Bodiless").get()), QString());
}

TEST_F(MediaCatalogue, ProjectScanFollowsTheDownloadFolder)
{
    writeProject("Table.zip", "PK table");
    writeProject("Table copy.zip", "PK table"); // the same bytes: one entry
    writeProject("Shelf.zip", "PK shelf");
    auto media = open();
    media->scanFiles();
    const QString table = M::getId(QDir(projects()).filePath("Table.zip"));
    const QString shelf = M::getId(QDir(projects()).filePath("Shelf.zip"));
    EXPECT_EQ(localRows().size(), 2);
    M::KindEnum kind = M::Library;
    EXPECT_TRUE(media->isAvailable(shelf.toUpper(), true, &kind));
    EXPECT_EQ(kind, M::Project);
    EXPECT_EQ(media->getName(shelf.toUpper()), "Shelf.zip");
    EXPECT_FALSE(media->isAvailable(shelf, false));
    EXPECT_EQ(media->getName("0123456789abcdef0123456789abcdef"), QString());

    QFile::remove(QDir(projects()).filePath("Shelf.zip"));
    media->scanFiles();
    EXPECT_FALSE(media->isAvailable(shelf, true));
    EXPECT_TRUE(media->isAvailable(table, true));
}

TEST_F(MediaCatalogue, PatternScanFollowsTheFavourites)
{
    const QUuid oak = QUuid::createUuid(), fern = QUuid::createUuid();
    writeFavourites({{"Oak", oak}, {"Fern", fern}});
    auto media = open();
    media->scanPatterns();
    EXPECT_EQ(localRows(), sorted({idOf(fern) + "|Fern|Pattern", idOf(oak) + "|Oak|Pattern"}));

    const QUuid ivy = QUuid::createUuid();
    writeFavourites({{"Oak", oak}, {"Ivy", ivy}});
    media->scanPatterns();
    EXPECT_EQ(localRows(), sorted({idOf(ivy) + "|Ivy|Pattern", idOf(oak) + "|Oak|Pattern"}));
    M::KindEnum kind = M::Library;
    EXPECT_TRUE(media->isAvailable(idOf(ivy), true, &kind));
    EXPECT_EQ(kind, M::Pattern);
}

// A store pattern installed into the user's pattern folder counts as present
// beside the favourites; a file that goes loses its entry, one of the same
// identity in both places gives one entry, and a file that is no pattern is
// passed over.
TEST_F(MediaCatalogue, PatternScanCoversTheUsersPatternFolder)
{
    const QUuid oak = QUuid::createUuid(), rose = QUuid::createUuid();
    writeFavourites({{"Oak", oak}});
    const QString mine = folder.filePath("My Patterns");
    const auto put = [&](const QString& relative, const QString& name, const QUuid& uuid) {
        std::vector<float> heights(6, 0.5f);
        Pattern pattern(name, 3, 2, heights.data(), 0, 0, 0, 0, 0);
        pattern.body->uuid.fromUuid(uuid);
        QDir().mkpath(QFileInfo(QDir(mine).filePath(relative)).path());
        ASSERT_TRUE(pattern.save(QDir(mine).filePath(relative)));
    };
    put("Flowers/Rose medallion.ptn", "Rose medallion", rose);
    put("Oak again.ptn", "Oak again", oak);
    QFile junk(QDir(mine).filePath("junk.ptn"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no pattern at all");
    junk.close();
    auto media = open();
    media->setPatternFolder(mine);
    media->scanPatterns();
    EXPECT_EQ(localRows(), sorted({idOf(oak) + "|Oak|Pattern", idOf(rose) + "|Rose medallion|Pattern"}));
    EXPECT_EQ(media->getName(idOf(rose)), "Rose medallion");

    ASSERT_TRUE(QFile::remove(QDir(mine).filePath("Flowers/Rose medallion.ptn")));
    media->scanPatterns();
    EXPECT_EQ(localRows(), QStringList({idOf(oak) + "|Oak|Pattern"}));
}

// The scans run on pool threads with connections of their own while the GUI
// thread keeps asking; a second start of both overlaps the first.
TEST_F(MediaCatalogue, BackgroundScansBesideLookups)
{
    const QUuid oak = QUuid::createUuid();
    writeFavourites({{"Oak", oak}});
    for (int i = 0; i < 20; ++i)
        writeProject(QString("p%1.zip").arg(i), QByteArray(20000, char('a' + i)));
    auto media = open();
    media->scanBackground();
    media->scanBackground();
    for (int i = 0; i < 200; ++i)
        media->isAvailable(idOf(oak), true);
    media->waitForScans();
    EXPECT_TRUE(media->isAvailable(idOf(oak), true));
    EXPECT_EQ(localRows().size(), 21);
    // Only the window's named connection is left.
    EXPECT_EQ(QSqlDatabase::connectionNames().filter(M::CONNECTION_NAME), QStringList{M::CONNECTION_NAME});
}

TEST_F(MediaCatalogue, StoreImportFromTheService)
{
    serve("store/catalogue.json",
          QJsonDocument(QJsonObject{
                            {"items",
                             QJsonArray{QJsonObject{{"id", 1},
                                                    {"kind", "Pattern"},
                                                    {"title", "Oak leaf"},
                                                    {"checksum", "AB12"},
                                                    {"fileId", "ffff"}},
                                        QJsonObject{{"id", 2},
                                                    {"kind", "Project"},
                                                    {"title", "Oak table"},
                                                    {"checksum", "cccc"},
                                                    {"fileId", "CD34"}}}}})
              .toJson());
    auto media = open();
    EXPECT_EQ(PatternQuorrel::catalogueImportUrl(1).query(), "id=1-");
    media->updateMedia();
    M::KindEnum kind = M::Library;
    EXPECT_TRUE(media->isAvailable("ab12", false, &kind));
    EXPECT_EQ(kind, M::Pattern);
    EXPECT_TRUE(media->isAvailable("cd34", false, &kind));
    EXPECT_EQ(kind, M::Project);
    EXPECT_FALSE(media->isAvailable("cccc", false));
    // A second import of the same items adds nothing (their ids are taken).
    media->updateMedia();
    QSqlQuery q(QSqlDatabase::database(M::CONNECTION_NAME));
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM available") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_F(MediaCatalogue, ImportRepliesThatInsertNothing)
{
    struct Case {
        const char* what;
        QVariantMap reply;
    } cases[] = {
        {"no list", {}},
        {"list not a list", {{"search", "x"}}},
        {"no id", {{"search", QVariantList{QVariantMap{{"kind", "Pattern"}, {"checksum", "aa"}}}}}},
        {"id not a number", {{"search", QVariantList{QVariantMap{{"id", "x"}, {"checksum", "aa"}}}}}},
        {"project without fileId", {{"search", QVariantList{QVariantMap{{"id", 3}, {"kind", "Project"}, {"checksum", "aa"}}}}}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(M::parseImport(c.reply).isEmpty()) << c.what;
}

} // namespace

// As in the program: the catalogue follows the download manager's project
// folder, and the scans start on threads the pool already has. The project
// scan takes the list as it stood when the scan started, read on this thread;
// an archive stored meanwhile waits for the next scan.
TEST_F(MediaCatalogue, BackgroundScanTakesTheDownloadListAsItStood)
{
    QThreadPool::globalInstance()->start([] {});
    QThreadPool::globalInstance()->waitForDone();
    DownloadManager* downloads = manager();
    const auto store = [downloads](const QString& name, const QByteArray& bytes) {
        QFile file(downloads->path(DownloadManager::Project, name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QDir().mkpath(downloads->path(DownloadManager::Project));
    const QString bench = store("Bench.zip", "PK bench");
    const auto media = std::make_unique<M>(library());
    media->scanBackground();
    const QString stool = store("Stool.zip", "PK stool");
    downloads->getFileList(DownloadManager::Project);
    media->waitForScans();
    EXPECT_TRUE(media->isAvailable(M::getId(bench), true));
    EXPECT_FALSE(media->isAvailable(M::getId(stool), true));
    media->scanBackground();
    media->waitForScans();
    EXPECT_TRUE(media->isAvailable(M::getId(stool), true));
}
