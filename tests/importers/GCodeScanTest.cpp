// The scan's statistics (extent, Z zero, relief top, directions, raster
// step, raster decision) and the replay into a sink, with cancel and errors.
#include "GCodeTestSupport.h"

#include <cmath>

using namespace gcodetest;

namespace {

// Spreads count feed moves evenly from zLow to zHigh, both ends included, while X swings between 0
// and 1 so that consecutive moves differ in X as well. With (-0.5, 0, 50) the levels lie 0.5 / 49,
// about 0.0102 in, apart.
QByteArray feedsBetween(double zLow, double zHigh, int count)
{
    // This line holds no axis word, so it makes no move of its own; the lines after it carry no G
    // word and rely on G1 staying in force.
    QByteArray p = "G20 G1 F50\n";
    for (int i = 0; i < count; ++i) {
        // The divisor is kept at 1 or more so that a count of 1 gives zLow instead of dividing
        // zero by zero.
        const double z = zLow + (zHigh - zLow) * i / std::max(1, count - 1);
        p += "X" + QByteArray::number(i % 2) + " Z" + QByteArray::number(z, 'f', 4) + "\n";
    }
    return p;
}

TEST(GCodeScan, RapidsOnlyFail)
{
    Programs programs;
    GCodeParser parser;
    QString error;
    // A scan that finds no feed move counts as a failure even though the file reads without
    // trouble, and it must still close the file, as the last check asks.
    EXPECT_FALSE(parser.scan(programs.write("G20\nG0 X1 Y1\nG0 Z1\n"), &error, nullptr));
    EXPECT_EQ(error, QStringLiteral("No cutting moves were found in this file."));
    EXPECT_FALSE(parser.isOpen());
}

TEST(GCodeScan, AMissingFileFails)
{
    Programs programs;
    GCodeParser parser;
    QString error;
    EXPECT_FALSE(parser.scan(programs.path(QStringLiteral("none.ngc")), &error, nullptr));
    // The message gives the file's name without its folder.
    EXPECT_EQ(error, QStringLiteral("Could not open none.ngc"));
}

TEST(GCodeScan, ACommentFileHasNoMoves)
{
    Programs programs;
    GCodeParser parser;
    QString error;
    EXPECT_FALSE(parser.scan(programs.write("(one)\n(two)\n; three\n"), &error, nullptr));
    // The statistics stay readable after a failed scan: the three comment lines are counted
    // although scan() returned false.
    EXPECT_EQ(parser.stats().lines, 3);
    EXPECT_EQ(parser.stats().cuttingMoves, 0);
}

TEST(GCodeScan, UnitsAssumedOnce)
{
    Programs programs;
    GCodeParser parser;
    const QString path = programs.write("G1 X1 Z-0.1\nG1 X2\n");
    // The same parser scans the file twice. The note must appear once after the second pass too,
    // which holds only if a scan drops the notes of the one before.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
        EXPECT_TRUE(parser.stats().unitsAssumed);
        EXPECT_EQ(parser.stats().notes,
                  QStringList{QStringLiteral("no G20/G21 in the file; inches assumed")});
    }
    // Scanning another file with the same parser must also clear the assumed unit, or the flag and
    // its note would leak into a file that names G21.
    ASSERT_TRUE(parser.scan(programs.write("G21\nG1 X1 Z-0.1\n"), nullptr, nullptr));
    EXPECT_FALSE(parser.stats().unitsAssumed);
    EXPECT_TRUE(parser.stats().sawMillimeters);
    EXPECT_TRUE(parser.stats().notes.isEmpty());
}

