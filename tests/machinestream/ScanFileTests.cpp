// Probe scan files in both layouts.
#include "machine/stream/ScanFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace scanfiletests {

namespace {
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}
} // namespace

TEST(ScanFile, CurrentLayoutCompleteAndIncomplete)
{
    QTemporaryDir dir;
    const QByteArray folder = dir.path().toUtf8();
    // The second round creates scan0001.tvs again in the same folder, so the shorter file has to
    // replace the longer one: 32 + 5 * 40 = 232 bytes, with nothing left of the earlier 432.
    for (int rowsWritten : {10, 5}) {
        ScanFile scan(folder.constData());
        ASSERT_TRUE(scan.create(12.5f, 5.25f, 1000, 10, 20));
        std::vector<unsigned short> row(20);
        for (int r = 0; r < rowsWritten; ++r) {
            for (int c = 0; c < 20; ++c)
                row[size_t(c)] = static_cast<unsigned short>(r * 100 + c);
            ASSERT_EQ(scan.write(row.data(), 20), 20);
        }
        EXPECT_TRUE(scan.close());
        EXPECT_EQ(scan.getSize(), 32 + rowsWritten * 40);

        ScanFile back(folder.constData());
        ASSERT_TRUE(back.open("scan0001.tvs", 0));
        EXPECT_EQ(back.getVersion(), 1);
        EXPECT_EQ(back.getSize(), 32 + rowsWritten * 40);
        // The header promises 10 * 20 = 200 samples in both rounds. In the second just 100 follow
        // it, and that shortfall is what makes the scan incomplete.
        EXPECT_EQ(back.isIncomplete(), rowsWritten != 10);
        EXPECT_FLOAT_EQ(back.getLength(), 12.5f);
        EXPECT_FLOAT_EQ(back.getWidth(), 5.25f);
        EXPECT_EQ(back.getZUpi(), 1000);
        EXPECT_EQ(back.getRows(), 10);
        EXPECT_EQ(back.getCols(), 20);
        char name[9];
        back.getName(name);
        EXPECT_STREQ(name, "scan0001");
        // Never more samples than the file holds, whatever rows × cols says.
        std::vector<unsigned short> all(200);
        EXPECT_EQ(back.read(all.data(), 200), rowsWritten * 20);
        // Index 21 is row 1, column 1 of a 20-column grid, so 1 * 100 + 1 = 101 shows that rows
        // follow each other without padding.
        EXPECT_EQ(all[21], 101);
    }
    QFile f(dir.path() + "/scan0001.tvs");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(32);
    EXPECT_EQ(head.left(6), QByteArray("NSBH") + hex("0100"));
    EXPECT_EQ(head.mid(6, 12), QByteArray("scan0001.tvs"));
    // Little-endian 16-bit fields: e803 is 0x03E8 = 1000 for zUpi, 0a00 is 10 rows and 1400 is 20
    // columns. The rows stay at the 10 given to create(), although the last round wrote 5.
    EXPECT_EQ(head.mid(26), hex("e8030a001400"));
}

TEST(ScanFile, OlderLayoutFromMemory)
{
    // length 12.5 (0x000C80), width 4 (0x000400), zUpi 500.5 (0x01F480), 2 rows, 3 cols
    QByteArray bytes = hex("000c80" "000400" "01f480" "0002" "0003") + QByteArray(12, '\x01');
    ScanFile scan(nullptr);
    ASSERT_TRUE(scan.open(bytes.constData(), bytes.size()));
    EXPECT_EQ(scan.getVersion(), 0);
    EXPECT_FLOAT_EQ(scan.getLength(), 12.5f);
    EXPECT_FLOAT_EQ(scan.getWidth(), 4.0f);
    // The stored value is 500.5; the integer getter drops the fraction.
    EXPECT_EQ(scan.getZUpi(), 500);
    EXPECT_EQ(scan.getRows(), 2);
    EXPECT_EQ(scan.getCols(), 3);
    EXPECT_FALSE(scan.isIncomplete());
    unsigned short h[6];
    EXPECT_EQ(scan.read(h, 6), 6);
    // Both bytes of a sample are 0x01, so this value holds in either byte order and says nothing
    // about which one the layout uses.
    EXPECT_EQ(h[0], 0x0101);
}

TEST(ScanFile, MatchingMagicWithVersion2ReadsAsOlderLayout)
{
    // 4 + 2 + 26 = 32 bytes, as long as a complete current header, so it is the version and not a
    // short buffer that selects the older layout.
    QByteArray bytes = QByteArray("NSBH") + hex("0200") + QByteArray(26, '\0');
    ScanFile scan(nullptr);
    ASSERT_TRUE(scan.open(bytes.constData(), bytes.size()));
    EXPECT_EQ(scan.getVersion(), 0);
    // 'N','S','B' as a 24-bit length / 256.
    EXPECT_FLOAT_EQ(scan.getLength(), float(0x4E5342) / 256.0f);
}

TEST(ScanFile, ShortOrMissingFilesFail)
{
    ScanFile scan(nullptr);
    const QByteArray tiny = hex("000c80");
    EXPECT_FALSE(scan.open(tiny.constData(), tiny.size()));
    EXPECT_FALSE(scan.open(nullptr, 0));
    QTemporaryDir dir;
    ScanFile inFolder(dir.path().toUtf8().constData());
    EXPECT_FALSE(inFolder.open("missing.tvs", 0));
}

TEST(ScanFile, LongNamesOpenTheirFullPath)
{
    QTemporaryDir dir;
    const QString sub = dir.path() + "/" + QString(40, 'f');
    ASSERT_TRUE(QDir().mkpath(sub));
    const QByteArray folder = sub.toUtf8();
    // The 13 characters are "/scan0001.tvs". The assertion guards the premise of the test: with a
    // shorter temporary path the name would not be a long one.
    ASSERT_GT(folder.size() + 13, 63);
    ScanFile writer(folder.constData());
    ASSERT_TRUE(writer.create(1, 1, 100, 1, 1));
    unsigned short h = 7;
    writer.write(&h, 1);
    writer.close();
    ScanFile reader(folder.constData());
    ASSERT_TRUE(reader.open("scan0001.tvs", 0));
    EXPECT_EQ(reader.getVersion(), 1);
    EXPECT_FALSE(reader.isIncomplete());
}

TEST(ScanFile, CreateRefusesEmptyGrids)
{
    QTemporaryDir dir;
    ScanFile scan(dir.path().toUtf8().constData());
    EXPECT_FALSE(scan.create(10, 5, 1000, 0, 20));
    EXPECT_FALSE(scan.create(0, 5, 1000, 10, 20));
    // The refusal has to come before the file is created, so no empty scan is left behind.
    EXPECT_FALSE(QFile::exists(dir.path() + "/scan0001.tvs"));
}

} // namespace scanfiletests
