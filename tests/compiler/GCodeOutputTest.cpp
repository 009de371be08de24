// The G-code files and simulator projects that a compile writes for machines
// that are not the program's own.
#include "GCodeFixture.h"

#include "LogCapture.h"

#include "compiler/OperationGenerator.h"

#include <QFileInfo>
#include <QJsonParseError>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace gcodeoutputtest {

using namespace gcodefx;

namespace {

// The stem is what gcodeBaseName builds for a board called Sign, face 3 and quality value 2, so it
// fits only compiles of the back face on boards with that name. Pass ".camotics" as `ext` to reach
// the simulator project written beside the G-code.
QString backFile(const QString& ext = QStringLiteral(".nc"))
{
    return gcodeFolder() + QStringLiteral("/Sign_Back_Best") + ext;
}

// The lines of the back face's file written for one block of `pts` with
// `bit`, on `board` with the definition `machine`.
QStringList compileOne(Board* board, const QJsonObject& machine, Bit* bit, const std::vector<Pt>& pts)
{
    // The definition is stored under the name TestMill, so `board` must already name that machine
    // and have G-code output switched on; with either one wrong the compile writes no back file to
    // read.
    writeDefinition(QStringLiteral("TestMill"), machine);
    OneCompile c(board, 3);
    c.useBit(bit);
    c.output(pts);
    // The file is read only after the compile has finished, since the expected texts run on to the
    // closing moves and the M2 of the footer.
    c.finish();
    return linesOf(backFile());
}

// Turns a JSON array into plain doubles so that bounds compare by value, whatever their spelling.
// An entry that is not a number becomes 0 and a value that is not an array gives an empty list, so
// the callers also check the text itself.
std::vector<double> numbers(const QJsonValue& array)
{
    std::vector<double> out;
    for (const QJsonValue& v : array.toArray())
        out.push_back(v.toDouble());
    return out;
}

// Keeps only the pure Z moves. A block's first rapid, such as "G0 X1.000000 Y7.000000 Z0.250000",
// also ends at the safe height but starts with "G0 X" and is left out.
QStringList g0ZLines(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("G0 Z")))
            out << l;
    return out;
}

} // namespace

