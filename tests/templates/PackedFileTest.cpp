// The packed template file: its bytes, the round trip, every error text, and
// export and import, which must never lose a file or write outside the user
// template folder.
#include "TemplateFixtures.h"

#include "core/Fio.h"
#include "core/FioHeader.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TemplateFixtures;

namespace {

// Fixture for tests that write real files. Source files go into a temporary folder of each test's
// own, but the user template folder is one path shared by all of them, so it has to be emptied
// around every test.
class PackedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An invalid temporary folder stops the test here, before a path built from it is used.
        ASSERT_TRUE(dir.isValid());
        // Cleared before the test as well as after it: a run that broke off may have left files,
        // and several tests rely on the folder not existing or on the first import getting an
        // unnumbered name.
        QDir(TemplateCatalog::userDir()).removeRecursively();
    }
    void TearDown() override { QDir(TemplateCatalog::userDir()).removeRecursively(); }

    // Joins the name to the temporary folder and creates nothing, so a test that wants a subfolder
    // makes it itself.
    QString path(const QString& name) const { return dir.filePath(name); }

    // A packed 12 x 8 template "Welcome" in "Sign", with a picture.
    QString packed(const QString& name = QStringLiteral("welcome.tvt"), TemplateInfo t = welcome())
    {
        const QString file = path(name);
        auto board = sign();
        QString error;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns a QString.
        EXPECT_TRUE(TemplateCatalog::writeFile(file, t, QByteArray("PNG!"), board.get(), error))
            << error.toStdString();
        return file;
    }

    // gtest builds a new fixture for each test, so this folder starts empty and is deleted with
    // the fixture.
    QTemporaryDir dir;
};

// Pins the file layout byte by byte. With a 50-byte manifest, bytes 0 to 8 are the header and the
// manifest's length, 9 to 58 the manifest, 59 to 62 the picture count, and the board record starts
// at 63.
TEST_F(PackedFile, BytesAreHeaderManifestPictureCountAndBoard)
{
    const QString file = path(QStringLiteral("welcome.tvt"));
    auto board = plank();
    QString error;
    ASSERT_TRUE(TemplateCatalog::writeFile(file, welcome(), QByteArray(), board.get(), error));
    const QByteArray bytes = TemplateFixtures::bytes(file);
    const QByteArray manifest = TemplateCatalog::manifestJson(welcome());
    // The offsets below are all built on this length, so a manifest of another size ends the test
    // here instead of failing each comparison in turn.
    ASSERT_EQ(manifest.size(), 0x32);
    // Four type bytes, 00 01, the single zero that ends an empty property list, then the
    // manifest's length as two bytes, high byte first: 00 32 is 50.
    EXPECT_EQ(bytes.left(9), fromHex("54 59 4B 54 00 01 00 00 32"));
    EXPECT_EQ(bytes.mid(9, 0x32), manifest);
    // The picture count is four bytes wide and is written even when there is no picture; it is
    // then zero and the board follows directly.
    EXPECT_EQ(bytes.mid(9 + 0x32, 4), fromHex("00 00 00 00"));
    EXPECT_EQ(bytes.mid(13 + 0x32, 4), fromHex("1E 58 00 20"));

    // The rest is exactly the board record.
    QByteArray record;
    QBuffer buffer(&record);
    Fio fio(buffer, Fio::Write);
    ASSERT_TRUE(board->save(&fio));
    fio.close();
    EXPECT_EQ(bytes.mid(13 + 0x32), record);
    // Writing goes through a temporary name ending in .part, which must be gone once the write has
    // succeeded.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
}