// A file that names one unit only is read in it from its first line, and says so where that
// changed a move; a file that names both is read as written.
TEST(GCodeScan, TheOneUnitAFileNamesHoldsFromItsFirstLine)
{
    struct Row {
        const char* label;
        QByteArray program;
        // Expected values are in inches whatever the file's unit: Z5 read in millimetres is 5 /
        // 25.4 = 0.197 in, while read in inches it would stay 5.
        double firstZ, lastX; // inches
        // True only where the named unit changes a move already read. Inches are the default, so a
        // late G20 alters nothing and gives no note, and a file with both units keeps its first
        // move in inches.
        bool note;
    } rows[] = {
        {"millimetres after a move", "G1 Z5 F600\nG21\nG1 X10 Z-1\n", 5 / 25.4, 10 / 25.4, true},
        {"millimetres first", "G21\nG1 Z5 F600\nG1 X10 Z-1\n", 5 / 25.4, 10 / 25.4, false},
        {"inches after a move", "G1 Z0.2 F20\nG20\nG1 X1 Z-0.1\n", 0.2, 1, false},
        {"both units", "G1 Z0.2 F20\nG21\nG1 X10 Z-1\nG20\nG1 X1\n", 0.2, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Programs programs;
        GCodeParser parser;
        const QString path = programs.write(row.program);
        ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
        EXPECT_EQ(parser.stats().notes.contains(QStringLiteral(
                      "line 2: the file names millimeters only (G21); the lines before it are read in millimeters "
                      "too")),
                  row.note)
            << qPrintable(parser.stats().notes.join(u'\n'));
        // Every G1 in these programs makes one move, and the text G21 does not contain G1, so
        // counting the text counts the moves: 3 for the program with both units, 2 for the others.
        EXPECT_EQ(parser.stats().cuttingMoves, row.program.count("G1"));
        RecordingSink sink;
        ASSERT_TRUE(parser.replay(path, &sink, nullptr, nullptr));
        const std::vector<GCodeMove> moves = sink.moves();
        ASSERT_FALSE(moves.empty());
        // The replay has to apply the same unit as the scan, from the first line on; a replay that
        // started in inches would put this move at Z 5 instead of 0.197.
        EXPECT_NEAR(moves.front().endZ, row.firstZ, 1e-12);
        EXPECT_NEAR(moves.back().endX, row.lastX, 1e-12);
        // The feed too: 600 mm/min is 23.6 in/min.
        if (row.program.contains("F600")) {
            EXPECT_NEAR(moves.front().feed, 600 / 25.4, 1e-9);
        }
        // The first move is the highest in each program, so the scan's greatest cut Z must be that
        // move's Z in the corrected unit.
        EXPECT_NEAR(parser.stats().maxCutZ, row.firstZ, 1e-12);
    }
}

// Feed moves that end above the stock top are counted in the replay, which reads them as
// cutting nothing.
TEST(GCodeReplay, CountsFeedMovesAboveTheStockTop)
{
    Programs programs;
    GCodeParser parser;
    // Before any Z word a feed move follows the spindle and is not counted; the retracts at
    // Z 0.5 and 0.25 lie above Z zero at the top of the material.
    const QString path =
        programs.write("G20\nM3\nG1 X1 F20\nG1 Z-0.1\nG1 X2\nG1 Z0.5\nG1 X3\nG1 Z0.25\nG1 Z-0.6\n");
    ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
    ASSERT_EQ(parser.zeroAtBed(), 0);
    // The stock top is set before the replay because the count compares each move's end with it;
    // with Z zero at the top of the material it is 0 here.
    parser.setStockTop(parser.stockTopZ());
    RecordingSink sink;
    ASSERT_TRUE(parser.replay(path, &sink, nullptr, nullptr));
    // The three are the move to Z0.5, the move to X3 made at that height, and the move to Z0.25.
    // The last move starts at 0.25 but ends at -0.6, and it is the end that counts.
    EXPECT_EQ(parser.feedsAboveStockTop(), 3);
    // With the stock top at the highest cut, none.
    parser.setZeroAtBed(2);
    // Setting 2 takes the highest feed move's end as the top, here 0.5. A move that ends exactly
    // there is not above it.
    EXPECT_DOUBLE_EQ(parser.stockTopZ(), 0.5);
    parser.setStockTop(parser.stockTopZ());
    RecordingSink all;
    ASSERT_TRUE(parser.replay(path, &all, nullptr, nullptr));
    // The count starts again with each replay; otherwise the 3 from the first one would remain.
    EXPECT_EQ(parser.feedsAboveStockTop(), 0);
}

TEST(GCodeScan, ExtentAndDepthsOfFeedMovesOnly)
{
    Programs programs;
    GCodeParser parser;
    // The extent takes in both ends of a feed move, but the depths take its end alone: the first
    // feed starts at Z 2, and still the greatest cut Z is -0.25. The last rapid to (9, 9) widens
    // nothing.
    ASSERT_TRUE(parser.scan(programs.write("G20\nG0 X-5 Y-5 Z2\nG1 X1 Y2 Z-0.25\nG2 X3 Y2 I1 J0\nG0 X9 Y9\n"),
                            nullptr, nullptr));
    const GCodeStats& s = parser.stats();
    EXPECT_EQ(s.cuttingMoves, 2);
    EXPECT_DOUBLE_EQ(s.minX, -5) << "the first feed move starts where the rapid ended";
    EXPECT_DOUBLE_EQ(s.maxX, 3);
    EXPECT_DOUBLE_EQ(s.minY, -5);
    EXPECT_DOUBLE_EQ(s.maxY, 3) << "the clockwise half circle from (1, 2) to (3, 2) rises to its top at y 3";
    EXPECT_DOUBLE_EQ(s.maxCutZ, -0.25);
    EXPECT_DOUBLE_EQ(s.minCutZ, -0.25);
    EXPECT_EQ(s.depthLevels, 1);
    EXPECT_TRUE(s.hasZ);
    EXPECT_EQ(s.lines, 5);
}

// The extent holds the points where arcs cross the axes through their centres.
TEST(GCodeScan, ArcsWidenTheExtentByTheirExtremes)
{
    // All four arcs start where the G1 ends. The third turns clockwise from (1, 0) through (0, -1)
    // and (-1, 0) to (0, 1), so it reaches both minima that the short quarter misses. In the last
    // one the centre is (25.4, 0) mm and the counter-clockwise half passes (25.4, -25.4), which
    // gives a minimum Y of -1 in. An arc whose end equals its start is a full turn, not an empty
    // move.
    const struct {
        const char* label;
        QByteArray program;
        double minX, maxX, minY, maxY;
    } cases[] = {
        {"a full circle", "G20\nG1 X1 Y0 Z-0.1\nG2 X1 Y0 I-1 J0\n", -1, 1, -1, 1},
        {"a quarter between two extremes", "G20\nG1 X1 Y0 Z-0.1\nG3 X0 Y1 I-1 J0\n", 0, 1, 0, 1},
        {"the long way round", "G20\nG1 X1 Y0 Z-0.1\nG2 X0 Y1 I-1 J0\n", -1, 1, -1, 1},
        {"millimetres", "G21\nG1 X0 Y0 Z-1\nG3 X50.8 Y0 I25.4 J0\n", 0, 2, -1, 0},
    };
    for (const auto& c : cases) {
        Programs programs;
        GCodeParser parser;
        ASSERT_TRUE(parser.scan(programs.write(c.program), nullptr, nullptr)) << c.label;
        const GCodeStats& s = parser.stats();
        EXPECT_NEAR(s.minX, c.minX, 1e-9) << c.label;
        EXPECT_NEAR(s.maxX, c.maxX, 1e-9) << c.label;
        EXPECT_NEAR(s.minY, c.minY, 1e-9) << c.label;
        EXPECT_NEAR(s.maxY, c.maxY, 1e-9) << c.label;
    }
}

TEST(GCodeScan, ZZeroAtTheStockTop)
{
    Programs programs;
    GCodeParser parser;
    // The highest feed ends exactly at Z 0 and the others go below it, so zero is taken as the top
    // and depth is the distance below it: 0 - (-0.2) = 0.2.
    ASSERT_TRUE(parser.scan(programs.write(feedsBetween(-0.5, 0, 50)), nullptr, nullptr));
    EXPECT_EQ(parser.zeroAtBed(), 0);
    EXPECT_DOUBLE_EQ(parser.stockTop(), 0);
    EXPECT_DOUBLE_EQ(parser.depthAt(-0.2), 0.2);
}

TEST(GCodeScan, ZZeroAtTheBed)
{
    Programs programs;
    GCodeParser parser;
    // Here the cuts reach 0.2 in above zero and 0.1 in below it. Cutting slightly below zero must
    // not stop the scan from placing zero at the bed.
    ASSERT_TRUE(parser.scan(programs.write(feedsBetween(-0.1, 0.2, 50)), nullptr, nullptr));
    EXPECT_EQ(parser.zeroAtBed(), 1);
    // Every band is full and continuous: the top is the highest feed's.
    EXPECT_NEAR(parser.stockTop(), 0.2, 1e-12);
}

// 10,000 feed moves fill the bands 25 to 75 (the threshold is 20 moves); 50
// slow retracts at 1.2 lie beyond three empty bands.
TEST(GCodeScan, ReliefTopBelowTheRetracts)
{
    // The Z levels run from 0.250 to 0.759 in steps of 0.001, which puts about 196 moves in each
    // band 0.01 in wide. The top band is 75, and its upper edge, 0.76, is the expected relief top.
    QByteArray p = "G20 G1 F50\n";
    for (int i = 0; i < 10000; ++i)
        p += "X" + QByteArray::number(i % 7) + " Z" + QByteArray::number(0.25 + 0.001 * (i % 510), 'f', 4) +
             "\n";
    // Fifty moves to 1.2 are more than the threshold of 20, so their band counts as filled. The
    // empty bands between 0.76 and 1.2 are what keeps it out of the relief.
    for (int i = 0; i < 50; ++i)
        p += "Z1.2\nZ0.5\n";
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(programs.write(p), nullptr, nullptr));
    EXPECT_EQ(parser.zeroAtBed(), 1);
    EXPECT_NEAR(parser.reliefTop(), 0.76, 1e-12);
    EXPECT_NEAR(parser.stockTop(), 0.76, 1e-12);
    EXPECT_NEAR(parser.stockTopZ(), 0.76, 1e-12);
    // Depth is measured from the relief top: 0.76 - 0.5 = 0.26. Measured from the retracts it
    // would be 0.7.
    EXPECT_NEAR(parser.depthAt(0.5), 0.26, 1e-12);
    // Choosing the zero by hand overrides what the scan decided, and stockTopZ() follows at once
    // without another scan.
    parser.setZeroAtBed(0);
    EXPECT_DOUBLE_EQ(parser.stockTopZ(), 0);
}

