// The raster sink: the grid's cell and size from the extent and the scan
// step, sampling, the gap survey and its Catmull-Rom filling, the facet
// smoothing, the crop, and the environment switches.
#include "GCodeSinkTestSupport.h"

#include "LogCapture.h"
#include "importers/GCodeRasterSink.h"

#include <cmath>
#include <numeric>

using namespace gcodetest;

namespace {

// Rows along X, `width` long, `rows` of them `step` apart, at depth 0.1.
QByteArray rasterRows(double width, double step, int rows)
{
    // Starts the cut at (0, 0), so row 0 needs no Y move and rows 1 and up each begin with a step
    // over.
    QByteArray p = "G20 G90\nG0 X0 Y0\nG1 Z-0.1 F50\n";
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            p += "G1 Y" + QByteArray::number(step * r, 'f', 5) + "\n";
        // The rows run back and forth: even ones end at `width`, odd ones at 0, so the tool stays
        // down from the first row to the last. Five fixed decimals keep a step as small as 0.0005
        // exact.
        p += "G1 X" + QByteArray::number(r % 2 == 0 ? width : 0, 'f', 5) + "\n";
    }
    // The retract is a rapid, so it adds nothing to the cut extent.
    return p + "G0 Z0.2\n";
}

// A few moves spanning width x height: no scan step.
QByteArray extent(double width, double height)
{
    // An L from (0, 0) along X and then up Y is enough to set the extent, and with too few moves
    // for a step the sink has to choose the cell by itself.
    return "G20\nG1 Z-0.1 F10\nG1 X" + QByteArray::number(width, 'f', 5) + "\nG1 Y" +
           QByteArray::number(height, 'f', 5) + "\n";
}

// The cell size is in inches; cols counts cell centres, so it is one more than the number of steps
// unless the cap holds it.
struct CellCase {
    const char* label;
    QByteArray program;
    double cell;
    int cols;
};

class RasterCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(RasterCells, FromExtentAndStep)
{
    const CellCase& c = GetParam();
    Scanned s(c.program);
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    EXPECT_NEAR(sink.grid().cell, c.cell, 1e-9);
    EXPECT_EQ(sink.grid().cols, c.cols);
    // heights and marked run in parallel, one entry per cell, and at(col, row) indexes both, so
    // their sizes must stay equal to cols * rows.
    const size_t n = size_t(sink.grid().cols) * size_t(sink.grid().rows);
    EXPECT_EQ(sink.grid().heights.size(), n);
    EXPECT_EQ(sink.grid().marked.size(), n);
}

// Without a usable step the cell is 1/256 in, or the long side over 2048 if that is larger: 4 in
// gives 4 * 256 + 1 = 1025 columns, 16 in gives 16 / 2048 = 1/128. With a step the cell is the
// step over a whole number k near step * 256: 0.02 * 256 = 5.12 gives k = 5, a cell of 0.004 and 4
// / 0.004 + 1 = 1001 columns. A whole k makes each scan line fall at the same place within its
// cell.
INSTANTIATE_TEST_SUITE_P(
    GCodeRasterSink, RasterCells,
    ::testing::Values(CellCase{"FourInches", extent(4, 1), 1.0 / 256, 1025},
                      CellCase{"SixteenInchesHeldToTheCap", extent(16, 1), 1.0 / 128, 2048},
                      // k = 5, 51 and (0.0005 being below 1/1024) none.
                      CellCase{"StepFiveCells", rasterRows(4, 0.02, 12), 0.004, 1001},
                      CellCase{"StepFiftyOneCells", rasterRows(4, 0.2, 12), 0.2 / 51, 1021},
                      CellCase{"StepTooFine", rasterRows(4, 0.0005, 12), 1.0 / 256, 1025},
                      // 30 in at a 0.01 step would need 3001 columns: the automatic cell.
                      CellCase{"StepTooFineForTheCap", rasterRows(30, 0.01, 12), 30.0 / 2048, 2048}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.label); });

