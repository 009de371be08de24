// The pattern tool modes run as the program: arguments, exit status, the
// exact lines they print and the files they write.
#include "app/PatternQuality.h"
#include "app/ToolModes.h"
#include "ToolRun.h"
#include "WebServiceProcess.h"
#include "../webdialogs/FirmwareImages.h"
#include "core/TykSettings.h"
#include "link/Packager.h"
#include "web/dialogs/DownloadManager.h"
#include "bits/Bit.h"
#include "board/Board.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/VectorGroupData.h"
#include "constraints/Vertex.h"
#include "library/DataIndex.h"
#include "library/LibraryCollection.h"
#include "patterns/Pattern.h"
#include "render/BoardRenderer.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/ShapeCarvingOps.h"

#include "support/TestOutlines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Starts the private X server on the first call: why it did not start, empty when it runs.
QString programDisplayError();

namespace {

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives the same empty bytes as an empty one, so a caller that
    // needs to tell them apart has to check the file itself.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A w x h relief written where `path` says, its heights from `height`.
void writePattern(const QString& path, int w, int h, const std::function<float(int, int)>& height,
                  int upi = 128)
{
    std::vector<float> cells(size_t(w) * h);
    // Cells are stored row by row: cell (x, y) is at y * w + x, so in an 8 wide pattern cell (3,
    // 2) is at 19. The size_t cast keeps the product out of int.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cells[size_t(y) * w + x] = height(x, y);
    Pattern p(QFileInfo(path).completeBaseName(), w, h, cells.data(), 255, 0, 0, 0, 0);
    p.body->resolution = upi;
    // Missing folders are made here, so a test can lay out a category tree just by naming the
    // files in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on and is
    // marked as failed.
    ASSERT_TRUE(p.save(path)) << path.toStdString();
}

// Heights stay between 40 and 160 (100 plus or minus 60), so no cell is zero or negative. They
// depend on x and y alone, which lets a test work out the expected height of a cell it reads back.
float bumps(int x, int y)
{
    return float(100 + 60 * std::sin(x * 0.3) * std::cos(y * 0.2));
}

// The in-memory counterpart of writePattern, for tests that call the library directly. The
// resolution `upi` turns cells into inches: 20 columns at 100 are 0.2 inches.
Pattern makePattern(int w, int h, const std::function<float(int, int)>& height, int upi = 128)
{
    std::vector<float> cells(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cells[size_t(y) * w + x] = height(x, y);
    Pattern p("P", w, h, cells.data(), 255, 0, 0, 0, 0);
    p.body->resolution = upi;
    return p;
}

class ToolModeTest : public ::testing::Test {
protected:
    // The firmware the program's stores hold.
    static void removeStoredFirmware()
    {
        // Passing an empty file name to path() gives the folder of that kind of firmware, which is
        // removed with everything in it.
        for (const auto kind : {DownloadManager::MWM, DownloadManager::TVF, DownloadManager::TBF})
            QDir(DownloadManager::getInstance()->path(kind, QString())).removeRecursively();
    }
    // Each test gets a new fixture and with it an empty folder, which the program is started in
    // and which is removed at the end.
    QTemporaryDir launch;
    // The result is not canonical. Tests that compare a path the program prints build it from
    // canonicalPath() instead, since the temporary folder may be reached through a link.
    QString at(const QString& rel) const { return QDir(launch.path()).filePath(rel); }
};

} // namespace

// ---- "--ptnver" ----

TEST_F(ToolModeTest, PtnverRefusesVersionsOutsideTheRangeBeforeReadingTheInput)
{
    // One value just above the range 0 to 11 and one just below it.
    for (const char* version : {"12", "-1"}) {
        // The input does not exist either. Had the program tried to read it first, the line on
        // standard error would be about the file and not about the version.
        const ToolRun run = runTool({"--ptnver", version, "missing.ptn", "out.ptn"}, launch.path());
        EXPECT_EQ(run.status, 2) << version;
        EXPECT_EQ(run.errLines("--ptnver"), QStringList({"--ptnver: version must be 0 (natural) or 1..11"}))
            << version;
        EXPECT_FALSE(QFile::exists(at("out.ptn")));
    }
}

TEST_F(ToolModeTest, PtnverRewritesAtTheChosenVersion)
{
    writePattern(at("in.ptn"), 8, 6, bumps);
    QFile garbage(at("garbage.ptn"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a pattern");
    garbage.close();

    struct Case {
        const char* version;
        const char* input;
        const char* output;
        int status;
        QString line;
        int readsBackAt; // 0: no file
    };
    const QString dir = QDir(launch.path()).canonicalPath();
    Pattern input;
    // The test process loads the same file to learn which version it was stored at, so the "0"
    // case below is compared with the input's own version and not with a fixed number.
    ASSERT_TRUE(input.load(at("in.ptn"), true));
    const int natural = input.body->recordVersion;
    // Two cases succeed and three fail: an input that is no pattern, one that is missing, and an
    // output whose folder does not exist. The failures share status 2 and are told apart by their
    // line.
    const Case cases[] = {
        {"0", "in.ptn", "natural.ptn", 0, "--ptnver: wrote " + dir + "/natural.ptn at its natural version",
         natural},
        {"9", "in.ptn", "v9.ptn", 0, "--ptnver: wrote " + dir + "/v9.ptn as pattern data version 9", 9},
        {"5", "garbage.ptn", "g.ptn", 2, "--ptnver: cannot read " + dir + "/garbage.ptn", 0},
        {"5", "missing.ptn", "m.ptn", 2, "--ptnver: cannot read " + dir + "/missing.ptn", 0},
        {"5", "in.ptn", "no/such/folder/x.ptn", 2, "--ptnver: cannot write " + dir + "/no/such/folder/x.ptn", 0},
    };
    for (const Case& c : cases) {
        // Relative paths mean the launch folder, not the data folder the
        // program moves into.
        const ToolRun run = runTool({"--ptnver", c.version, c.input, c.output}, dir);
        EXPECT_EQ(run.status, c.status) << c.output << run.err.toStdString();
        EXPECT_EQ(run.errLines("--ptnver"), QStringList({c.line})) << c.output;
        if (c.readsBackAt) {
            Pattern back;
            ASSERT_TRUE(back.load(dir + "/" + c.output, true)) << c.output;
            EXPECT_EQ(back.body->recordVersion, c.readsBackAt) << c.output;
            EXPECT_EQ(back.width(), 8);
            // The height has to come back exactly, not just nearly: cell (3, 2) is about 143.3,
            // and both rewritten versions must keep its float value.
            EXPECT_EQ(back.body->cell(3, 2), bumps(3, 2));
        } else {
            EXPECT_FALSE(QFile::exists(dir + "/" + c.output)) << c.output;
        }
    }
}

// ---- "--gen-index" ----

TEST_F(ToolModeTest, GenIndexWalksCategoriesBreadthFirst)
{
    const QString src = at("patterns");
    // The files are chosen for the rules of the walk. Number prefixes such as "01_" drop out of
    // names and categories, the extension matches in either case, and the hidden file, the text
    // file and the broken pattern are left out, which leaves four entries.
    writePattern(src + "/Plain.ptn", 12, 12, bumps);
    writePattern(src + "/01_Animals/01_Cat.ptn", 12, 12, bumps);
    writePattern(src + "/02_Birds/05_Sparrow.PTN", 12, 12, bumps);
    writePattern(src + "/02_Birds/03_Owls/07_Tree.x.ptn", 12, 12, bumps);
    writePattern(src + "/02_Birds/.Hidden.ptn", 12, 12, bumps);
    // Opening a temporary QFile for writing is enough to create an empty file; it is closed again
    // at the end of the statement.
    QFile(src + "/02_Birds/readme.txt").open(QIODevice::WriteOnly);
    QFile broken(src + "/01_Animals/02_Broken.ptn");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("broken");
    broken.close();
    // A link back up the tree is not walked again.
    ASSERT_TRUE(QFile::link(src, src + "/02_Birds/03_Owls/loop"));

    const ToolRun run = runTool({"--gen-index", "patterns", "index.bin"}, launch.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The byte count in the expected last line is taken from the file itself, so the printed size
    // is checked against what was really written.
    const QByteArray bytes = readFile(at("index.bin"));
    // The root's own files come first: folders wait in the queue.
    EXPECT_EQ(run.out, QString("  [] Plain\n"
                               "  [Animals] Cat\n"
                               "  [Birds] Sparrow\n"
                               "  [Birds/Owls] Tree\n"
                               "gen-index: wrote 4 entries, %1 bytes -> %2\n")
                           .arg(bytes.size())
                           .arg(QDir(launch.path()).canonicalPath() + "/index.bin"));

    // "PTNI", version 1, four entries; the root pattern's category is a null
    // string (0xFFFFFFFF), not an empty one.
    EXPECT_EQ(bytes.left(12).toHex(), QByteArray("50544e490000000100000004"));
    // The name is stored as its length in bytes, 10 for five 16-bit characters, then the
    // characters. The four bytes of the category follow directly, which ties the null string to
    // this entry and not to another.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("0000000a0050006c00610069006e"
                                                   "ffffffff")));
    const QList<DataIndexEntry> entries = DataIndex::decode(bytes);
    ASSERT_EQ(entries.size(), 4);
    // isNull() and not isEmpty(): an empty string would pass the second, and the index tells the
    // two apart.
    EXPECT_TRUE(entries[0].category.isNull());
    EXPECT_EQ(entries[0].relPath, "Plain.ptn");
    EXPECT_EQ(entries[1].relPath, "01_Animals/01_Cat.ptn");
    EXPECT_EQ(entries[2].relPath, "02_Birds/05_Sparrow.PTN");
    EXPECT_EQ(entries[3].name, "Tree");
    EXPECT_EQ(entries[3].category, "Birds/Owls");
    // The category and name are cleaned for display, but relPath keeps the prefixes and the inner
    // ".x", since it has to lead back to the file on disk.
    EXPECT_EQ(entries[3].relPath, "02_Birds/03_Owls/07_Tree.x.ptn");
    for (const DataIndexEntry& e : entries)
        EXPECT_FALSE(e.image.isNull()) << e.name.toStdString();
}

TEST_F(ToolModeTest, GenIndexIntoAMissingFolderFailsAfterTheWalk)
{
    writePattern(at("src/01_Trees/Oak.ptn"), 10, 10, bumps);
    const ToolRun run = runTool({"--gen-index", "src", "nowhere/index.bin"}, launch.path());
    // Status 1 stands for an output that cannot be written. The "[Trees] Oak" line is printed all
    // the same and the closing "wrote" line is not, so the file is opened after the walk.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "  [Trees] Oak\n");
    EXPECT_EQ(run.errLines("gen-index"),
              QStringList({"gen-index: cannot write " + QDir(launch.path()).canonicalPath() + "/nowhere/index.bin"}));
}

TEST(BuiltInIndex, TheProgramCarriesTheBasicLibraryIndex)
{
    // Reads the index through Qt's resource system, as compiled into this binary, and decodes it
    // with the same function that reads a generated one.
    QFile resource(DataIndex::resourcePath);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QList<DataIndexEntry> entries = DataIndex::decode(resource.readAll());
    ASSERT_FALSE(entries.isEmpty());
    QStringList categories;
    for (const DataIndexEntry& e : entries) {
        categories << e.category;
        EXPECT_FALSE(e.image.isNull());
    }
    EXPECT_TRUE(categories.contains("Basic/Stars"));
}

// ---- "--scan-quality" ----

TEST(PatternQualityMeasure, SamplingStepKeepsHalfAMillionCells)
{
    struct Case {
        int side;
        int step;
    };
    // Around the limit of 500,000 cells: 707 x 707 is 499,849 and is read in full, while 708 x 708
    // is 501,264 and takes step 2. At 1000 a side, step 2 leaves 500 x 500, or 250,000 cells.
    for (const Case c : {Case{1000, 2}, Case{707, 1}, Case{708, 2}, Case{100, 1}}) {
        PatternQuality r;
        measurePatternQuality(makePattern(c.side, c.side, bumps), r);
        EXPECT_EQ(r.step, c.step) << c.side;
    }
}

TEST(PatternQualityMeasure, FlatNarrowAndRaisedPatterns)
{
    PatternQuality flat;
    // A flat pattern has one distinct height and no slope. The 20 x 10 cells are 0.2 thousand, so
    // the density is 1 / 0.2, or 5 distinct heights per thousand cells.
    measurePatternQuality(makePattern(20, 10, [](int, int) { return 50.0f; }, 100), flat);
    EXPECT_EQ(flat.type, "raster");
    EXPECT_EQ(flat.meanGrad, 0);
    EXPECT_EQ(flat.lapVar, 0);
    EXPECT_EQ(flat.riseIn, 0);
    EXPECT_EQ(flat.distinctZ, 1);
    EXPECT_DOUBLE_EQ(flat.widthIn, 0.2);
    EXPECT_DOUBLE_EQ(flat.distinctPerKpx, 1 / 0.2);

    PatternQuality narrow;
    // With two columns no cell has a neighbour on both sides, so gradient and distinct heights
    // stay at 0. The sizes are still filled in: 100 rows at 50 per inch are 2.0 inches.
    measurePatternQuality(makePattern(2, 100, bumps, 50), narrow);
    EXPECT_EQ(narrow.widthPx, 2);
    EXPECT_DOUBLE_EQ(narrow.heightIn, 2.0);
    EXPECT_EQ(narrow.meanGrad, 0);
    EXPECT_EQ(narrow.distinctZ, 0);

    // A ramp rising 1 per column over 4 x 3 cells: gradient 1 wherever it
    // is taken, Laplacian 0, heights 0..3.
    PatternQuality ramp;
    // The resolution of 2 applies to heights as well: a rise from 0 to 3 is 3 / 2, or 1.5 inches.
    // All four columns count towards the distinct heights, the border ones included.
    measurePatternQuality(makePattern(4, 3, [](int x, int) { return float(x); }, 2), ramp);
    EXPECT_DOUBLE_EQ(ramp.meanGrad, 1.0);
    EXPECT_DOUBLE_EQ(ramp.lapVar, 0.0);
    EXPECT_DOUBLE_EQ(ramp.riseIn, 1.5);
    EXPECT_EQ(ramp.distinctZ, 4);
}

TEST(PatternQualityScore, ScoresAreRelativeToTheScan)
{
    // Three records for the three outcomes: a vector is not scored at all, the coarse raster has
    // nothing to earn points with, and the fine one holds the highest value of each measure set
    // here.
    PatternQuality vector;
    vector.type = "vector";
    PatternQuality low;
    low.type = "raster";
    low.upi = 64;
    PatternQuality fine;
    fine.type = "raster";
    fine.upi = 256;
    fine.meanGrad = 2;
    fine.lapVar = 9;
    fine.distinctZ = 40;
    fine.riseIn = 3;
    QList<PatternQuality> records = {vector, low, fine};
    // Scores are written into the records in place. The measures are weighed against the highest
    // in the same list, so a record's score can change when other records join the scan.
    PatternQualityCsv::score(records);
    EXPECT_EQ(records[0].qualityScore, -1);
    EXPECT_EQ(records[1].qualityScore, 0) << "upi 64 earns nothing for resolution";
    EXPECT_DOUBLE_EQ(records[2].qualityScore, 100);

    // Only vectors: the maxima keep their floors and every row is -1.0.
    QList<PatternQuality> vectors = {vector, vector};
    PatternQualityCsv::score(vectors);
    // The score is printed with one decimal, so the marker -1 appears in the file as "-1.0".
    EXPECT_EQ(PatternQualityCsv::line(vectors[1]).left(5), "-1.0,");
}

TEST(PatternQualityCsvLine, QuotesAndLineFeedsStayInsideTheirFields)
{
    // Quotes are handled in two ways: doubled in the path and the author, turned into single
    // quotes in the name and the category. The line feed in the author stays inside its quoted
    // field. Numbers are cut to their columns: 12.345 gives 12.3, a third gives 0.33, and 7.9
    // distinct heights give 7, truncated and not rounded.
    PatternQuality r;
    r.qualityScore = 12.345;
    r.relPath = "a\"b/c.ptn";
    r.name = "Say \"hi\"";
    r.category = "Q\"s";
    r.type = "raster";
    r.upi = 128;
    r.widthIn = 1.0 / 3;
    r.distinctZ = 7.9;
    r.author = "Ann \"A\"\nSmith";
    r.thumb = "3.png";
    EXPECT_EQ(PatternQualityCsv::line(r),
              "12.3,\"a\"\"b/c.ptn\",\"Say 'hi'\",\"Q's\",raster,128,0,0,0.33,0.00,0,0.000,0.0000,0.0000,7,"
              "0.000,0,\"Ann \"\"A\"\"\nSmith\",\"3.png\"\n");
}

TEST(PatternQualityCsvLine, ThumbSizeFallsBackTo220)
{
    // "0" and "-5" are numbers but no usable size; "x" and the empty text are no numbers. All four
    // end at the same default.
    for (const char* text : {"0", "-5", "x", ""})
        EXPECT_EQ(PatternQualityCsv::thumbSize(text), 220) << text;
    EXPECT_EQ(PatternQualityCsv::thumbSize("64"), 64);
}

TEST_F(ToolModeTest, ScanQualityOfAFolderTree)
{
    const QString header = "qualityScore,relPath,name,category,type,upi,widthPx,heightPx,widthIn,heightIn,depthPx,"
                           "riseIn,meanGrad,lapVar,distinctZ,distinctPerKpx,version,author,thumb";
    writePattern(at("src/01_Basic/02_Sub/03_Rose.ptn"), 30, 20, bumps);
    // This pattern tries three things at once: quotes in the file name, an upper-case extension,
    // and a width of 300 that a thumbnail has to shrink to fit 220.
    writePattern(at("src/Flat \"One\".PTN"), 300, 10, [](int, int) { return 7.0f; });
    QFile(at("src/notes.txt")).open(QIODevice::WriteOnly);

    // The thumbnail size "x" is no number and falls back to 220. PTN_TRACE makes the program print
    // a LOADING line for each pattern, counted below.
    const ToolRun run = runTool({"--scan-quality", "src", "out.csv"}, launch.path(),
                                {{"PTN_THUMBS", at("thumbs")}, {"PTN_THUMB_SIZE", "x"}, {"PTN_TRACE", "1"}});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString dir = QDir(launch.path()).canonicalPath();
    EXPECT_EQ(run.out, "scan-quality: scored 2 patterns -> " + dir + "/out.csv\n");
    EXPECT_EQ(run.errLines("LOADING").size(), 2);
    const QStringList lines = QString::fromUtf8(readFile(at("out.csv"))).split('\n');
    // The header, two rows and the empty piece after the final line feed make four.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], header);
    // Rows are not in scan order: the flat pattern is scanned first and owns 0.png, yet the rose,
    // the one with relief, stands above it.
    EXPECT_TRUE(lines[1].contains(",\"01_Basic/02_Sub/03_Rose.ptn\",\"Rose\",\"Basic/Sub\",raster,128,30,20,"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(",\"Flat \"\"One\"\".PTN\",\"Flat 'One'\",\"\",raster,128,300,10,"))
        << lines[2].toStdString();
    // Rise, mean gradient and Laplacian variance are all zero for the flat pattern, and its 3000
    // cells share one height.
    EXPECT_TRUE(lines[2].contains(",0.000,0.0000,0.0000,1,")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");
    // Thumbnails by scan order (the root's files come before the folders'),
    // at most 220 pixels a side.
    const QImage wide(at("thumbs/0.png"));
    // The longer side sets the scale, so the 300 wide pattern ends exactly at the limit.
    EXPECT_EQ(wide.width(), 220);
    EXPECT_TRUE(lines[2].endsWith(",\"0.png\"")) << lines[2].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",\"1.png\"")) << lines[1].toStdString();
}

TEST_F(ToolModeTest, ScanQualityFailuresAndEmptyFolders)
{
    QDir().mkpath(at("empty"));
    QFile bad(at("bad.mpn5"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no collection");
    bad.close();
    const QString dir = QDir(launch.path()).canonicalPath();

    ToolRun run = runTool({"--scan-quality", "empty", "out.csv"}, launch.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "scan-quality: scored 0 patterns -> " + dir + "/out.csv\n");
    // An empty folder is no failure: the file is written and its one line feed ends the header.
    EXPECT_EQ(readFile(at("out.csv")).count('\n'), 1);

    run = runTool({"--scan-quality", "bad.mpn5", "out2.csv"}, launch.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines("scan-quality"), QStringList({"scan-quality: cannot open collection " + dir + "/bad.mpn5"}));
    // A collection that cannot be opened stops the run before the output file is created, so no
    // file with a bare header is left behind.
    EXPECT_FALSE(QFile::exists(at("out2.csv")));

    run = runTool({"--scan-quality", "empty", "no/where.csv"}, launch.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines("scan-quality"), QStringList({"scan-quality: cannot write " + dir + "/no/where.csv"}));
}

TEST_F(ToolModeTest, ScanQualityOfACollection)
{
    const QString path = at("lib.mpn5");
    {
        // The file does not exist yet in the fresh launch folder, so this call has to create the
        // collection.
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path), true);
        ASSERT_NE(c, nullptr);
        // Parent 0 is the top of the collection. The returned id is the parent for the next level,
        // which gives the path "Trees/Oaks".
        const int trees = c->addCategory(0, "Trees");
        const int oaks = c->addCategory(trees, "Oaks");
        Pattern top = makePattern(10, 10, bumps);
        top.setItemName("Top", false);
        Pattern oak = makePattern(10, 10, [](int, int) { return 3.0f; });
        oak.setItemName("Old Oak", false);
        ASSERT_GT(c->addItem(&top, 0), 0);
        ASSERT_GT(c->addItem(&oak, oaks), 0);
        // The collection is closed before the program starts, so another process does not read it
        // while this one still has it open. The pointer `c` must not be used afterwards.
        LibraryCollection::closeCurrent();
    }
    const ToolRun run = runTool({"--scan-quality", "lib.mpn5", "out.csv"}, launch.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = QString::fromUtf8(readFile(at("out.csv"))).split('\n');
    ASSERT_EQ(lines.size(), 4);
    // Items in a collection have no file, so relPath is made of the category path and the item's
    // name, without an extension. An item at the top has just its name and an empty category.
    EXPECT_TRUE(lines[1].contains(",\"Top\",\"Top\",\"\",raster,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(",\"Trees/Oaks/Old Oak\",\"Old Oak\",\"Trees/Oaks\",raster,"))
        << lines[2].toStdString();
}

// ---- "--thumb" ----

TEST_F(ToolModeTest, ThumbOfOneFileIsOneJob)
{
    // This mode draws with OpenGL and needs a display, so the test stops here with the server's
    // own reason when none could be started.
    ASSERT_TRUE(programDisplayError().isEmpty()) << programDisplayError().toStdString();
    writePattern(at("one.ptn"), 40, 30, bumps);
    // A width of 0 puts both sides back to 500.
    const ToolRun run = runTool({"--thumb", "one.ptn", "one.png", "0", "64"}, launch.path(), {}, true);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "--thumb: rendered 1, failed 0\n");
    EXPECT_EQ(run.errLines("RENDER"), QStringList({"RENDER " + QDir(launch.path()).canonicalPath() + "/one.ptn"}));
    // For a single input the second argument is the picture itself, not a folder to put it in.
    EXPECT_TRUE(QFileInfo(at("one.png")).isFile());
    // The height of 64 was valid, but it is dropped along with the width of 0.
    EXPECT_EQ(QImage(at("one.png")).size(), QSize(500, 500));
}

TEST_F(ToolModeTest, ThumbOverAFolderSkipsWhatExists)
{
    ASSERT_TRUE(programDisplayError().isEmpty()) << programDisplayError().toStdString();
    writePattern(at("src/a.ptn"), 20, 20, bumps);
    // Pictures are not sorted into subfolders: src/deep/b.PTN becomes out/thumbs/b.png, next to
    // a.png. The output folder and its parent are made by the program.
    writePattern(at("src/deep/b.PTN"), 20, 20, bumps);
    QFile(at("src/notes.txt")).open(QIODevice::WriteOnly);

    ToolRun run = runTool({"--thumb", "src", "out/thumbs", "64", "48"}, launch.path(), {}, true);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "--thumb: rendered 2, failed 0\n");
    EXPECT_EQ(run.errLines("RENDER").size(), 2);
    EXPECT_EQ(QImage(at("out/thumbs/a.png")).size(), QSize(64, 48));
    EXPECT_EQ(QImage(at("out/thumbs/b.png")).size(), QSize(64, 48));

