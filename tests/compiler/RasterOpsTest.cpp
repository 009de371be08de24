// The relief raster operation, built through the command-stream builder from
// small grids of carve depths and read back from the written stream.
#include "ScriptFixture.h"
#include "SwitchedEnv.h"

#include "LogCapture.h"

#include "compiler/OperationGenerator.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace rasteropstest {

using namespace scriptfx;

namespace {

using Pts = QList<Piece::VelPoint>;

// Depths are given in inches; the grid holds 1/16 board unit at 32 per inch.
int16_t sixteenths(double inches)
{
    return int16_t(std::lround(inches * 16 * 32));
}

double fromSixteenths(int16_t v)
{
    return v / (16.0 * 32);
}

struct ReadRaster {
    int count = 0;
    int kind = 0;
    bool laser = false;
    bool wAxis = false;
    bool formatV2 = false;
    std::vector<float> floats;
};

ReadRaster readRaster(QByteArray bytes)
{
    ReadRaster out;
    forEachGCodeOp(bytes, [&](OpGCode* op, std::vector<float>& floats) {
        ++out.count;
        out.kind = op->opType();
        out.laser = op->usesLaser();
        out.wAxis = op->usesWAxis();
        out.formatV2 = op->pointFormatV2();
        out.floats = std::move(floats);
    });
    return out;
}

// Travel points (3 in/s) open each pass and each move between separate rows.
std::vector<int> travels(const Pts& pts)
{
    std::vector<int> out;
    for (int i = 0; i < pts.size(); ++i)
        if (pts[i].velocity == 3.0)
            out.push_back(i);
    return out;
}

// The depths one row was cut at, scan after scan (each scan of a uniform
// grid is one depth).
std::vector<double> rowLevels(const Pts& pts, double x, int from = 0, int to = -1)
{
    std::vector<double> out;
    if (to < 0)
        to = int(pts.size());
    for (int i = from; i < to; ++i)
        if (std::abs(pts[i].x - x) < 1e-6 && pts[i].z > 0 && pts[i].velocity != 3.0 &&
            (out.empty() || std::abs(out.back() - pts[i].z) > 1e-9))
            out.push_back(pts[i].z);
    return out;
}

size_t distinctRows(const Pts& pts, int from, int to)
{
    std::set<double> xs;
    for (int i = from; i < to; ++i)
        if (pts[i].z > 0)
            xs.insert(pts[i].x);
    return xs.size();
}

class RasterOps : public ::testing::Test {
protected:
    std::unique_ptr<Board> board = makeBoard();
    std::unique_ptr<Bit> bit = makeBit(7, 0.25f);
    OperationGenerator gen;
    QList<int> times;
    std::unique_ptr<Script4> script;
    QByteArray bytes;

    void SetUp() override
    {
        Piece::setGenerator(&gen);
        Bit::Description& d = bit->description;
        d.maxDepth = 1.5f;
        d.maxPass = 1.0f;
        d.plungeVel = 0.5f;
        d.cleanDepth = 0.02f;
        for (auto& carve : d.carve)
            carve.vel.vel0 = 1.0f;
        d.carve[QUALITY_DRAFT].stepover = 50;   // 0.125 in
        d.carve[QUALITY_GOOD].stepover = 25;    // 0.0625 in
        d.carve[QUALITY_BEST].stepover = 100;   // 0.25 in
        d.carve[QUALITY_OPTIMAL].stepover = 75; // 0.1875 in
    }
    void TearDown() override { Piece::setGenerator(nullptr); }

    Script4& start(QualityEnum quality = QUALITY_GOOD)
    {
        script = std::make_unique<Script4>(QStringLiteral("P"), 0, 0, quality, &times);
        script->addBoard(board.get(), BOARD_FLAT);
        script->addFace(0);
        return *script;
    }
    Piece* piece() const { return script->piece(0); }