// The definition gives the safe height in inches even for a metric board: 1.5 comes out as 1.5 *
// 25.4 = 38.1 mm, while the log still speaks of inches. 0.25 in is both the default and the floor,
// so 0.1 is refused and 0.25 stays. A number written as text is accepted; the text "nan" is turned
// down with the same message as "high", although Qt's own conversion would take it.
TEST(GCodeOutput, SafeHeightFromTheDefinition)
{
    struct Row {
        const char* label;
        QJsonValue value; // Undefined: key absent
        bool metric;
        const char* g0z;
        const char* log;
    } rows[] = {
        {"below the minimum", 0.1, false, "G0 Z0.250000",
         "refusing to reduce safe-height from 0.250000 to 0.100000 inches"},
        {"number", 1.5, false, "G0 Z1.500000", "set new safe-height value: 1.500000 inches"},
        {"text", QStringLiteral("1.5"), false, "G0 Z1.500000", "set new safe-height value: 1.500000 inches"},
        {"metric", 1.5, true, "G0 Z38.100000", "set new safe-height value: 1.500000 inches"},
        {"not a number", QStringLiteral("high"), false, "G0 Z0.250000",
         "safe-height value could not be converted to a floating point number."},
        {"nan", QStringLiteral("nan"), false, "G0 Z0.250000",
         "safe-height value could not be converted to a floating point number."},
        {"absent", QJsonValue(QJsonValue::Undefined), false, "G0 Z0.250000", "no safe-height provided"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QJsonObject m = baseMachine();
        if (!row.value.isUndefined())
            m.insert(QStringLiteral("safe-height"), row.value);
        auto board = row.metric ? std::make_unique<Board>(10, 300, 200, 20, Board::Metric,
                                                          QStringLiteral("Sign"), false, false, false, false)
                                : scriptfx::makeBoard();
        // Neither kind of board built above is set up for G-code here, so both get the switch and
        // the machine name that compileOne relies on.
        board->setGenerateGCodeOutput(true);
        board->setGCodeMachineType(QStringLiteral("TestMill"));
        auto bit = feedBit(1);
        // The capture has to exist before the compile, because the message about the safe height
        // is logged while compileOne runs.
        LogCapture log;
        const QStringList zs = g0ZLines(compileOne(board.get(), m, bit.get(), {{1, 1, 0.1f}, {2, 1, 0.1f}}));
        // An ASSERT, since the loop below would pass without checking anything if the list were
        // empty.
        ASSERT_GE(zs.size(), 4); // opening, before and after the block, closing
        for (const QString& z : zs)
            EXPECT_EQ(z, QLatin1String(row.g0z));
        EXPECT_TRUE(log.contains(QLatin1String(row.log))) << shown(log.lines());
    }
}

// The old tool is stopped before M6 and the new one started after it, with the speed after the
// spindle start and the feed last. A function that the definition turns off takes its words out of
// both lines, and a line left with no words disappears. Without spindle control the S line goes
// too. Leaving both keys out means both are on.
TEST(GCodeOutput, SpindleAndCoolantLinesAroundAToolChange)
{
    struct Row {
        const char* label;
        QJsonValue spindle, coolant; // Undefined: key absent
        QStringList expected;        // the block's lines up to the feed line
    } rows[] = {
        {"both on by default",
         QJsonValue::Undefined,
         QJsonValue::Undefined,
         {"G0 Z0.250000", "M9 (Coolant off) M5 (Stop spindle)", "M6 T1", "M3 (Spindle on) M8 (Coolant on)",
          "S18000 (Set spindle speed)", "F60.000000 (Set feed rate)"}},
        {"spindle only",
         true,
         false,
         {"G0 Z0.250000", "M5 (Stop spindle)", "M6 T1", "M3 (Spindle on)", "S18000 (Set spindle speed)",
          "F60.000000 (Set feed rate)"}},
        {"coolant only",
         false,
         true,
         {"G0 Z0.250000", "M9 (Coolant off)", "M6 T1", "M8 (Coolant on)", "F60.000000 (Set feed rate)"}},
        {"neither", false, false, {"G0 Z0.250000", "M6 T1", "F60.000000 (Set feed rate)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QJsonObject m = baseMachine();
        if (!row.spindle.isUndefined())
            m.insert(QStringLiteral("spindle-control"), row.spindle);
        if (!row.coolant.isUndefined())
            m.insert(QStringLiteral("coolant"), row.coolant);
        auto board = gcodeBoard();
        auto bit = feedBit(1);
        // An empty block: only the safe-height moves, the tool change and
        // the feed line.
        const QStringList lines = compileOne(board.get(), m, bit.get(), {});
        // G20, G90, G17, G0 Z, G0 X Y, then the block.
        ASSERT_GE(lines.size(), 5 + row.expected.size() + 1);
        // The five opening lines take indexes 0 to 4, so the block starts at 5. With both
        // functions on, its six lines fill 5 to 10 and the move back to the safe height is at 11;
        // the ASSERT above keeps that last index inside the list.
        EXPECT_EQ(lines.mid(5, row.expected.size()), row.expected);
        EXPECT_EQ(lines[5 + row.expected.size()], QLatin1String("G0 Z0.250000"));
    }
}

// Fixes the order of the whole file. The four "G0 Z" lines are the opening, the lift before the
// tool change, the end of the block and the closing lift; none is dropped for repeating the height
// already reached. The moves to the origin are written "G0 X 0.000", with a space after the X, and
// other tests use that space to tell them from a block's own rapid.
TEST(GCodeOutput, WholeFileOfAnEmptyBlock)
{
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    const QStringList lines = compileOne(board.get(), baseMachine(), bit.get(), {});
    const QStringList expected = {
        "G20 (Units in inches)",
        "G90",
        "G17",
        "G0 Z0.250000",
        "G0 X 0.000 Y 0.000",
        "G0 Z0.250000",
        "M9 (Coolant off) M5 (Stop spindle)",
        "M6 T1",
        "M3 (Spindle on) M8 (Coolant on)",
        "S18000 (Set spindle speed)",
        "F60.000000 (Set feed rate)",
        "G0 Z0.250000",
        "G0 Z0.250000",
        "M9 (Coolant off) M5 (Stop spindle)",
        "G0 X 0.000 Y 0.000",
        "M2",
    };
    EXPECT_EQ(lines, expected);
}

// The strings of the template are joined with nothing between them, so line breaks come only from
// the template: the first string has none and "M6 T1" runs straight into the comment. In the name
// "(", ")", ";" and "%" each become "_", which turns "(1/4);" into "_1/4__". The height is written
// as 0.5, not with six decimals as in the G0 lines.
TEST(GCodeOutput, ToolChangeTemplateWithToolNumberAndName)
{
    QJsonObject m = baseMachine();
    m.insert(QStringLiteral("toolChange"),
             QJsonArray{QStringLiteral("M6 T%toolnumber"), QStringLiteral("(%toolname) Z%safeheight\n")});
    m.insert(QStringLiteral("safe-height"), 0.5);
    auto board = gcodeBoard();
    auto bit = feedBit(1, QStringLiteral("End mill (1/4); 50%"));
    const QStringList lines = compileOne(board.get(), m, bit.get(), {});
    EXPECT_TRUE(lines.contains(QLatin1String("M6 T1(End mill _1/4__ 50_) Z0.5"))) << shown(lines);
}

// The cap only lowers the speed: the bit asks for 18000, so a cap of 10000 gives S10000, while
// 20000 or no cap leaves S18000. The dwell must come directly after the S line, so that the wait
// starts once the speed is commanded.
TEST(GCodeOutput, SpindleSpeedCap)
{
    struct Row {
        QJsonValue cap;
        const char* line;
    } rows[] = {{10000, "S10000 (Set spindle speed)"},
                {QJsonValue::Undefined, "S18000 (Set spindle speed)"},
                {20000, "S18000 (Set spindle speed)"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        QJsonObject m = baseMachine();
        if (!row.cap.isUndefined())
            m.insert(QStringLiteral("max-spindle-rpm"), row.cap);
        m.insert(QStringLiteral("spindle-dwell"), 2.5);
        auto board = gcodeBoard();
        auto bit = feedBit(1);
        const QStringList lines = compileOne(board.get(), m, bit.get(), {});
        // Finds the speed line by its full text. The ASSERT below stops at -1, and value() gives
        // an empty string if nothing follows, so a file cut short fails the comparison instead of
        // reading past the end.
        const qsizetype at = lines.indexOf(QLatin1String(row.line));
        ASSERT_GE(at, 0) << shown(lines);
        EXPECT_EQ(lines.value(at + 1), QLatin1String("G4 P2.5 (Wait for spindle to reach speed)"));
    }
}

// The points carry no velocity of their own, so the feeds come from the bit's depth table: 60 at
// 0.125 in (D0), 30 at 0.25 (D1), 15 at 0.5 (D2). Depth 0.375 is halfway between D1 and D2, giving
// 30 - 15 * 0.5 = 22.5. A move that keeps X and Y takes the plunge feed of 12 whatever its depth.
TEST(GCodeOutput, PointsWithPlungeAndDepthFeeds)
{
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    // Board Y 8 in: a point at y = 1 in lands at Y 7.
    const QStringList lines =
        compileOne(board.get(), baseMachine(), bit.get(),
                   {{1, 1, 0.125f}, {2, 1, 0.125f}, {2, 1, 0.375f}, {3, 1.5f, 0.375f}, {4, 1.5f, 0.625f}});
    const qsizetype at = lines.indexOf(QLatin1String("F60.000000 (Set feed rate)"));
    ASSERT_GE(at, 0) << shown(lines);
    const QStringList expected = {
        "G0 X1.000000 Y7.000000 Z0.250000",
        "F12.000000", // plunge at the G0's X and Y
        "G1 X1.000000 Y7.000000 Z-0.125000",
        "F60.000000", // at D0
        "G1 X2.000000 Y7.000000 Z-0.125000",
        "F12.000000", // straight down
        "G1 X2.000000 Y7.000000 Z-0.375000",
        "F22.500000", // halfway from D1 (30) to D2 (15)
        "G1 X3.000000 Y6.500000 Z-0.375000",
        "F15.000000", // beyond D2
        "G1 X4.000000 Y6.500000 Z-0.625000",
        "G0 Z0.250000",
    };
    // The comparison starts right after the tool's own feed line, so it covers the block's moves
    // and the lift that ends it, and an extra or absent F line between two moves shifts the list
    // and fails.
    EXPECT_EQ(lines.mid(at + 1, expected.size()), expected);
}

// A move is a plunge when its horizontal travel is below the output's
// precision or below a tenth of its descent; every other move runs at its
// point's velocity (1.7 in/s: F102, the plunge 0.2 in/s: F12).
TEST(GCodeOutput, NearVerticalMovesPlunge)
{
    // The first point is at 0.125 in, so going to 0.25 in descends 0.125 in and a tenth of that is
    // 0.0125 in: 0.0124 sideways is a plunge and 0.0126 is not. On the way up there is no descent
    // to compare with, so only the precision counts, and 0.001 in sideways already runs at the
    // full feed. Coordinates have six decimals, so 0.0000004 in cannot show in the output.
    struct Row {
        const char* label;
        float dx, depth; // the second point: sideways from (1, 1), at a depth
        const char* feed;
    } rows[] = {
        {"straight down", 0, 0.25f, "F12.000000"},
        {"down 1/8 in with 0.0003 in sideways", 0.0003f, 0.25f, "F12.000000"},
        {"down 1/8 in with just under a tenth sideways", 0.0124f, 0.25f, "F12.000000"},
        {"down 1/8 in with just over a tenth sideways", 0.0126f, 0.25f, "F102.000000"},
        {"straight up", 0, 0.0625f, "F12.000000"},
        {"up with 0.001 in sideways", 0.001f, 0.0625f, "F102.000000"},
        {"level, sideways below the output's precision", 0.0000004f, 0.125f, "F12.000000"},
        {"level", 1, 0.125f, "F102.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto board = gcodeBoard();
        auto bit = feedBit(1);
        // The fourth value of a point is its velocity in inches per second. Both points carry 1.7,
        // so a feed of 12 can only come from the plunge rule and not from the point.
        const QStringList lines = compileOne(board.get(), baseMachine(), bit.get(),
                                             {{1, 1, 0.125f, 1.7f}, {1 + row.dx, 1, row.depth, 1.7f}});
        const qsizetype first = lines.indexOf(QLatin1String("G1 X1.000000 Y7.000000 Z-0.125000"));
        // Requires a line before the first G1, because the next check reads lines[first - 1].
        ASSERT_GE(first, 1) << shown(lines);
        EXPECT_EQ(lines[first - 1], QLatin1String("F12.000000")); // from the G0 above
        const QString second = lines.value(first + 1);
        // A feed is modal and is written only when it changes. If no F line stands between the two
        // G1 moves, the F12 of the first plunge is still in force, so that is the feed to compare.
        const QString feed = second.startsWith(QLatin1Char('F')) ? second : QStringLiteral("F12.000000");
        EXPECT_EQ(feed, QLatin1String(row.feed)) << shown(lines);
    }
}

// Feeds and coordinates as the bit and the design give them: 1.7 in/s is
// 102 in/min, 1.1 in is 27.94 mm, not what their single-precision values
// scale to (101.999999, 27.940001).
TEST(GCodeOutput, NoFloatNoise)
{
    // The first feed is the plunge, 0.7 in/s * 60 = 42 in/min, then 1.7 * 60 = 102 and 1.4875 * 60
    // = 89.25. The metric row is the same block times 25.4: 42 becomes 1066.8 and 1.1 in becomes
    // 27.94 mm. Y counts down from the board length, so 1.1 in lands at 8 - 1.1 = 6.9 in or 200 -
    // 27.94 = 172.06 mm.
    struct Row {
        const char* label;
        bool metric;
        QStringList expected; // the block's moves after its G0
    } rows[] = {
        {"inches",
         false,
         {"F42.000000", "G1 X1.100000 Y6.900000 Z-0.100000", "F102.000000",
          "G1 X2.300000 Y6.900000 Z-0.100000", "F89.250000", "G1 X2.300000 Y5.700000 Z-0.100000"}},
        {"millimetres",
         true,
         {"F1066.800000", "G1 X27.940000 Y172.060000 Z-2.540000", "F2590.800000",
          "G1 X58.420000 Y172.060000 Z-2.540000", "F2266.950000", "G1 X58.420000 Y141.580000 Z-2.540000"}},
    };
    // A velocity the bit's schedule works out in single precision.
    const float worked = 1.7f - (1.7f - 0.85f) * 0.25f; // 1.4875 in/s
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // 200 mm long at 10 units per centimetre.
        auto board = row.metric ? std::make_unique<Board>(10, 300, 200, 20, Board::Metric,
                                                          QStringLiteral("Sign"), false, false, false, false)
                                : gcodeBoard();
        board->setGenerateGCodeOutput(true);
        board->setGCodeMachineType(QStringLiteral("TestMill"));
        auto bit = feedBit(1);
        // 0.7 is another value that single precision cannot hold exactly, which puts the plunge
        // feed to the same test as the velocities of the points.
        bit->description.plungeVel = 0.7f;
        const QStringList lines =
            compileOne(board.get(), baseMachine(), bit.get(),
                       {{1.1f, 1.1f, 0.1f, 1.7f}, {2.3f, 1.1f, 0.1f, 1.7f}, {2.3f, 2.3f, 0.1f, worked}});
        // Looks for the rapid that opens the block. The moves to the origin also start with "G0 X"
        // but have a space next, so they are passed over; otherwise the closing one would be the
        // last match and the comparison would start there.
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String("G0 X")) && !lines[i].startsWith(QLatin1String("G0 X ")))
                at = i;
        ASSERT_GE(at, 0) << shown(lines);
        EXPECT_EQ(lines.mid(at + 1, row.expected.size()), row.expected);
    }
}

// The feed is interpolated linearly between neighbouring table points and held constant outside
// them, never extrapolated. A quarter of the way from 0.1 to 0.2 gives 60 - 0.25 * 30 = 52.5, and
// halfway from 0.2 to 0.4 gives 22.5.
TEST(GCodeOutput, FeedByDepth)
{
    Piece::GCodeFeeds three;
    three.depth[0] = 0.1, three.depth[1] = 0.2, three.depth[2] = 0.4;
    three.feed[0] = 60, three.feed[1] = 30, three.feed[2] = 15;
    Piece::GCodeFeeds two = three;
    // A zero depth and feed in the last place end the table early. Depths beyond D1 then hold D1's
    // feed of 30 and do not slope towards the zero entry.
    two.depth[2] = 0, two.feed[2] = 0;
    const Piece::GCodeFeeds none;
    struct Row {
        const char* label;
        // Refers to the tables above without copying them, so they must be declared before the
        // rows and outlive them.
        const Piece::GCodeFeeds& table;
        double depth, feed;
    } rows[] = {
        {"at D0", three, 0.1, 60},
        {"above the surface", three, -0.1, 60},
        {"a quarter into the first segment", three, 0.125, 52.5},
        {"at D1", three, 0.2, 30},
        {"mid second segment", three, 0.3, 22.5},
        {"at D2", three, 0.4, 15},
        {"beyond D2", three, 2.0, 15},
        {"two points, mid", two, 0.15, 45},
        {"two points, beyond D1", two, 0.3, 30},
        {"a bit without feeds", none, 0.3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Interpolating values such as 0.1 and 0.3 leaves rounding errors in doubles, so the match
        // is to a tolerance.
        EXPECT_NEAR(Piece::feedByDepth(row.table, row.depth), row.feed, 1e-9);
    }
}

// Whatever the controller held before, each G1 runs at the feed its point
// calls for: checked across two faces and two compiles in one process.
TEST(GCodeOutput, EveryG1RunsAtItsOwnFeed)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    auto other = feedBit(2, QStringLiteral("Ball 1/8"), Bit::Ballnose);
    // Pairs of depth in inches and velocity in inches per second: 0.5 in/s at 0.125 in is 30
    // in/min and 0.4 at 0.25 is 24; the zero pair leaves a table of two points. The plunge of 0.1
    // in/s below is 6 in/min. These are the numbers the replay uses for the second bit.
    other->description.vectorVel = {0.125f, 0.5f, 0.25f, 0.4f, 0.0f, 0.0f};
    other->description.plungeVel = 0.1f;
    // The last point of the front face ends at the feed (15) that the back
    // face's first cutting move needs after its own F0 line.
    const std::vector<Pt> front = {{1, 1, 0.5f}, {2, 1, 0.5f}};
    const std::vector<Pt> back = {{1, 1, 0.125f}, {1, 2, 0.5f}, {1, 3, 0.5f}, {1, 4, 0.1875f}};
    for (int compile = 0; compile < 2; ++compile) {
        SCOPED_TRACE(compile);
        // Starts on the front face, and nextFace(3) moves the same compile on to the back, so one
        // run writes two files. The second pass writes the same file names again, which is why the
        // files are read inside the loop.
        OneCompile c(board.get(), 0);
        c.useBit(bit.get());
        c.output(front);
        c.nextFace(3);
        // The bit is selected again after the change of face, since the new file needs its own
        // tool change and feed line.
        c.useBit(bit.get());
        c.output(back);
        c.useBit(other.get());
        c.output(back);
        c.finish();
        for (const char* side : {"_Front", "_Back"}) {
            SCOPED_TRACE(side);
            const QStringList lines =
                linesOf(gcodeFolder() + QStringLiteral("/Sign") + side + QStringLiteral("_Best.nc"));
            ASSERT_FALSE(lines.isEmpty());
            // Replays the file: the modal feed, the position and the tool's
            // feeds (taken from its "F... (Set feed rate)" line).
            double feed = std::nan(""), x = 0, y = 0, f0 = 0;
            // The replay's feed starts as NaN, so a G1 that comes before any F line fails the
            // comparison instead of matching by chance. The G1 moves are counted because a file
            // without them would satisfy the loop.
            int g1 = 0;
            for (const QString& l : lines) {
                if (l.startsWith(QLatin1Char('F'))) {
                    feed = word(l, QLatin1Char('F'));
                    if (l.contains(QLatin1String("Set feed rate")))
                        f0 = feed;
                } else if (l.startsWith(QLatin1String("G0 X")) && !l.startsWith(QLatin1String("G0 X "))) {
                    // The rapid sets the position, so the first G1, which goes straight down from
                    // it, is recognised as a plunge.
                    x = word(l, QLatin1Char('X'));
                    y = word(l, QLatin1Char('Y'));
                } else if (l.startsWith(QLatin1String("G1 "))) {
                    ++g1;
                    const double nx = word(l, QLatin1Char('X')), ny = word(l, QLatin1Char('Y'));
                    // Z is negative inside the material while the feed table counts depth as
                    // positive, hence the sign.
                    const double z = -word(l, QLatin1Char('Z'));
                    // The second bit is recognised by the feed on its own tool line, 30 against 60
                    // for the first bit. Changing either bit's first velocity means changing this
                    // test and the tables below with it.
                    const bool useSecond = f0 == 30.0;
                    Piece::GCodeFeeds t;
                    if (useSecond) {
                        t.depth[0] = 0.125, t.depth[1] = 0.25, t.feed[0] = 30, t.feed[1] = 24, t.plunge = 6;
                    } else {
                        t.depth[0] = 0.125, t.depth[1] = 0.25, t.depth[2] = 0.5;
                        t.feed[0] = 60, t.feed[1] = 30, t.feed[2] = 15, t.plunge = 12;
                    }
                    // Positions are read from text with the same number of decimals, so comparing
                    // them exactly is enough. This is simpler than the generator's plunge rule and
                    // holds only because the blocks here have no moves that are nearly vertical.
                    // Example: the last back point, at 0.1875 in, is halfway from D0 to D1, so the
                    // first bit needs 45 and the second 27.
                    const double want = nx == x && ny == y ? t.plunge : Piece::feedByDepth(t, z);
                    EXPECT_NEAR(feed, want, 1e-6) << l.toStdString();
                    x = nx, y = ny;
                }
            }
            // One G1 is written per point: the front block has two points, and the back block has
            // four and is cut with two bits. side[1] is the letter after the underscore, F or B.
            EXPECT_EQ(g1, side[1] == 'F' ? 2 : 8);
        }
    }
}

// Face 0 is the front, while faces 1 and 3 both give Back. Quality values 0 to 3 choose the last
// word, and 4 gives a name without one.
TEST(GCodeOutput, FileNames)
{
    struct Row {
        int face, quality;
        const char* name;
    } rows[] = {{3, 2, "Sign_Back_Best"},    {0, 0, "Sign_Front_Draft"}, {0, 1, "Sign_Front_Good"},
                {3, 3, "Sign_Back_Optimal"}, {0, 4, "Sign_Front"},       {1, 0, "Sign_Back_Draft"}};
    for (const Row& row : rows)
        EXPECT_EQ(Piece::gcodeBaseName(QStringLiteral("Sign"), row.face, row.quality),
                  QLatin1String(row.name));

    // The back face of the Good slot (quality value 2) writes both files
    // side by side, and the simulator project names the G-code file.
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    OneCompile c(board.get(), 3, QUALITY_GOOD);
    EXPECT_EQ(Script4::compileQuality, 1); // set only around the piece's face start and end
    c.useBit(bit.get());
    c.output({{1, 1, 0.1f}});
    // The path is already known while the face is open, but the file itself is looked for only
    // after finish().
    EXPECT_EQ(QFileInfo(c.piece->gcodeFilePath()).fileName(), QLatin1String("Sign_Back_Best.nc"));
    c.finish();
    EXPECT_TRUE(QFileInfo::exists(backFile()));
    // The project lists the G-code file by its bare name, without the folder, so the two files
    // have to stay side by side.
    const QJsonDocument sim =
        QJsonDocument::fromJson(readText(backFile(QStringLiteral(".camotics"))).toUtf8());
    EXPECT_EQ(sim.object().value(QStringLiteral("files")).toArray(),
              QJsonArray{QStringLiteral("Sign_Back_Best.nc")});
}

// The builder's two programs, compiled at Draft and Good, are the ones users
// pick as "Good" and "Best".
TEST(GCodeOutput, TwoQualitiesNameTheirFilesByQuality)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    // The quality names are shifted by one step: the Draft slot writes Sign_Front_Good and the
    // Good slot writes Sign_Front_Best. The check that no Sign_Front_Draft exists catches a return
    // to the slot's own name.
    scriptfx::StubGenerator generator;
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, nullptr);
    script.addBoard(board.get(), BoardFlagsEnum(0));
    script.addFace(0);
    // A script opened at QUALITY_GOOD holds two slots, Draft and Good. The same vector calls feed
    // both, so a single pass over the design must leave two programs and two files.
    ASSERT_EQ(script.slotCount(), 2);
    script.vectorBegin(bit.get(), 0, 0);
    script.vectorOptimal(32, 32, 4, 0);
    script.vectorOptimal(64, 32, 4, 0);
    script.vectorEnd();
    EXPECT_EQ(script.multiData().size(), 2) << script.errorText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Good.nc")));
    EXPECT_TRUE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc")));
    EXPECT_FALSE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Draft.nc")));
}