TEST(GCodeRasterSink, ScanLinesLieAQuarterCellBeforeACentre)
{
    Scanned s(rasterRows(4, 0.02, 12));
    // Both are preconditions: the grid is aligned to the lines only when the scan found their step
    // and direction.
    ASSERT_NEAR(s.parser.stats().rasterStep, 0.02, 1e-12);
    ASSERT_TRUE(s.parser.stats().dominantAlongX);
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    const double cell = sink.grid().cell;
    // Only the axis across the lines is shifted; along them the grid still starts at the 0.5 in
    // margin.
    EXPECT_DOUBLE_EQ(sink.originX(), 0.5);
    for (int r = 0; r < 12; ++r) {
        // Board Y runs opposite to file Y: the row at file y 0 lands at 0.22 + 0.5 = 0.72, the
        // last one, at 0.22, lands at 0.5.
        const double boardY = s.parser.stats().maxY + 0.5 - 0.02 * r;
        const double u = (boardY - sink.originY()) / cell;
        // u counts cells from the centre of row 0, so a fraction of 0.75 is a quarter cell before
        // the next centre. The step is 5 whole cells, hence the same fraction for all 12 lines.
        EXPECT_NEAR(u - std::floor(u), 0.75, 1e-6) << "row " << r;
    }
}

TEST(GCodeRasterSink, TheWidestFileIsMarkedAtBothEnds)
{
    Scanned s(rasterRows(30, 0.01, 12));
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    s.replay(sink);
    const GCodeHeightGrid& g = sink.grid();
    // These start outside the grid on the wrong sides, so a grid with nothing marked fails both
    // checks below.
    int first = g.cols, last = -1;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            if (g.marked[g.at(c, r)]) {
                first = std::min(first, c);
                last = std::max(last, c);
            }
    EXPECT_EQ(first, 0);
    EXPECT_GE(last, g.cols - 2);
    EXPECT_GE(sink.originX() + last * g.cell, 0.5 + 30 - g.cell) << "the far end of the rows is on the grid";
}

// An empty grid with known numbers for the tests below. The program is scanned but not replayed,
// so the marks are only those a test makes itself.
struct Grid4 {
    Scanned scanned{rasterRows(4, 0.02, 60)}; // cell 0.004, 1001 x 296 cells
    // Must stay declared after `scanned`: members are built in order of declaration, and the sink
    // reads the scanned parser in its constructor.
    GCodeRasterSink sink{scanned.parser, GCodeImportOpts()};
    double cell() const { return sink.grid().cell; }
    // Board point of a cell's centre.
    double x(int col) const { return sink.originX() + col * cell(); }
    // The origin is the centre of cell (0, 0), not its corner, so no half cell is added. An index
    // of -1 or cols gives a point just off the grid.
    double y(int row) const { return sink.originY() + row * cell(); }
    float sumOfCounts() const
    {
        // counts holds the samples taken per cell, so the sum is the number accepted over the
        // whole grid. finish() empties it, so this has to be read before.
        const auto& c = sink.grid().counts;
        return std::accumulate(c.begin(), c.end(), 0.f);
    }
};

TEST(GCodeRasterSink, AMoveIsSampledEveryHalfCell)
{
    Grid4 g;
    ASSERT_NEAR(g.cell(), 0.004, 1e-12);
    // File y 0.1 lies inside the rows' extent; the move is 1 in long.
    g.sink.move(cut(1, 0.1, 2, 0.1));
    // 1 in at half a cell, 0.002 in, makes 500 intervals and so 501 samples with both ends. Whole
    // numbers this small are exact in a float.
    EXPECT_EQ(g.sumOfCounts(), 501.f);
    EXPECT_NEAR(g.sink.grid().deepest, 0.1, 1e-6);
}

TEST(GCodeRasterSink, SamplesOfOneCellAverage)
{
    Grid4 g;
    g.sink.mark(g.x(10), g.y(10), 0.1);
    // 0.001 in is less than half a cell (0.002), so this sample falls into the same cell: (0.1 +
    // 0.3) / 2 = 0.2.
    g.sink.mark(g.x(10) + 0.001, g.y(10) - 0.001, 0.3);
    const GCodeHeightGrid& grid = g.sink.grid();
    EXPECT_FLOAT_EQ(grid.heights[grid.at(10, 10)], 0.2f);
    EXPECT_EQ(grid.marked[grid.at(10, 10)], 1);
    // deepest follows the averaged heights, so it is 0.2 and not the single sample's 0.3.
    EXPECT_FLOAT_EQ(float(grid.deepest), 0.2f) << "the largest height so far";
}