    // A raster element of cellsX by cellsY cells at the origin, depth in
    // inches given per cell (x along the board, y across).
    RasterElement* raster(int cellsX, int cellsY, const std::function<double(int, int)>& depth,
                          int quality = QUALITY_GOOD, uint16_t flags = 0)
    {
        Piece* p = piece();
        auto* e = new RasterElement(p, p->addBit(bit.get()));
        e->xMin = 0;
        e->xMax = cellsX;
        e->yMin = 0;
        e->yMax = cellsY;
        e->cellsX = cellsX;
        e->cellsY = cellsY;
        e->quality = uint8_t(quality);
        e->flags = flags;
        e->heights.resize(qsizetype(cellsX) * cellsY);
        for (int y = 0; y < cellsY; ++y)
            for (int x = 0; x < cellsX; ++x)
                e->heights[qsizetype(y) * cellsX + x] = sixteenths(depth(x, y));
        p->addElement(e);
        return e;
    }
    RasterElement* uniform(int cellsX, int cellsY, double depth, int quality = QUALITY_GOOD, uint16_t flags = 0)
    {
        return raster(cellsX, cellsY, [depth](int, int) { return depth; }, quality, flags);
    }
    ReadRaster finish()
    {
        bytes = script->data();
        EXPECT_FALSE(bytes.isEmpty()) << script->errorText().toStdString();
        return readRaster(bytes);
    }
    const Pts& points() const { return piece()->lastPoints; }
};

// ---- Rows, scans and their depths ----

TEST_F(RasterOps, RescansDeepenTheFirstRowByTheMarginUntilItsDepth)
{
    start();
    uniform(8, 8, 0.5);
    const ReadRaster op = finish();
    ASSERT_EQ(op.count, 1);
    EXPECT_EQ(op.kind, GCODE_RASTER);
    EXPECT_FALSE(op.laser);

    // Row 0 has no cut neighbour: each scan goes 0.125 in deeper than the
    // one before it, back and forth, until it stands at the relief's depth.
    const std::vector<double> expected = {0.125, 0.25, 0.375, 0.5};
    EXPECT_EQ(rowLevels(points(), 0.0), expected);
    // Later rows follow a row already at depth: one scan each.
    EXPECT_EQ(rowLevels(points(), 0.0625), std::vector<double>{0.5});

    float deepest = 0;
    for (size_t i = 2; i < op.floats.size(); i += 4)
        deepest = std::max(deepest, op.floats[i]);
    EXPECT_FLOAT_EQ(deepest, 0.5f);
}

TEST_F(RasterOps, ARowStopsAfterThirtyTwoScans)
{
    bit->description.maxDepth = 5;
    bit->description.maxPass = 5;
    start();
    uniform(4, 4, 4.5);
    finish();
    const std::vector<double> levels = rowLevels(points(), 0.0);
    ASSERT_EQ(levels.size(), 32u);
    EXPECT_DOUBLE_EQ(levels.back(), 4.0);
}

TEST_F(RasterOps, NeighbouringRowsMoveAcrossAtDepth)
{
    start();
    uniform(16, 8, 0.1);
    finish();
    // One travel point for the whole pass: every row starts in the column
    // where the last one ended.
    EXPECT_EQ(travels(points()).size(), 1u);
}

TEST_F(RasterOps, SeparateRowsRetractTravelAndPlunge)
{
    start();
    raster(32, 32, [](int x, int y) {
        if (x < 8 && y >= 2 && y <= 5)
            return 0.1;
        if (x >= 24 && y >= 20 && y <= 25)
            return 0.1;
        return 0.0;
    });
    finish();
    const Pts& pts = points();
    const std::vector<int> t = travels(pts);
    ASSERT_EQ(t.size(), 2u);
    const int i = t[1];
    ASSERT_GE(i, 2);
    ASSERT_LT(i + 1, pts.size());
    // Two retract points at the travel height (the surface here) where the
    // last row ended, the travel, then the plunge at the plunge velocity.
    EXPECT_EQ(pts[i - 1].z, 0.0);
    EXPECT_EQ(pts[i - 2].z, 0.0);
    EXPECT_EQ(pts[i - 1].x, pts[i - 2].x);
    EXPECT_NE(pts[i - 1].y, pts[i].y);
    EXPECT_DOUBLE_EQ(pts[i].x, 24 / 32.0);
    EXPECT_DOUBLE_EQ(pts[i + 1].velocity, 0.5);
    EXPECT_EQ(pts[i + 1].x, pts[i].x);
}

// ---- Passes ----

struct PassCase {
    const char* name;
    double depth;
    bool cleaning;
    float cleanDepth;
    size_t passes;
};

class RasterPasses : public RasterOps, public ::testing::WithParamInterface<PassCase> {};

TEST_P(RasterPasses, CountsPassesFromTheDeepestCell)
{
    const PassCase& c = GetParam();
    bit->description.maxPass = 0.25f;
    bit->description.cleanDepth = c.cleanDepth;
    board->cleaningPass = c.cleaning;
    start();
    uniform(8, 8, c.depth);
    const ReadRaster op = finish();
    ASSERT_EQ(op.count, 1);
    EXPECT_EQ(travels(points()).size(), c.passes);
    if (c.passes == 0)
        EXPECT_TRUE(op.floats.empty());
    else
        EXPECT_DOUBLE_EQ(rowLevels(points(), 0.0).back(), fromSixteenths(sixteenths(c.depth)));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, RasterPasses,
    // One pass within the slack still reaches the deepest cell.
    ::testing::Values(PassCase{"WithinSlackOfOnePass", 0.29, false, 0.02f, 1},
                      PassCase{"PastTheSlack", 0.30, false, 0.02f, 2},
                      PassCase{"ShallowerThanTheSlack", 0.02, false, 0.02f, 1},
                      PassCase{"FlatGivesAnEmptyOperation", 0.0, false, 0.02f, 0},
                      PassCase{"CleanPassAdded", 0.30, true, 0.02f, 2},
                      // The clean allowance exceeds the relief by more than a
                      // pass: the relief still gets its clean pass.
                      PassCase{"AllowanceDeeperThanAPass", 0.01, true, 0.3f, 1}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(RasterOps, RoughPassesUseTheCoarseStepoverAndTheLastTheElements)
{
    bit->description.maxPass = 0.25f;
    start();
    uniform(32, 8, 0.30);
    finish();
    const Pts& pts = points();
    const std::vector<int> t = travels(pts);
    ASSERT_EQ(t.size(), 2u);
    // 1 in of rows: a Good stream roughs on the Best schedule (every 0.25 in) on pass 1 and
    // finishes every 0.0625 in (Good) on pass 2.
    EXPECT_EQ(distinctRows(pts, t[0], t[1]), 5u);
    EXPECT_EQ(distinctRows(pts, t[1], int(pts.size())), 17u);
    // Pass 1 stops at its limit; pass 2 starts from it, so its first row
    // needs no rescan.
    EXPECT_DOUBLE_EQ(rowLevels(pts, 0.0, t[0], t[1]).back(), 0.25);
    EXPECT_EQ(rowLevels(pts, 0.0, t[1]), std::vector<double>{fromSixteenths(sixteenths(0.30))});
}

// Each quality roughs and finishes on its own rows of the bit's schedule, with no complaint:
// Draft roughs and finishes on Draft's, Good roughs on Best's, Best and Optimal rough on the
// program's own (the first row) and finish on their own, so Optimal differs from Best
// wherever the bit's two rows do.
TEST_F(RasterOps, EachQualityTwoPassRasterUsesItsScheduleRows)
{
    struct Case {
        QualityEnum quality;
        size_t roughRows, finishRows;
    };
    // 1 in of rows at 0.125 in (Draft), 0.0625 in (Good), 0.25 in (Best), 0.1875 in (Optimal).
    const Case cases[] = {
        {QUALITY_DRAFT, 9, 9}, {QUALITY_GOOD, 5, 17}, {QUALITY_BEST, 9, 5}, {QUALITY_OPTIMAL, 9, 6}};
    bit->description.maxPass = 0.25f;
    for (const Case& c : cases) {
        const LogCapture log;
        start(c.quality);
        uniform(32, 8, 0.30, c.quality);
        finish();
        const Pts& pts = points();
        const std::vector<int> t = travels(pts);
        ASSERT_EQ(t.size(), 2u) << int(c.quality);
        EXPECT_EQ(distinctRows(pts, t[0], t[1]), c.roughRows) << int(c.quality);
        EXPECT_EQ(distinctRows(pts, t[1], int(pts.size())), c.finishRows) << int(c.quality);
        EXPECT_FALSE(log.contains(QStringLiteral("Unhandled Quality"))) << int(c.quality);
    }
}

TEST_F(RasterOps, TheProgramsOwnQualityCompilesOnTheDraftSchedule)
{
    // A quality with no schedule row of its own must not reach the bit.
    start(QUALITY_DEFAULT);
    uniform(32, 8, 0.1, QUALITY_DEFAULT);
    const ReadRaster op = finish();
    ASSERT_EQ(op.count, 1);
    EXPECT_EQ(distinctRows(points(), 0, int(points().size())), 9u);
}

TEST_F(RasterOps, RoughingScheduleOfEachStream)
{
    const std::pair<int, QualityEnum> rows[] = {
        {QUALITY_DRAFT, QUALITY_DRAFT},   {QUALITY_GOOD, QUALITY_BEST},     {QUALITY_BEST, QUALITY_DRAFT},
        {QUALITY_OPTIMAL, QUALITY_DRAFT}, {QUALITY_DEFAULT, QUALITY_DRAFT}, {200, QUALITY_DRAFT}};
    for (const auto& [quality, rough] : rows)
        EXPECT_EQ(Piece::rasterBitQuality(quality), rough) << quality;
    const LogCapture log;
    Piece::rasterBitQuality(200);
    EXPECT_TRUE(log.contains(QStringLiteral("Unhandled Quality in generateRaster: 200")));
}

// ---- Finishing rasters ----

TEST_F(RasterOps, FinishingBitesAreHeldToTheLimitScanByScan)
{
    bit->description.maxPass = 0.1f;
    start();
    uniform(8, 24, 0.35, QUALITY_GOOD, RasterElement::Finish);
    finish();
    const double d = fromSixteenths(sixteenths(0.35));
    const std::vector<double> levels = rowLevels(points(), 0.0);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_NEAR(levels[0], 0.1, 1e-6);
    EXPECT_NEAR(levels[1], 0.2, 1e-6);
    EXPECT_NEAR(levels[2], 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(levels[3], d);
}

TEST_F(RasterOps, FinishingWithABitNarrowerThanAnAveragingSample)
{
    // 0.01 in x 2.5 x 32 is under one sample: the window still holds one.
    bit->description.diameter = 0.01f;
    bit->description.maxPass = 0.1f;
    start();
    uniform(4, 8, 0.05, QUALITY_GOOD, RasterElement::Finish);
    const ReadRaster op = finish();
    ASSERT_EQ(op.count, 1);
    EXPECT_DOUBLE_EQ(rowLevels(points(), 0.0).back(), fromSixteenths(sixteenths(0.05)));
}

// ---- Cut-through ----

struct ThroughCase {
    const char* name;
    double depth;
    double written;
};

class RasterThrough : public RasterOps, public ::testing::WithParamInterface<ThroughCase> {};

TEST_P(RasterThrough, DepthsAtTheBottomGoThrough)
{
    start();
    RasterElement* e = uniform(4, 4, GetParam().depth);
    e->cutThrough = true;
    finish();
    double deepest = 0;
    for (const auto& p : points())
        deepest = std::max(deepest, p.z);
    EXPECT_NEAR(deepest, GetParam().written, 1e-9);
}

// The board is 0.75 in thick; the bit's radius 0.125 in caps at 0.05 in.
INSTANTIATE_TEST_SUITE_P(Thickness, RasterThrough,
                         ::testing::Values(ThroughCase{"AtTheBottom", 0.75, 0.80},
                                           ThroughCase{"AboveTheThreshold", 383 / 512.0, 383 / 512.0}),
                         [](const ::testing::TestParamInfo<ThroughCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Laser ----

TEST_F(RasterOps, LaserScansBurnAtPowerWithLeadOutAndOverscan)
{
    Bit::Description& d = bit->description;
    d.toolType = Bit::Laser;
    d.diameter = 0.1f;
    d.maxPass = 0.1f;
    d.power = 50;
    d.carve[QUALITY_GOOD].stepover = 50; // 0.05 in
    board->laserMaterial().overscan = 0.15f;
    start();
    uniform(1, 32, 0.05);
    const ReadRaster op = finish();
    ASSERT_EQ(op.count, 1);
    EXPECT_TRUE(op.laser);
    const Pts& pts = points();
    ASSERT_GE(pts.size(), 5);
    // Front overscan, the travel, then the burn.
    EXPECT_NEAR(pts[0].y, -0.15, 1e-6);
    EXPECT_EQ(pts[0].z, 0.0);
    EXPECT_EQ(pts[1].velocity, 3.0);
    EXPECT_DOUBLE_EQ(pts[2].y, 0.0);
    // The carve depth over the pass depth, at half power.
    EXPECT_NEAR(pts[2].z, fromSixteenths(sixteenths(0.05)) / 0.1 * 0.5, 1e-6);
    // The last burning sample, one step of lead-out and the overscan.
    const qsizetype n = pts.size();
    EXPECT_DOUBLE_EQ(pts[n - 3].y, 31 / 32.0);
    EXPECT_GT(pts[n - 3].z, 0.0);
    EXPECT_NEAR(pts[n - 2].y, 31 / 32.0 + 0.05, 1e-9);
    EXPECT_EQ(pts[n - 2].z, 0.0);
    EXPECT_NEAR(pts[n - 1].y, 31 / 32.0 + 0.05 + 0.15, 1e-6);
    for (const auto& p : pts)
        if (p.velocity != 3.0) {
            EXPECT_DOUBLE_EQ(p.velocity, 1.0);
        }
}

// The laser scan of the test above: 32 cells of 0.05 in at half power.
class LaserRaster : public RasterOps {
protected:
    void SetUp() override
    {
        RasterOps::SetUp();
        Bit::Description& d = bit->description;
        d.toolType = Bit::Laser;
        d.diameter = 0.1f;
        d.maxPass = 0.1f;
        d.power = 50;
        d.carve[QUALITY_GOOD].stepover = 50;
    }
    ReadRaster burn()
    {
        start();
        uniform(1, 32, 0.05);
        return finish();
    }
};

TEST_F(LaserRaster, TheScanLagMovesEachScanBackAgainstItsTravel)
{
    const Pts plain = (burn(), points());
    // 100 ms at the bit's 1 in/s: a tenth of an inch.
    Board::setLaserScanLag(100);
    const Pts lagged = (burn(), points());
    Board::setLaserScanLag(0);
    ASSERT_EQ(plain.size(), lagged.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_NEAR(lagged[i].y, plain[i].y - 0.1, 1e-9) << i;
        EXPECT_EQ(lagged[i].x, plain[i].x);
    }
}

TEST_F(LaserRaster, AFlatToneBurnsItsDotsAtFullDuty)
{
    board->laserFlatTone = true;
    burn();
    // The carve depth over the pass depth, not scaled by the power again.
    ASSERT_GE(points().size(), 3);
    EXPECT_NEAR(points()[2].z, fromSixteenths(sixteenths(0.05)) / 0.1, 1e-6);
}

TEST_F(LaserRaster, AMixedJobMovesTheLaserByTheHeadOffsets)
{
    const ReadRaster alone = burn();
    ASSERT_GE(alone.floats.size(), 4u);
    Bit router(QStringLiteral("router"), Bit::Straight, 0.25f, 0, 0);
    router.description.toolType = Bit::Endmill;
    auto* routed = new Carving(board.get(), 0, Carving::VectorOutline);
    routed->defaultCut->bit = &router;
    ASSERT_TRUE(board->hasNonLaserWork());
    const ReadRaster mixed = burn();
    ASSERT_EQ(mixed.floats.size(), alone.floats.size());
    EXPECT_NEAR(mixed.floats[0] - alone.floats[0], Board::laserHeadXOffset(), 1e-5);
    EXPECT_NEAR(mixed.floats[1] - alone.floats[1], Board::laserHeadYOffset(), 1e-5);
    routed->defaultCut->bit = nullptr;
}

// ---- Rasters worked out ahead ----

// Rasters of every kind, each followed by another cut so that it is handed to
// a helper while the face is still collected (an outline, or the next
// raster), and one last: the program and the log are those of rasters made
// in their turns, and the bit is left as the last turn leaves it. A raster
// whose grids are changed after it was added (not how the builder writes
// them) is planned once it is sealed.
TEST_F(RasterOps, RastersWorkedOutAheadWriteWhatRastersMadeInTurnWrite)
{
    bit->description.velocityMode = 1;
    bit->description.carve[QUALITY_GOOD].vel = {0.1f, 2.0f, 0.3f, 1.0f, 0, 0};
    board->cleaningPass = true;
    const SwitchedEnv deadband("HB_Z_DEADBAND", "0.01");
    auto wavy = [](double base) {
        return [base](int x, int y) { return base + 0.2 * (0.5 + 0.5 * std::sin(0.3 * x) * std::cos(0.2 * y)); };
    };
    auto compile = [&](bool ahead, bool outlines) {
        Piece::planRastersAhead = ahead;
        Piece::rasterPlansTaken = 0;
        script.reset();
        const QtMessageHandler before = keepCompileLog();
        start();
        const struct {
            double base;
            int quality;
            uint16_t flags;
            bool prior;
        } rasters[] = {{0.3, QUALITY_GOOD, 0, false},
                       {1.4, QUALITY_DRAFT, RasterElement::Rough, false},
                       {0.6, QUALITY_BEST, RasterElement::Finish, true},
                       {0.2, QUALITY_OPTIMAL, 0, true},
                       {0.9, QUALITY_DEFAULT, 0, false}};
        int k = 0;
        for (const auto& r : rasters) {
            RasterElement* e = raster(40 + 7 * k, 30 + 5 * k, wavy(r.base), r.quality, r.flags);
            e->originX = e->xMin = 50 * k;
            e->xMax = e->xMin + e->cellsX;
            if (r.prior)
                e->priorHeights.fill(sixteenths(0.1), e->heights.size());
            if (outlines) {
                script->vectorBegin(bit.get(), 0, 0);
                for (int i = 0; i < 50; ++i)
                    script->vectorOptimal(10 + 50 * k + i, 20 + 0.5 * i, 4, 0);
                script->vectorEnd();
            }
            ++k;
        }
        uniform(20, 20, 0.25);
        const QByteArray program = script->data();
        qInstallMessageHandler(before);
        Piece::planRastersAhead = true;
        const Bit::VelTable* left = bit->workingSchedule();
        return std::make_tuple(program, compileLog(), Piece::rasterPlansTaken.load(),
                               left ? std::optional<Bit::VelTable>(*left) : std::nullopt, bit->carveMode(),
                               bit->velocity(0.37f));
    };
    for (const bool outlines : {true, false}) {
        SCOPED_TRACE(outlines ? "with outlines" : "rasters only");
        const auto [inTurn, inTurnLog, none, inTurnTable, inTurnMode, inTurnVelocity] = compile(false, outlines);
        ASSERT_FALSE(inTurn.isEmpty()) << qPrintable(script->errorText());
        EXPECT_EQ(none, 0);
        const auto [ahead, aheadLog, taken, aheadTable, aheadMode, aheadVelocity] = compile(true, outlines);
        EXPECT_EQ(withoutTime(ahead), withoutTime(inTurn));
        EXPECT_EQ(aheadLog, inTurnLog);
        EXPECT_EQ(taken, 6);
        EXPECT_EQ(aheadTable, inTurnTable);
        EXPECT_EQ(aheadMode, inTurnMode);
        EXPECT_EQ(aheadVelocity, inTurnVelocity);
        // The run is worth checking: every kind of line a raster logs is
        // there.
        for (const char* what :
             {"pass 2: depthLimit", "raster size:", "clean-pass load", "Z deadband", "raster: merged"})
            EXPECT_FALSE(aheadLog.filter(QLatin1String(what)).isEmpty()) << what;
    }
}

// A raster the builder has handed over is worked out while the builder goes
// on, and a builder dropped before its program waits for the helper.
TEST_F(RasterOps, BuilderDroppedWhileARasterIsWorkedOutWaitsForIt)
{
    for (int round = 0; round < 5; ++round) {
        start();
        raster(300, 300, [](int x, int y) { return 0.3 + 0.2 * std::sin(0.05 * x + 0.03 * y); });
        script->vectorBegin(bit.get(), 0, 0);
        script->vectorOptimal(10, 10, 4, 0);
        script->vectorEnd();
        script.reset();
    }
}

// ---- Failures ----

TEST_F(RasterOps, ABitWithoutDepthOfCutFailsWithoutAnOperation)
{
    bit->description.maxPass = 0;
    start();
    uniform(4, 4, 0.1);
    EXPECT_TRUE(script->data().isEmpty());
    EXPECT_TRUE(script->errorText().contains(QStringLiteral("Bit 7"))) << script->errorText().toStdString();
    EXPECT_EQ(script->slotError(0).code(), ERR_FATAL);
}

TEST_F(RasterOps, GridsNotMatchingTheSizeFailWithoutAnOperation)
{
    start();
    RasterElement* e = uniform(4, 4, 0.1);
    e->priorHeights.resize(3);
    EXPECT_TRUE(script->data().isEmpty());
    EXPECT_EQ(script->slotError(0).code(), ERR_FATAL);
}

} // namespace

namespace {

TEST_F(RasterOps, WoodCutBeforeCountsAsTheMaterialTop)
{
    start();
    RasterElement* e = uniform(8, 8, 0.5);
    // An earlier raster left the surface at 0.4 in: the first row needs no
    // rescan to go the last 0.1 in.
    e->priorHeights.fill(sixteenths(0.4), e->heights.size());
    finish();
    EXPECT_EQ(rowLevels(points(), 0.0), std::vector<double>{0.5});
}

// ---- Switches of the environment ----

// A row 0.25, 0.3, 0.29 and 0.32 in deep by quarters: the 0.29 in stretch
// is a reversal of 0.0117 in (on the grid's 1/512 in steps).
TEST_F(RasterOps, ZDeadbandHoldsReversalsSmallerThanItsBand)
{
    const double dip = fromSixteenths(sixteenths(0.29));
    const double level = fromSixteenths(sixteenths(0.3));
    const struct {
        const char* value;
        bool held;
    } rows[] = {{nullptr, false}, {"0.02", true}, {"0.005", false}, {"-0.02", false}, {"wide", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        const SwitchedEnv env("HB_Z_DEADBAND", row.value);
        start();
        raster(1, 32, [](int, int y) { return y < 8 ? 0.25 : y < 16 ? 0.3 : y < 24 ? 0.29 : 0.32; });
        finish();
        bool dipCut = false, levelHeld = false;
        for (const auto& p : points()) {
            dipCut = dipCut || std::abs(p.z - dip) < 1e-9;
            levelHeld = levelHeld || std::abs(p.z - level) < 1e-9;
        }
        EXPECT_EQ(dipCut, !row.held);
        EXPECT_TRUE(levelHeld);
        // The statistics of the last scan: the eight samples of the dip.
        EXPECT_EQ(piece()->deadbandChanged, row.held ? 8 : 0);
        if (row.held) {
            EXPECT_NEAR(piece()->deadbandWorst, level - dip, 1e-9);
        }
    }
}

// Wood cut before to 0.25 in under a relief 0.5 in deep raised by 0.125 in:
// the row is cut at 0.375 in. Lowering the wood's top by the offset as well
// leaves the first scan a dive limit short.
TEST_F(RasterOps, RoughFrameLowersTheWoodCutBeforeByTheOffset)
{
    const struct {
        const char* value;
        std::vector<double> levels;
    } rows[] = {{nullptr, {0.375}}, {"1", {0.25, 0.375}}, {"true", {0.375}}, {"0", {0.375}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        const SwitchedEnv env("HB_ROUGH_FRAME", row.value);
        start();
        RasterElement* e = uniform(8, 8, 0.5);
        e->heightOffset = sixteenths(0.125);
        e->priorHeights.fill(sixteenths(0.25), e->heights.size());
        finish();
        EXPECT_EQ(rowLevels(points(), 0.0), row.levels);
    }
}

// The second point format is written only when allowed, on the newer
// model, for a laser or the fourth axis.
TEST_F(RasterOps, SecondPointFormatByMachineAndTool)
{
    const struct {
        const char* label;
        const char* allowed; // HB_POINT_FORMAT_V2
        const char* target;
        bool laser, fourthAxis;
        int floatsPerPoint;
    } rows[] = {
        {"laser, not allowed", nullptr, "Tarvish2", true, false, 4},
        {"laser", "1", "Tarvish2", true, false, 5},
        {"laser, older model", "1", "Tarvish", true, false, 4},
        {"router", "1", "Tarvish2", false, false, 4},
        {"fourth axis", "", "Tarvish2", false, true, 5},
        {"fourth axis, not allowed", nullptr, "Tarvish2", false, true, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const SwitchedEnv env("HB_POINT_FORMAT_V2", row.allowed);
        board = makeBoard();
        board->machineTarget = QString::fromLatin1(row.target);
        board->fourthAxis = row.fourthAxis;
        bit = makeBit(7, 0.25f);
        RasterOps::SetUp();
        Bit::Description& d = bit->description;
        if (row.laser) {
            d.toolType = Bit::Laser;
            d.diameter = 0.1f;
            d.maxPass = 0.1f;
            d.power = 50;
            d.carve[QUALITY_GOOD].stepover = 50;
        }
        start();
        uniform(row.laser ? 1 : 4, 32, 0.05);
        const ReadRaster op = finish();
        ASSERT_EQ(op.count, 1);
        const int per = row.floatsPerPoint;
        EXPECT_EQ(op.formatV2, per == 5);
        EXPECT_EQ(op.wAxis, row.fourthAxis);
        ASSERT_FALSE(op.floats.empty());
        ASSERT_EQ(op.floats.size() % size_t(per), 0u);
        if (per == 4)
            continue;
        bool burned = false;
        for (size_t i = 0; i < op.floats.size(); i += size_t(per)) {
            if (row.laser) {
                // x, y, surface (none: 0), power, velocity.
                EXPECT_EQ(op.floats[i + 2], 0.0f) << i;
                burned = burned || op.floats[i + 3] > 0;
            } else {
                // w, x, 0, depth, velocity.
                EXPECT_EQ(op.floats[i + 2], 0.0f) << i;
                burned = burned || op.floats[i + 3] > 0;
            }
        }
        EXPECT_TRUE(burned);
    }
}

// A laser point in the second format carries the surface height as its Z
// and the carve value as its power.
TEST_F(LaserRaster, SecondFormatPointsCarryTheSurfaceAndThePower)
{
    const SwitchedEnv env("HB_POINT_FORMAT_V2", "1");
    board->machineTarget = QStringLiteral("Tarvish2");
    start();
    RasterElement* e = uniform(1, 32, 0.05);
    e->surfaceHeights.fill(sixteenths(0.125), e->heights.size());
    finish();
    const double power = fromSixteenths(sixteenths(0.05)) / 0.1 * 0.5;
    int burning = 0;
    for (const auto& p : points())
        if (p.power >= 0) {
            ++burning;
            EXPECT_NEAR(p.power, power, 1e-6);
            EXPECT_DOUBLE_EQ(p.z, 0.125);
        }
    EXPECT_GT(burning, 0);
}

// On a rotary board 12 in round (radius 1.91 in) with stock 3 in across, the
// first 0.25 in pass would cut only air; rows run from the far edge and
// deepen by 0.02 in a scan.
TEST_F(RasterOps, RotaryBoardSkipsTheAirPassAndDivesByTheRotaryMargin)
{
    board->rotary = true;
    board->multiPass = true;
    board->rotaryStockDiameter = 3.0;
    bit->description.maxPass = 0.25f;
    const LogCapture log;
    start();
    uniform(4, 8, 0.6);
    finish();
    EXPECT_TRUE(log.contains(QStringLiteral("skipping air carve pass for depth 0.250000")));
    EXPECT_FALSE(log.contains(QStringLiteral("skipping air carve pass for depth 0.500000")));

    const double firstX = double(float(4 / 32.0 * 8.497 / 12.0));
    double maxX = -1;
    for (const auto& p : points())
        maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, firstX, 1e-6);
    // The skipped pass counts as cut: the first row starts from 0.25 in.
    const std::vector<double> levels = rowLevels(points(), firstX);
    ASSERT_GE(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 0.27, 1e-9);
    EXPECT_NEAR(levels[1], 0.29, 1e-9);
    EXPECT_NEAR(levels.back(), fromSixteenths(sixteenths(0.6)), 1e-9);
}

// On the fourth axis the length of the board is one turn: Y is scaled by
// 18.85 in over the board length (8 in).
TEST_F(RasterOps, FourthAxisScalesYToOneTurn)
{
    board->fourthAxis = true;
    start();
    uniform(4, 32, 0.1);
    const ReadRaster op = finish();
    EXPECT_TRUE(op.wAxis);
    const double yFactor = 18.84955592153876 / 8.0;
    double maxY = -1;
    for (const auto& p : points())
        maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 31 / 32.0 * yFactor, 1e-9);
    for (const auto& p : points()) {
        const double cell = p.y / yFactor * 32;
        EXPECT_NEAR(cell, std::round(cell), 1e-6) << p.y;
    }
}

} // namespace

// ---- Reduced raster points ----

// A relief compiled at both of the compile's qualities: the written points
// are a subsequence of the raster's own path, every point left out lies
// within the reduction tolerance (plus the rate cap's merge distance) of the
// segment that replaced it, and no written segment runs faster than the
// machine's 1000 points a second.
TEST_F(RasterOps, AReducedReliefStaysOnItsPathAndWithinThePointRate)
{
    // Sag of a 1/4 in bit at both stepovers is over 0.002 in: the cap holds.
    constexpr double tolerance = 0.002, merge = 0.0005;
    for (QualityEnum quality : {QUALITY_DRAFT, QUALITY_GOOD}) {
        SCOPED_TRACE(int(quality));
        start(quality);
        // A dome 3 x 2 in, 0.3 in deep at its middle, on one pass.
        raster(96, 64, [](int x, int y) {
            const double dx = (x - 47.5) / 48, dy = (y - 31.5) / 32;
            return 0.02 + 0.28 * std::max(0.0, 1 - dx * dx - dy * dy);
        }, quality);
        const ReadRaster op = finish();
        ASSERT_EQ(op.count, 1);
        ASSERT_FALSE(op.formatV2);
        const Pts& path = points();
        const size_t written = op.floats.size() / 4;
        ASSERT_GE(written, 2u);
        EXPECT_LT(written, size_t(path.size())) << "the dome's rows should reduce";
        // Where each written point stands on the path.
        std::vector<int> at;
        int from = 0;
        for (size_t k = 0; k < written; ++k) {
            const float* w = &op.floats[k * 4];
            while (from < path.size() && !(float(path[from].x) == w[0] && float(path[from].y) == w[1] &&
                                            float(path[from].z) == w[2]))
                ++from;
            ASSERT_LT(from, path.size()) << "written point " << k << " is not on the path";
            at.push_back(from++);
        }
        EXPECT_EQ(at.front(), 0);
        // The path's end is written (a repeat of it may stand just before).
        const float* last = &op.floats[(written - 1) * 4];
        EXPECT_EQ((std::vector<float>{last[0], last[1], last[2]}),
                  (std::vector<float>{float(path.back().x), float(path.back().y), float(path.back().z)}));
        double worst = 0;
        for (size_t k = 1; k < written; ++k) {
            const float* a = &op.floats[(k - 1) * 4];
            const float* b = &op.floats[k * 4];
            const double d[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
            const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            for (int i = at[k - 1] + 1; i < at[k]; ++i) {
                const double p[3] = {path[i].x - a[0], path[i].y - a[1], path[i].z - a[2]};
                double t = len2 > 0 ? (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double e[3] = {p[0] - t * d[0], p[1] - t * d[1], p[2] - t * d[2]};
                worst = std::max(worst, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
            }
            // Points a second along this segment at its own feed.
            const double len = std::sqrt(len2);
            if (len > 0) {
                EXPECT_LE(b[3] / len, 1000.0) << "segment " << k;
            }
        }
        EXPECT_LE(worst, tolerance + merge + 1e-6);
        EXPECT_GT(worst, 0.0) << "nothing was reduced within the band";
    }
}

} // namespace rasteropstest