// Bands with gaps: one sparse band is bridged, three end the relief.
TEST(GCodeScan, ReliefTopWalk)
{
    // Bands are 0.01 in wide, and the levels sit in their middles so that rounding cannot move one
    // into its neighbour. The result is the upper edge of the last band reached: after 0.105 and
    // 0.115, bands 12, 13 and 14 are empty, so the walk ends at 0.12 and the moves at 0.155 are
    // left out. A band with a single move is treated like an empty one.
    struct Row {
        const char* label;
        std::vector<std::pair<double, int>> levels; // Z and how many feed moves end there
        double top;
    } rows[] = {
        {"continuous", {{0.105, 1000}, {0.115, 1000}, {0.125, 1000}, {0.135, 1000}}, 0.14},
        {"one sparse band bridged", {{0.105, 1000}, {0.115, 1}, {0.125, 1000}, {0.135, 1000}}, 0.14},
        {"two empty bands bridged", {{0.105, 1000}, {0.135, 1000}, {0.145, 1000}}, 0.15},
        {"three empty bands end it", {{0.105, 1000}, {0.115, 1000}, {0.155, 1000}, {0.165, 1000}}, 0.12},
        {"two sparse bands bridged",
         {{0.105, 1000}, {0.115, 1000}, {0.125, 1}, {0.135, 1}, {0.145, 1000}},
         0.15},
        {"three sparse bands end it",
         {{0.105, 1000}, {0.115, 1000}, {0.125, 1}, {0.135, 1}, {0.145, 1}, {0.155, 1000}},
         0.12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QByteArray p = "G20 G1 F50\n";
        for (const auto& [z, count] : row.levels)
            for (int i = 0; i < count; ++i)
                p += "X" + QByteArray::number(i % 2) + " Z" + QByteArray::number(z, 'f', 4) + "\n";
        // One slow retract far above: the walk, not the highest feed, decides.
        p += "Z1\n";
        Programs programs;
        GCodeParser parser;
        ASSERT_TRUE(parser.scan(programs.write(p), nullptr, nullptr));
        EXPECT_NEAR(parser.findReliefTop(), row.top, 1e-12);
    }
}

// A move along X falls in bin 0, one at 45 degrees in bin 9, one along Y in
// bin 17.
TEST(GCodeScan, DirectionBins)
{
    // The bins are 5 degrees wide and direction is folded into 0 to 90 degrees, so moving back or
    // forth along a line gives the same bin. X-2 Y-0.1 lies 2.9 degrees from the X axis, bin 0;
    // X0.1 Y-2 lies at 87.1 degrees, bin 17. Exactly 90 degrees belongs to bin 17 too, not to a
    // bin 18.
    struct Row {
        const char* move;
        size_t bin;
    } rows[] = {{"X2", 0}, {"X2 Y2", 9}, {"Y2", 17}, {"X-2 Y-0.1", 0}, {"X0.1 Y-2", 17}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.move);
        Programs programs;
        GCodeParser parser;
        // G91 makes the move's words a plain direction from wherever the tool stands. The plunge
        // before it has no travel in X or Y and so must fill no bin, which the loop below checks.
        ASSERT_TRUE(parser.scan(programs.write(QByteArray("G20 G91 G1 Z-0.1\n") + row.move + "\n"), nullptr,
                                nullptr));
        const auto& bins = parser.angleBins();
        for (size_t b = 0; b < bins.size(); ++b)
            EXPECT_EQ(bins[b] > 0, b == row.bin) << b;
        EXPECT_DOUBLE_EQ(parser.cutTravel(), bins[row.bin]);
        EXPECT_DOUBLE_EQ(parser.stats().dominantShare, 1);
        // The 45 degree bin, 9, already counts as along Y.
        EXPECT_EQ(parser.stats().dominantAlongX, row.bin < 9);
    }
}