TEST(GCodeRasterSink, NothingAtTheStockTopOrOffTheGrid)
{
    Grid4 g;
    // Heights are depths below the stock top, so 0 and negative values remove no material and must
    // not mark the cell.
    g.sink.mark(g.x(3), g.y(3), 0);
    g.sink.mark(g.x(3), g.y(3), -0.1);
    g.sink.mark(g.x(3), g.y(3), std::nan(""));
    // One cell past either side: each sample has to be dropped, not moved onto the edge column.
    g.sink.mark(g.x(-1), g.y(3), 0.1);
    g.sink.mark(g.x(g.sink.grid().cols), g.y(3), 0.1);
    g.sink.mark(std::nan(""), g.y(3), 0.1);
    // Far beyond what an integer index can hold. The range has to be tested before the conversion,
    // which is undefined for such a value.
    g.sink.mark(1e300, -1e300, 0.1);
    g.sink.move(cut(1, 0.1, 2, 0.1, 0)); // at the stock top
    EXPECT_EQ(g.sumOfCounts(), 0.f);
}

TEST(GCodeRasterSink, AFileWithoutZMarksNothing)
{
    // Without a Z word the spindle makes these moves cuts, so the scan accepts the file, but there
    // is no depth to mark. finish() then has to cope with a grid that has nothing to crop to.
    Scanned s("G20\nM3 S500\nG1 X1 Y0 F50\nG1 X1 Y1\nG1 X0 Y1\nM5\n");
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    s.replay(sink);
    sink.finish();
    EXPECT_EQ(sink.grid().deepest, 0);
    EXPECT_EQ(std::count(sink.grid().marked.begin(), sink.grid().marked.end(), 1), 0);
}