// Writes a template with every optional output in play and reads it back by two routes: readFile,
// which returns the parts, and the header, skipToBoard and Board::load sequence, which goes
// straight to the board.
TEST_F(PackedFile, RoundTrip)
{
    TemplateInfo t = welcome();
    t.length = 12, t.width = 8, t.thickness = 0.75;
    // The -1 entries at both ends have to come back as they are, neither dropped nor turned into
    // 0, so the position of each time is kept.
    t.carveSeconds = {-1, 3600, 5000, -1};
    const QString file = packed(QStringLiteral("welcome.tvt"), t);
    ASSERT_TRUE(TemplateCatalog::isTemplateFile(file));

    TemplateInfo read;
    QByteArray picture;
    Board* board = nullptr;
    QString error;
    ASSERT_TRUE(TemplateCatalog::readFile(file, &read, &picture, &board, error)) << error.toStdString();
    // readFile hands the board over to the caller, so it is owned from here on, even if a later
    // ASSERT leaves the test.
    std::unique_ptr<Board> owned(board);
    EXPECT_EQ(read.name, QStringLiteral("Welcome"));
    EXPECT_EQ(read.category, QStringLiteral("Sign"));
    // For a packed template both paths name the same file, since the project lies inside it.
    EXPECT_EQ(read.packedPath, file);
    EXPECT_EQ(read.projectPath, file);
    EXPECT_EQ(read.carveSeconds, t.carveSeconds);
    EXPECT_EQ(picture, QByteArray("PNG!"));
    ASSERT_NE(board, nullptr);
    // Board widths count 128 units to the inch, so 12 inches come back as 1536.
    EXPECT_EQ(board->faceWidthUnits(0), 12 * 128);
    EXPECT_EQ(board->rootList(0).size(), 2);

    // The open command's route: the header, skipToBoard, the board record.
    Fio fio;
    Fio::Header header;
    // The header has to be loaded first: skipToBoard starts where the header ends and passes over
    // the manifest and the picture.
    ASSERT_TRUE(fio.open(file, Fio::Read) && header.load(&fio));
    EXPECT_EQ(header.type, Fio::FileTypeTemplate);
    ASSERT_TRUE(TemplateCatalog::skipToBoard(&fio));
    std::unique_ptr<Board> again(Board::load(&fio));
    ASSERT_NE(again, nullptr);
    // The board record is the last thing in the file; bytes left over here would mean that
    // skipToBoard or the load stopped at the wrong place.
    EXPECT_TRUE(fio.assertEOF());
    EXPECT_FALSE(TemplateCatalog::skipToBoard(nullptr));
}

// Builds damaged files by cutting and splicing a good one, and checks both the refusal and its
// exact text. The texts carry the bare file name, not the path.
TEST_F(PackedFile, ErrorTexts)
{
    const QByteArray good = bytes(packed());
    // Everything before the picture count: 9 bytes and the 50 of the manifest. In the good file
    // the count follows at byte 59 and the four bytes of "PNG!" at 63, so good.mid(13 + 0x32)
    // begins with the picture.
    const QByteArray head = good.left(9 + 0x32);
    auto project = plank();
    QByteArray projectBytes;
    {
        QBuffer buffer(&projectBytes);
        Fio fio(buffer, Fio::Write);
        // A well-formed header of another file type: it opens as one of the program's files and is
        // refused only for what it is.
        Fio::Header(Fio::FileTypeProject, 1).save(&fio);
        project->save(&fio);
        fio.close();
    }
    // The two flags say which outputs the row asks readFile for. That matters because a fault in
    // the picture or the board shows only when reading has to get that far.
    struct Row {
        const char* label;
        QByteArray bytes;
        bool picture;
        bool board;
        const char* error;
    };
    // The count 7F FF FF FF is 2,147,483,647 and is asked for with the board alone, so merely
    // skipping a picture must check the count too. The count of 5 has only the four bytes of
    // "PNG!" after it. The cut board lacks its last 10 bytes and gets a text of its own, as the
    // description before it is whole.
    const Row rows[] = {
        {"a text file", "just some text\n", false, false, "x.tvt could not be opened."},
        {"a project file", projectBytes, false, false, "x.tvt is not a template."},
        {"a cut manifest", good.left(20), false, false, "x.tvt is damaged."},
        {"a negative picture count", head + fromHex("FF FF FF FF") + good.mid(13 + 0x32), true, false,
         "x.tvt is damaged."},
        {"a picture count of 2 GiB", head + fromHex("7F FF FF FF") + good.mid(13 + 0x32), false, true,
         "x.tvt is damaged."},
        {"a picture count past the end", head + fromHex("00 00 00 05") + "PNG!", true, false,
         "x.tvt is damaged."},
        {"a cut board", good.left(good.size() - 10), false, true, "The project inside x.tvt could not be read."},
    };
    for (const Row& r : rows) {
        const QString file = path(QStringLiteral("x.tvt"));
        ASSERT_TRUE(write(file, r.bytes));
        QByteArray picture;
        // A non-null value that is never dereferenced. It lets the check below prove that a
        // failing readFile sets the pointer to null, so that a caller does not delete a stale one.
        Board* board = reinterpret_cast<Board*>(this);
        QString error;
        EXPECT_FALSE(TemplateCatalog::readFile(file, nullptr, r.picture ? &picture : nullptr,
                                               r.board ? &board : nullptr, error))
            << r.label;
        EXPECT_EQ(error, QString::fromUtf8(r.error)) << r.label;
        if (r.board) {
            EXPECT_EQ(board, nullptr) << r.label;
        }
    }
    // A negative count still reads the description.
    ASSERT_TRUE(write(path(QStringLiteral("x.tvt")), head + fromHex("FF FF FF FF")));
    TemplateInfo t;
    QString error;
    // With neither picture nor board asked for, the bad count does not matter, though the same
    // four bytes fail the row above that wants the picture.
    EXPECT_TRUE(TemplateCatalog::readFile(path(QStringLiteral("x.tvt")), &t, nullptr, nullptr, error));
    EXPECT_EQ(t.name, QStringLiteral("Welcome"));
    EXPECT_FALSE(TemplateCatalog::readFile(path(QStringLiteral("missing.tvt")), &t, nullptr, nullptr, error));
    EXPECT_EQ(error, QStringLiteral("missing.tvt could not be opened."));
}

