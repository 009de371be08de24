// Move resolution: units, the G92 shift, incremental moves, arcs by centre
// and by radius, drilling cycles, the home moves, and the cutting flag.
#include "GCodeTestSupport.h"

using namespace gcodetest;

namespace {

// The expected moves of a program: type, end and, for arcs, centre.
struct Expected {
    // The number of the G word that made the move: 0 rapid, 1 straight feed, 2 clockwise arc, 3
    // counter-clockwise arc. An arc that falls back to a straight line is expected as 1.
    int type;
    double x, y, z;
    // Straight moves leave these out, and the check then requires their centre to be 0 as well.
    double cx = 0, cy = 0;
};

struct MoveCase {
    const char* label;
    QByteArray program;
    std::vector<Expected> moves;
    // Compared as a whole and in order, so an empty list means that the program must give no note.
    QStringList notes;
};

class MoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTable, ResolvesTheMoves)
{
    const MoveCase& c = GetParam();
    const Resolved r = resolveAll(c.program);
    // Stops here on a mismatch, since the loop indexes r.moves by the expected count.
    ASSERT_EQ(r.moves.size(), c.moves.size());
    for (size_t i = 0; i < c.moves.size(); ++i) {
        SCOPED_TRACE(i);
        const GCodeMove& m = r.moves[i];
        const Expected& e = c.moves[i];
        EXPECT_EQ(m.type, e.type);
        EXPECT_NEAR(m.endX, e.x, 1e-9);
        EXPECT_NEAR(m.endY, e.y, 1e-9);
        EXPECT_NEAR(m.endZ, e.z, 1e-9);
        EXPECT_NEAR(m.centerX, e.cx, 1e-9);
        EXPECT_NEAR(m.centerY, e.cy, 1e-9);
        // The first move has none before it. The comparison is exact because a start has to be the
        // previous end itself, not a value worked out again.
        if (i > 0) {
            // Each move starts where the one before ended.
            EXPECT_DOUBLE_EQ(m.startX, r.moves[i - 1].endX);
            EXPECT_DOUBLE_EQ(m.startY, r.moves[i - 1].endY);
            EXPECT_DOUBLE_EQ(m.startZ, r.moves[i - 1].endZ);
        }
    }
    EXPECT_EQ(r.notes, c.notes);
}

const QString kInches = QStringLiteral("no G20/G21 in the file; inches assumed");

