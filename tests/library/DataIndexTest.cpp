// The built-in index of the shipped patterns: its bytes, its damage rules and
// the once-per-run load.
#include "library/DataIndex.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dataindextest {

namespace {

// The solid colour is enough, because the tests compare only these bytes and the size of the image
// read back from them. A side of 32 must come back as a 32 by 32 image.
QByteArray png(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The image field is left at its default, so any image found after a round trip was decoded from
// the png bytes. Passing QString() or an empty QByteArray() here gives the null fields that the
// format marks with ffffffff.
DataIndexEntry entry(const QString& name, const QString& category, const QString& relPath,
                     const QByteArray& bytes)
{
    DataIndexEntry e;
    e.name = name;
    e.category = category;
    e.relPath = relPath;
    e.png = bytes;
    return e;
}

// One root entry "A" at "b.ptn" with neither category nor thumbnail.
const char* const rootEntryHex = "50544e49"
                                 "00000001"
                                 "00000001"
                                 "00000002"
                                 "0041"
                                 "ffffffff"
                                 "0000000a"
                                 "0062002e00700074006e"
                                 "ffffffff";

// DataIndex keeps the outcome of its first load for the whole run, so every load test has to start
// from and leave behind a reset index. Without that, the result would depend on which test ran
// before.
class DataIndexLoad : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { DataIndex::reset(); }
    void TearDown() override { DataIndex::reset(); }
    // Leaving the function destroys f, which closes the file and flushes its bytes. The returned
    // path can therefore be handed straight to load().
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

} // namespace

TEST(DataIndexBytes, RootEntryMatchesTheHandWorkedBytes)
{
    const QByteArray expected = QByteArray::fromHex(rootEntryHex);
    // Both sides go through toHex() so that a mismatch prints as readable hex instead of raw
    // bytes.
    EXPECT_EQ(DataIndex::encode({entry("A", QString(), "b.ptn", QByteArray())}).toHex(), expected.toHex());

    const QList<DataIndexEntry> read = DataIndex::decode(expected);
    // This has to be an assertion, since the lines below index read[0] and would run past an empty
    // list.
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].name, "A");
    // QString compares null and empty as equal, so only isNull() can tell whether the marker was
    // read as null and not as a string of length zero.
    EXPECT_TRUE(read[0].category.isNull()) << "0xFFFFFFFF is a null category";
    EXPECT_EQ(read[0].relPath, "b.ptn");
    EXPECT_TRUE(read[0].png.isNull());
    EXPECT_TRUE(read[0].image.isNull());
}

TEST(DataIndexBytes, EntriesReadBackEntryForEntry)
{
    // The three entries differ on purpose: a nested category with a thumbnail, a null category
    // with a thumbnail, and non-ASCII text with no thumbnail at all.
    const QList<DataIndexEntry> written = {
        entry("Star01", "Basic/Centers and Fills", "01_Basic/01_Centers and Fills/01_Star01.ptn", png(32)),
        entry("Loose", QString(), "Loose.ptn", png(8)),
        entry("Ünïcode ✓", "Basic", "01_Basic/Ünïcode ✓.ptn", QByteArray()),
    };
    const QList<DataIndexEntry> read = DataIndex::decode(DataIndex::encode(written));
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].category, written[i].category);
        // The equality check above would pass for an empty string in place of a null one, so
        // nullness is compared separately.
        EXPECT_EQ(read[i].category.isNull(), written[i].category.isNull());
        EXPECT_EQ(read[i].relPath, written[i].relPath);
        EXPECT_EQ(read[i].png, written[i].png);
    }
    // The written entries never had an image set, so these sizes show that decode() builds the
    // image from the stored PNG bytes.
    EXPECT_EQ(read[0].image.size(), QSize(32, 32));
    EXPECT_EQ(read[1].image.size(), QSize(8, 8));
}

