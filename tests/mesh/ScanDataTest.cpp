// Probe scans read into reliefs: the older layout's byte order and back-and-
// forth rows, despiking, heights and rise, the 128-per-inch resample, short
// scans, the card path, and damaged headers refused before any large grid.
#include "MeshTestSupport.h"

#include "mesh/ScanData.h"

#include "link/CardFileSources.h"
#include "link/CardFileSystem.h"
#include "link/FlashUtil.h"
#include "machine/stream/ScanFile.h"
#include "platform/cardwriter/CardWriterTransport.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A version-1 header: "NSBH", version, name, length, width, zUpi, rows, cols.
QByteArray header(float length, float width, int zUpi, int rows, int cols)
{
    // Starting from zeros gives the bytes that no field below sets a fixed value, such as 14 to 17
    // after the name.
    QByteArray h(ScanFile::HEADER_SIZE, '\0');
    qToLittleEndian<quint32>(ScanFile::MAGIC, h.data());
    qToLittleEndian<quint16>(1, h.data() + 4);
    std::memcpy(h.data() + 6, "testscan", 8);
    // The floats lie at offsets that are not multiples of four, so they are written through the
    // byte-wise endian helper and not through a float pointer.
    qToLittleEndian<float>(length, h.data() + 18);
    qToLittleEndian<float>(width, h.data() + 22);
    qToLittleEndian<quint16>(quint16(zUpi), h.data() + 26);
    qToLittleEndian<quint16>(quint16(rows), h.data() + 28);
    qToLittleEndian<quint16>(quint16(cols), h.data() + 30);
    return h;
}

// Packs the samples row after row as two bytes each, low byte first on any host, to follow a
// header.
QByteArray samples(const std::vector<unsigned short>& values)
{
    QByteArray out(qsizetype(values.size() * 2), '\0');
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<quint16>(values[i], out.data() + 2 * i);
    return out;
}

class Scans : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        // The path is already absolute, and QDir::filePath returns an absolute name unchanged, so
        // writeFile puts the file in this fixture's folder and not in the shared temporary one.
        return writeFile(dir.filePath(name), bytes);
    }
    QTemporaryDir dir;
};

