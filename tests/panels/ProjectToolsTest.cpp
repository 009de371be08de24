// The project groups store on a private projects folder: the record's bytes,
// the listing rules, cloning, importing archives, and the names it refuses.
#include "GroupFiles.h"
#include "TestZip.h"
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "core/Unzip.h"
#include "panels/ProjectTools.h"
#include "web/dialogs/DownloadManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Takes the list by value, so the caller's list keeps its own order. It is for results whose order
// the test does not want to pin down: A.TVN and a.tvn may come back either way round.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Every file and folder under `folder`, relative.
QStringList tree(const QString& folder)
{
    // Recursion puts a folder in the list under its own name and its contents under "name/...", so
    // a folder sub holding x.tvn gives "sub" and "sub/x.tvn". A missing folder gives an empty
    // list.
    QStringList out;
    QDir dir(folder);
    // Hidden is needed so that a leftover such as .keep shows in a before-and-after comparison.
    // Without NoDotAndDotDot the recursion would walk back into the folder itself and its parent.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << info.fileName();
        if (info.isDir())
            for (const QString& inner : tree(info.filePath()))
                out << info.fileName() + "/" + inner;
    }
    // Every level sorts its own result, so two snapshots of an unchanged folder compare equal
    // whatever order the directory was read in.
    out.sort();
    return out;
}

// The whole of libraryDir() is deleted before and after each test, so the test program must run
// with it pointing at a throwaway folder. Tests lay their groups out under root(), then call the
// store's functions and look at the disk.
class ProjectToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared here as well as in TearDown, because a run that crashed never reached its
        // TearDown.
        QDir(TykSettings::libraryDir()).removeRecursively();
        QDir().mkpath(root());
    }
    void TearDown() override { QDir(TykSettings::libraryDir()).removeRecursively(); }

    QString info(const QString& group) { return ProjectTools::path(group, "project.xml"); }
    // Tests that list groups call scan() on this object before getProjectList().
    ProjectTools tools;
};

TEST_F(ProjectToolsTest, StoreRecordIsWrittenAsWorkedOut)
{
    QDir().mkpath(ProjectTools::path("Shelf"));
    ProjectTools::_createStoreInfo("Shelf", 42, "Shelf", "abc");
    // The file is compared whole, so tabs, the declaration and the last line feed all count. The
    // elements stand in name order, not in the order of the arguments, and no Title element is
    // written.
    EXPECT_EQ(read(info("Shelf")), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<Project version=\"1.000\">\n"
                                              "\t<Checksum>abc</Checksum>\n"
                                              "\t<Id>42</Id>\n"
                                              "\t<OriginalTitle>Shelf</OriginalTitle>\n"
                                              "</Project>\n"));
    EXPECT_EQ(ProjectTools::getId("Shelf"), 42);
    EXPECT_EQ(ProjectTools::getChecksum("Shelf"), "abc");
    EXPECT_EQ(ProjectTools::getOriginalTitle("Shelf"), "Shelf");
}