    run = runTool({"--thumb", "src", "out/thumbs", "64", "48"}, launch.path(), {}, true);
    EXPECT_EQ(run.status, 0);
    // Pictures that already exist count as rendered in the summary. The missing RENDER lines are
    // what shows that nothing was drawn again.
    EXPECT_EQ(run.out, "--thumb: rendered 2, failed 0\n");
    EXPECT_TRUE(run.errLines("RENDER").isEmpty());
}

TEST_F(ToolModeTest, ThumbCountsFailuresAndEmptySources)
{
    ASSERT_TRUE(programDisplayError().isEmpty()) << programDisplayError().toStdString();
    const QString dir = QDir(launch.path()).canonicalPath();
    writePattern(at("src/good.ptn"), 20, 20, bumps);
    QFile bad(at("src/bad.ptn"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a pattern");
    bad.close();
    ToolRun run = runTool({"--thumb", "src", "out"}, launch.path(), {}, true);
    // One bad file makes the whole run end with 1, but the good pattern beside it is still
    // rendered and counted.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "--thumb: rendered 1, failed 1\n");
    EXPECT_EQ(run.errLines("--thumb"), QStringList({"--thumb: load failed: " + dir + "/src/bad.ptn"}));

    QDir().mkpath(at("empty"));
    run = runTool({"--thumb", "empty", "out2"}, launch.path(), {}, true);
    // Unlike --scan-quality, which ends with 0 on an empty folder, this mode treats a source
    // without patterns as a failure.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines("--thumb"), QStringList({"--thumb: no .ptn files found under " + dir + "/empty"}));
}

// ---- "--fwcheck" ----

TEST_F(ToolModeTest, FwcheckAloneListsTheStoresAndTheServer)
{
    // Empty stores, whatever the tests before this one fetched.
    removeStoredFirmware();
    // An update service that refuses: the check reaches no network.
    WebServiceProcess stopped;
    ASSERT_TRUE(stopped.start()) << qPrintable(stopped.error());
    // The address is taken while the service runs and used after it has stopped, when nothing
    // listens on that port any more and the connection is refused at once.
    const QUrl refused = stopped.base();
    stopped.stop();
    TykSettings settings;
    settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), refused.toString());
    // The program reads the setting in its own process, so it has to be on disk before the program
    // starts.
    settings.sync();
    const ToolRun run = runTool({"--fwcheck"}, launch.path());
    // Taken out again right after the run and before the checks, so a failing check cannot leave
    // the address behind for later tests.
    settings.remove(QLatin1String(DownloadManager::UpdateUrlKey));
    settings.sync();
    // An unreachable server is reported in the last line but does not change the exit status.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "local stores:\n"
                       "  MWM (K/L/M)  EMPTY -- dialog would say \"None Available\"\n"
                       "  TVF (Tarvish) EMPTY -- dialog would say \"None Available\"\n"
                       "  TBF (Tarvish2) EMPTY -- dialog would say \"None Available\"\n"
                       "\n"
                       "server lists no firmware for major 6 (or was unreachable)\n");
}