TEST(ScanRelief, TheOlderLayoutIsSwappedAndItsOddRowsRunBack)
{
    // 3 rows of 4, stored big-endian; row 1 as the probe ran it, right to left.
    const unsigned short stored[3][4] = {{100, 101, 102, 103}, {113, 112, 111, 110}, {120, 121, 122, 123}};
    // Builds the values as a host would see big-endian data it had not converted. On a
    // little-endian host 100 (0x0064) becomes 25600 (0x6400); on a big-endian one the values stay
    // as they are.
    std::vector<unsigned short> grid;
    for (const auto& row : stored)
        for (unsigned short v : row)
            grid.push_back(qToBigEndian(v) == v ? v : static_cast<unsigned short>((v >> 8) | (v << 8)));
    ScanData scan;
    scan.zUpi = 1000;
    // At 128 cells per inch, 3 rows over 3/128 inch and 4 columns over 4/128 inch give one cell
    // per sample, so the cells can be checked against the samples directly.
    scan.length = 3 / 128.0f;
    scan.width = 4 / 128.0f;
    // The call works in place: it swaps the bytes and turns row 1 round in the caller's array,
    // which is why the array itself is compared next.
    scan.makePattern(grid.data(), 3, 4, true);
    const std::vector<unsigned short> expected{100, 101, 102, 103, 110, 111, 112, 113, 120, 121, 122, 123};
    EXPECT_EQ(grid, expected);
    ASSERT_EQ(scan.pattern.width(), 4);
    // Shallowest (100) at the top of the scale, deepest (123) at 1.
    EXPECT_EQ(scan.pattern.body->cell(0, 0), 1048576.0f);
    // The deepest reading gets 1 and not 0, as 0 stands for a sample without a reading. The rise
    // is the range of the readings in inches: (123 - 100) / 1000.
    EXPECT_EQ(scan.pattern.body->cell(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(scan.pattern.body->rise, 23 / 1000.0f);
}

// A middle sample outside its neighbours' range by more than the tolerance becomes their mean: 300
// between 500 and 520 becomes 510. 535 stays, as the limit there is 520 + 20 = 540. Between 10 and
// 12 the lower limit is 10 - 20 = -10; in unsigned arithmetic it would wrap to a huge number and
// 15 would be replaced.
TEST(ScanRelief, DespikingReplacesOnlySamplesOutsideTheirColumnsRange)
{
    // zUpi 1000: a tolerance of 20 steps. One column of three samples each.
    const struct {
        const char* label;
        unsigned short top, middle, bottom;
        unsigned short middleAfter;
    } rows[] = {
        {"200 deeper than both neighbours", 500, 700, 500, 500},
        {"200 shallower", 500, 300, 520, 510},
        {"within 20 of the range", 500, 535, 520, 535},
        {"no reading stays", 500, 0, 500, 0},
        {"near 0, compared signed", 10, 15, 12, 15},
    };
    for (const auto& r : rows) {
        std::vector<unsigned short> grid{r.top, r.middle, r.bottom};
        ScanData scan;
        scan.zUpi = 1000;
        scan.length = 3 / 128.0f;
        scan.width = 1 / 128.0f;
        scan.makePattern(grid.data(), 3, 1, false);
        EXPECT_EQ(grid[1], r.middleAfter) << r.label;
        // A cell is 0 exactly when its sample has no reading, so despiking must neither fill a gap
        // nor make one.
        EXPECT_EQ(scan.pattern.body->cell(0, 1) == 0, r.middleAfter == 0) << r.label;
    }
}

// With one depth throughout, the range is 0 and cannot be divided by. The two zeros are gaps:
// taken as readings, they would give a rise of 700 / 1000.
TEST(ScanRelief, EqualReadingsAreAllAtTheTopWithNoRise)
{
    std::vector<unsigned short> grid{0, 700, 700, 700, 700, 0};
    ScanData scan;
    scan.zUpi = 1000;
    scan.length = 3 / 128.0f;
    scan.width = 2 / 128.0f;
    scan.makePattern(grid.data(), 3, 2, false);
    ASSERT_EQ(scan.pattern.width(), 2);
    EXPECT_EQ(scan.pattern.body->cell(0, 0), 0);
    // Indexes 1 to 4 are the samples with a reading; in a grid two wide, index i lies at column i
    // % 2 and row i / 2.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(scan.pattern.body->cell(i % 2, i / 2), 1048576.0f) << i;
    EXPECT_EQ(scan.pattern.body->rise, 0);
}

// The size of the relief comes from the inches and not from the 7 x 9 samples: 5 x 128 = 640 cells
// across, 10 x 128 = 1280 along the length.
TEST_F(Scans, AFullReadResamplesTo128CellsPerInchWhateverTheSamples)
{
    std::vector<unsigned short> values(7 * 9);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<unsigned short>(1000 + i);
    const QString path = file(QStringLiteral("a.tvs"), header(10, 5, 1000, 7, 9) + samples(values));
    ScanData scan;
    ASSERT_TRUE(scan.read(path, true));
    EXPECT_EQ(scan.rows, 7);
    EXPECT_EQ(scan.cols, 9);
    EXPECT_FLOAT_EQ(scan.length, 10);
    EXPECT_FLOAT_EQ(scan.width, 5);
    EXPECT_FALSE(scan.incomplete);
    EXPECT_EQ(scan.pattern.width(), 640);
    EXPECT_EQ(scan.pattern.height(), 1280);

    // With false the header's fields are filled and no relief is made. The samples are not
    // reported as missing, though none were asked for.
    ScanData headerOnly;
    ASSERT_TRUE(headerOnly.read(path, false));
    EXPECT_FALSE(headerOnly.pattern.body);
    EXPECT_FALSE(headerOnly.incomplete);
    EXPECT_EQ(headerOnly.rows, 7);
}

TEST_F(Scans, AShortScanIsIncompleteWithItsMissingSamplesAtZero)
{
    ScanFile writer(QFile::encodeName(dir.path()).constData());
    ASSERT_TRUE(writer.create(3 / 128.0f, 4 / 128.0f, 1000, 3, 4));
    // Six of the twelve samples: all of row 0 and the first two of row 1. This layout's rows all
    // run left to right, so the gap in row 1 is at columns 2 and 3.
    const unsigned short first[6] = {500, 501, 502, 503, 510, 511};
    ASSERT_EQ(writer.write(first, 6), 6);
    ASSERT_TRUE(writer.close());
    ScanData scan;
    ASSERT_TRUE(scan.read(dir.filePath(QString::fromLatin1(ScanFile::NAME)), true));
    EXPECT_TRUE(scan.incomplete);
    ASSERT_EQ(scan.pattern.width(), 4);
    EXPECT_GT(scan.pattern.body->cell(1, 1), 0);
    for (int x = 2; x < 4; ++x)
        EXPECT_EQ(scan.pattern.body->cell(x, 1), 0) << x;
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(scan.pattern.body->cell(x, 2), 0) << x;
}

// Most cases carry the four samples their 2 x 2 header promises, so that one header field alone is
// at fault. 60000 x 60000 is 3.6 billion, more than a signed 32-bit int holds. 300 inches make
// 38400 cells a side, about 1.47 billion in all, and 0.001 inch makes 0.128 of a cell. Too many
// samples are refused, whereas too few make an incomplete scan.
TEST_F(Scans, DamagedHeadersAreRefusedBeforeAnyGridIsMade)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* label;
        QByteArray bytes;
    } rows[] = {
        {"60000 x 60000 samples", header(10, 5, 1000, 60000, 60000) + samples({1, 2, 3})},
        {"zUpi 0", header(10, 5, 0, 2, 2) + samples({1, 2, 3, 4})},
        {"NaN length", header(nan, 5, 1000, 2, 2) + samples({1, 2, 3, 4})},
        {"infinite width", header(10, inf, 1000, 2, 2) + samples({1, 2, 3, 4})},
        {"negative width", header(10, -5, 1000, 2, 2) + samples({1, 2, 3, 4})},
        {"no rows", header(10, 5, 1000, 0, 2)},
        {"a relief past 2^25 cells", header(300, 300, 1000, 2, 2) + samples({1, 2, 3, 4})},
        {"less than a cell wide", header(10, 0.001f, 1000, 2, 2) + samples({1, 2, 3, 4})},
        {"larger than its grid", header(1, 1, 1000, 2, 2) + samples({1, 2, 3, 4, 5})},
        {"no header", QByteArray("NSB")},
    };
    for (const auto& r : rows) {
        const QString path = file(QStringLiteral("bad.tvs"), r.bytes);
        ScanData scan;
        EXPECT_FALSE(scan.read(path, true)) << r.label;
        EXPECT_FALSE(scan.pattern.body) << r.label;
        // A refused header must leave nothing behind: the sizes still read 0, as in a new object.
        EXPECT_EQ(scan.rows, 0) << r.label;
        EXPECT_EQ(scan.length, 0) << r.label;
    }
    EXPECT_FALSE(ScanData().read(dir.filePath(QStringLiteral("missing.tvs")), true));
}