// The workpiece is in millimetres whatever the board's units (the simulator
// reads its bounds so), each number in its shortest form with six
// significant digits.
TEST(GCodeOutput, SimulatorProject)
{
    // First row traced: 384 / 32 = 12 in = 304.8 mm wide, 256 / 32 = 8 in = 203.2 mm long, 24 / 32
    // = 0.75 in = 19.05 mm thick. The top of the workpiece is at Z 0 and its bottom at minus the
    // thickness. Unlike the bounds, the resolution and the tool sizes follow the board's units:
    // 0.02 in is 0.508 mm and 0.25 in is 6.35 mm.
    struct Row {
        const char* label;
        bool metric;
        int upm, width, length, thickness; // the board, in its units
        const char* units;
        double resolution;
        double diameter, toolLength; // of the V-bit entry
        const char* min;             // the bounds as written
        const char* max;
    } rows[] = {
        // 60 degree V-bit 0.25 in wide: length = 0.125 / tan(30 degrees).
        {"inches", false, 32, 384, 256, 24, "imperial", 0.02, 0.25, 0.216506, "[0, 0, -19.05]",
         "[304.8, 203.2, 0]"},
        // 397 / 32 in = 315.11875 mm, 263 / 32 in = 208.75625 mm, 30 / 32 in
        // = 23.8125 mm.
        {"inches, six digits", false, 32, 397, 263, 30, "imperial", 0.02, 0.25, 0.216506, "[0, 0, -23.8125]",
         "[315.119, 208.756, 0]"},
        // 10 units per centimetre.
        {"metric", true, 10, 300, 200, 20, "metric", 0.508, 6.35, 5.49926, "[0, 0, -20]", "[300, 200, 0]"},
        // 4 units per centimetre: 1234 units = 3085 mm, 77 units = 192.5 mm.
        {"metric, coarse", true, 4, 1234, 77, 3, "metric", 0.508, 6.35, 5.49926, "[0, 0, -7.5]",
         "[3085, 192.5, 0]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        writeDefinition(QStringLiteral("TestMill"), baseMachine());
        auto board = std::make_unique<Board>(row.upm, row.width, row.length, row.thickness,
                                             row.metric ? Board::Metric : Board::Inches,
                                             QStringLiteral("Sign"), false, false, false, false);
        board->setGenerateGCodeOutput(true);
        board->setGCodeMachineType(QStringLiteral("TestMill"));
        // Names that plain quoting would break.
        auto ball = feedBit(1, QStringLiteral("Ball \"1/8\" C:\\bits\ttab\nnew\x01"), Bit::Ballnose);
        auto vee = feedBit(2, QStringLiteral("V 60°"), Bit::VBit);
        // The project has no shape for a drag knife, so this tool is reported in the log and left
        // out of the list, while the compile goes on with the next one.
        auto drag = feedBit(3, QStringLiteral("Drag"), Bit::DragKnife);
        auto tiny = feedBit(4, QStringLiteral("Tiny"), Bit::Endmill);
        // Thinner than the smallest diameter the project writes. It is raised to 0.2 mm, which on
        // an inch board is 0.2 / 25.4 = 0.00787402.
        tiny->description.diameter = 0.001f;
        LogCapture log;
        OneCompile c(board.get(), 3);
        // These are borrowed pointers; the unique_ptrs above own the bits and keep them alive
        // until after finish().
        for (Bit* b : {ball.get(), vee.get(), drag.get(), tiny.get()}) {
            c.useBit(b);
            c.output({{1, 1, 0.1f}});
        }
        c.finish();
        EXPECT_TRUE(log.contains(QStringLiteral("Unhandled Bit:Drag")));
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(readText(backFile(QStringLiteral(".camotics"))).toUtf8(), &error);
        // Stops here if the text does not parse, since the lookups below would only see an empty
        // object and bury the cause under many failures.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        const QJsonObject o = doc.object();
        EXPECT_EQ(o.value(QStringLiteral("units")).toString(), QLatin1String(row.units));
        EXPECT_EQ(o.value(QStringLiteral("resolution-mode")).toString(), QLatin1String("medium"));
        EXPECT_DOUBLE_EQ(o.value(QStringLiteral("resolution")).toDouble(), row.resolution);
        const QJsonObject tools = o.value(QStringLiteral("tools")).toObject();
        // The tools are keyed by tool number as text, and QJsonObject returns its keys sorted.
        // Number 3, the drag knife, leaves a gap; the tools after it are not renumbered.
        EXPECT_EQ(tools.keys(), (QStringList{"1", "2", "4"}));
        const QJsonObject t1 = tools.value(QStringLiteral("1")).toObject();
        EXPECT_EQ(t1.value(QStringLiteral("shape")).toString(), QLatin1String("ballnose"));
        // The name comes back with its quotes, backslash, tab, line break and control character
        // intact, unlike in the G-code file, where such characters are replaced.
        EXPECT_EQ(t1.value(QStringLiteral("description")).toString(), ball->description.name);
        EXPECT_EQ(t1.value(QStringLiteral("units")).toString(), QLatin1String(row.units));
        const QJsonObject t2 = tools.value(QStringLiteral("2")).toObject();
        EXPECT_EQ(t2.value(QStringLiteral("shape")).toString(), QLatin1String("conical"));
        // The values are written with six significant digits, so they match the exact length and
        // diameter only to a tolerance.
        EXPECT_NEAR(t2.value(QStringLiteral("diameter")).toDouble(), row.diameter, 1e-4);
        EXPECT_NEAR(t2.value(QStringLiteral("length")).toDouble(), row.toolLength, 1e-4);
        EXPECT_EQ(t2.value(QStringLiteral("description")).toString(), QStringLiteral("V 60°"));
        const QJsonObject t4 = tools.value(QStringLiteral("4")).toObject();
        EXPECT_EQ(t4.value(QStringLiteral("shape")).toString(), QLatin1String("cylindrical"));
        EXPECT_NEAR(t4.value(QStringLiteral("diameter")).toDouble(), row.metric ? 0.2 : 0.00787402, 1e-6);
        const QJsonObject wp = o.value(QStringLiteral("workpiece")).toObject();
        EXPECT_EQ(wp.value(QStringLiteral("automatic")), QJsonValue(false));
        const QJsonObject bounds = wp.value(QStringLiteral("bounds")).toObject();
        const QJsonArray min = bounds.value(QStringLiteral("min")).toArray();
        const QJsonArray max = bounds.value(QStringLiteral("max")).toArray();
        // Compares the values first. The searches in the text further down then check the
        // spelling, such as 315.119 for 315.11875, and the punctuation: a comma after "min" and
        // none after "max".
        EXPECT_EQ(numbers(min), numbers(QJsonDocument::fromJson(row.min).array()));
        EXPECT_EQ(numbers(max), numbers(QJsonDocument::fromJson(row.max).array()));
        const QString text = readText(backFile(QStringLiteral(".camotics")));
        EXPECT_TRUE(text.contains(QStringLiteral("\"min\": %1,\n").arg(QLatin1String(row.min))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\"max\": %1\n").arg(QLatin1String(row.max))))
            << text.toStdString();
        EXPECT_EQ(o.value(QStringLiteral("files")).toArray(),
                  QJsonArray{QStringLiteral("Sign_Back_Best.nc")});
    }
}