TEST_F(ToolModeTest, FwcheckFetchInstallsTheServersFirmware)
{
    QTemporaryDir served, source;
    // The package holds images for two of the three stores, and those two are the ones checked
    // below.
    for (const char* name : {"main.tvf", "main.tbf"}) {
        QFile image(source.filePath(name));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        // The version 6, 12, 100 inside the images matches the package's name,
        // Firmware_6_012_00100, and the "6.012.00100" the program prints.
        image.write(newerFirmware(6, 12, 100));
    }
    QDir().mkpath(served.filePath("updates/Firmware"));
    // A true result from package() counts as a failure here, hence the negated check.
    ASSERT_FALSE(
        Packager(served.filePath("updates/Firmware/Firmware_6_012_00100.pkg")).package(source.path()));
    WebServiceProcess service({"--downloads-folder", served.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    TykSettings settings;
    settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), service.base().toString());
    settings.sync();
    const ToolRun run = runTool({"--fwcheck", "fetch"}, launch.path());
    settings.remove(QLatin1String(DownloadManager::UpdateUrlKey));
    settings.sync();
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("server latest for major 6: 6.012.00100\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("ensureLatestFirmware(TVF (Tarvish)) -> ok   store now 6.012.00100\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("ensureLatestFirmware(TBF (Tarvish2)) -> ok   store now 6.012.00100\n"))
        << run.out.toStdString();
    // Downloads and stores lie outside the launch folder and would survive this test, so they are
    // cleared by hand; --fwcheck in a later test would otherwise list them.
    QDir(TykSettings::downloadDir()).removeRecursively();
    removeStoredFirmware();
}