TEST_F(ProjectToolsTest, UpdateKeepsUnknownElementsAndRoundTripsEveryField)
{
    // Notes is an element that update() has no argument for, and it must survive the rewrite. Its
    // text holds an entity, so it has to be decoded on reading and encoded again on writing to
    // come out as the same bytes.
    touch(info("Box"), "<?xml version=\"1.0\"?><Project version=\"7.5\"><Title>Old</Title>"
                       "<Notes>keep &amp; me</Notes></Project>");
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    // The title contains angle brackets, so it comes back intact only if it is escaped in the
    // file. The nearest float to 4.99 is not exactly 4.99; six significant digits bring it back to
    // "4.99".
    ProjectTools::update("Box", "Box <lid>", 4.99f, "oak", "<p>A box</p>", png);
    const QByteArray bytes = read(info("Box"));
    // Placed by name: Description, Keywords, Notes, Price, Thumbnail, Title.
    EXPECT_LT(bytes.indexOf("<Keywords>"), bytes.indexOf("<Notes>keep &amp; me</Notes>"));
    EXPECT_LT(bytes.indexOf("<Notes>"), bytes.indexOf("<Price>4.99</Price>"));

    QString title, keywords, description;
    float price = 0;
    QByteArray thumb;
    ProjectTools::info("Box", title, price, keywords, description, thumb);
    EXPECT_EQ(title, "Box <lid>");
    EXPECT_FLOAT_EQ(price, 4.99f);
    EXPECT_EQ(keywords, "oak");
    EXPECT_EQ(description, "<p>A box</p>");
    // Compared as bytes: the picture is stored and handed back as it was given, not decoded and
    // encoded again.
    EXPECT_EQ(thumb, png);
    EXPECT_EQ(ProjectTools::getThumbnail("Box"), png);
    EXPECT_EQ(ProjectTools::_readInfo("Box").value("Notes"), "keep & me");

    // Changing one field rewrites the record, so another field is read afterwards to show that the
    // rest was carried over.
    ProjectTools::setTitle("Box", "Crate");
    EXPECT_EQ(ProjectTools::getTitle("Box"), "Crate");
    EXPECT_EQ(ProjectTools::_readInfo("Box").value("Keywords"), "oak");
}