// Compares the whole text, because parsing would hide the order of the keys, the tabs and the
// deeper indent of the file list.
TEST(GCodeOutput, SimulatorProjectLayout)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    auto board = gcodeBoard();
    auto bit = feedBit(1, QStringLiteral("Flat"));
    OneCompile c(board.get(), 3);
    c.useBit(bit.get());
    // The block has no points, yet the tool still gets its entry: selecting a bit and writing a
    // block is enough to list it.
    c.output({});
    c.finish();
    EXPECT_EQ(readText(backFile(QStringLiteral(".camotics"))),
              QStringLiteral("{\n"
                             "\t\"units\": \"imperial\",\n"
                             "\t\"resolution-mode\": \"medium\",\n"
                             "\t\"resolution\": 0.02,\n"
                             "\t\"tools\": {\n"
                             "\t\t\"1\": {\n"
                             "\t\t\t\"units\": \"imperial\",\n"
                             "\t\t\t\"shape\": \"cylindrical\",\n"
                             "\t\t\t\"length\": 1,\n"
                             "\t\t\t\"diameter\": 0.25,\n"
                             "\t\t\t\"description\": \"Flat\"\n"
                             "\t\t}\n"
                             "\t},\n"
                             "\t\"workpiece\": {\n"
                             "\t\t\"automatic\": false,\n"
                             "\t\t\"bounds\": {\n"
                             "\t\t\t\"min\": [0, 0, -19.05],\n"
                             "\t\t\t\"max\": [304.8, 203.2, 0]\n"
                             "\t\t}\n"
                             "\t},\n"
                             "\t\"files\": [\n"
                             "\t\t\t\"Sign_Back_Best.nc\"\n"
                             "\t\t]\n"
                             "}\n"));
}