// ---- Project modes ----

namespace {

// A project with one relief carving and no surfaces.
void writeProject(const QString& path)
{
    // A board of 1536 x 1024 units at 128 per inch, which is 12 x 8 inches.
    Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
    // The constructor puts the carving on the board's face 0; nothing else adds it. It stands at
    // (128, 128) and is 256 x 192 units, while its pattern has 40 x 30 cells.
    auto* c = new Carving(&board, 0, makePattern(40, 30, bumps), 128, 128, 256, 192, 0);
    c->name = "Rose";
    QString error;
    ASSERT_TRUE(ProjectFile::save(&board, path, &error)) << error.toStdString();
}

} // namespace

TEST(DumpTables, RasterSizesAndNames)
{
    // A shift of 1 halves both sides: 500 x 300 cells of 4 bytes are 600,000 bytes, or 0.57 MB. An
    // odd side is rounded up, as the next check shows with 1001 becoming 501.
    EXPECT_EQ(QString::asprintf("%.2f", ToolModes::rasterMegabytes(1000, 600, 1)), "0.57");
    EXPECT_DOUBLE_EQ(ToolModes::rasterMegabytes(1001, 1, 1), 501 * 4 / 1048576.0);
    EXPECT_STREQ(ToolModes::surfaceKindName(0), "-");
    EXPECT_STREQ(ToolModes::surfaceKindName(9), "material");
    EXPECT_STREQ(ToolModes::surfaceKindName(10), "?");
    EXPECT_STREQ(ToolModes::mergeModeName(1), "dominant");
    // 9 is a gap inside the table and not its end, since 13 still has a name.
    EXPECT_STREQ(ToolModes::mergeModeName(9), "?");
    EXPECT_STREQ(ToolModes::mergeModeName(13), "addAbs");
}