// Rows along X, stepped across in Y.
QByteArray rows(int count, double step, bool varyS, bool withZ, int perRow = 1)
{
    QByteArray p = "G20 M3 G1 F100\n";
    if (withZ)
        p += "Z-0.1\n";
    double y = 0;
    for (int r = 0; r < count; ++r) {
        // Rows run back and forth, so no return travel is needed between them.
        const bool forward = r % 2 == 0;
        for (int k = 0; k < perRow; ++k) {
            // With perRow 4 a forward row ends its moves at X 2.5, 5, 7.5 and 10, and a backward
            // row at 7.5, 5, 2.5 and 0. With perRow 1 the rows simply alternate between 10 and 0.
            const double x = forward ? 10.0 * (k + 1) / perRow : 10.0 * (perRow - k - 1) / perRow;
            p += "X" + QByteArray::number(x, 'f', 4);
            // Depths cycle through 40 levels, -0.10 to -0.49, giving a program of enough moves the
            // many depths of a relief.
            if (withZ)
                p += " Z" + QByteArray::number(-0.01 * ((r * perRow + k) % 40) - 0.1, 'f', 4);
            if (varyS)
                p += " S" + QByteArray::number((r * perRow + k) % 256);
            p += "\n";
        }
        // The step follows every row, the last one included, so count rows give count steps in Y.
        y += step;
        p += "Y" + QByteArray::number(y, 'f', 4) + "\n";
    }
    return p;
}