// The scan reads a packed file's header and manifest from its first 4 KiB
// block and leaves whatever does not fit to the ordinary reading: both must
// describe every file alike.
TEST_F(PackedFile, TheScanDescribesAFileAsTheOrdinaryReadingDoes)
{
    // A string as the file stores it: two length bytes, high byte first, then the text. 5000 bytes
    // get the length 13 88.
    const auto record = [](const QByteArray& text) {
        return QByteArray(1, char(text.size() >> 8)) + char(text.size() & 0xFF) + text;
    };
    QByteArray board;
    {
        auto plank = TemplateFixtures::plank();
        QBuffer buffer(&board);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(plank->save(&fio));
        fio.close();
    }
    TemplateInfo t = welcome();
    // One character, so that the description's line is already in the manifest and a longer text
    // adds exactly its extra characters.
    t.description = QStringLiteral("x");
    t.length = 12, t.width = 8;
    const QByteArray manifest = TemplateCatalog::manifestJson(t);
    // A description that makes the manifest end `past` bytes after the block.
    const auto reaching = [&](int past) {
        TemplateInfo long_ = t;
        // The one x is replaced, hence the + 1. Were the manifest 100 bytes, past = 1 would give
        // 3989 characters and a manifest of 4088, which ends at 4097 with the 9 bytes before it.
        long_.description = QString(int(4096 - 9 - manifest.size()) + 1 + past, QLatin1Char('d'));
        const QByteArray json = TemplateCatalog::manifestJson(long_);
        EXPECT_EQ(9 + json.size(), 4096 + past);
        return json;
    };
    const QByteArray trailer = QByteArray(4, '\0') + board; // no picture, the board
    // One file, cut after its property list. The six bytes before the properties are the same in
    // every row and are added when the file is written.
    struct Row {
        const char* label;
        QByteArray properties; // with the zero that ends them
        QByteArray rest;       // the manifest with its count, the picture count and the board
    };
    // A property is a number byte and a string; a length of FF FF stands for a null string, and a
    // zero byte in place of a number ends the list. Literals holding zero bytes are given their
    // size, as QByteArray would otherwise stop at the first one. The cut property announces 16
    // bytes and has two.
    const Row rows[] = {
        {"no properties", QByteArray(1, '\0'), record(manifest) + trailer},
        {"a property and a null one", QByteArray("\x01", 1) + record("abc") + QByteArray("\x02\xff\xff\x00", 4),
         record(manifest) + trailer},
        {"a property past the block", QByteArray("\x01", 1) + record(QByteArray(5000, 'p')) + QByteArray(1, '\0'),
         record(manifest) + trailer},
        {"a reserved count in a property", QByteArray("\x01\xff\xfb\x00", 4), record(manifest) + trailer},
        {"a property cut by the end of the file",
         QByteArray("\x01\x00\x10"
                    "ab",
                    5),
         ""},
        {"a manifest ending with the block", QByteArray(1, '\0'), record(reaching(0)) + trailer},
        {"a manifest one byte past the block", QByteArray(1, '\0'), record(reaching(1)) + trailer},
        {"a manifest cut by the end of the file", QByteArray(1, '\0'), record(manifest).left(30)},
        {"a null manifest", QByteArray(1, '\0'), "\xff\xff" + trailer},
        {"a manifest that is no UTF-8", QByteArray(1, '\0'), record("{\"name\": \"\xff\"}") + trailer},
        {"a manifest that is no JSON", QByteArray(1, '\0'), record("{\"name\": ") + trailer},
    };
    int n = 0;
    for (const Row& r : rows) {
        // A new root for each row, so the scan can find only this row's file and the size check
        // below can demand exactly one.
        const QString root = path(QStringLiteral("scan%1/templates").arg(n++));
        const QString file = root + QStringLiteral("/Cat/x.tvt");
        ASSERT_TRUE(write(file, QByteArray("TYKT\x00\x01", 6) + r.properties + r.rest)) << r.label;
        // With the picture asked for, readFile reads the file the ordinary way.
        TemplateInfo ordinary;
        QByteArray picture;
        QString error;
        const bool read = TemplateCatalog::readFile(file, &ordinary, &picture, nullptr, error);
        const QList<TemplateInfo> scanned = TemplateCatalog::scanFolders(root, path(QStringLiteral("none")));
        // Which rows are readable is not fixed here; the rule is that both ways agree. A file that
        // readFile refuses must not show up in the scan either.
        if (!read) {
            EXPECT_TRUE(scanned.isEmpty()) << r.label;
            continue;
        }
        ASSERT_EQ(scanned.size(), 1) << r.label;
        const TemplateInfo& s = scanned[0];
        EXPECT_EQ(s.packedPath, file) << r.label;
        EXPECT_EQ(s.projectPath, file) << r.label;
        EXPECT_EQ(s.name, ordinary.name) << r.label;
        EXPECT_EQ(s.category, ordinary.category) << r.label;
        EXPECT_EQ(s.description, ordinary.description) << r.label;
        EXPECT_EQ(s.length, ordinary.length) << r.label;
        EXPECT_EQ(s.width, ordinary.width) << r.label;
        EXPECT_EQ(s.carveSeconds, ordinary.carveSeconds) << r.label;
    }
}