TEST_F(ToolModeTest, DumpProjectWithoutSurfaces)
{
    writeProject(at("p.tyk"));
    const QString dir = QDir(launch.path()).canonicalPath();
    ToolRun run = runTool({"--dump-project", "p.tyk"}, launch.path(), {{"HB_RENDER", "full"}, {"HB_DUMP_Z", ""}});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n');
    ASSERT_GE(lines.size(), 6) << run.out.toStdString();
    EXPECT_EQ(lines[0], "project : " + dir + "/p.tyk");
    EXPECT_EQ(lines[1], "board   : 1536 x 1024, upm 128");
    EXPECT_EQ(lines[2], "id    name                   surface        w      h      raster shift        MB  tabs");
    // The check stops at "depth=", so the value of the depth itself is left open.
    EXPECT_TRUE(lines[3].startsWith("   \"Rose\": at (128,128) merge=dominant mirrorType=0 master depth="))
        << lines[3].toStdString();
    // The size on the board (256 x 192) and the size of the raster (40x30) are separate columns.
    // The raster takes 4800 bytes, which prints as 0.00 MB; the id may be any number.
    EXPECT_TRUE(QRegularExpression("^\\d+ +Rose +- +256 +192 +40x30 +0 +0\\.00  0$").match(lines[4]).hasMatch())
        << lines[4].toStdString();
    EXPECT_EQ(lines[5], "total raster in memory: 0.0 MB");
    EXPECT_FALSE(run.out.contains("relief"));
    EXPECT_FALSE(run.out.contains("preview resolution"));
    EXPECT_TRUE(run.out.contains("\nrendered: deepest ")) << run.out.toStdString();
    // The board really renders: the carving cuts into the face.
    EXPECT_FALSE(run.out.contains("rendered: deepest 0.0 units")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("heightmap"));

    run = runTool({"--dump-project", "missing.tyk"}, launch.path());
    // A project that cannot be read ends with 2, the status the pattern modes also give for an
    // unreadable input.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errLines("--dump-project"), QStringList({"--dump-project: cannot read " + dir + "/missing.tyk"}));
}

