// The G-code import on programs other programs wrote (data/gcode/make-outside.sh), judged
// against what rs274 measured of them (data/gcode/outside-facts.txt): LinuxCNC's own sample
// whose Z zero lies at the bed with every Z above zero, and a 3-D printer slicer's program
// whose first move comes before its G21. Each reading says how many feed moves lie above its
// stock top, and the one with the stock top at the highest cut brings every move in.
#include "GCodeTestSupport.h"

#include "importers/GCodeImporter.h"

#include <QMap>
#include <QStringList>

namespace {

const QString kData = QStringLiteral(HB_GCODE_FIXTURES);

struct OutsideFacts {
    int feeds = -1;
    QString units;
    double minX = 0, minY = 0, maxX = 0, maxY = 0; // in the file's unit
    double lowZ = 0, highZ = 0;
    double firstZ = 0;
};

// One line per file: "NAME feed-moves N units U feed-extent X0 Y0 X1 Y1 feed-z LO HI [first-feed-z Z]".
QMap<QString, OutsideFacts> readOutsideFacts()
{
    QMap<QString, OutsideFacts> all;
    QFile f(kData + QStringLiteral("/outside-facts.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QStringList w = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        if (w.size() < 2)
            continue;
        OutsideFacts facts;
        for (qsizetype i = 1; i + 1 < w.size(); ++i) {
            const QString& key = w[i];
            if (key == QLatin1String("feed-moves"))
                facts.feeds = w[i + 1].toInt();
            else if (key == QLatin1String("units"))
                facts.units = w[i + 1];
            else if (key == QLatin1String("feed-extent") && i + 4 < w.size()) {
                facts.minX = w[i + 1].toDouble();
                facts.minY = w[i + 2].toDouble();
                facts.maxX = w[i + 3].toDouble();
                facts.maxY = w[i + 4].toDouble();
            } else if (key == QLatin1String("feed-z") && i + 2 < w.size()) {
                facts.lowZ = w[i + 1].toDouble();
                facts.highZ = w[i + 2].toDouble();
            } else if (key == QLatin1String("first-feed-z"))
                facts.firstZ = w[i + 1].toDouble();
        }
        all.insert(w[0], facts);
    }
    return all;
}

struct Reading {
    const char* label;
    const char* file;
    // -1: the reading the scan chose.
    int zero;
    // The scan's choice of Z zero.
    int scanZero;
    // Feed moves above the stock top: most of the program, or none.
    bool mostAbove;
    // The note the scan gives, or null.
    const char* note;
};

class OutsideReadings : public ::testing::TestWithParam<Reading> {};

TEST_P(OutsideReadings, AsRs274MeasuredThem)
{
    const Reading& c = GetParam();
    const QMap<QString, OutsideFacts> all = readOutsideFacts();
    ASSERT_TRUE(all.contains(QLatin1String(c.file))) << "no facts in " << qPrintable(kData);
    const OutsideFacts& facts = all[QLatin1String(c.file)];
    const double unit = facts.units == QLatin1String("mm") ? 1 / 25.4 : 1.0;
    // rs274 prints four decimals in the file's unit.
    const double tolerance = 0.00005 * unit + 1e-9;

    GCodeImporter importer;
    QString error;
    ASSERT_TRUE(importer.analyze(kData + QLatin1Char('/') + QLatin1String(c.file), error, nullptr))
        << qPrintable(error);
    const GCodeStats& s = importer.stats();
    EXPECT_EQ(s.cuttingMoves, facts.feeds);
    EXPECT_EQ(s.sawMillimeters, facts.units == QLatin1String("mm"));
    EXPECT_NEAR(s.minX, facts.minX * unit, tolerance);
    EXPECT_NEAR(s.minY, facts.minY * unit, tolerance);
    EXPECT_NEAR(s.maxX, facts.maxX * unit, tolerance);
    EXPECT_NEAR(s.maxY, facts.maxY * unit, tolerance);
    EXPECT_NEAR(s.minCutZ, facts.lowZ * unit, tolerance);
    EXPECT_NEAR(s.maxCutZ, facts.highZ * unit, tolerance);
    EXPECT_EQ(importer.parser().zeroAtBed(), c.scanZero);
    if (c.note) {
        EXPECT_TRUE(s.notes.contains(QLatin1String(c.note))) << qPrintable(s.notes.join(u'\n'));
    }

    if (c.zero >= 0)
        importer.opts.zeroAtBed = c.zero;
    importer.opts.mode = GCodeImportOpts::Paths;
    const bool built = importer.build(error, nullptr);
    const QString summary = importer.summary();
    const QString above = QStringLiteral("%1 of %2 feed moves lie above the stock top")
                              .arg(importer.feedsAboveStockTop())
                              .arg(facts.feeds);
    if (c.mostAbove) {
        EXPECT_GT(importer.feedsAboveStockTop() * 2, facts.feeds);
        EXPECT_TRUE(importer.offersWholeProgram());
        EXPECT_TRUE(summary.contains(above)) << qPrintable(summary);
        EXPECT_TRUE(summary.contains(QStringLiteral("all %1 feed moves cut: %2 x %3 in")
                                         .arg(facts.feeds)
                                         .arg((facts.maxX - facts.minX) * unit, 0, 'f', 3)
                                         .arg((facts.maxY - facts.minY) * unit, 0, 'f', 3)))
            << qPrintable(summary);
        return;
    }
    ASSERT_TRUE(built) << qPrintable(error);
    EXPECT_FALSE(importer.offersWholeProgram());
    if (importer.feedsAboveStockTop() == 0) {
        EXPECT_FALSE(summary.contains(QLatin1String("lie above the stock top"))) << qPrintable(summary);
    } else {
        EXPECT_TRUE(summary.contains(above)) << qPrintable(summary);
    }
    // The paths span the program's cuts (their boxes hold the arcs' ends, not their bulges).
    double width = 0, height = 0;
    importer.boardSize(importer.opts, width, height);
    EXPECT_NEAR(width - 2 * importer.opts.margin, (facts.maxX - facts.minX) * unit, 0.01);
    EXPECT_NEAR(height - 2 * importer.opts.margin, (facts.maxY - facts.minY) * unit, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutsideReadings,
    ::testing::Values(
        // LinuxCNC's sample: the relief-top walk stops above its lowest cuts, and most of the
        // program lies above that; with the stock top at the highest cut every move cuts.
        Reading{"bed sample as the scan reads it", "cds.ngc", -1, GCodeImportOpts::ZeroAtBed, true, nullptr},
        Reading{"bed sample with Z zero at the top", "cds.ngc", GCodeImportOpts::ZeroAtTop,
                GCodeImportOpts::ZeroAtBed, true, nullptr},
        Reading{"bed sample with the stock top at the highest cut", "cds.ngc", GCodeImportOpts::TopAtHighestCut,
                GCodeImportOpts::ZeroAtBed, false, nullptr},
        // The slicer's "G1 Z5" before its "G21" is 5 mm, as rs274 reads it.
        Reading{"printer program before its G21", "block.gcode", GCodeImportOpts::TopAtHighestCut,
                GCodeImportOpts::ZeroAtBed, false,
                "line 17: the file names millimeters only (G21); the lines before it are read in millimeters "
                "too"}),
    [](const ::testing::TestParamInfo<Reading>& info) {
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The first feed move of the printer's program, read before its G21, is in millimetres.
TEST(GCodeOutsidePrograms, APrinterProgramsFirstMoveIsInItsOwnUnit)
{
    const QMap<QString, OutsideFacts> all = readOutsideFacts();
    ASSERT_TRUE(all.contains(QStringLiteral("block.gcode")));
    GCodeParser parser;
    QString error;
    const QString path = kData + QStringLiteral("/block.gcode");
    ASSERT_TRUE(parser.scan(path, &error, nullptr)) << qPrintable(error);
    EXPECT_DOUBLE_EQ(parser.startUnitScale(), 1 / 25.4);
    gcodetest::RecordingSink sink;
    ASSERT_TRUE(parser.replay(path, &sink, &error, nullptr)) << qPrintable(error);
    const std::vector<GCodeMove> moves = sink.moves();
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(moves.front().endZ, all[QStringLiteral("block.gcode")].firstZ / 25.4, 1e-9);
}

} // namespace