// Covers the two refusals that come before any file exists: no board to pack, and a manifest too
// long for the two-byte length.
TEST_F(PackedFile, WriteRefusesWithoutBoardAndTooLongManifests)
{
    QString error;
    EXPECT_FALSE(TemplateCatalog::writeFile(path(QStringLiteral("a.tvt")), welcome(), {}, nullptr, error));
    EXPECT_EQ(error, QStringLiteral("There is no project to save."));

    // The manifest's UTF-8 reaches 65,531 bytes: it is no record string.
    TemplateInfo t = welcome();
    // An empty description is left out of the manifest, so the line that a filled one adds is
    // counted by hand: 4 spaces, 13 for the quoted key, colon, space, two quotes, comma and line
    // end make 23.
    const int overhead = int(TemplateCatalog::manifestJson(t).size()) + 23; //     "description": "",\n
    // Each x is one byte in UTF-8, so with the 50-byte manifest 65,531 - 73 = 65,458 of them hit
    // the length exactly.
    t.description = QString(65531 - overhead, QLatin1Char('x'));
    ASSERT_EQ(TemplateCatalog::manifestJson(t).size(), 65531);
    auto board = plank();
    const QString file = path(QStringLiteral("long.tvt"));
    EXPECT_FALSE(TemplateCatalog::writeFile(file, t, {}, board.get(), error));
    EXPECT_EQ(error, QStringLiteral("Could not write %1.").arg(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The refusal leaves neither the file nor its temporary one behind.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));

    // One byte less packs.
    t.description.chop(1);
    EXPECT_TRUE(TemplateCatalog::writeFile(file, t, {}, board.get(), error)) << error.toStdString();
}

TEST_F(PackedFile, AFailedWriteKeepsTheFileThere)
{
    const QString file = packed();
    const QByteArray before = bytes(file);
    // The temporary name is taken by a folder: nothing can be written.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral(".part/x")));
    auto board = plank();
    QString error;
    EXPECT_FALSE(TemplateCatalog::writeFile(file, welcome(), {}, board.get(), error));
    // The attempted write has another board and no picture, so even a partly replaced file would
    // differ from the bytes taken before.
    EXPECT_EQ(bytes(file), before);
}

// An import is filed under the template's category and keeps its file name; when that name is
// taken, the number goes before the extension and the first copy stays.
TEST_F(PackedFile, ImportingTwiceNumbersTheSecondCopy)
{
    const QString file = packed();
    QString installed, error;
    ASSERT_TRUE(TemplateCatalog::importFile(file, &installed, error)) << error.toStdString();
    EXPECT_EQ(installed, TemplateCatalog::userDir() + QStringLiteral("/Sign/welcome.tvt"));
    ASSERT_TRUE(TemplateCatalog::importFile(file, &installed, error)) << error.toStdString();
    EXPECT_EQ(installed, TemplateCatalog::userDir() + QStringLiteral("/Sign/welcome (2).tvt"));
    EXPECT_EQ(bytes(installed), bytes(file));

    // The source now lies in the user folder itself, so it is refused instead of being copied
    // again as "(3)". The path output may be null.
    EXPECT_FALSE(TemplateCatalog::importFile(installed, nullptr, error));
    EXPECT_EQ(error, QStringLiteral("\"Welcome\" is already in your templates."));
}