// Positions are expected in inches and in the file's own coordinates, with any G92 shift undone.
// After G0 X5, G92 X0 makes that point read as 0, so X1 ends at 6 and an incremental X1 at 7. In
// "metric centre" I25.4 is 1 in from the start at 1, so the centre is at 2, and X76.2 ends at 3. A
// drilling cycle adds three moves per hole: a rapid over it, the plunge and a rapid back to the Z
// held before the cycle (0.2 in these rows, not the R plane at 0.1).
INSTANTIATE_TEST_SUITE_P(
    Programs, MoveTable,
    ::testing::Values(
        MoveCase{"incremental", "G91\nG1 X1\nG1 X1\n", {{1, 1, 0, 0}, {1, 2, 0, 0}}, {}},
        MoveCase{"no motion yet", "X1\nG1 X2\nF100 S3 T1 I1 J1 R1\n", {{1, 2, 0, 0}}, {}},
        MoveCase{"G92 shifts absolute moves",
                 "G0 X5\nG92 X0\nG1 X1\nG91 X1\n",
                 {{0, 5, 0, 0}, {1, 6, 0, 0}, {1, 7, 0, 0}},
                 {}},
        MoveCase{"metric and inch", "G21 G0 X25.4\nG20 G0 Y1\n", {{0, 1, 0, 0}, {0, 1, 1, 0}}, {}},
        MoveCase{"plunge alone", "G1 Z-0.1\n", {{1, 0, 0, -0.1}}, {}},
        MoveCase{"R half the chord", "G2 X1 Y0 R0.5\n", {{2, 1, 0, 0, 0.5, 0}}, {}},
        MoveCase{"R shorter than half the chord",
                 "G2 X1 Y0 R0.4\n",
                 {{1, 1, 0, 0}},
                 {"line 1: unusable arc radius; imported as a straight line"}},
        MoveCase{"R on a zero chord",
                 "G3 X0 Y0 R1\n",
                 {{1, 0, 0, 0}},
                 {"line 1: unusable arc radius; imported as a straight line"}},
        // From (0, 0) to (2, 0) with R 5/4: the centre lies 3/4 off the chord,
        // right of it for a clockwise arc with positive R, left with negative.
        MoveCase{"R clockwise, shorter arc", "G2 X2 Y0 R1.25\n", {{2, 2, 0, 0, 1, -0.75}}, {}},
        MoveCase{"R clockwise, longer arc", "G2 X2 Y0 R-1.25\n", {{2, 2, 0, 0, 1, 0.75}}, {}},
        MoveCase{"R counter-clockwise", "G3 X2 Y0 R1.25\n", {{3, 2, 0, 0, 1, 0.75}}, {}},
        MoveCase{
            "relative centre", "G0 X1\nG91.1 G3 X2 Y0 I0.5 J0\n", {{0, 1, 0, 0}, {3, 2, 0, 0, 1.5, 0}}, {}},
        MoveCase{
            "absolute centre", "G0 X1\nG90.1 G3 X2 Y0 I0.5 J0\n", {{0, 1, 0, 0}, {3, 2, 0, 0, 0.5, 0}}, {}},
        // With G92 the centre takes the same shift as the end points, so it
        // stays equidistant from them.
        MoveCase{"relative centre with G92",
                 "G0 X5\nG92 X1\nG91.1 G3 X2 Y0 I0.5 J0\n",
                 {{0, 5, 0, 0}, {3, 6, 0, 0, 5.5, 0}},
                 {}},
        MoveCase{"absolute centre with G92",
                 "G0 X5\nG92 X1\nG90.1 G3 X2 Y0 I1.5 J0\n",
                 {{0, 5, 0, 0}, {3, 6, 0, 0, 5.5, 0}},
                 {}},
        MoveCase{"metric centre", "G21 G0 X25.4\nG2 X76.2 I25.4\n", {{0, 1, 0, 0}, {2, 3, 0, 0, 2, 0}}, {}},
        MoveCase{"missing J counts as 0", "G0 X1 Y1\nG2 X3 Y1 I1\n", {{0, 1, 1, 0}, {2, 3, 1, 0, 2, 1}}, {}},
        MoveCase{"arc outside XY",
                 "G18 G2 X1 Z-1 I0.5\n",
                 {{1, 1, 0, -1}},
                 {"line 1: arcs outside the XY plane are imported as straight lines"}},
        MoveCase{"arc with nothing",
                 "G2 X1 Y1\n",
                 {{1, 1, 1, 0}},
                 {"line 1: arc with no I/J/R; imported as a straight line"}},
        MoveCase{"an ignored G still moves", "G1\nG38.2 Z-1\n", {{1, 0, 0, -1}}, {"G38.2 ignored"}},
        // A drilling cycle after a rapid, as CAM programs drill: over the hole,
        // down at the feed, back up; the hole bottom holds for the next hole.
        MoveCase{"drilling after G0",
                 "G0 X1 Y1 Z0.2\nG81 X2 Y2 Z-0.5 R0.1\nX3\nG80\n",
                 {{0, 1, 1, 0.2},
                  {0, 2, 2, 0.2},
                  {1, 2, 2, -0.5},
                  {0, 2, 2, 0.2},
                  {0, 3, 2, 0.2},
                  {1, 3, 2, -0.5},
                  {0, 3, 2, 0.2}},
                 {"drilling cycles (G81-G83) are imported as plunges"}},
        MoveCase{"drilling after G1",
                 "G1 X1 Y1 Z0.2\nG83 X2 Y2 Z-0.5 R0.1 Q0.1\n",
                 {{1, 1, 1, 0.2}, {0, 2, 2, 0.2}, {1, 2, 2, -0.5}, {0, 2, 2, 0.2}},
                 {"drilling cycles (G81-G83) are imported as plunges"}},
        MoveCase{
            "G80 ends the cycle",
            "G0 Z0.2\nG81 X1 Z-0.5 R0.1\nG80 X2\nG1 X3\n",
            {{0, 0, 0, 0.2}, {0, 1, 0, 0.2}, {1, 1, 0, -0.5}, {0, 1, 0, 0.2}, {0, 2, 0, 0.2}, {1, 3, 0, 0.2}},
            {"drilling cycles (G81-G83) are imported as plunges"}},
        MoveCase{"G1 ends the cycle",
                 "G0 Z0.2\nG82 X1 Z-0.5 R0.1 P1\nG1 X2 Z-0.1\n",
                 {{0, 0, 0, 0.2}, {0, 1, 0, 0.2}, {1, 1, 0, -0.5}, {0, 1, 0, 0.2}, {1, 2, 0, -0.1}},
                 {"drilling cycles (G81-G83) are imported as plunges"}},
        // The home moves go to the point named by a rapid, whatever the mode;
        // G10 stores offsets and moves nothing.
        MoveCase{"G28 under G1",
                 "G1 X2 Y2 Z-0.25\nG28 X0 Y0\nX1\n",
                 {{1, 2, 2, -0.25}, {0, 0, 0, -0.25}, {1, 1, 0, -0.25}},
                 {}},
        MoveCase{"G30 and G28 alone", "G1 X2 Z-0.1\nG30 Z1\nG28\n", {{1, 2, 0, -0.1}, {0, 2, 0, 1}}, {}},
        MoveCase{
            "G10 moves nothing", "G1 X2\nG10 L2 P1 X0 Y0 Z0\nG28.1 X1\n", {{1, 2, 0, 0}}, {"G10 ignored"}},
        MoveCase{
            "thirty digits", "G1 X123456789012345678901234567890\n", {{1, 1.2345678901234568e29, 0, 0}}, {}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
        // Google Test needs names made of letters, digits and underscores, so every other
        // character becomes '_': "R clockwise, shorter arc" turns into "R_clockwise__shorter_arc".
        // Two labels that differ only in punctuation would give the same name, which the suite
        // does not allow.
        std::string name;
        // The cast in the body matters because std::isalnum is undefined for a negative char.
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// G92 only renames the current position, so no move may come out. It still has to count as a Z
// word, because zSeen decides whether later moves are judged by height or by the spindle.
TEST(GCodeMoves, G92ZSetsZSeenAndNoMove)
{
    const Resolved r = resolveAll("G92 Z0\n");
    EXPECT_TRUE(r.moves.empty());
    EXPECT_TRUE(r.state.zSeen);
}

TEST(GCodeMoves, MovesCarryFeedSpindleToolAndLine)
{
    const Resolved r = resolveAll("G21\nT3 M6\nS9000 M3\nG1 X10 F508\n");
    ASSERT_EQ(r.moves.size(), 1u);
    EXPECT_DOUBLE_EQ(r.moves[0].feed, 20);
    EXPECT_DOUBLE_EQ(r.moves[0].spindle, 9000);
    EXPECT_EQ(r.moves[0].tool, 3);
    EXPECT_EQ(r.moves[0].line, 4);
}

// Before any Z word the spindle decides; after it, the stock top.
TEST(GCodeMoves, CuttingFlag)
{
    // Each row lists one flag per resolved move. Lines that only switch the spindle make no move,
    // so "spindle before Z" has three flags for five lines.
    struct Row {
        const char* label;
        QByteArray program;
        // 1e30 puts any Z below the stock top, so the first row shows that a rapid is ruled out by
        // its type and not by its height. With the top at 0, Z 0.00001 still cuts: a hair above
        // the top is within the tolerance, 0.5 is not.
        double stockTop;
        std::vector<bool> cutting;
    } rows[] = {
        {"rapid never cuts", "M3\nG0 Z-1\nG0 X1\n", 1e30, {false, false}},
        {"spindle before Z", "G1 X1\nM3\nG1 X2\nM5\nG1 X3\n", 1e30, {false, true, false}},
        {"Z against the stock top",
         "M3\nG1 Z0.5\nG1 Z0.00001\nG1 Z-0.1\nG1 X1\n",
         0,
         {false, true, true, true}},
        {"drill plunge", "G0 Z0.2\nG81 X1 Z-0.3 R0.1\n", 0, {false, false, true, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Resolved r = resolveAll(row.program, row.stockTop);
        ASSERT_EQ(r.moves.size(), row.cutting.size());
        for (size_t i = 0; i < row.cutting.size(); ++i)
            EXPECT_EQ(r.moves[i].cutting, row.cutting[i]) << i;
    }
}

} // namespace