// A scan made up of gaps is still a good file: the read succeeds and gives a 128 x 128 relief,
// though there is no shallowest or deepest reading to scale by.
TEST_F(Scans, AScanWithoutReadingsHasRiseZero)
{
    const QString path = file(QStringLiteral("zero.tvs"),
                              header(1, 1, 1000, 3, 3) + samples(std::vector<unsigned short>(9, 0)));
    ScanData scan;
    ASSERT_TRUE(scan.read(path, true));
    ASSERT_TRUE(scan.pattern.body);
    EXPECT_EQ(scan.pattern.body->rise, 0);
    for (int y = 0; y < scan.pattern.height(); ++y)
        for (int x = 0; x < scan.pattern.width(); ++x)
            ASSERT_EQ(scan.pattern.body->cell(x, y), 0) << x << "," << y;
}

TEST_F(Scans, FoldersOfAnyNameAndLongPathsOpen)
{
    const QByteArray scan = header(1, 1, 1000, 2, 2) + samples({5, 6, 7, 8});
    const QString paths[] = {
        dir.filePath(QStringLiteral("Gravuren \u6728\u5DE5 \u0428/scan.tvs")),
        dir.filePath(QString(40, QLatin1Char('d')) + QLatin1Char('/') + QString(40, QLatin1Char('e')) +
                     QStringLiteral("/scan.tvs")),
    };
    for (const QString& path : paths) {
        ASSERT_FALSE(writeFile(path, scan).isEmpty());
        // Checks the test's own premise: a shorter path would say nothing about long ones.
        ASSERT_GT(QFile::encodeName(path).size(), 63);
        ScanData data;
        EXPECT_TRUE(data.read(path, true)) << qPrintable(path);
        EXPECT_EQ(data.pattern.width(), 128) << qPrintable(path);
    }
}