// A vector group of a square inside a square, with its settings changed from
// the defaults, shows them after the carvings.
TEST_F(ToolModeTest, DumpProjectListsVectorGroups)
{
    // Has to run before the group is made: it is what gives the group a VectorGroupData, the type
    // the cast below asks for.
    VectorGroupData::install();
    // Declared outside the block because the group's data is handed a pointer to it; the bit must
    // outlive the board.
    Bit trim(QStringLiteral("Trim 1/8"), Bit::Straight, 0.125f, 90, 0.0f);
    {
        Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
        // The outer square spans 128 to 640 and the inner one 256 to 384 on both axes, so the
        // inner lies fully inside and leaves a ring to cut.
        Carving* outer = TestOutlines::rectangle(&board, 0, 128, 128, 512, 512);
        Carving* inner = TestOutlines::rectangle(&board, 0, 256, 256, 128, 128);
        auto* group = new CarvingVectorGroup(&board, 0, nullptr);
        group->name = "Frame";
        ASSERT_TRUE(group->init({outer, inner}));
        auto* data = dynamic_cast<VectorGroupData*>(group->vectorGroupData);
        ASSERT_NE(data, nullptr);
        group->conform = true;
        data->hidden = true;
        data->stepOverPercent = 60;
        data->maxDepth = 0.25;
        data->setBit(&trim);
        QString error;
        ASSERT_TRUE(ProjectFile::save(&board, at("vg.tyk"), &error)) << error.toStdString();
    }
    const ToolRun run = runTool({"--dump-project", "vg.tyk"}, launch.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const qsizetype at = run.out.indexOf("vector group \"Frame\"");
    ASSERT_GE(at, 0) << run.out.toStdString();
    // The groups are listed after the line that ends the carvings' table.
    EXPECT_GT(at, run.out.indexOf("total raster in memory"));
    const QStringList lines = run.out.mid(at).split('\n');
    ASSERT_GE(lines.size(), 4);
    // conform and hidden were set above; boundaryEnabled was left alone and shows its default.
    EXPECT_EQ(lines[0], "vector group \"Frame\": conform=1 boundaryEnabled=1 hidden=1");
    EXPECT_EQ(lines[1], "   boundary bit: Trim 1/8");
    EXPECT_EQ(lines[2], "   pocket bit  : <none>");
    // The number of regions is left open but must not be zero: the pattern asks for a first digit
    // from 1 to 9.
    EXPECT_TRUE(QRegularExpression("^   maxDepth 0\\.2500 in  stepover 60%  regions [1-9]\\d*$").match(lines[3]).hasMatch())
        << lines[3].toStdString();
}

TEST_F(ToolModeTest, ReproSavePlacesThePatternAndSaves)
{
    writePattern(at("in.ptn"), 40, 30, bumps);
    const QString dir = QDir(launch.path()).canonicalPath();
    struct Case {
        const char* pattern;
        const char* output;
        int status;
    };
    // Both kinds of failure, an unreadable pattern and an unwritable output, end with 2 here, and
    // neither leaves a file.
    for (const Case& c : {Case{"in.ptn", "out.tyk", 0}, Case{"missing.ptn", "m.tyk", 2},
                          Case{"in.ptn", "no/where.tyk", 2}}) {
        const ToolRun run = runTool({"--repro-save", c.pattern, c.output}, launch.path());
        EXPECT_EQ(run.status, c.status) << c.output << run.err.toStdString();
        if (c.status != 0) {
            EXPECT_FALSE(QFile::exists(at(c.output)));
        }
    }
    // A second good run under another name: the loop checks the status, this one the printed
    // lines, and out.tyk of the loop is opened further down.
    const ToolRun run = runTool({"--repro-save", "in.ptn", "out2.tyk"}, launch.path());
    EXPECT_TRUE(run.errLines("--repro-save: pattern ").contains("--repro-save: pattern 40x30 rise 0.25"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("--repro-save: board 1536 x 1024 upm 128\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression("--repro-save: wrote " + QRegularExpression::escape(dir) +
                                                    "/out2.tyk \\(\\d+ bytes\\)\n")))
        << run.out.toStdString();
    QString error;
    std::unique_ptr<Board> board(ProjectFile::open(at("out.tyk"), &error));
    ASSERT_NE(board, nullptr) << error.toStdString();
    // The saved project is opened in this process, to show that the pattern is really on face 0
    // and not just reported.
    ASSERT_EQ(board->roots[0].size(), 1);
}

TEST_F(ToolModeTest, SaveWithPatternAddsACarving)
{
    writeProject(at("p.tyk"));
    writePattern(at("in.ptn"), 20, 20, bumps);
    struct Case {
        const char* project;
        const char* pattern;
        const char* output;
        int status;
        const char* lastLine;
    };
    const QString dir = QDir(launch.path()).canonicalPath();
    // The last line printed names the step that was reached. Unreadable inputs stop at step 2 or 3
    // with status 2; an unwritable output gets as far as step 6, where the save fails with status
    // 1.
    for (const Case& c : {Case{"p.tyk", "in.ptn", "out.tyk", 0, "step 6: done -- save OK -> "},
                          Case{"p.tyk", "in.ptn", "no/out.tyk", 1, "step 6: done -- save FAILED -> "},
                          Case{"missing.tyk", "in.ptn", "x.tyk", 2, "step 2: load project"},
                          Case{"p.tyk", "missing.ptn", "y.tyk", 2, "step 3: load pattern"}}) {
        const ToolRun run = runTool({"--save-with-pattern", c.project, c.pattern, c.output}, launch.path());
        EXPECT_EQ(run.status, c.status) << c.output << run.err.toStdString();
        // Trimmed first, because the final line feed would otherwise make the last piece empty.
        const QStringList lines = run.out.trimmed().split('\n');
        EXPECT_TRUE(lines.last().startsWith(c.lastLine)) << run.out.toStdString();
        EXPECT_TRUE(run.out.startsWith("step 1: bit manager\n  prefs.selBit = ")) << run.out.toStdString();
    }
    QString error;
    std::unique_ptr<Board> board(ProjectFile::open(at("out.tyk"), &error));
    ASSERT_NE(board, nullptr) << error.toStdString();
    // The carving "Rose" that the project came with and the one added from the pattern.
    ASSERT_EQ(board->roots[0].size(), 2);
    QStringList names;
    for (const CarvingNode* node : board->roots[0])
        names << node->name;
    EXPECT_TRUE(names.contains("ReproPattern")) << names.join(',').toStdString();
}

TEST(DumpTables, PictureNamesStayInTheirFolder)
{
    struct Case {
        const char* name;
        const char* file;
    };
    // A run of blanks and tabs becomes one underscore, but each leading dot and each slash gets
    // its own, so "../up" gives "___up". An empty name still needs a file name. Without this, a
    // carving's name could lead out of the picture folder.
    for (const Case& c : {Case{"Rose  of\tSharon", "Rose_of_Sharon"}, Case{"../up", "___up"},
                          Case{"a/b\\c", "a_b_c"}, Case{".hidden", "_hidden"}, Case{"", "_"}})
        EXPECT_EQ(ToolModes::dumpFileName(c.name), c.file) << c.name;
}

TEST_F(ToolModeTest, DumpProjectPicturesAndCuts)
{
    {
        Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
        // The first 5 of 40 columns are zero, which over 30 rows makes 150 of 1200 cells, the
        // 12.50% expected below. The other columns hold their own x, up to 39.
        auto* c = new Carving(&board, 0, makePattern(40, 30, [](int x, int) { return x < 5 ? 0.0f : float(x); }),
                              128, 128, 256, 192, 0);
        c->name = "../Up there";
        QString error;
        ASSERT_TRUE(ProjectFile::save(&board, at("p.tyk"), &error)) << error.toStdString();
    }
    QDir().mkpath(at("png"));
    const ToolRun run =
        runTool({"--dump-project", "p.tyk"}, launch.path(), {{"HB_DUMP_PNG", "png"}, {"HB_DUMP_VERTS", "1"}});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The prefix "pat_" followed by the cleaned name "___Up_there" gives the four underscores in a
    // row.
    const QString file = QDir(launch.path()).canonicalPath() + "/png/pat____Up_there.png";
    EXPECT_TRUE(run.out.contains("\n   cut: depth ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\n   carving \"../Up there\" type=1 closed=")) << run.out.toStdString();
    // Positions are printed in inches: the carving's corner at 128 units, with 128 units to the
    // inch, is 1.0000.
    EXPECT_TRUE(run.out.contains("\n      dim    line   int=1  (  1.0000,   1.0000)  r=")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("   -> " + file + "  min 0.0 max 39.0  zero/negative px 150 (12.50%)\n"))
        << run.out.toStdString();
    const QImage image(file);
    ASSERT_EQ(image.size(), QSize(40, 30));
    // Cells at or below zero are painted pure red, so they stand out from the grey scale; the
    // highest cell, in column 39, is white.
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(39, 0), qRgb(255, 255, 255));
    // One picture in the folder and none beside it, where the unaltered name "../Up there" would
    // have pointed.
    EXPECT_EQ(QDir(at("png")).entryList(QDir::Files), QStringList({"pat____Up_there.png"}));
    EXPECT_FALSE(QFile::exists(at("Up_there.png")));
}