TEST(GCodeScan, RasterStep)
{
    struct Row {
        const char* label;
        int rows;
        double step;
        double expected;
    } table[] = {{"0.01 in", 20, 0.01, 0.01}, {"0.3 in", 20, 0.3, 0}, {"too few steps", 7, 0.01, 0}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.label);
        Programs programs;
        GCodeParser parser;
        ASSERT_TRUE(parser.scan(programs.write(rows(row.rows, row.step, false, true)), nullptr, nullptr));
        EXPECT_NEAR(parser.stats().rasterStep, row.expected, 1e-12);
        EXPECT_TRUE(parser.stats().dominantAlongX);
        // For rows along X the raster is counted from the lowest Y, and this holds even where no
        // step was found.
        EXPECT_DOUBLE_EQ(parser.stats().rasterOrigin, parser.stats().minY);
    }
}

TEST(GCodeScan, RasterDecision)
{
    // The first two programs share their path exactly, 600 moves, and differ in S alone: without
    // changing power or depth, parallel rows are not a raster. The last one has the 40 depths and
    // the same 98 % share as the accepted relief, so its number of moves is what rules it out.
    struct Row {
        const char* label;
        QByteArray program;
        bool raster;
    } table[] = {
        // 300 rows of 10 in and 300 steps of 0.2 in: 98 % along X.
        {"laser, power varying", rows(300, 0.2, true, false), true},
        {"laser, power constant", rows(300, 0.2, false, false), false},
        {"relief, 40 depths", rows(300, 0.2, false, true), true},
        // 249 rows and 249 steps plus the first plunge: 499 feed moves.
        {"499 moves", rows(249, 0.2, false, true), false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.label);
        Programs programs;
        GCodeParser parser;
        ASSERT_TRUE(parser.scan(programs.write(row.program), nullptr, nullptr));
        EXPECT_EQ(parser.looksLikeRaster(), row.raster)
            << parser.stats().cuttingMoves << " " << parser.stats().dominantShare << " "
            << parser.stats().depthLevels;
    }
}