TEST_F(Scans, TheCardDialogsScanInformationComesThroughThisReader)
{
    // Registers this reader as the one ScanReader::instance() returns; without it the calls below
    // would not reach ScanData.
    ScanData::installReader();
    // The header promises 512 x 3 = 1536 samples, and the file holds exactly that many.
    const QString path = file(QStringLiteral("s.tvs"),
                              header(12, 6, 100, 512, 3) + samples(std::vector<unsigned short>(1536, 9)));
    ScanReader::Header info;
    EXPECT_TRUE(ScanReader::instance()->readHeader(path, info));
    EXPECT_FLOAT_EQ(info.length, 12);
    EXPECT_FLOAT_EQ(info.width, 6);
    EXPECT_EQ(info.zResolution, 100);
    EXPECT_EQ(info.rows, 512);
    EXPECT_EQ(info.cols, 3);
    EXPECT_FALSE(ScanReader::instance()->readHeader(dir.filePath(QStringLiteral("missing.tvs")), info));
    // The registration is process-wide, so it is taken back for the tests that follow. The checks
    // above are EXPECTs, which carry on after a failure, so this line is still reached.
    ScanReader::setInstance(nullptr);
}

TEST(ScanCard, AScanOnTheCardWriterReadsByItsName)
{
    SimulatedCardWriter writer(1024 * 1024, 16 * 1024);
    // The transport is a process-wide pointer to a local object, so it is cleared at the end,
    // before the writer goes out of scope.
    CardWriterTransport::setInstance(&writer);
    ASSERT_EQ(flash_format(0), 0);
    std::vector<unsigned short> values(4 * 6, 700);
    values[5] = 800;
    const QByteArray bytes = header(4 / 128.0f, 6 / 128.0f, 1000, 4, 6) + samples(values);
    FlashUtil flash;
    ASSERT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/a.tvs"), bytes),
              int(bytes.size()));
    ScanData scan;
    // The file was written to the card's root, yet a path with a folder in it finds it: on the
    // card the name alone counts.
    EXPECT_TRUE(scan.read(QStringLiteral("HB:/SCANS/a.tvs"), true));
    EXPECT_EQ(scan.rows, 4);
    EXPECT_FALSE(scan.incomplete);
    ASSERT_EQ(scan.pattern.width(), 6);
    EXPECT_EQ(scan.pattern.height(), 4);
    ScanData headerOnly;
    EXPECT_TRUE(headerOnly.read(QStringLiteral("HB:/a.tvs"), false));
    EXPECT_EQ(headerOnly.cols, 6);
    EXPECT_FALSE(ScanData().read(QStringLiteral("HB:/missing.tvs"), true));
    CardWriterTransport::setInstance(nullptr);
}

} // namespace