// The curve between p1 (t = 0) and p2 (t = 1), with p0 and p3 setting the slopes. The clamp keeps
// the result between p1 and p2, so a filled cell is never deeper or shallower than both lines
// beside it.
double catmullRom(double p0, double p1, double p2, double p3, double t)
{
    const double v = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                            (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
    return std::clamp(v, std::min(p1, p2), std::max(p1, p2));
}

double rowDepth(int row)
{
    // The square makes the fill's curve differ from a straight line: row 21 between rows 20 (0.09)
    // and 25 (0.1125) is 0.0941 on the curve and 0.0945 on the line. The 0.05 keeps row 0 below
    // the stock top, or it would not be marked.
    return 0.05 + 0.0001 * row * row;
}

// Whole rows marked 5 apart (0, 5, ..., 50), then 61 and 66: gaps of 4 and
// one of 10.
void markRows(Grid4& g)
{
    std::vector<int> rows;
    for (int r = 0; r <= 50; r += 5)
        rows.push_back(r);
    rows.push_back(61);
    rows.push_back(66);
    for (const int r : rows)
        for (int c = 0; c < g.sink.grid().cols; ++c)
            g.sink.mark(g.x(c), g.y(r), rowDepth(r));
}

TEST(GCodeRasterSink, GapsBetweenScanLinesFillByCatmullRom)
{
    Grid4 g;
    markRows(g);
    EXPECT_EQ(g.sink.typicalGap(true), 4);
    EXPECT_EQ(g.sink.typicalGap(false), 0) << "rows are marked whole or not at all";
    g.sink.interpolateGaps();
    const GCodeHeightGrid& grid = g.sink.grid();
    // Both edges and a column between. The survey looks at every 3rd column only, so 7 shows that
    // the fill also reaches columns it skipped.
    for (const int c : {0, 7, grid.cols - 1}) {
        for (int r = 21; r < 25; ++r) {
            ASSERT_EQ(grid.marked[grid.at(c, r)], 1) << r;
            // The lines at 20 and 25 enclose the gap, 15 and 30 shape it, and t is the share of
            // the way: row 21 is 1/5 = 0.2.
            const double want =
                catmullRom(rowDepth(15), rowDepth(20), rowDepth(25), rowDepth(30), (r - 20) / 5.0);
            EXPECT_FLOAT_EQ(grid.heights[grid.at(c, r)], float(want)) << "row " << r;
        }
        // At the first line, the missing neighbour before is the line itself.
        EXPECT_FLOAT_EQ(grid.heights[grid.at(c, 2)],
                        float(catmullRom(rowDepth(0), rowDepth(0), rowDepth(5), rowDepth(10), 0.4)));
        for (int r = 51; r < 61; ++r)
            EXPECT_EQ(grid.marked[grid.at(c, r)], 0) << "distance 11 is past the limit of 10";
        // The fill resumes past the wide gap, between the lines at 61 and 66.
        EXPECT_EQ(grid.marked[grid.at(c, 63)], 1);
    }
}

TEST(GCodeRasterSink, TooFewGapsFillNothing)
{
    Grid4 g;
    // Two columns with a gap, of 1001 surveyed down the columns (every
    // 3rd: 334 lines): 2 gaps are fewer than half.
    for (const int c : {0, 3})
        for (const int r : {0, 5})
            g.sink.mark(g.x(c), g.y(r), 0.1);
    // 0 means no typical gap, and interpolateGaps() then leaves the grid as it is, so a few
    // scattered marks are not joined into a surface.
    EXPECT_EQ(g.sink.typicalGap(true), 0);
    g.sink.interpolateGaps();
    EXPECT_EQ(g.sink.grid().marked[g.sink.grid().at(0, 2)], 0);
}

TEST(GCodeRasterSink, TheGapSurveyIsLoggedOnRequest)
{
    Grid4 g;
    markRows(g);
    {
        LogCapture log;
        g.sink.typicalGap(true);
        EXPECT_TRUE(log.lines().isEmpty());
    }
    // Set after the sink was built, so the survey has to look the switch up when it is called.
    Switch gaps("HB_GCODE_GAPS", "1");
    LogCapture log;
    // Each column has 11 + 1 = 12 gaps, and 334 * 12 = 4008. Since 11 of 12 are 4, the 75th
    // percentile is still 4 and the wide gap shows only as the maximum.
    EXPECT_EQ(g.sink.typicalGap(true), 4);
    // Down 334 surveyed columns of 1001: 11 gaps of 4 and one of 10 in each.
    EXPECT_TRUE(log.contains(
        QStringLiteral("    gap percentiles (down columns): p5 4 p10 4 p25 4 p50 4 p75 4 max 10  n=4008")))
        << log.lines().join('\n').toStdString();
}

// The pitch fixes the cell, and the width is chosen to give 1000 cells with it: 3.995 / 0.004 is
// 998.75 steps. The border is 0.02 in in both cases, which is 5 cells of 0.004 or 2 of 0.01.
struct CropCase {
    const char* label;
    QByteArray pitch;
    double width;
    int border;
};

class RasterCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(RasterCrop, OneCarvedCellAndItsBorder)
{
    const CropCase& c = GetParam();
    // Has to be set before the sink is built, because the constructor fixes the cell and the size
    // of the grid.
    Switch pitch("HB_GCODE_PITCH", c.pitch);
    Scanned s(extent(c.width, c.width));
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    ASSERT_EQ(sink.grid().cols, 1000);
    ASSERT_EQ(sink.grid().rows, 1000);
    const double cell = sink.grid().cell;
    // Far enough from the edges for a full border on each side. A lone cell must survive the crop
    // although its row and column have fewer than the 3 marks that normally count.
    sink.mark(sink.originX() + 400 * cell, sink.originY() + 300 * cell, 0.25);
    sink.finish();
    const GCodeHeightGrid& g = sink.grid();
    // One carved cell and a border on both sides: 1 + 2 * 5 = 11, or 1 + 2 * 2 = 5. The border
    // cells stay unmarked, so only one mark is counted below.
    EXPECT_EQ(g.cols, 1 + 2 * c.border);
    EXPECT_EQ(g.rows, 1 + 2 * c.border);
    EXPECT_FLOAT_EQ(g.heights[g.at(c.border, c.border)], 0.25f);
    EXPECT_EQ(std::count(g.marked.begin(), g.marked.end(), 1), 1);
    // finish() gives up the running sums and counts, so samples can be averaged only before it.
    EXPECT_TRUE(g.sums.empty());
    EXPECT_TRUE(g.counts.empty());
}

INSTANTIATE_TEST_SUITE_P(GCodeRasterSink, RasterCrop,
                         ::testing::Values(CropCase{"Cell0004", "0.004", 3.995, 5},
                                           CropCase{"Cell001", "0.01", 9.985, 2}),
                         [](const ::testing::TestParamInfo<CropCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(GCodeRasterSink, CropKeepsTheCarvedRowsAndColumns)
{
    Grid4 g;
    // A carved block 20 x 10 cells and one stray sample far off: the stray
    // column and row have fewer than 3 marks, so they widen nothing.
    for (int r = 100; r < 110; ++r)
        for (int c = 200; c < 220; ++c)
            g.sink.mark(g.x(c), g.y(r), 0.1);
    g.sink.mark(g.x(900), g.y(40), 0.3);
    g.sink.crop();
    const GCodeHeightGrid& grid = g.sink.grid();
    // The block with 5 border cells on each side. Its first cell, (200, 100), moves to (5, 5), and
    // the stray at (900, 40) is cut off, which leaves 20 * 10 = 200 marks.
    EXPECT_EQ(grid.cols, 20 + 10);
    EXPECT_EQ(grid.rows, 10 + 10);
    EXPECT_EQ(std::count(grid.marked.begin(), grid.marked.end(), 1), 200);
    EXPECT_EQ(grid.marked[grid.at(5, 5)], 1);
    EXPECT_EQ(grid.marked[grid.at(4, 5)], 0);
}

TEST(GCodeRasterSink, AFullGridKeepsItsCap)
{
    Scanned s(extent(16, 16));
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    ASSERT_EQ(sink.grid().cols, 2048);
    // Marks run from column 0 to column 2047, so a border has no room at either side and must be
    // held to the grid instead of growing past the cap.
    for (int r = 0; r < 2048; r += 7)
        for (int c = 0; c < 2048; ++c)
            sink.mark(sink.originX() + c * sink.grid().cell, sink.originY() + r * sink.grid().cell, 0.1);
    sink.mark(sink.originX() + 2047 * sink.grid().cell, sink.originY() + 2047 * sink.grid().cell, 0.1);
    sink.finish();
    EXPECT_LE(sink.grid().cols, GCodeHeightGrid::MaxCells);
    EXPECT_LE(sink.grid().rows, GCodeHeightGrid::MaxCells);
    EXPECT_EQ(sink.grid().heights.size(), size_t(sink.grid().cols) * size_t(sink.grid().rows));
}

// An L of five marked cells at (10..12, 10..11) without (12, 11), heights
//   row 10: 1 2 6
//   row 11: 3 4 -
TEST(GCodeRasterSink, SmoothingAveragesAcrossThenAlongTheLines)
{
    struct Row {
        QByteArray value;
        bool smooths;
    };
    // Zero, a word and a negative number must all leave the heights alone; a fresh grid per row is
    // needed because smoothing changes the heights in place.
    for (const Row& row : {Row{"0", false}, Row{"x", false}, Row{"-3", false}, Row{"1", true}}) {
        Grid4 g; // scan lines along X: across them is down the columns
        // 0 stands for the cell left unmarked, which the `> 0` test below skips.
        const float h[2][3] = {{1, 2, 6}, {3, 4, 0}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                if (h[r][c] > 0)
                    g.sink.mark(g.x(10 + c), g.y(10 + r), h[r][c]);
        Switch smooth("HB_GCODE_SMOOTH", row.value);
        g.sink.smoothScanFacets();
        const GCodeHeightGrid& grid = g.sink.grid();
        const auto at = [&](int c, int r) { return grid.heights[grid.at(10 + c, 10 + r)]; };
        if (!row.smooths) {
            EXPECT_FLOAT_EQ(at(0, 0), 1) << row.value.constData();
            EXPECT_FLOAT_EQ(at(2, 0), 6) << row.value.constData();
            continue;
        }
        // Down the columns: 2 3 6 / 2 3 -; then along the rows.
        EXPECT_FLOAT_EQ(at(0, 0), 2.5f);
        // (2 + 3 + 6) / 3. The order of the passes shows here: along the rows first and then down
        // the columns would give (3 + 3.5) / 2 = 3.25.
        EXPECT_FLOAT_EQ(at(1, 0), 11.f / 3);
        EXPECT_FLOAT_EQ(at(2, 0), 4.5f);
        EXPECT_FLOAT_EQ(at(0, 1), 2.5f);
        EXPECT_FLOAT_EQ(at(1, 1), 2.5f);
        // It is also left out of its neighbours' averages: counted as 0, it would pull the cell at
        // (1, 1) down to 5 / 3.
        EXPECT_EQ(at(2, 1), 0.f) << "unmarked cells stay";
    }
}

TEST(GCodeRasterSink, GarbageSwitchesRunClean)
{
    const char* const pitches[] = {"nan", "1e300", "-1", "inf", "x", "0", "1e-300", ""};
    const char* const aligns[] = {"nan", "1e300", "1", "-0.5", "x", "0.999"};
    const char* const smooths[] = {"1e300", "99999999999999999999", "nan", "2147483648", "5000"};
    int runs = 0;
    for (const char* pitch : pitches)
        for (const char* align : aligns) {
            // The switches stay set until the end of the pass, since some are read while the sink
            // is built and others only as it finishes.
            Switch p("HB_GCODE_PITCH", pitch);
            Switch a("HB_GCODE_ALIGN", align);
            // The five smoothing values rotate over the 48 pairs of pitch and alignment, so each
            // is met with many pairs without a third loop.
            Switch sm("HB_GCODE_SMOOTH", smooths[runs % 5]);
            Switch gaps("HB_GCODE_GAPS", "");
            Scanned s(rasterRows(2, 0.02, 10));
            GCodeRasterSink sink(s.parser, GCodeImportOpts());
            // A reference, so the checks after finish() see the cropped grid and those before it
            // the full one.
            const GCodeHeightGrid& g = sink.grid();
            // The lower bound keeps a tiny pitch from asking for a huge grid, and isfinite()
            // rejects an infinite cell, which would pass the comparison alone.
            EXPECT_TRUE(std::isfinite(g.cell) && g.cell >= GCodeRasterSink::MinCell) << pitch;
            EXPECT_TRUE(std::isfinite(sink.originX()) && std::isfinite(sink.originY())) << align;
            s.replay(sink);
            sink.finish();
            EXPECT_GE(g.cols, 1);
            EXPECT_LE(g.cols, GCodeHeightGrid::MaxCells);
            EXPECT_LE(g.rows, GCodeHeightGrid::MaxCells);
            EXPECT_EQ(g.heights.size(), size_t(g.cols) * size_t(g.rows));
            // A bad switch may change the resolution but must not lose the carving.
            EXPECT_GT(g.deepest, 0) << pitch << " " << align;
            ++runs;
        }
}

} // namespace

namespace {

TEST(GCodeRasterSink, ALoweredCapHoldsTheGridAndItsCrop)
{
    // The limit is static and holds for every sink built later, so it must be set before this sink
    // and put back at the end. The checks between are EXPECTs, which carry on after a failure, so
    // the restoring loop is still reached.
    GCodeRasterSink::limitCells(100);
    Scanned s(rasterRows(30, 0.01, 12));
    GCodeRasterSink sink(s.parser, GCodeImportOpts());
    EXPECT_EQ(sink.grid().cols, 100);
    // The long side over the lowered cap, 0.3 in, in place of 30 / 2048.
    EXPECT_NEAR(sink.grid().cell, 30.0 / 100, 1e-12);
    s.replay(sink);
    sink.finish();
    EXPECT_LE(sink.grid().cols, 100);
    EXPECT_LE(sink.grid().rows, 100);
    // Limits that are too small or too large are not clamped to the nearest allowed value: each of
    // these gives the full cap, which is also what the tests after this one need.
    for (const int32_t restoring : {10, 5000, int32_t(GCodeHeightGrid::MaxCells)}) {
        GCodeRasterSink::limitCells(restoring);
        EXPECT_EQ(GCodeRasterSink::cellLimit(), GCodeHeightGrid::MaxCells) << restoring;
    }
}

} // namespace