// Keys beyond 32 bits are not counted (and cause no undefined conversion).
TEST(GCodeScan, HugeNumbersAreNotCounted)
{
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(
        programs.write("G20 G1 X123456789012345678901234567890 Y1 Z-99999999999999999999\n"
                       "G1 Y2 Z-0.1\nT123456789012345678901234567890\nG91 X123456789012345678901234567890\n"),
        nullptr, nullptr));
    const GCodeStats& s = parser.stats();
    // Moves to huge positions still count as feed moves: the two G1 lines and the G91 line, while
    // the T line makes none.
    EXPECT_EQ(s.cuttingMoves, 3);
    EXPECT_EQ(s.depthLevels, 1) << "only Z -0.1 is a level";
    EXPECT_EQ(parser.stepXCounts().size(), 0);
    EXPECT_EQ(parser.stepYCounts().size(), 1) << "two steps of 1 in";
    // A tool number that does not fit is dropped, not recorded under a cut-off value.
    EXPECT_TRUE(s.tools.isEmpty());
}

// --- replay

TEST(GCodeReplay, MovesLiftsAndToolChanges)
{
    Programs programs;
    GCodeParser parser;
    const QString path = programs.write(
        "G20\n(T1 1/4 end mill)\nT1 M6\nM3\nG0 Z0.2\nG0 X1\nG1 Z-0.1\nG1 X2\nG0 Z0.2\nT7\nG0 X3\n"
        "G1 Z-0.2\nT1\nG1 X4\n");
    ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
    // T1 is called twice but listed once.
    ASSERT_EQ(parser.stats().tools.size(), 2);
    // T7 is recorded by the scan too; a number the scan never saw calls
    // nothing.
    RecordingSink sink;
    QString error;
    ASSERT_TRUE(parser.replay(path, &sink, &error, nullptr));
    std::vector<RecordingSink::Kind> kinds;
    for (const auto& c : sink.calls)
        kinds.push_back(c.kind);
    using K = RecordingSink::Kind;
    // The lift comes when a cut ends, just before the move that leaves the material: the rapid to
    // Z0.2 after X2. The last T1 arrives during a cut and gives a tool call without a lift; the
    // cut goes on to X4, and the end of the file brings the closing lift.
    EXPECT_EQ(kinds, (std::vector<K>{K::Tool, K::Move, K::Move, K::Move, K::Move, K::Lift, K::Move, K::Tool,
                                     K::Move, K::Move, K::Tool, K::Move, K::Lift}));
    EXPECT_EQ(sink.calls[0].tool, 1);
    EXPECT_EQ(sink.calls[7].tool, 7);
    const std::vector<GCodeMove> moves = sink.moves();
    EXPECT_EQ(moves.back().tool, 1);
    EXPECT_EQ(moves.back().line, 14);
    EXPECT_FALSE(parser.isOpen());
}

TEST(GCodeReplay, UnknownToolChangesNothingButTheMoves)
{
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(programs.write("G20\nT1\nG1 X1 Z-0.1\n"), nullptr, nullptr));
    RecordingSink sink;
    // The replay reads a different file from the scan, which is how a tool the scan has not seen
    // can turn up. T9 gives no tool call, yet the moves after it carry its number.
    ASSERT_TRUE(parser.replay(programs.write("G20\nT1\nG1 X1 Z-0.1\nT9\nG1 X2\n", QStringLiteral("u.nc")),
                              &sink, nullptr, nullptr));
    EXPECT_EQ(sink.count(RecordingSink::Tool), 1);
    EXPECT_EQ(sink.moves().back().tool, 9);
    EXPECT_EQ(sink.count(RecordingSink::Lift), 1) << "the file ends in a cut: one lift";
}