TEST_F(ProjectToolsTest, BrokenOrForeignRecordsReadWhatCameBeforeTheBreak)
{
    // The expected keys are in name order, although Title comes before Id in the files. A field
    // counts only once its element is closed: the cut-off Price is dropped. A nested element ends
    // the reading altogether, so the Id after it is lost as well. A root other than Project gives
    // no fields.
    struct Case {
        const char* label;
        QByteArray bytes;
        QStringList keys;
    } cases[] = {
        {"cut short", "<Project version=\"1.000\"><Title>T</Title><Id>5</Id><Price>3", {"Id", "Title"}},
        {"nested element",
         "<Project><Title>T</Title><Keywords><b>x</b></Keywords><Id>1</Id></Project>",
         {"Title"}},
        {"other root", "<Group><Title>T</Title></Group>", {}},
        {"not xml", "\x89PNG garbage", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        touch(info("G"), c.bytes);
        EXPECT_EQ(ProjectTools::_readInfo("G").keys(), c.keys) << c.label;
        // Reading writes nothing.
        EXPECT_EQ(read(info("G")), c.bytes) << c.label;
    }
    touch(info("G"), "<Project><Price>cheap</Price><Id>x1</Id></Project>");
    QString t, k, d;
    // Starts at 1 so that the 0 found below must have been set by info(), which reads a price that
    // is not a number as zero. The id "x1" likewise reads as 0.
    float price = 1;
    QByteArray thumb;
    ProjectTools::info("G", t, price, k, d, thumb);
    EXPECT_EQ(price, 0.f);
    EXPECT_EQ(ProjectTools::getId("G"), 0);
}

TEST_F(ProjectToolsTest, PricesAreWrittenShortestWithSixDigits)
{
    // Six significant digits, with trailing zeros dropped. 1234567 has seven, so it is rounded and
    // takes an exponent: 1.23457e+06. A price of zero is written as "0" and not left out.
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"}, {3.f, "3"}, {1234567.f, "1.23457e+06"}, {0.5f, "0.5"}, {0.f, "0"}};
    QDir().mkpath(ProjectTools::path("P"));
    for (const auto& [price, text] : cases) {
        ProjectTools::update("P", "P", price, {}, {}, {});
        EXPECT_EQ(ProjectTools::_readInfo("P").value("Price"), text) << text;
    }
}

TEST_F(ProjectToolsTest, ScanListsGroupsByCodeUnitsAndFilesByPattern)
{
    for (const char* file :
         {"Shop.Jigs/a.tvn", "Shop.Jigs/plan.pdf", "Shop.Jigs/notes.txt", "Shop.Jigs/.hidden.tvn",
          "Shop.Jigs/project.xml", "Shop.Jigs/A.TVN", "Shop.Jigs/sub/x.tvn", "Zebra/z.mpc", "Apple/p.png",
          "apricot/q.jpg", ".hidden/a.tvn"})
        touch(root() + "/" + file);
    // Four groups: Shop.Jigs, Zebra, Apple and apricot. The folder whose name starts with a dot is
    // not counted.
    EXPECT_EQ(tools.scan(), 4);
    // Code unit order puts all capitals before small letters: Z is 0x5A and a is 0x61, so Zebra
    // comes before apricot.
    EXPECT_EQ(tools.getProjectList(), (QStringList{"Apple", "Shop.Jigs", "Zebra", "apricot"}));
    // The listing patterns ignore case, which lets A.TVN in. The text file, the hidden file, the
    // record and what lies in the subfolder stay out.
    EXPECT_EQ(sorted(tools.getProjectList("Shop.Jigs")), (QStringList{"A.TVN", "a.tvn", "plan.pdf"}));
    EXPECT_TRUE(tools.getProjectList("nothing").isEmpty());

    // Left unset on purpose of the check below: countFiles() has to assign all four, including
    // those for which it finds nothing.
    int projects, older, documents, pictures;
    ProjectTools::countFiles("Shop.Jigs", projects, older, documents, pictures);
    // Suffixes count case-sensitively: A.TVN is listed but not counted.
    EXPECT_EQ(projects, 1);
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(older + pictures, 0);

    // The part after the dot belongs to the group's name; a group is renamed by its full name, not
    // by a base name.
    EXPECT_TRUE(ProjectTools::rename("Shop.Jigs", "Shop.Tools"));
    EXPECT_TRUE(QFileInfo(root() + "/Shop.Tools/a.tvn").exists());
}

TEST_F(ProjectToolsTest, GroupsDifferingOnlyInCaseAreOneGroup)
{
    // These are two folders only on a file system that tells case apart, which this test needs;
    // elsewhere both files would land in one folder and the last check would find two.
    touch(root() + "/Chairs/a.tvn");
    touch(root() + "/chairs/b.tvn");
    EXPECT_EQ(tools.scan(), 1);
    const QString kept = tools.getProjectList().value(0);
    // Which of the two is kept is left open, so either spelling passes. The folders are not
    // merged: the kept group lists its own single file.
    EXPECT_TRUE(kept == "Chairs" || kept == "chairs");
    EXPECT_EQ(tools.getProjectList(kept).size(), 1);
}

TEST_F(ProjectToolsTest, ScanOfAMissingProjectsFolderIsEmpty)
{
    QDir(root()).removeRecursively();
    EXPECT_EQ(tools.scan(), 0);
    EXPECT_TRUE(tools.getProjectList().isEmpty());
}

TEST_F(ProjectToolsTest, CloneFindsTheFirstFreeNameAndCopiesTheRecord)
{
    touch(root() + "/Kitchen/a.b.tvn", "board");
    touch(root() + "/Kitchen/project.xml", "<Project><Title>K</Title></Project>");
    // An empty folder is enough to take the name, so the copy moves on from (1) to (2). The record
    // is copied unchanged, and the title stays K although the folder is now called Kitchen(2).
    QDir().mkpath(root() + "/Kitchen(1)");
    EXPECT_EQ(ProjectTools::clone("Kitchen"), "Kitchen(2)");
    EXPECT_EQ(tree(root() + "/Kitchen(2)"), (QStringList{"a.b.tvn", "project.xml"}));
    EXPECT_EQ(ProjectTools::getTitle("Kitchen(2)"), "K");

    // The number goes in after the part before the first dot, and only the last suffix is kept:
    // a.b.tvn becomes a(1).tvn. The second call finds that name in use and goes on to a(2).tvn.
    EXPECT_EQ(ProjectTools::clone("Kitchen", "a.b.tvn"), "a(1).tvn");
    EXPECT_EQ(read(root() + "/Kitchen/a(1).tvn"), "board");
    EXPECT_EQ(ProjectTools::clone("Kitchen", "a.b.tvn"), "a(2).tvn");
}

TEST_F(ProjectToolsTest, CreateAndFileOperationsReportTheirResults)
{
    // A plain file, not a folder. create() tells the two apart: a file in the way is NameTaken, a
    // folder is FolderExists.
    touch(root() + "/Taken");
    EXPECT_EQ(ProjectTools::create("Taken"), ProjectTools::NameTaken);
    EXPECT_EQ(ProjectTools::create("Bench"), ProjectTools::Created);
    EXPECT_EQ(ProjectTools::create("Bench"), ProjectTools::FolderExists);

    touch(TykSettings::libraryDir() + "/src/leg.tvn", "leg");
    EXPECT_TRUE(ProjectTools::addFile("Bench", TykSettings::libraryDir() + "/src/leg.tvn"));
    // The name is in the group by now, and addFile() does not replace a file. renameFile() below
    // keeps the same rule, so leg.tvn is still there for the second attempt.
    EXPECT_FALSE(ProjectTools::addFile("Bench", TykSettings::libraryDir() + "/src/leg.tvn"));
    touch(root() + "/Bench/top.tvn");
    EXPECT_FALSE(ProjectTools::renameFile("Bench", "leg.tvn", "top.tvn"));
    EXPECT_TRUE(ProjectTools::renameFile("Bench", "leg.tvn", "foot.tvn"));
    EXPECT_EQ(read(root() + "/Bench/foot.tvn"), "leg");
    EXPECT_FALSE(ProjectTools::rename("Bench", "Taken"));
}

TEST_F(ProjectToolsTest, TypedNamesThatLeaveTheirFolderAreRefused)
{
    touch(root() + "/Box/a.tvn", "a");
    // The snapshot starts one level above the projects folder, so that something written or
    // deleted through "../x" would show up in it.
    const QString outside = TykSettings::libraryDir();
    const QStringList before = tree(outside);
    // The empty name and "." would mean the projects folder itself, and ".." the folder that holds
    // it. Backslashes are refused too, although they are ordinary characters in a Unix file name.
    // Each name is tried both as the source and as the target.
    const char* names[] = {"",      ".",    "..",      "a/b",      "../x",
                           "..\\x", "a\\b", ".hidden", "/tmp/abs", "../../x.tvn"};
    for (const char* name : names) {
        EXPECT_EQ(ProjectTools::create(name), ProjectTools::CreateFailed) << name;
        EXPECT_FALSE(ProjectTools::rename("Box", name)) << name;
        EXPECT_FALSE(ProjectTools::rename(name, "Crate")) << name;
        EXPECT_FALSE(ProjectTools::renameFile("Box", "a.tvn", name)) << name;
        EXPECT_FALSE(ProjectTools::renameFile("Box", name, "b.tvn")) << name;
        // Passing true asks for deletion for good, so a name let through by mistake would change
        // the tree compared at the end.
        EXPECT_FALSE(ProjectTools::rmFile("Box", name, true)) << name;
        EXPECT_FALSE(ProjectTools::remove(name, true)) << name;
        EXPECT_TRUE(ProjectTools::clone(name).isEmpty()) << name;
        EXPECT_FALSE(ProjectTools::genInfo(name)) << name;
    }
    EXPECT_EQ(tree(outside), before);
    EXPECT_EQ(tools.scan(), 1);
}

TEST_F(ProjectToolsTest, RemoveSendsTheGroupToTheTrash)
{
    touch(root() + "/Shed/a.tvn", "a");
    touch(root() + "/Shed/b.pdf", "b");
    ASSERT_TRUE(ProjectTools::remove("Shed"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/Shed"));
    // Files sent to the trash lie under Trash/files in the user's data folder, as desktops on
    // Linux lay it out. The group arrives there as a folder with its files inside.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    EXPECT_EQ(read(trash + "/Shed/a.tvn"), "a");

    touch(root() + "/Barn/x.tvn", "x");
    touch(root() + "/Barn/.keep", "k");
    // Deleting for good keeps the folder when something hidden remains.
    EXPECT_FALSE(ProjectTools::remove("Barn", true));
    EXPECT_EQ(tree(root() + "/Barn"), QStringList{".keep"});
}

class ProjectImport : public ProjectToolsTest {
protected:
    QString archive(const QString& name, const QList<TestZipEntry>& entries)
    {
        // Written beside the projects folder, not in it, so making an archive does not disturb
        // snapshots of the groups. The name matters, since import() derives the group's name from
        // it.
        const QString path = TykSettings::libraryDir() + "/incoming/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(TestZip::write(path, entries));
        return path;
    }
};

TEST_F(ProjectImport, ShelfUnpacksAndOverwriteReplacesSameNamesOnly)
{
    const QString shelf = archive("Shelf.zip", {{"top.tvn", "new top"}, {"plan.pdf", "plan"}});
    touch(root() + "/Shelf/top.tvn", "old top");
    touch(root() + "/Shelf/mine.png", "mine");
    EXPECT_EQ(ProjectTools::import(shelf, false), ProjectTools::GroupExists);
    EXPECT_EQ(read(root() + "/Shelf/top.tvn"), "old top");

    EXPECT_EQ(ProjectTools::import(shelf, true), ProjectTools::Imported);
    // Overwriting works file by file: top.tvn is replaced, plan.pdf is added, and mine.png, which
    // the archive does not hold, stays.
    EXPECT_EQ(tree(root() + "/Shelf"), (QStringList{"mine.png", "plan.pdf", "top.tvn"}));
    EXPECT_EQ(read(root() + "/Shelf/top.tvn"), "new top");

    // The group's name ends at the first dot of the archive's name, so Desk.v2.zip unpacks into
    // Desk.
    EXPECT_EQ(ProjectTools::import(archive("Desk.v2.zip", {{"d.tvn", "d"}}), false), ProjectTools::Imported);
    EXPECT_EQ(read(root() + "/Desk/d.tvn"), "d");
    // An archive that does not exist yields Imported and makes no folder, so the result alone does
    // not say that the group is there.
    EXPECT_EQ(ProjectTools::import(TykSettings::libraryDir() + "/none/Gone.zip", false),
              ProjectTools::Imported);
    EXPECT_FALSE(QFileInfo::exists(root() + "/Gone"));
}

TEST_F(ProjectImport, HostileOrDamagedArchivesWriteNothing)
{
    touch(root() + "/Other/keep.tvn", "keep");
    // In the first case a good entry precedes the bad one, so the names must all be checked before
    // anything is written. An archive called ".zip" leaves an empty group name, which would unpack
    // into the projects folder itself and reach the group Other.
    struct Case {
        const char* label;
        QString name;
        QList<TestZipEntry> entries;
    } cases[] = {
        {"climbs out", "Shelf.zip", {{"ok.tvn", "ok"}, {"../x.tvn", "x"}}},
        {"into a sibling", "Shelf.zip", {{"../Other/keep.tvn", "evil"}}},
        {"absolute", "Shelf.zip", {{"/tmp/abs.tvn", "x"}}},
        {"bad crc", "Shelf.zip", {{"a.tvn", "abc", false, {}, 0x12345678u}}},
        {"names the projects folder", ".zip", {{"Other/keep.tvn", "evil"}}},
        {"hidden group", ".Shelf.zip", {{"a.tvn", "a"}}},
    };
    for (const Case& c : cases) {
        const QStringList before = tree(TykSettings::libraryDir() + "/My Projects");
        // Overwriting is allowed here, so the failure comes from the archive and not from a group
        // that already exists.
        EXPECT_EQ(ProjectTools::import(archive(c.name, c.entries), true), ProjectTools::ImportFailed)
            << c.label;
        EXPECT_EQ(tree(TykSettings::libraryDir() + "/My Projects"), before) << c.label;
    }
    const QString path = TykSettings::libraryDir() + "/incoming/Shelf.zip";
    // Starts with the signature of a zip entry but has no directory at its end.
    touch(path, "PK\x03\x04 not a whole archive");
    EXPECT_EQ(ProjectTools::import(path, false), ProjectTools::ImportFailed);
    EXPECT_FALSE(QFileInfo::exists(root() + "/Shelf"));
    EXPECT_EQ(read(root() + "/Other/keep.tvn"), "keep");
}

TEST_F(ProjectImport, ArchivesPastTheCapsAreRefusedWhole)
{
    QList<TestZipEntry> many;
    // The bound is inclusive, which makes MaxEntries + 1 entries: one more than the cap, the
    // smallest archive that has to be refused.
    for (int i = 0; i <= Unzip::MaxEntries; ++i)
        many.append({QByteArray("f") + QByteArray::number(i) + ".tvn", "x", false});
    EXPECT_EQ(ProjectTools::import(archive("Many.zip", many), false), ProjectTools::ImportFailed);
    EXPECT_FALSE(QFileInfo::exists(root() + "/Many"));
}

class StoreRecord : public ProjectToolsTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it empties the library folder. The service must be
        // running before its address can be stored as the pattern URL; if it fails to start, the
        // fatal assertion keeps the test body from running.
        ProjectToolsTest::SetUp();
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
        settings.sync();
    }
    WebServiceProcess service;
    // The path of a lookup by title; the title is appended, and the service's count for it tells
    // how often it was requested.
    const QString byTitle =
        "/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/id/title/";
};

TEST_F(StoreRecord, GenInfoMakesAMissingRecordFromTheStoreOnly)
{
    QDir().mkpath(ProjectTools::path("Birdhouse"));
    // Without an id the store is searched by the group's name, in a single request.
    ASSERT_TRUE(ProjectTools::genInfo("Birdhouse"));
    EXPECT_EQ(ProjectTools::getId("Birdhouse"), 2001);
    EXPECT_EQ(ProjectTools::getOriginalTitle("Birdhouse"), "Birdhouse");
    EXPECT_EQ(ProjectTools::getTitle("Birdhouse"), "Birdhouse");
    EXPECT_EQ(service.count(byTitle + "Birdhouse"), 1);

    QDir().mkpath(ProjectTools::path("Coasters"));
    // With an id the title comes from the store's entry and differs from the folder's name, which
    // stays Coasters.
    ASSERT_TRUE(ProjectTools::genInfo("Coasters", "2002"));
    EXPECT_EQ(ProjectTools::getTitle("Coasters"), "Oak leaf coasters");

    QDir().mkpath(ProjectTools::path("Nothing like it"));
    EXPECT_FALSE(ProjectTools::genInfo("Nothing like it"));
    // A lookup without a match must leave no record behind: genInfo() does nothing for a group
    // that has one, so an empty record would block later attempts.
    EXPECT_FALSE(QFileInfo::exists(info("Nothing like it")));
}

TEST_F(StoreRecord, GenInfoBesideARecordSendsNothing)
{
    touch(info("Birdhouse"), "<Project><Title>Mine</Title></Project>");
    // A record with nothing but a title is enough to stop it before any request, so what the user
    // entered is not replaced.
    EXPECT_FALSE(ProjectTools::genInfo("Birdhouse"));
    EXPECT_EQ(service.count(byTitle + "Birdhouse"), 0);
    EXPECT_EQ(ProjectTools::getTitle("Birdhouse"), "Mine");
}

} // namespace