TEST_F(ToolModeTest, DumpProjectPrintsTheTrajectoryPattern)
{
    // The preview is built in this process and not by the program, so the shape operations and the
    // renderer have to be installed here first.
    ShapeCarvingOps::install();
    BoardRenderer::install();
    // Kept outside the block, because the board and the trajectory are gone by the time the
    // program's output is compared with them.
    int width = 0, height = 0, boardW = 0, boardH = 0;
    {
        Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
        Carving* frame = TestOutlines::rectangle(&board, 0, 128, 128, 512, 256);
        frame->name = "Frame";
        auto* t = new PatternTrajectory(frame);
        // The bead belongs to the trajectory's own working board, t->board, and not to the
        // project's board that holds the frame.
        auto* bead = new Carving(t->board, 0, makePattern(20, 20, bumps), 10, 10, 20, 20, 0);
        bead->hide(true, false);
        t->addBundle(bead)->count = 6;
        t->genPreview(true);
        // The sizes below are read from the pattern that genPreview fills, so the test stops if it
        // has no body.
        ASSERT_TRUE(t->pattern.body);
        width = t->pattern.width();
        height = t->pattern.height();
        boardW = t->board->faceWidthUnits(0);
        boardH = t->board->faceHeightUnits(0);
        // Attached after the preview has been made and measured, so the saved project holds the
        // same pattern the sizes came from.
        frame->setPatternTrajectory(t, false);
        QString error;
        ASSERT_TRUE(ProjectFile::save(&board, at("path.tyk"), &error)) << error.toStdString();
    }
    QDir().mkpath(at("png"));
    const ToolRun run = runTool({"--dump-project", "path.tyk"}, launch.path(), {{"HB_DUMP_PNG", "png"}});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QString::asprintf("\n   (trajectory pattern %d x %d; working board %d x %d)\n",
                                                   width, height, boardW, boardH)))
        << run.out.toStdString();
    const QImage image(QDir(launch.path()).canonicalPath() + "/png/pat_Frame.png");
    // The picture has one pixel for each cell of the trajectory pattern.
    EXPECT_EQ(image.size(), QSize(width, height));
}