// Points are in inches even on a metric board, and Y is measured back from the 200 mm length. So y
// = 0 lands at Y 200, and (2.5, 1.25) becomes X 63.5 and Y 200 - 31.75 = 168.25. The default safe
// height of 0.25 in becomes 6.35 mm.
TEST(GCodeOutput, MetricBoardRowZeroAtTheBoardLength)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    // 300 x 200 mm at 10 units per centimetre.
    Board board(10, 300, 200, 20, Board::Metric, QStringLiteral("Sign"), false, false, false, false);
    board.setGenerateGCodeOutput(true);
    board.setGCodeMachineType(QStringLiteral("TestMill"));
    auto bit = feedBit(1);
    OneCompile c(&board, 3);
    c.useBit(bit.get());
    c.output({{0, 0, 0.1f}, {2.5f, 1.25f, 0.1f}});
    c.finish();
    const QStringList lines = linesOf(backFile());
    EXPECT_EQ(lines.value(0), QLatin1String("G21 (Units in millimeters)"));
    EXPECT_TRUE(lines.contains(QLatin1String("G0 X0.000000 Y200.000000 Z6.350000"))) << shown(lines);
    EXPECT_TRUE(lines.contains(QLatin1String("G1 X0.000000 Y200.000000 Z-2.540000"))) << shown(lines);
    EXPECT_TRUE(lines.contains(QLatin1String("G1 X63.500000 Y168.250000 Z-2.540000"))) << shown(lines);
    // Feeds in millimetres per minute: 60 in/min at D0.
    EXPECT_TRUE(lines.contains(QLatin1String("F1524.000000 (Set feed rate)"))) << shown(lines);
}