TEST(DataIndexBytes, DamagedOrForeignFilesGiveWhatIsWhole)
{
    const QByteArray good = QByteArray::fromHex(rootEntryHex);
    // Both thumbnails are null, so the file ends with the four bytes of B's thumbnail marker.
    // Cutting two bytes off leaves that marker half there, and only A counts as whole.
    const QByteArray two = DataIndex::encode({entry("A", {}, "a.ptn", {}), entry("B", {}, "b.ptn", {})});
    // The root entry with a count of two, and the second entry up to its thumbnail.
    const QByteArray pair = good.left(8) + QByteArray::fromHex("00000002") + good.mid(12);
    // In order: name length 2 and "B", a null category, path length 10 and "b.ptn" in two-byte
    // characters. It stops just before the thumbnail length, which each case then supplies.
    const QByteArray secondHead = QByteArray::fromHex("000000020042ffffffff0000000a0062002e00700074006e");
    // The entries field is how many whole entries must survive. A bad header gives 0, while damage
    // further on keeps what came before it: a count of 7fffffff over two real entries still gives
    // 2.
    struct Case {
        const char* label;
        QByteArray bytes;
        int entries;
    } cases[] = {
        {"empty file", QByteArray(), 0},
        {"head cut short", good.left(10), 0},
        {"wrong magic", QByteArray::fromHex("50544e43") + good.mid(4), 0},
        {"version 2", good.left(4) + QByteArray::fromHex("00000002") + good.mid(8), 0},
        {"count 0", QByteArray::fromHex("50544e490000000100000000"), 0},
        {"last entry cut", two.left(two.size() - 2), 1},
        {"count beyond the entries", two.left(8) + QByteArray::fromHex("7fffffff") + two.mid(12), 2},
        {"string length beyond the file", good.left(12) + QByteArray::fromHex("7ffffff0"), 0},
        // A second entry whose field claims more than the file holds: the
        // first entry stays; one that ends exactly at the end is read.
        {"name beyond the file", pair + QByteArray::fromHex("7ffffffe0041"), 1},
        {"category beyond the file", pair + QByteArray::fromHex("000000020042001000000043"), 1},
        {"path a byte beyond the file", pair + QByteArray::fromHex("000000020042ffffffff000000060061006200"),
         1},
        {"thumbnail beyond the file", pair + secondHead + QByteArray::fromHex("7fffffff89504e47"), 1},
        {"thumbnail ending at the end", pair + secondHead + QByteArray::fromHex("0000000489504e47"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataIndex::decode(c.bytes).size(), c.entries) << c.label;
}

TEST(DataIndexBytes, PathsThatLeaveTheRootArePassedOver)
{
    // Paths are judged segment by segment: "..", "." and empty segments are refused, as are
    // backslashes, drive letters and a leading slash. Two dots inside a longer name, as in
    // "a..b.ptn", are an ordinary name and stay.
    struct Case {
        const char* relPath;
        bool kept;
    } cases[] = {
        {"a/b.ptn", true},   {"../b.ptn", false}, {"a/../../b.ptn", false}, {"/etc/b.ptn", false},
        {"a\\b.ptn", false}, {"C:/b.ptn", false}, {"./b.ptn", false},       {"", false},
        {"a//b.ptn", false}, {"a..b.ptn", true},
    };
    // Each path gets an index of its own, so the size is 1 if the path was kept and 0 if it was
    // passed over.
    for (const Case& c : cases) {
        const QList<DataIndexEntry> read =
            DataIndex::decode(DataIndex::encode({entry("x", {}, c.relPath, {})}));
        EXPECT_EQ(read.size() == 1, c.kept) << c.relPath;
    }
}

TEST_F(DataIndexLoad, MissingResourceLogsAndStaysEmpty)
{
    LogCapture log;
    // The directory is new for this test and nothing wrote none.bin, so the resource is surely
    // absent.
    EXPECT_TRUE(DataIndex::load(dir.filePath("none.bin")).isEmpty());
    EXPECT_TRUE(log.contains("ptn_data_index: resource not found, will scan data/ directly"));
    // A later call reads nothing again, even when the file appeared.
    const QString later = file("later.bin", QByteArray::fromHex(rootEntryHex));
    // The file is valid and would give one entry if read. An empty result shows that the failed
    // first attempt already counts as the one load of this run.
    EXPECT_TRUE(DataIndex::load(later).isEmpty());
}

TEST_F(DataIndexLoad, CountZeroLoadsEmptyAndSaysSo)
{
    LogCapture log;
    // These twelve bytes are a complete header with a count of zero. Unlike a missing file this
    // counts as loaded, hence the message with 0 entries.
    EXPECT_TRUE(DataIndex::load(file("zero.bin", QByteArray::fromHex("50544e490000000100000000"))).isEmpty());
    EXPECT_TRUE(log.contains("ptn_data_index: loaded 0 entries")) << qPrintable(log.lines().join('\n'));
}

TEST_F(DataIndexLoad, LoadsOnceAndKeepsTheEntries)
{
    LogCapture log;
    const QString path = file("one.bin", QByteArray::fromHex(rootEntryHex));
    ASSERT_EQ(DataIndex::load(path).size(), 1);
    // With the file gone, the second load() can only answer from the entries kept in memory.
    QFile::remove(path);
    EXPECT_EQ(DataIndex::load(path).size(), 1);
    EXPECT_EQ(DataIndex::entries().size(), 1);
    // Two calls to load() but a single line: the message belongs to the actual reading, not to the
    // call.
    EXPECT_EQ(log.lines().filter("ptn_data_index").size(), 1);

    // A foreign file loads nothing and logs nothing.
    DataIndex::reset();
    // A second capture is used because the first one already holds the line from the load above.
    LogCapture quiet;
    // The explicit length of 12 is needed because the literal contains NUL bytes, which would
    // otherwise end it after four characters. It differs from the count-zero file only in the last
    // byte of the magic, so the silence comes from the magic alone.
    EXPECT_TRUE(DataIndex::load(file("foreign.bin", QByteArray("PTNC\0\0\0\1\0\0\0\0", 12))).isEmpty());
    EXPECT_TRUE(quiet.lines().filter("ptn_data_index").isEmpty());
}

} // namespace dataindextest