// During the replay the stock top chosen for the build decides cutting.
TEST(GCodeReplay, CuttingFollowsTheStockTop)
{
    Programs programs;
    GCodeParser parser;
    const QString path = programs.write("G20\nG1 Z0.3\nG1 X1 Z0.1\nG1 X2 Z0.3\n");
    ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
    // The top is chosen between the scan and the replay. A move is judged by its end: the second
    // goes from 0.3 down to 0.1 and cuts, the third goes from 0.1 up to 0.3 and does not.
    parser.setStockTop(0.2);
    RecordingSink sink;
    ASSERT_TRUE(parser.replay(path, &sink, nullptr, nullptr));
    const auto moves = sink.moves();
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_FALSE(moves[0].cutting);
    EXPECT_TRUE(moves[1].cutting);
    EXPECT_FALSE(moves[2].cutting);
    // The third move ends the cut and brings the lift; the file does not end in a cut, so there is
    // no second one.
    EXPECT_EQ(sink.count(RecordingSink::Lift), 1);
}

TEST(GCodeReplay, ARefusingSinkStops)
{
    Programs programs;
    GCodeParser parser;
    const QString path = programs.write("G20\nG1 X1 Z-0.1\nX2\nX3\nX4\n");
    RecordingSink sink;
    sink.refuseAfter = 2;
    QString error = QStringLiteral("as the sink set it");
    EXPECT_FALSE(parser.replay(path, &sink, &error, nullptr));
    // The sink accepts two moves and refuses the third, which it has recorded all the same; X4
    // does not reach it.
    EXPECT_EQ(sink.moves().size(), 3u);
    // The parser leaves the error text alone when the sink refuses, so a message set by the sink
    // reaches the caller.
    EXPECT_EQ(error, QStringLiteral("as the sink set it"));
    EXPECT_FALSE(parser.isOpen());
    EXPECT_FALSE(parser.replay(path, nullptr, &error, nullptr)) << "no sink";
}

TEST(GCodeReplay, LeavesTheScanAsItWas)
{
    Programs programs;
    GCodeParser parser;
    const QString path = programs.write("G20\nO100\nG94\nG1 X1 Z-0.1 S100\n");
    ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
    const GCodeStats before = parser.stats();
    CountingSink sink;
    // The replay reads the same lines a second time. If it kept statistics as the scan does, the 4
    // lines would become 8 and any notes would be doubled.
    ASSERT_TRUE(parser.replay(path, &sink, nullptr, nullptr));
    EXPECT_EQ(parser.stats().notes, before.notes);
    EXPECT_EQ(parser.stats().lines, before.lines);
    EXPECT_EQ(parser.stats().maxSpindle, before.maxSpindle);
}

// Progress every 16384 lines; a cancel in either pass ends it with the
// message and closes the file.
TEST(GCodeCancel, EitherPass)
{
    QByteArray p = "G20 G1 F50 Z-0.1\n";
    for (int i = 0; i < 70000; ++i)
        p += "X" + QByteArray::number(i % 10) + "\n";
    Programs programs;
    const QString path = programs.write(p);
    GCodeParser parser;
    {
        CancelingProgress progress(1000);
        ASSERT_TRUE(parser.scan(path, nullptr, &progress));
        // The file has 70,001 lines, and 70,001 / 16,384 is a little over 4, hence four reports.
        // The limit of 1000 lies far beyond them, so this scan runs to its end.
        EXPECT_EQ(progress.values.size(), 4u);
        for (size_t i = 1; i < progress.values.size(); ++i)
            EXPECT_GT(progress.values[i], progress.values[i - 1]);
        EXPECT_LE(progress.values.back(), 100);
    }
    {
        CancelingProgress progress(2);
        QString error;
        CountingSink sink;
        EXPECT_FALSE(parser.replay(path, &sink, &error, &progress));
        EXPECT_EQ(error, QStringLiteral("Import canceled."));
        EXPECT_FALSE(parser.isOpen());
        EXPECT_EQ(sink.moves, 2 * 16384 - 1);
    }
    {
        CancelingProgress progress(1);
        QString error;
        // The same parser is used again straight after a canceled replay, so a cancel must leave
        // it ready for another scan.
        EXPECT_FALSE(parser.scan(path, &error, &progress));
        EXPECT_EQ(error, QStringLiteral("Import canceled."));
        EXPECT_FALSE(parser.isOpen());
    }
}

} // namespace