TEST_F(ToolModeTest, MirrorCutoutRunsInAPrivateFolder)
{
    // A link planted under the shared name in the temporary folder is left
    // alone, and so is the file it points to.
    QDir().mkpath(at("tmp"));
    QFile victim(at("victim.txt"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    // If the program wrote to the shared name, the write would follow this link and change
    // victim.txt.
    ASSERT_TRUE(QFile::link(at("victim.txt"), at("tmp/mirror-cutout-test.tvn")));

    // TMPDIR sends the program's temporary files to the folder that holds the planted link.
    const ToolRun run = runTool({"--mirror-cutout"}, launch.path(), {{"TMPDIR", at("tmp")}});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("master: type=6 closed=1 canCut=1\n")) << run.out.toStdString();
    // Either verdict is accepted: the test is about where the files go, and asks just that the
    // mode runs to its end.
    EXPECT_TRUE(run.out.contains(QRegularExpression("\nafter reload: \\d+ cut master\\(s\\), \\d+ mirror\\(s\\), "
                                                    "\\d+ of them cut -> (REPAIRED|STILL ONE-SIDED)\n")))
        << run.out.toStdString();
    EXPECT_EQ(readFile(at("victim.txt")), "keep");
    // The link is the one entry left, so the private folder was removed as well.
    EXPECT_EQ(QDir(at("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"mirror-cutout-test.tvn"}));
}

TEST_F(ToolModeTest, DumpMirrorWithoutAUnion)
{
    {
        Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
        auto* line = new Carving(&board, 0, Carving::VectorOutline);
        line->name = "Line";
        // The mirror axis is the middle of the 1536 wide board, x = 768. The nearer end, at 700,
        // is 68 units away and well outside the window of 16, so neither end is pulled to the
        // axis.
        for (QPointF p : {QPointF(100, 100), QPointF(700, 300)}) {
            auto* v = new Vertex(line, Vertex::OutlinePoint, p.x(), p.y());
            line->vertices().append(v);
            // The vertex goes straight into the list, so its flag has to be set by hand;
            // updateVertices runs once both points are there.
            v->inList = true;
        }
        line->updateVertices(false);
        // Made from the line itself and not from the board, which is what makes the line its
        // parent.
        auto* copy = new Carving(line, Carving::MirrorX, D<double>(), nullptr, -1);
        copy->name = "Copy";
        QString error;
        ASSERT_TRUE(ProjectFile::save(&board, at("m.tyk"), &error)) << error.toStdString();
    }
    // An outline left by someone else under the old shared name is not read.
    QDir().mkpath(at("tmp"));
    QFile planted(at("tmp/union_path.csv"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("1.000,1.000\n");
    planted.close();

    const ToolRun run = runTool({"--dump-mirror", "m.tyk"}, launch.path(), {{"TMPDIR", at("tmp")}});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The window is an eighth of an inch: 128 / 8 = 16 units.
    EXPECT_TRUE(run.out.startsWith("upm 128   axis window 16.0 units (1/8\")\n\ncarving \"")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\ncarving \"Line\"  type=CLines  mirrorType=0  parent=-  children=1\n"));
    EXPECT_TRUE(run.out.contains("\ncarving \"Copy\"  type=CLines  mirrorType=1  parent=Line  children=0\n"));
    // The carvings are listed once at the start and once after each of the two stages named below.
    EXPECT_EQ(run.out.count("\ncarving \"Line\""), 3);
    EXPECT_TRUE(run.out.contains("\n===== after Board::render() =====\n"));
    EXPECT_TRUE(run.out.contains("\n===== after updateCarving (paths built) =====\n"));
    EXPECT_TRUE(run.out.contains("    ends (100,100) .. (700,300)\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("    clampToMirrorAxis(end0) -> leaves it alone  (100,100) => (100,100)\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("    manageMirrorUnion() -> union NOT created\n"));
    // Without a union there is no path to print and nothing to try clicks on.
    EXPECT_FALSE(run.out.contains("union path"));
    EXPECT_FALSE(run.out.contains("click test"));
    // The planted file is still the one entry, so the program left nothing of its own in the
    // temporary folder.
    EXPECT_EQ(QDir(at("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"union_path.csv"}));

    const ToolRun missing = runTool({"--dump-mirror", "none.tyk"}, launch.path());
    EXPECT_EQ(missing.status, 2);
}

TEST_F(ToolModeTest, DumpMirrorBuildsTheUnionOfAnOutlineEndingOnTheAxis)
{
    {
        Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
        auto* line = new Carving(&board, 0, Carving::VectorOutline);
        line->name = "Arch";
        // The last point lies at x = 764, 4 units from the axis at 768 and inside the window of
        // 16.
        for (QPointF p : {QPointF(100, 100), QPointF(700, 300), QPointF(764, 500)}) {
            auto* v = new Vertex(line, Vertex::OutlinePoint, p.x(), p.y());
            line->vertices().append(v);
            v->inList = true;
        }
        line->updateVertices(false);
        auto* copy = new Carving(line, Carving::MirrorX, D<double>(), nullptr, -1);
        copy->name = "Copy";
        QString error;
        ASSERT_TRUE(ProjectFile::save(&board, at("a.tyk"), &error)) << error.toStdString();
    }
    const ToolRun run = runTool({"--dump-mirror", "a.tyk"}, launch.path(), {{"TMPDIR", at("tmp")}});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Just x moves, from 764 to 768; y stays at 500. With that end on the axis, the outline and
    // its mirror copy meet and the union can be made.
    EXPECT_TRUE(run.out.contains("    clampToMirrorAxis(end1) -> CLAMPS  (764,500) => (768,500)\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("    manageMirrorUnion() -> union CREATED\n    union closed=")) << run.out.toStdString();
}

TEST(DumpTables, CarvingTypeNames)
{
    // Numbers on both sides of the table, 0 and 9, give "?" and do not read past it.
    EXPECT_STREQ(ToolModes::carvingTypeName(0), "?");
    EXPECT_STREQ(ToolModes::carvingTypeName(2), "CLines");
    EXPECT_STREQ(ToolModes::carvingTypeName(8), "CUnion");
    EXPECT_STREQ(ToolModes::carvingTypeName(9), "?");
}

// ---- Without a display ----

// Where no display is set, every mode that shows no window runs on the
// offscreen platform: each does its work and ends with its own status.
// "--thumb" cannot draw without OpenGL and says so; "--fwcheck ... gui" asks
// for a window and says why it cannot have one. None aborts.
TEST_F(ToolModeTest, EveryToolModeRunsOrSaysWhyWithoutADisplay)
{
    writePattern(at("src/01_Basic/Rose.ptn"), 30, 20, bumps);
    writePattern(at("in.ptn"), 20, 20, bumps);
    writeProject(at("p.tyk"));
    // The names to take out of the program's environment. The last one is included because a
    // platform chosen there would be used in place of the one the program picks without a display.
    const QStringList noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    struct Case {
        QStringList args;
        int status;
        const char* says; // a line of its output, standard output then error
        const char* writes;
    };
    // Each mode writes under a name of its own, so a file left by an earlier case cannot pass for
    // the output of a later one.
    const Case cases[] = {
        {{"--gen-index", "src", "index.bin"}, 0, "  [Basic] Rose", "index.bin"},
        {{"--scan-quality", "src", "out.csv"}, 0, "scan-quality: scored 1 patterns -> ", "out.csv"},
        {{"--thumb", "in.ptn", "in.png"}, 1, "--thumb: no OpenGL to render with: it needs a display (DISPLAY is not set)",
         nullptr},
        {{"--repro-save", "in.ptn", "repro.tyk"}, 0, "--repro-save: wrote ", "repro.tyk"},
        {{"--ptnver", "0", "in.ptn", "natural.ptn"}, 0, "--ptnver: wrote ", "natural.ptn"},
        {{"--save-with-pattern", "p.tyk", "in.ptn", "with.tyk"}, 0, "step 6: done -- save OK -> ", "with.tyk"},
        {{"--dump-project", "p.tyk"}, 0, "board   : 1536 x 1024, upm 128", nullptr},
        {{"--dump-mirror", "p.tyk"}, 0, "upm 128   axis window ", nullptr},
        {{"--fwcheck", "fetch", "gui"}, ToolModes::NotAvailable,
         "hobbelstane: --fwcheck gui shows a progress window, and no display is set (DISPLAY)", nullptr},
    };
    for (const Case& c : cases) {
        // The cases share one loop; this adds the arguments to each failure message, to show which
        // mode it was.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = runTool(c.args, launch.path(), {{"TMPDIR", at("")}}, false, noDisplay);
        EXPECT_EQ(run.status, c.status) << run.out.toStdString() << run.err.toStdString();
        // Normal lines go to standard output and complaints to standard error; joining them lets a
        // case name its line without saying which of the two it is on.
        const QStringList said = (run.out + run.err).split('\n');
        const bool found = std::any_of(said.begin(), said.end(),
                                       [&](const QString& l) { return l.startsWith(QLatin1String(c.says)); });
        EXPECT_TRUE(found) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("could not connect to display")) << run.err.toStdString();
        if (c.writes) {
            // The size of a missing file is 0, so this checks both that the file exists and that
            // it has content.
            EXPECT_TRUE(QFileInfo(at(c.writes)).size() > 0) << c.writes;
        }
    }
}
