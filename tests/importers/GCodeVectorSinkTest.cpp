// The vector sink: cutting moves into paths, the pass merge, smoothing, the
// filters and re-anchoring; the fingerprint against values worked out by
// hand; whole circles, arc boxes and a merge that stays linear.
#include "GCodeSinkTestSupport.h"

#include "importers/GCodeVectorSink.h"

#include <cmath>

using namespace gcodetest;

namespace {

// Holds copies of what a finished sink reports, so a test can look at them after the sink and its
// parser are gone.
struct Built {
    std::vector<GCodePath> paths;
    int merged = 0, dropped = 0;
};

// Takes a program the whole way: scan, replay into a sink, then finish, after which the paths and
// both counts are read. A scan or replay that fails is reported by Scanned but does not stop the
// call, so a test should check the number of paths before it indexes them.
Built buildPaths(const QByteArray& program, const GCodeImportOpts& opts = {})
{
    // The scan comes first because the sink is built over a parser that already knows the program.
    // Being declared first, it also outlives the sink.
    Scanned s(program);
    GCodeVectorSink sink(s.parser, opts);
    s.replay(sink);
    sink.finish();
    return {sink.paths(), sink.mergedPasses(), sink.droppedPaths()};
}

// A rectangle 2 x 1 cut from (0, 0) around, at each of the depths.
QByteArray rectanglePasses(const std::vector<double>& depths, bool reversed = false, bool otherCorner = false)
{
    // Depths are given as positive numbers and negated when the plunge is written. otherCorner
    // takes precedence over reversed, and both trace the same outline: one starts at (2, 0), the
    // other runs the opposite way round from (0, 0).
    QByteArray p = "G20 G90\nG0 Z0.1\n";
    for (const double d : depths) {
        const char* corners = otherCorner ? "X2 Y0" : "X0 Y0";
        p += QByteArray("G0 ") + corners + "\nG1 Z" + QByteArray::number(-d) + " F20\n";
        if (otherCorner)
            p += "G1 X2 Y1\nG1 X0 Y1\nG1 X0 Y0\nG1 X2 Y0\n";
        else if (reversed)
            p += "G1 X0 Y1\nG1 X2 Y1\nG1 X2 Y0\nG1 X0 Y0\n";
        else
            p += "G1 X2 Y0\nG1 X2 Y1\nG1 X0 Y1\nG1 X0 Y0\n";
        // The lift ends the pass. Without it the passes would run on as one path instead of one
        // per depth.
        p += "G0 Z0.1\n";
    }
    return p;
}

// 100 moves along a bow 0.0004 high over 1 in, at one depth.
QByteArray gentleBow()
{
    // Starts and ends at Y 0, so the chord is flat and the farthest point from it is Y 0.000400 at
    // i = 50. That is inside a tolerance of 0.001, which reduces the bow to one segment, while a
    // tolerance of 0 keeps all 100.
    QByteArray p = "G20 G90\nG0 X0 Y0\nG1 Z-0.1 F20\n";
    for (int i = 1; i <= 100; ++i) {
        const double x = i / 100.0;
        // Six decimals keep the small heights apart; the whole bow is just 400 steps of the last
        // digit.
        p += "G1 X" + QByteArray::number(x, 'f', 5) + " Y" +
             QByteArray::number(0.0004 * std::sin(M_PI * x), 'f', 6) + "\n";
    }
    return p + "G0 Z0.1\n";
}

// One program, the two options that shape its result, and what should come out. The fields from
// segments on describe the first path and are not looked at when no path is expected.
struct PathCase {
    const char* label;
    QByteArray program;
    bool mergePasses;
    double tolerance;
    size_t paths;
    // Passes folded into an earlier path, not the paths that remain: four equal passes give 1 path
    // and 3 merged.
    int merged;
    // Paths taken out by the filters. A plunge too shallow to become a path is not counted, so
    // that row expects 0 paths and 0 dropped.
    int dropped;
    int segments; // of the first path; -1 unchecked
    // Depth is positive downwards: a cut at Z-0.25 has 0.25.
    double maxDepth;
    bool closed, plunge;
};

class VectorPaths : public ::testing::TestWithParam<PathCase> {};

// Runs the case through buildPaths and checks the counts first, then the first path.
TEST_P(VectorPaths, AsTheRulesSay)
{
    const PathCase& c = GetParam();
    GCodeImportOpts opts;
    opts.mergePasses = c.mergePasses;
    opts.tolerance = c.tolerance;
    const Built b = buildPaths(c.program, opts);
    ASSERT_EQ(b.paths.size(), c.paths);
    EXPECT_EQ(b.merged, c.merged);
    EXPECT_EQ(b.dropped, c.dropped);
    // With no paths there is nothing more to compare, and front() on an empty vector is undefined.
    if (c.paths == 0)
        return;
    const GCodePath& p = b.paths.front();
    if (c.segments >= 0) {
        EXPECT_EQ(int(p.segments.size()), c.segments);
    }
    EXPECT_NEAR(p.maxDepth, c.maxDepth, 1e-9);
    EXPECT_EQ(p.closed, c.closed);
    EXPECT_EQ(p.plunge, c.plunge);
}

// mid() cuts the opening lines off the second program, so that the two joined read as one file. In
// ZOnlyMoveDeepens the step from X1 to X1.00005 is too short to be a segment, yet its Z-0.3 still
// sets the depth. The last two rows cut the same corner at depth 0: it is kept in a file without
// Z, where depth says nothing, and dropped where Z is used.
INSTANTIATE_TEST_SUITE_P(
    GCodeVectorSink, VectorPaths,
    ::testing::Values(
        PathCase{"FourPassesMerge", rectanglePasses({0.1, 0.2, 0.3, 0.4}), true, 0.001, 1, 3, 0, 4, 0.4, true,
                 false},
        PathCase{"FourPassesUnmerged", rectanglePasses({0.1, 0.2, 0.3, 0.4}), false, 0.001, 4, 0, 0, 4, 0.1,
                 true, false},
        PathCase{"OppositeDirectionNotMerged",
                 rectanglePasses({0.1}) + rectanglePasses({0.2}, true).mid(int(strlen("G20 G90\nG0 Z0.1\n"))),
                 true, 0.001, 2, 0, 0, 4, 0.1, true, false},
        PathCase{"OtherCornerNotMerged",
                 rectanglePasses({0.1}) +
                     rectanglePasses({0.2}, false, true).mid(int(strlen("G20 G90\nG0 Z0.1\n"))),
                 true, 0.001, 2, 0, 0, 4, 0.1, true, false},
        PathCase{"Plunge", "G20\nG0 X1 Y1 Z0.1\nG1 Z-0.25 F10\nG0 Z0.1\n", true, 0.001, 1, 0, 0, 0, 0.25,
                 false, true},
        PathCase{"PlungeTooShallow", "G20\nG0 X1 Y1 Z0.1\nG1 Z-0.00005 F10\nG0 Z0.1\n", true, 0.001, 0, 0, 0,
                 -1, 0, false, false},
        PathCase{"ZOnlyMoveDeepens", "G20\nG0 X0 Y0\nG1 Z-0.1 F10\nG1 X1\nG1 X1.00005 Z-0.3\nG1 X2\nG0 Z1\n",
                 true, 0.001, 1, 0, 0, 2, 0.3, false, false},
        PathCase{"StepsSmoothedToOne", gentleBow(), true, 0.001, 1, 0, 0, 1, 0.1, false, false},
        PathCase{"ToleranceZeroKeepsAll", gentleBow(), true, 0, 1, 0, 0, 100, 0.1, false, false},
        PathCase{"TwoSegmentsNeverSmoothed", "G20\nG0 X0 Y0\nG1 Z-0.1 F10\nG1 X1\nG1 X2\nG0 Z1\n", true, 0.5,
                 1, 0, 0, 2, 0.1, false, false},
        PathCase{"TinyLoopDropped",
                 "G20\nG0 X0 Y0\nG1 Z-0.1 F10\nG1 X0.00075\nG1 Y0.00075\nG1 X0\nG1 Y0\nG0 Z1\n", true, 0.001,
                 0, 0, 1, -1, 0, false, false},
        PathCase{"LaserWithoutZKept", "G20\nM3 S500\nG1 X1 Y0 F50\nG1 X1 Y1\nM5\n", true, 0.001, 1, 0, 0, 2,
                 0, false, false},
        PathCase{"SurfaceOnlyDroppedWithZ", "G20\nG1 Z0 F50\nG1 X1 Y0\nG1 X1 Y1\nG0 Z1\n", true, 0.001, 0, 0,
                 1, -1, 0, false, false}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

// The default options merge the four passes, so the path left is the first one with the depth of
// the last.
TEST(GCodeVectorSink, TheMergedPassKeepsTheFirstPathsGeometry)
{
    const Built b = buildPaths(rectanglePasses({0.1, 0.2, 0.3, 0.4}));
    ASSERT_EQ(b.paths.size(), 1u);
    const GCodePath& p = b.paths[0];
    // Work re-anchored at the margin, the file's Y mirrored.
    EXPECT_DOUBLE_EQ(p.minX, 0.5);
    // Board Y is the margin plus the file's largest Y minus the file's Y. With a margin of 0.5 and
    // a largest Y of 1, file Y 1 lands on 0.5 and file Y 0 on 1.5.
    EXPECT_DOUBLE_EQ(p.minY, 0.5);
    EXPECT_DOUBLE_EQ(p.maxX, 2.5);
    EXPECT_DOUBLE_EQ(p.maxY, 1.5);
    EXPECT_DOUBLE_EQ(p.startX, 0.5);
    EXPECT_DOUBLE_EQ(p.startY, 1.5) << "the file's Y 0 is the board's largest Y";
    // Segment 1 is the side that ends at file (2, 1), hence board Y 0.5 + 1 - 1 = 0.5.
    EXPECT_DOUBLE_EQ(p.segments[1].y, 0.5);
}

// Feeds the sink by hand so that the path starts away from the left edge of the scanned extent,
// which leaves a gap for reanchor to close.
TEST(GCodeVectorSink, ReanchoringMovesByTheMarginsDifference)
{
    // The extent of the scan: x from 0, y up to 1.
    Scanned s("G20\nG1 Z-0.1 F10\nG1 X1 Y1\n");
    GCodeVectorSink sink(s.parser, GCodeImportOpts());
    // File (0.2, 1) is board (0.7, 0.5).
    sink.move(cut(0.2, 1, 0.5, 0.8));
    // Ends the open path without moving it, so the position before re-anchoring can be checked.
    sink.flush();
    ASSERT_EQ(sink.paths().size(), 1u);
    EXPECT_DOUBLE_EQ(sink.paths()[0].minX, 0.7);
    EXPECT_DOUBLE_EQ(sink.paths()[0].minY, 0.5);
    // The smallest X is 0.7 and the margin 0.5, so everything shifts by -0.2 and the end goes from
    // 1.0 to 0.8. The smallest Y is at the margin already, so the end keeps its 0.5 + 1 - 0.8 =
    // 0.7.
    sink.reanchor();
    // A copy, because the second call to reanchor below is compared with the state after the
    // first.
    const GCodePath moved = sink.paths()[0];
    EXPECT_NEAR(moved.startX, 0.5, 1e-12);
    EXPECT_NEAR(moved.minX, 0.5, 1e-12);
    EXPECT_NEAR(moved.segments[0].x, 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(moved.startY, 0.5) << "no move in Y";
    EXPECT_NEAR(moved.segments[0].y, 0.7, 1e-12);
    sink.reanchor();
    // Compared exactly, without a tolerance, so that even a shift of rounding size would show.
    EXPECT_EQ(sink.paths()[0].startX, moved.startX) << "already at the margin: nothing moves";
    EXPECT_EQ(sink.paths()[0].segments[0].x, moved.segments[0].x);
}

// The largest Y, 3, comes from the rapid to the start of the cut. That start lands on the margin,
// and the end at Y 1 lies two inches further down the board, at 0.5 + 3 - 1 = 2.5.
TEST(GCodeVectorSink, TheFilesLargestYIsTheMargin)
{
    Scanned s("G20\nG0 X0 Y3\nG1 Z-0.1 F10\nG1 X1 Y1\nG0 Z1\n");
    GCodeImportOpts opts;
    GCodeVectorSink sink(s.parser, opts);
    s.replay(sink);
    sink.flush();
    ASSERT_EQ(sink.paths().size(), 1u);
    EXPECT_DOUBLE_EQ(sink.paths()[0].startY, opts.margin);
    EXPECT_DOUBLE_EQ(sink.paths()[0].segments[0].y, 2.5);
}

// The change to T2 comes with the cutter still down, so the tool change alone has to end the first
// path. The second then starts at X1, where the first stopped, and the lift separates it from the
// third.
TEST(GCodeVectorSink, EveryReplayedCutClosesAtLiftAndToolChange)
{
    const Built b = buildPaths("G20\n(T1 1/4 END MILL)\n(T2 1/8 BALL)\nT1 M6\nG0 X0 Y0\nG1 Z-0.1 F10\nG1 X1\n"
                               "T2 M6\nG1 X2\nG0 Z1\nG0 X5\nG1 Z-0.2\nG1 Y1\nG0 Z1\n");
    ASSERT_EQ(b.paths.size(), 3u);
    EXPECT_EQ(b.paths[0].tool, 1);
    EXPECT_EQ(b.paths[1].tool, 2);
    EXPECT_EQ(b.paths[2].tool, 2);
    EXPECT_NEAR(b.paths[2].maxDepth, 0.2, 1e-12);
}

// The two fixed values pin the hash bit for bit, so a change to how it is computed must come with
// newly worked values. The comparisons after them show which fields take part.
TEST(GCodeVectorSink, FingerprintWorkedByHand)
{
    GCodePath line;
    line.segments.push_back({1, 0, 0, 0, GCodeSegment::Line, false});
    EXPECT_EQ(GCodeVectorSink::fingerprint(line), 0x7c0fb6d0a2203b12ull);

    GCodePath square;
    square.startX = square.startY = 0.5;
    // The first element names std::pair and so sets the type the braced ones after it convert to.
    for (const auto& [x, y] : {std::pair{1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}, {0.5, 0.5}})
        square.segments.push_back({x, y, 0, 0, GCodeSegment::Line, false});
    EXPECT_EQ(GCodeVectorSink::fingerprint(square), 0xca77be33dd9f3dc3ull);

    // Depth, tool and arc centres stay out; the kind and direction do not.
    GCodePath deeper = square;
    // Passes of one cut differ in depth, so a hash that included it would keep them from being
    // found as equals.
    deeper.maxDepth = 3;
    deeper.tool = 7;
    EXPECT_EQ(GCodeVectorSink::fingerprint(deeper), GCodeVectorSink::fingerprint(square));
    // arc and otherCentre share their ends and direction but not their centre, (0.5, 0) against
    // (0.5, -3), and still hash alike. An equal fingerprint therefore does not prove equal
    // geometry.
    GCodePath arc = line, otherCentre = line, otherWay = line;
    arc.segments[0].type = otherCentre.segments[0].type = otherWay.segments[0].type = GCodeSegment::Arc;
    arc.segments[0].centerX = 0.5;
    otherCentre.segments[0].centerX = 0.5;
    otherCentre.segments[0].centerY = -3;
    otherWay.segments[0].ccw = true;
    EXPECT_NE(GCodeVectorSink::fingerprint(arc), GCodeVectorSink::fingerprint(line));
    EXPECT_EQ(GCodeVectorSink::fingerprint(arc), GCodeVectorSink::fingerprint(otherCentre));
    EXPECT_NE(GCodeVectorSink::fingerprint(arc), GCodeVectorSink::fingerprint(otherWay));
    // Huge and non-finite coordinates hash without overflow.
    GCodePath wild = line;
    wild.startX = 1e300;
    wild.startY = std::nan("");
    wild.segments[0].x = -INFINITY;
    // No particular value is expected, just the same one from both calls.
    EXPECT_EQ(GCodeVectorSink::fingerprint(wild), GCodeVectorSink::fingerprint(wild));
}

// --- whole circles and the boxes of arcs

TEST(GCodeVectorSink, AWholeCircleIsTwoHalves)
{
    // The arc ends where it starts, so its ends alone cannot tell it from no motion at all; two
    // halves keep the circle. Its radius is 0.5, which puts the box from 0.5 to 1.5 in both
    // directions, the centre at (1, 1) and the end of the first half at (1.5, 1).
    const Built b = buildPaths("G20\nG0 X0 Y0\nG1 Z-0.1 F10\nG2 X0 Y0 I0.5 J0\nG0 Z1\n");
    ASSERT_EQ(b.paths.size(), 1u);
    const GCodePath& p = b.paths[0];
    EXPECT_FALSE(p.plunge) << "a circle, not a hole on its edge";
    EXPECT_TRUE(p.closed);
    ASSERT_EQ(p.segments.size(), 2u);
    for (const GCodeSegment& s : p.segments) {
        EXPECT_EQ(s.type, GCodeSegment::Arc);
        // G2 stays clockwise although Y is mirrored, because the board's Y axis points down and
        // the circle looks the same on it.
        EXPECT_FALSE(s.ccw);
        EXPECT_NEAR(s.centerX, 1.0, 1e-12);
        EXPECT_NEAR(s.centerY, 1.0, 1e-12);
    }
    EXPECT_NEAR(p.segments[0].x, 1.5, 1e-12) << "through the point opposite the start";
    EXPECT_NEAR(p.segments[0].y, 1.0, 1e-12);
    EXPECT_NEAR(p.maxX - p.minX, 1, 1e-12);
    EXPECT_NEAR(p.maxY - p.minY, 1, 1e-12);
    EXPECT_NEAR(p.minX, 0.5, 1e-12);
    EXPECT_NEAR(p.minY, 0.5, 1e-12);
}

// Three full turns without a lift stay one path of 3 * 2 = 6 halves. Z falls during each turn, and
// the path takes the deepest value, 0.3 at the end of the last. The box is twice the radius of
// 0.25 both ways.
TEST(GCodeVectorSink, AHelicalBoreIsCircles)
{
    const Built b =
        buildPaths("G20\nG0 X0 Y0 Z0.1\nG1 Z0 F10\nG3 X0 Y0 Z-0.1 I0.25 J0\nG3 X0 Y0 Z-0.2 I0.25 J0\n"
                   "G3 X0 Y0 Z-0.3 I0.25 J0\nG0 Z1\n");
    ASSERT_EQ(b.paths.size(), 1u);
    EXPECT_EQ(b.paths[0].segments.size(), 6u);
    EXPECT_NEAR(b.paths[0].maxDepth, 0.3, 1e-12);
    EXPECT_NEAR(b.paths[0].maxX - b.paths[0].minX, 0.5, 1e-12);
    EXPECT_NEAR(b.paths[0].maxY - b.paths[0].minY, 0.5, 1e-12);
}

TEST(GCodeVectorSink, AnArcOfNoRadiusAddsNothing)
{
    Scanned s("G20\nG1 Z-0.1 F10\nG1 X1\n");
    GCodeVectorSink sink(s.parser, GCodeImportOpts());
    // Start and end coincide, which for an arc would mean a full circle, but the centre set below
    // is a mere 0.00005 away in X. What is left is a depth at one point, so the path counts as a
    // plunge.
    GCodeMove m = cut(0.5, 0, 0.5, 0, -0.2);
    m.type = GCodeMove::Clockwise;
    m.centerX = 0.50005;
    sink.move(m);
    sink.flush();
    ASSERT_EQ(sink.paths().size(), 1u);
    EXPECT_TRUE(sink.paths()[0].plunge);
}

// The moves of one path and the box they should fill. The box has to include the points where an
// arc reaches beyond both of its ends.
struct ArcBoxCase {
    const char* label;
    QByteArray moves; // from (startX, 0) at depth
    double startX;
    double width, height;
    double startAboveMin; // the start's board Y over the box's smallest: which way it bulges
};

class ArcBoxes : public ::testing::TestWithParam<ArcBoxCase> {};

TEST_P(ArcBoxes, HoldTheBulge)
{
    const ArcBoxCase& c = GetParam();
    const QByteArray program =
        "G20\nG0 X" + QByteArray::number(c.startX) + " Y0\nG1 Z-0.1 F10\n" + c.moves + "G0 Z1\n";
    GCodeImportOpts opts;
    opts.mergePasses = false;
    const Built b = buildPaths(program, opts);
    ASSERT_EQ(b.paths.size(), 1u);
    // Sizes and differences are compared, not positions, so the result does not depend on where
    // the work is anchored.
    EXPECT_NEAR(b.paths[0].maxX - b.paths[0].minX, c.width, 1e-9);
    EXPECT_NEAR(b.paths[0].maxY - b.paths[0].minY, c.height, 1e-9);
    EXPECT_NEAR(b.paths[0].startY - b.paths[0].minY, c.startAboveMin, 1e-9);
}

// ThreeQuartersClockwise runs from (1, 0) through (0, -1) and (-1, 0) to (0, 1). Its ends span a
// box of 1 x 1, but the arc fills 2 x 2. LowerHalfCounterClockwise dips to file Y -1, which is a
// larger Y on the board, so its start lies on the smallest Y and the last number is 0.
INSTANTIATE_TEST_SUITE_P(
    GCodeVectorSink, ArcBoxes,
    // The file's Y up is the board's Y down: an arc over the chord in the
    // file lies below its start on the board.
    ::testing::Values(ArcBoxCase{"TwoHalfCircles", "G2 X1 Y0 I1 J0\nG2 X-1 Y0 I-1 J0\n", -1, 2, 2, 1},
                      ArcBoxCase{"UpperHalfClockwise", "G2 X1 Y0 I1 J0\n", -1, 2, 1, 1},
                      ArcBoxCase{"LowerHalfCounterClockwise", "G3 X1 Y0 I1 J0\n", -1, 2, 1, 0},
                      ArcBoxCase{"QuarterHasNoBulge", "G3 X0 Y1 I-1 J0\n", 1, 1, 1, 1},
                      ArcBoxCase{"ThreeQuartersClockwise", "G2 X0 Y1 I-1 J0\n", 1, 2, 2, 1},
                      ArcBoxCase{"ByRadius", "G2 X1 Y0 R1\n", -1, 2, 1, 1}),
    [](const ::testing::TestParamInfo<ArcBoxCase>& info) { return std::string(info.param.label); });

// Two passes of the same two half circles, at 0.1 and 0.2, fold into one path that takes the
// greater depth. Arcs with equal ends but other centres must not, as a later test shows.
TEST(GCodeVectorSink, IdenticalArcPassesStillMerge)
{
    const Built b = buildPaths("G20\nG0 X-1 Y0\nG1 Z-0.1 F10\nG2 X1 Y0 I1 J0\nG2 X-1 Y0 I-1 J0\nG0 Z1\n"
                               "G0 X-1 Y0\nG1 Z-0.2 F10\nG2 X1 Y0 I1 J0\nG2 X-1 Y0 I-1 J0\nG0 Z1\n");
    ASSERT_EQ(b.paths.size(), 1u);
    EXPECT_EQ(b.merged, 1);
    EXPECT_NEAR(b.paths[0].maxDepth, 0.2, 1e-12);
}

// --- the pass merge stays linear

// n small squares 0.05 on a side in rows, each cut `passes` times in a row.
int64_t mergeSquares(GCodeVectorSink& sink, int n, int passes)
{
    // Columns repeat every 100 squares and the integer division gives the row, so i = 250 sits at
    // (5.0, 0.2). The pitch of 0.1 leaves gaps of 0.05, so no two squares touch and a merge can
    // happen just between passes of one square.
    for (int i = 0; i < n; ++i) {
        const double x = 0.1 * (i % 100), y = 0.1 * (i / 100);
        for (int pass = 0; pass < passes; ++pass) {
            const double z = -0.01 * (pass + 1);
            sink.move(cut(x, y, x + 0.05, y, z));
            sink.move(cut(x + 0.05, y, x + 0.05, y + 0.05, z));
            sink.move(cut(x + 0.05, y + 0.05, x, y + 0.05, z));
            sink.move(cut(x, y + 0.05, x, y, z));
            // Closes the pass; the next one begins at the same corner, 0.01 deeper.
            sink.lift();
        }
    }
    sink.finish();
    // Read after finish, so that the count covers the whole merge.
    return sink.mergeComparisons();
}

TEST(GCodeVectorSink, TwentyThousandPathsMergeInLinearTime)
{
    Scanned s("G20\nG1 Z-0.1 F10\nG1 X10 Y200\n");
    GCodeVectorSink sink(s.parser, GCodeImportOpts());
    // 20,000 squares of two passes are 40,000 paths going in, half of which fold into the other
    // half. The second pass is at 0.02, the depth expected of every path below.
    const int64_t comparisons = mergeSquares(sink, 20000, 2);
    EXPECT_EQ(sink.paths().size(), 20000u);
    EXPECT_EQ(sink.mergedPasses(), 20000);
    for (const GCodePath& p : sink.paths())
        ASSERT_NEAR(p.maxDepth, 0.02, 1e-12);
    // One comparison for each second pass; a comparison with every kept path
    // would be some 3 * 10^8.
    EXPECT_LE(comparisons, 40000);
}

// Guards the case in which the fingerprint is of no help and the boxes have to tell the arcs
// apart.
TEST(GCodeVectorSink, ArcsOfOneChordMergeInLinearTime)
{
    // Every arc from (0, 0) to (1, 0) clockwise the long way round a centre
    // above the chord, each centre 0.01 higher: one fingerprint, 20,000 boxes.
    Scanned s("G20\nG1 Z-0.1 F10\nG1 X1 Y1\n");
    GCodeVectorSink sink(s.parser, GCodeImportOpts());
    for (int i = 0; i < 20000; ++i) {
        GCodeMove m = cut(0, 0, 1, 0);
        m.type = GCodeMove::Clockwise;
        m.centerX = 0.5;
        // The top of an arc is its centre's Y plus its radius: 0.01 + 0.5001 for the first, 0.02 +
        // 0.5004 for the second. Neighbours thus differ by 0.01 or more, far beyond the 0.0001
        // within which passes match.
        m.centerY = 0.01 * (i + 1);
        sink.move(m);
        sink.lift();
    }
    sink.finish();
    EXPECT_EQ(sink.paths().size(), 20000u);
    EXPECT_EQ(sink.mergedPasses(), 0);
    // About one comparison for each path at most. Trying every earlier path would take some 2 *
    // 10^8.
    EXPECT_LE(sink.mergeComparisons(), 20000);
}

TEST(GCodeVectorSink, MergeTakesTheFirstMatchInOrder)
{
    // Two kept passes 0.00012 apart, filed in neighbouring cells of the
    // index, and a third within 0.0001 of both: it folds into the earlier.
    Scanned s("G20\nG1 Z-0.1 F10\nG1 X1 Y1\n");
    GCodeImportOpts opts;
    opts.tolerance = 0;
    GCodeVectorSink sink(s.parser, opts);
    // The first two are 0.00012 apart, too far to merge, and the third lies 0.00006 from either. A
    // search that took whichever cell it met first could pick the second.
    const double xs[] = {0.20004, 0.19992, 0.19998};
    for (int k = 0; k < 3; ++k) {
        sink.move(cut(xs[k], 0.2, xs[k] + 0.2, 0.2, -0.1 * (k + 1)));
        sink.lift();
    }
    sink.finish();
    ASSERT_EQ(sink.paths().size(), 2u);
    EXPECT_EQ(sink.mergedPasses(), 1);
    // Each pass is 0.1 deeper than the one before, so depth shows where the third went: the first
    // path rises from 0.1 to 0.3 and the second stays at 0.2.
    EXPECT_NEAR(sink.paths()[0].maxDepth, 0.3, 1e-12);
    EXPECT_NEAR(sink.paths()[1].maxDepth, 0.2, 1e-12);
}

// Pairs every value with every other and itself, 36 in all, and cuts each pair twice so that the
// merge meets such coordinates too.
TEST(GCodeVectorSink, HostileCoordinatesFinishCleanly)
{
    Scanned s("G20\nG1 Z-0.1 F10\nG1 X1 Y1\n");
    GCodeVectorSink sink(s.parser, GCodeImportOpts());
    const double wild[] = {1e300, -1e300, INFINITY, -INFINITY, std::nan(""), 0};
    for (const double a : wild)
        for (const double b : wild) {
            for (int pass = 0; pass < 2; ++pass) {
                sink.move(cut(a, b, b, a, -0.1 - pass));
                // Leads back to a finite point, so that a path can mix finite and non-finite
                // coordinates.
                sink.move(cut(b, a, 1, 1, -0.1 - pass));
                sink.lift();
            }
        }
    sink.finish();
    // Run once more by hand on whatever finish has kept.
    sink.reanchor();
    // Whatever was kept has a real depth, and smoothing never adds segments.
    for (GCodePath p : sink.paths()) {
        // isfinite is needed beside the comparison, since infinity would pass as greater than 0.
        EXPECT_TRUE(std::isfinite(p.maxDepth) && p.maxDepth >= 0) << p.maxDepth;
        const size_t before = p.segments.size();
        // simplify changes the path it is given, which here is the loop's own copy, so the sink's
        // paths stay as they are.
        sink.simplify(p);
        EXPECT_LE(p.segments.size(), before);
    }
}

} // namespace