// With a carve band, Y counts down from the length of the band and its supports instead of the
// board's 8 in: (128 - 64 + 16 + 16) / 32 = 3 in, so a point at y = 0 comes out at Y 3.
TEST(GCodeOutput, CarveBandSetsTheYOffset)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    auto board = gcodeBoard();
    // Rows 64..128 with 16 rows of support each side: 96 rows = 3 in.
    board->setCarveBand(64, 128, 16, 16);
    auto bit = feedBit(1);
    OneCompile c(board.get(), 3);
    c.useBit(bit.get());
    c.output({{1, 0, 0.1f}});
    c.finish();
    EXPECT_TRUE(linesOf(backFile()).contains(QLatin1String("G0 X1.000000 Y3.000000 Z0.250000")));
}

TEST(GCodeOutput, NoFilesWithoutGCodeOutputOrAUsableDefinition)
{
    struct Row {
        const char* label;
        bool on;
        const char* type;
        const char* definition; // null: none written
        const char* log;
    } rows[] = {
        {"output off", false, "TestMill", "{\"machine\": {}}", nullptr},
        {"missing definition", true, "NoSuchMill", nullptr, "Error: machine definition file not found"},
        {"bad JSON", true, "TestMill", "{\"machine\": ", "Parser failed reading machine definition"},
        {"path out of the folder", true, "../x", nullptr, "is not a machine definition name"},
        {"folder", true, "sub/TestMill", nullptr, "is not a machine definition name"},
        {"backslash", true, "..\\TestMill", nullptr, "is not a machine definition name"},
        {"empty", true, "", nullptr, "is not a machine definition name"},
        // The extension ends the written file's name: one that climbs out of
        // the folder, or carries a dot, is no extension.
        {"extension out of the folder", true, "TestMill", "{\"machine\": {\"extension\": \"/../../x\"}}",
         "Parser failed reading machine definition"},
        {"extension with a dot", true, "TestMill", "{\"machine\": {\"extension\": \"nc.sh\"}}",
         "Parser failed reading machine definition"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.definition) {
            // f closes at the end of this block, which puts the text on disk before the compile
            // reads it. Rows without a definition leave the file of an earlier row in place; they
            // all name another machine, so keep it that way when adding one.
            QFile f(TykSettings::machinesDir() + QStringLiteral("/TestMill.pp"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(row.definition);
        }
        // A definition one folder up, where "../x" would lead.
        QFile lure(TykSettings::libraryDir() + QStringLiteral("/x.pp"));
        ASSERT_TRUE(lure.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lure.write(QJsonDocument(QJsonObject{{QStringLiteral("machine"), baseMachine()}}).toJson());
        // Closed by hand because `lure` stays in scope during the compile and its text might
        // otherwise still sit in the buffer. With a valid definition in that place, "../x" can
        // fail only because the name is refused, not because nothing was found.
        lure.close();
        auto board = gcodeBoard(QLatin1String(row.type));
        board->setGenerateGCodeOutput(row.on);
        auto bit = feedBit(1);
        LogCapture log;
        OneCompile c(board.get(), 3);
        c.useBit(bit.get());
        c.output({{1, 1, 0.1f}});
        // The path is empty while the face is still open, so the decision not to write is made
        // before finish().
        EXPECT_TRUE(c.piece->gcodeFilePath().isEmpty());
        c.finish();
        if (row.log) {
            EXPECT_TRUE(log.contains(QLatin1String(row.log))) << shown(log.lines());
        }
        // Looks at the whole folder and not at one name, so a file with an unexpected extension is
        // noticed too.
        EXPECT_TRUE(QDir(gcodeFolder()).entryList(QDir::Files).isEmpty());
    }
}

// Letters, digits, spaces, "/" and "-" pass through. "(", ")", ";", "%", control characters and
// characters outside ASCII each become one "_". The replacement is by character and not by byte:
// the degree sign takes two bytes in UTF-8 but gives a single "_".
TEST(GCodeOutput, BitNamesCannotAddLines)
{
    struct Row {
        const char* name;
        const char* safe;
    } rows[] = {
        {"Flat 1/4", "Flat 1/4"},
        {"a(b)c;d%e", "a_b_c_d_e"},
        {"x\nG0 Z-5", "x_G0 Z-5"},
        {"cr\rlf\ttab\x7f", "cr_lf_tab_"},
        {"60°", "60_"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Piece::gcodeSafeName(QString::fromUtf8(row.name)), QLatin1String(row.safe)) << row.name;

    QJsonObject m = baseMachine();
    m.insert(QStringLiteral("toolChange"), QJsonArray{QStringLiteral("M6 T%toolnumber (%toolname)\n")});
    auto board = gcodeBoard();
    // Here the name tries to close the comment and start a new line. Both ")\n" and "\n(" become
    // "__", so everything stays inside the one comment of the tool change line, and the loop below
    // confirms that no line begins with the move.
    auto bit = feedBit(1, QStringLiteral("Evil)\nG0 Z-5\n("));
    const QStringList lines = compileOne(board.get(), m, bit.get(), {});
    EXPECT_TRUE(lines.contains(QLatin1String("M6 T1 (Evil__G0 Z-5__)"))) << shown(lines);
    for (const QString& l : lines)
        EXPECT_FALSE(l.startsWith(QLatin1String("G0 Z-5"))) << shown(lines);
}

// A usable name is a single file name: spaces, dashes and inner dots are fine, while either kind
// of slash, "..", an empty name or one of blanks only is not. The backslash is refused on all
// platforms, not only where it separates folders.
TEST(GCodeOutput, MachineNames)
{
    struct Row {
        const char* name;
        bool bare;
    } rows[] = {{"generic grbl", true},
                {"Sienci LongMill", true},
                {"X-Carve.v2", true},
                {"../x", false},
                {"..", false},
                {"a/b", false},
                {"/etc/x", false},
                {"a\\b", false},
                {"", false},
                {"  ", false}};
    for (const Row& row : rows)
        EXPECT_EQ(Piece::isBareMachineName(QLatin1String(row.name)), row.bare) << row.name;
}

TEST(GCodeOutput, JsonStrings)
{
    struct Row {
        QString text;
        const char* json;
    } rows[] = {
        {QStringLiteral("plain"), "\"plain\""},
        {QStringLiteral("a\"b"), "\"a\\\"b\""},
        {QStringLiteral("C:\\bits"), "\"C:\\\\bits\""},
        {QStringLiteral("l1\nl2\r\t\b\f"), "\"l1\\nl2\\r\\t\\b\\f\""},
        {QString(QChar(1)) + QChar(0x1f) + QChar(0x7f), "\"\\u0001\\u001f\\u007f\""},
        {QString(QChar(0x2028)), "\"\\u2028\""},
    };
    for (const Row& row : rows) {
        const QString quoted = Piece::jsonQuoted(row.text);
        EXPECT_EQ(quoted, QLatin1String(row.json));
        // And it reads back as the same text.
        const QJsonDocument doc = QJsonDocument::fromJson(("[" + quoted + "]").toUtf8());
        EXPECT_EQ(doc.array().at(0).toString(), row.text);
    }
    const QString unicode = QStringLiteral("Fräse ⌀6");
    EXPECT_EQ(
        QJsonDocument::fromJson(("[" + Piece::jsonQuoted(unicode) + "]").toUtf8()).array().at(0).toString(),
        unicode);
}

// A whole file, byte for byte, for a metric board and a definition ending its
// lines in CR LF, worked out from the layout by hand: 25.4 mm to the inch,
// Y counted down from the 200 mm board length, feeds in mm/min.
TEST(GCodeOutput, MetricFileWithCrLfByteForByte)
{
    QJsonObject m = baseMachine();
    // This setting covers the lines the generator words itself. The header, footer and tool change
    // are copied with the line ends they contain, so each of them has to spell out its own CR LF
    // here.
    m.insert(QStringLiteral("line-ending"), QStringLiteral("\r\n"));
    m.insert(QStringLiteral("header"), QJsonArray{QStringLiteral("G90\r\n")});
    m.insert(QStringLiteral("footer"), QJsonArray{QStringLiteral("M2\r\n")});
    m.insert(QStringLiteral("toolChange"), QJsonArray{QStringLiteral("M6 T%toolnumber\r\n")});
    m.insert(QStringLiteral("max-spindle-rpm"), 12000);
    // An integer in the definition, yet the file says "P2.0": the dwell keeps one decimal even for
    // a whole number.
    m.insert(QStringLiteral("spindle-dwell"), 2);
    writeDefinition(QStringLiteral("TestMill"), m);
    // 300 x 200 mm at 10 units per cm.
    Board board(10, 300, 200, 19, Board::Metric, QStringLiteral("Sign"), false, false, false, false);
    board.setGenerateGCodeOutput(true);
    board.setGCodeMachineType(QStringLiteral("TestMill"));
    auto bit = feedBit(1);
    // 0.125 in/s * 60 * 25.4 = 190.5. The second plunge runs at the same feed, so no F line stands
    // between the first two G1 moves. The last move is at 0.25 in, the bit's D1, where 30 in/min *
    // 25.4 = 762.
    bit->description.plungeVel = 0.125f; // 190.5 mm/min
    OneCompile c(&board, 0);
    c.useBit(bit.get());
    // Plunge to 1/8 in, on down to 1/4 in, then an inch along X at 1/4 in.
    c.output({{1, 1, 0.125f}, {1, 1, 0.25f}, {2, 1, 0.25f}});
    c.finish();

    QFile file(gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc"));
    // Opened without the Text flag, so Qt does not translate line ends and the CR of each line
    // takes part in the comparison.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = "G21 (Units in millimeters)\r\n"
                                "G90\r\n"
                                "G0 Z6.350000\r\n"
                                "G0 X 0.000 Y 0.000\r\n"
                                "G0 Z6.350000\r\n"
                                "M9 (Coolant off) M5 (Stop spindle)\r\n"
                                "M6 T1\r\n"
                                "M3 (Spindle on) M8 (Coolant on)\r\n"
                                "S12000 (Set spindle speed)\r\n"
                                "G4 P2.0 (Wait for spindle to reach speed)\r\n"
                                "F1524.000000 (Set feed rate)\r\n"
                                "G0 X25.400000 Y174.600000 Z6.350000\r\n"
                                "F190.500000\r\n"
                                "G1 X25.400000 Y174.600000 Z-3.175000\r\n"
                                "G1 X25.400000 Y174.600000 Z-6.350000\r\n"
                                "F762.000000\r\n"
                                "G1 X50.800000 Y174.600000 Z-6.350000\r\n"
                                "G0 Z6.350000\r\n"
                                "G0 Z6.350000\r\n"
                                "M9 (Coolant off) M5 (Stop spindle)\r\n"
                                "G0 X 0.000 Y 0.000\r\n"
                                "M2\r\n";
    EXPECT_EQ(file.readAll(), expected);
}

// A value that is not a number never reaches a controller: the block is
// refused whole, the face keeps no files and the compile says why.
TEST(GCodeOutput, ValuesThatAreNotNumbersAreRefused)
{
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    struct Row {
        const char* label;
        std::vector<Pt> pts;
        // Left empty when the points alone carry the bad value.
        std::function<void(Bit&)> spoil;
    };
    // The lambdas hold `nan` and `inf` by reference, so both must outlive this table.
    const std::vector<Row> rows = {
        {"x not a number", {{1, 1, 0.1f}, {nan, 1, 0.1f}}, {}},
        {"y minus infinity", {{1, -inf, 0.1f}}, {}},
        {"depth infinite", {{1, 1, 0.1f}, {2, 1, inf}}, {}},
        {"feed table", {{1, 1, 0.1f}}, [&](Bit& b) { b.description.vectorVel.vel1 = nan; }},
        {"plunge feed", {{1, 1, 0.1f}}, [&](Bit& b) { b.description.plungeVel = inf; }},
        {"tool length", {{1, 1, 0.1f}}, [&](Bit& b) { b.description.maxDepth = nan; }},
    };
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto board = gcodeBoard();
        auto bit = feedBit(1);
        // Calling an empty std::function throws, hence the test. The bit is changed before useBit,
        // so the compile sees the bad value from the start.
        if (row.spoil)
            row.spoil(*bit);
        OneCompile c(board.get(), 0);
        c.useBit(bit.get());
        const QByteArray b = block(row.pts);
        // Calls outputGCode directly, because the test needs its return value and the error text
        // it leaves behind.
        EXPECT_FALSE(c.piece->outputGCode(reinterpret_cast<const unsigned char*>(b.constData()), int(b.size()),
                                          1.0, false, QUALITY_DRAFT, 4, 0));
        EXPECT_TRUE(c.piece->errorText().contains(QLatin1String("not a number")))
            << c.piece->errorText().toStdString();
        // A later block of the same face is refused too.
        const QByteArray good = block({{1, 1, 0.1f}});
        // In the first three rows the bit is sound and this point is too, so only the earlier
        // failure of the face can be the reason for the refusal.
        EXPECT_FALSE(c.piece->outputGCode(reinterpret_cast<const unsigned char*>(good.constData()),
                                          int(good.size()), 1.0, false, QUALITY_DRAFT, 4, 0));
        c.finish();
        // finish() runs first, so this also shows that closing the face does not write a partial
        // G-code file or a project for it.
        EXPECT_FALSE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc")));
        EXPECT_FALSE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Best.camotics")));
    }

    // The next face starts afresh.
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    OneCompile c(board.get(), 0);
    c.useBit(bit.get());
    const QByteArray b = block({{1, 1, inf}});
    EXPECT_FALSE(c.piece->outputGCode(reinterpret_cast<const unsigned char*>(b.constData()), int(b.size()), 1.0,
                                      false, QUALITY_DRAFT, 4, 0));
    // The failure belongs to the face and not to the compile: after the change the same piece and
    // bit write again, and only the front is left without a file.
    c.nextFace(3);
    c.useBit(bit.get());
    c.output({{1, 1, 0.1f}});
    c.finish();
    EXPECT_FALSE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc")));
    EXPECT_TRUE(QFileInfo::exists(backFile()));
}

// Through the real generators: a drill whose bit has no usable feeds fails
// the compile with the reason instead of writing a file with NaN feeds.
TEST(GCodeOutput, ACompileWithAFeedThatIsNotANumberFails)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    OperationGenerator gen;
    // The generator is held by Piece as a plain pointer shared by all pieces, and `gen` is a local
    // of this test.
    Piece::setGenerator(&gen);
    auto board = gcodeBoard();
    auto bit = feedBit(1);
    bit->description.maxPass = 0.25f;
    // Only one depth of the feed table is bad. The fault has to travel from the piece through the
    // script's drill call to errorText(), and the script must end up with no program data.
    bit->description.vectorVel.depth2 = std::nanf("");
    QList<int> times;
    Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
    script.addBoard(board.get(), BOARD_FLAT);
    script.addFace(0);
    script.drill(0, bit.get(), 8, 192, 160, 9.6, 8);
    EXPECT_TRUE(script.data().isEmpty());
    EXPECT_TRUE(script.errorText().contains(QLatin1String("not a number"))) << script.errorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc")));
    // Must run before `gen` goes out of scope, or Piece would keep a dangling pointer for the next
    // test. For that reason the checks above are EXPECTs: a failing ASSERT would return early and
    // skip this line.
    Piece::setGenerator(nullptr);
}

// Another controller reads numbers with a point: a user's locale with a
// decimal comma changes nothing in either file.
TEST(GCodeOutput, NumbersAreWrittenWithAPointWhateverTheLocale)
{
    QJsonObject m = baseMachine();
    m.insert(QStringLiteral("spindle-dwell"), 1.5);
    m.insert(QStringLiteral("toolChange"), QJsonArray{QStringLiteral("G0 Z%safeheight\n")});
    // The dwell, the safe height in the template and the coordinates each have a fraction, so a
    // decimal comma in any of them would show.
    m.insert(QStringLiteral("safe-height"), 1.25);
    writeDefinition(QStringLiteral("TestMill"), m);
    // Builds a new board, bit and compile on each call and returns both texts, because the second
    // run writes to the same file names.
    auto run = [] {
        auto board = gcodeBoard();
        auto bit = feedBit(1);
        OneCompile c(board.get(), 3);
        c.useBit(bit.get());
        c.output({{1.5f, 1.25f, 0.125f}, {2.5f, 1.25f, 0.375f}});
        c.finish();
        return std::pair(readText(backFile()), readText(backFile(QStringLiteral(".camotics"))));
    };
    const auto plain = run();
    // A QLocale built without arguments is a copy of the current default, kept here to be put
    // back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto german = run();
    // Restored before the checks, so the rest of the process does not go on with German number
    // formats.
    QLocale::setDefault(before);
    EXPECT_EQ(german, plain);
    EXPECT_TRUE(plain.first.contains(QLatin1String("G4 P1.5 ")));
    EXPECT_TRUE(plain.first.contains(QLatin1String("G0 Z1.25\n")));
    EXPECT_TRUE(plain.first.contains(QLatin1String("G1 X2.500000 Y6.750000 Z-0.375000\n")));
    // Only the G-code text can be searched this way; the project is JSON and needs its commas. The
    // equality above covers the German run as well.
    EXPECT_FALSE(plain.first.contains(QLatin1Char(',')));
}

// A controller will not cut at feed 0: a table entry without a feed takes
// the one before it, a plunge without one the slowest; a bit with no feed
// at all writes no file.
TEST(GCodeOutput, FeedsMissingFromTheBitTakeTheTablesOwn)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    const struct {
        const char* label;
        // Three pairs of depth and velocity, in inches and inches per second. In the second row
        // the middle velocity is absent, so D1 takes D0's 60 in/min, and 0.15 in, between the two,
        // also runs at 60. In the first row the plunge falls back to the slowest feed, again 60,
        // so no further F line is needed. The last row has a plunge velocity, but that alone does
        // not make the bit usable.
        Bit::VelTable vel;
        float plunge;
        QStringList feeds; // the F words, in order; empty: refused
    } rows[] = {
        {"one entry, no plunge", {0, 1.0f, 0, 0, 0, 0}, 0, {"F60.000000 (Set feed rate)", "G0", "G1", "G1"}},
        {"a gap in the middle", {0.1f, 1.0f, 0.2f, 0, 0.4f, 0.25f}, 0.2f,
         {"F60.000000 (Set feed rate)", "G0", "F12.000000", "G1", "F60.000000", "G1"}},
        {"no feed at all", {0, 0, 0, 0, 0, 0}, 0.2f, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto board = gcodeBoard();
        auto bit = feedBit(1);
        bit->description.vectorVel = row.vel;
        bit->description.plungeVel = row.plunge;
        OneCompile c(board.get(), 3);
        c.useBit(bit.get());
        // A plunge, then a move along X at 0.15 in (between D0 and D1).
        const QByteArray b = block({{1, 1, 0.15f}, {2, 1, 0.15f}});
        const bool written = c.piece->outputGCode(reinterpret_cast<const unsigned char*>(b.constData()),
                                                  int(b.size()), 1.0, false, QUALITY_DRAFT, 4, 0);
        c.finish();
        // An empty list of expected words stands for a refused block, so the return value is
        // compared with that.
        EXPECT_EQ(written, !row.feeds.isEmpty());
        if (row.feeds.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(backFile()));
            EXPECT_TRUE(c.piece->errorText().contains(QLatin1String("no feed rate")));
            continue;
        }
        // Reduces the file to its F lines in full and the block's moves as "G0" or "G1". This
        // checks where a feed is set in relation to the moves without repeating coordinates; the
        // lifts and the moves to the origin are left out.
        QStringList words;
        for (const QString& l : linesOf(backFile()))
            if (l.startsWith(QLatin1Char('F')))
                words << l;
            else if (l.startsWith(QLatin1String("G1 ")) ||
                     (l.startsWith(QLatin1String("G0 X")) && !l.startsWith(QLatin1String("G0 X "))))
                words << l.left(2); // the moves of the block
        EXPECT_EQ(words, row.feeds);
        EXPECT_FALSE(readText(backFile()).contains(QLatin1String("F0.000000")));
    }
}

} // namespace gcodeoutputtest