TEST_F(PackedFile, CategoriesThatNameOtherPlacesBecomeOther)
{
    for (const char* category : {"a/b", "..", ".x", "..\\..\\up", "."}) {
        TemplateInfo t = welcome();
        t.category = QString::fromUtf8(category);
        const QString file = packed(QStringLiteral("odd.tvt"), t);
        QString installed, error;
        ASSERT_TRUE(TemplateCatalog::importFile(file, &installed, error)) << category;
        EXPECT_EQ(QFileInfo(installed).absolutePath(), TemplateCatalog::userDir() + QStringLiteral("/Other"))
            << category;
        // Only the copy goes; the folder stays for the listing below, and the next pass does not
        // have to number its file.
        QFile::remove(installed);
    }
    // Only the user folder's "Other" was written.
    const QStringList made = QDir(TemplateCatalog::userDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                        QDir::Hidden);
    EXPECT_EQ(made, QStringList{QStringLiteral("Other")});
    // The source folder has gained no subfolder either, so nothing was unpacked beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// With the category empty, the name of the folder that holds the file takes its place, here Gifts.
TEST_F(PackedFile, NoCategoryTakesTheFolderItCameFrom)
{
    TemplateInfo t = welcome();
    t.category.clear();
    QDir().mkpath(path(QStringLiteral("Gifts")));
    const QString file = packed(QStringLiteral("Gifts/box.tvt"), t);
    QString installed, error;
    ASSERT_TRUE(TemplateCatalog::importFile(file, &installed, error));
    EXPECT_EQ(installed, TemplateCatalog::userDir() + QStringLiteral("/Gifts/box.tvt"));
}

// The board is read in full before anything is copied, so a refused import does not even create
// the user folder, which SetUp removed.
TEST_F(PackedFile, AFileWhoseBoardDoesNotReadIsNotImported)
{
    const QByteArray good = bytes(packed());
    const QString damaged = path(QStringLiteral("damaged.tvt"));
    ASSERT_TRUE(write(damaged, good.left(good.size() - 10)));
    QString installed, error;
    EXPECT_FALSE(TemplateCatalog::importFile(damaged, &installed, error));
    EXPECT_EQ(error, QStringLiteral("The project inside damaged.tvt could not be read."));
    EXPECT_FALSE(QFileInfo::exists(TemplateCatalog::userDir()));

    // A file that ends after its manifest length, FF FC. That value is above the longest string
    // length, so the manifest and not the project is reported.
    ASSERT_TRUE(write(damaged, fromHex("54 59 4B 54 00 01 00 FF FC")));
    EXPECT_FALSE(TemplateCatalog::importFile(damaged, &installed, error));
    EXPECT_EQ(error, QStringLiteral("damaged.tvt is damaged."));
    EXPECT_FALSE(QFileInfo::exists(TemplateCatalog::userDir()));
}

// A packed template is exported as an exact copy, not packed anew. The folder "out" is not made
// here: the export has to create it.
TEST_F(PackedFile, ExportOfAPackedTemplate)
{
    const QString file = packed();
    TemplateInfo t;
    QString error;
    ASSERT_TRUE(TemplateCatalog::readFile(file, &t, nullptr, nullptr, error));
    const QString out = path(QStringLiteral("out/copy.tvt"));
    ASSERT_TRUE(TemplateCatalog::exportFile(t, out, error)) << error.toStdString();
    EXPECT_EQ(bytes(out), bytes(file));
    // The destination is the source, and copying a file onto itself could destroy it, so this is
    // refused with its own text.
    EXPECT_FALSE(TemplateCatalog::exportFile(t, file, error));
    EXPECT_EQ(error, QStringLiteral("That is the file it is already in."));
}

TEST_F(PackedFile, AFailingExportLeavesTheDestinationAsItWas)
{
    const QString file = packed();
    TemplateInfo t;
    QString error;
    ASSERT_TRUE(TemplateCatalog::readFile(file, &t, nullptr, nullptr, error));
    const QString out = path(QStringLiteral("mine.tvt"));
    ASSERT_TRUE(write(out, "the user's own file"));
    // Blocks the temporary name, so the export fails before it can replace the user's file.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral(".part/busy")));
    EXPECT_FALSE(TemplateCatalog::exportFile(t, out, error));
    EXPECT_EQ(error, QStringLiteral("Could not write %1.").arg(out));
    EXPECT_EQ(bytes(out), QByteArray("the user's own file"));
}

// For a template whose project is a file of its own, the export reads the project, takes the
// picture of the same base name beside it and packs both.
TEST_F(PackedFile, ExportOfAnUnpackedTemplatePacksItsProjectAndPicture)
{
    const QString project = path(QStringLiteral("Sign/welcome.tvn"));
    QDir().mkpath(path(QStringLiteral("Sign")));
    {
        auto board = sign();
        Fio fio;
        ASSERT_TRUE(fio.open(project, Fio::Write));
        ASSERT_TRUE(Fio::Header(Fio::FileTypeProject, 1).save(&fio) && board->save(&fio));
        fio.close();
    }
    // These bytes are no real image; they must arrive unchanged, which shows that the picture is
    // passed on without being decoded.
    ASSERT_TRUE(write(path(QStringLiteral("Sign/welcome.png")), "picture bytes"));
    // No manifest lies beside the project, so the name that the messages below quote is set by
    // hand.
    TemplateInfo t = TemplateCatalog::load(project);
    t.name = QStringLiteral("Welcome");
    const QString out = path(QStringLiteral("packed.tvt"));
    QString error;
    ASSERT_TRUE(TemplateCatalog::exportFile(t, out, error)) << error.toStdString();
    TemplateInfo read;
    QByteArray picture;
    Board* board = nullptr;
    ASSERT_TRUE(TemplateCatalog::readFile(out, &read, &picture, &board, error));
    delete board;
    EXPECT_EQ(read.name, QStringLiteral("Welcome"));
    EXPECT_EQ(picture, QByteArray("picture bytes"));

    struct Row {
        void (*change)(TemplateInfo&);
        QString error;
    };
    // The first row still has a readable project, so the generator alone is enough for a refusal.
    // An empty path and a path to a missing file give the same text.
    const Row rows[] = {
        {[](TemplateInfo& x) { x.generator = "fence"; },
         "\"Welcome\" is built to order from your own photograph, so there is no project to export."},
        {[](TemplateInfo& x) { x.projectPath.clear(); }, "\"Welcome\" has no project file."},
        {[](TemplateInfo& x) { x.projectPath += "-gone"; }, "\"Welcome\" has no project file."},
    };
    for (const Row& r : rows) {
        // A fresh copy for each row, so that one row's change does not carry over into the next.
        TemplateInfo bad = t;
        r.change(bad);
        EXPECT_FALSE(TemplateCatalog::exportFile(bad, out, error));
        EXPECT_EQ(error, r.error);
    }
    // This file exists, so it passes the check for a missing project and fails only when it is
    // read.
    ASSERT_TRUE(write(path(QStringLiteral("Sign/broken.tvn")), "TYKB junk"));
    TemplateInfo broken = TemplateCatalog::load(path(QStringLiteral("Sign/broken.tvn")));
    EXPECT_FALSE(TemplateCatalog::exportFile(broken, out, error));
    EXPECT_EQ(error, QStringLiteral("broken.tvn could not be read."));
}

// save derives both names from projectPath by changing the extension. It makes the missing folders
// and does not need the project to be there.
TEST_F(PackedFile, SaveWritesPictureAndManifestBesideTheProject)
{
    TemplateInfo t = welcome();
    t.projectPath = path(QStringLiteral("Sign/deep/welcome.tvn"));
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(TemplateCatalog::save(t, &picture));
    EXPECT_EQ(bytes(path(QStringLiteral("Sign/deep/welcome.json"))), TemplateCatalog::manifestJson(t));
    EXPECT_EQ(QImage(path(QStringLiteral("Sign/deep/welcome.png"))).size(), QSize(16, 8));

    // A folder that cannot be made: nothing is written, and the answer says so.
    TemplateInfo elsewhere = t;
    // On Linux /proc belongs to the kernel and takes no new folders, not even from root, so this
    // fails whoever runs the test.
    elsewhere.projectPath = QStringLiteral("/proc/nowhere/welcome.tvn");
    EXPECT_FALSE(TemplateCatalog::save(elsewhere, &picture));
}

} // namespace
