// The vector, cut-out, drill, keyhole and edge-rout operations, built through
// the command-stream builder and read back from the written stream.
#include "ScriptFixture.h"
#include "SwitchedEnv.h"

#include "compiler/OperationGenerator.h"

#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace vectoropstest {

using namespace scriptfx;

namespace {

struct ReadOp {
    int kind = 0;
    bool chainBegin = false, chainEnd = false, laser = false;
    std::vector<std::array<float, 4>> points;
};

// The G-code operations of a stream, with their first-format points.
std::vector<ReadOp> readOps(QByteArray bytes)
{
    std::vector<ReadOp> out;
    forEachGCodeOp(bytes, [&](OpGCode* op, std::vector<float>& f) {
        ReadOp r;
        r.kind = op->opType();
        r.chainBegin = op->chainBegin();
        r.chainEnd = op->chainEnd();
        r.laser = op->usesLaser();
        for (size_t i = 0; i + 3 < f.size(); i += 4)
            r.points.push_back({f[i], f[i + 1], f[i + 2], f[i + 3]});
        out.push_back(r);
    });
    return out;
}

class VectorOps : public ::testing::Test {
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
        d.maxPass = 0.25f;
        d.plungeVel = 0.5f;
        d.cleanVel = 1.25f;
        d.cleanDepth = 0.02f;
        d.vectorVel.vel0 = 2.0f;
    }
    void TearDown() override { Piece::setGenerator(nullptr); }

    Script4& start(Board* b = nullptr)
    {
        script = std::make_unique<Script4>(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
        script->addBoard(b ? b : board.get(), BOARD_FLAT);
        script->addFace(0);
        return *script;
    }
    Piece* piece() const { return script->piece(0); }
    template <typename T>
    T* element(int i = 0) const
    {
        return static_cast<T*>(piece()->allElements[i]);
    }
    std::vector<ReadOp> finish()
    {
        bytes = script->data();
        return readOps(bytes);
    }
    // What a compile with the plans made ahead (or every cut in its turn)
    // wrote and logged, and how many plans made ahead it used and queued at
    // the close of a detached cut.
    struct AheadRun {
        QByteArray program;
        QStringList log;
        int taken = 0;
        int queued = 0;
    };
    // A fresh builder fed by `feed` and its program, the plans ahead on or
    // off for this run only.
    AheadRun compileWith(bool ahead, const std::function<void()>& feed)
    {
        Piece::planVectorsAhead = ahead;
        Piece::planSealedVectors = ahead;
        Piece::sealedPlansTaken = 0;
        Piece::detachedPlansQueued = 0;
        script.reset(); // the last run's builder says goodbye outside the log
        const QtMessageHandler before = keepCompileLog();
        start();
        feed();
        AheadRun run;
        run.program = script->data();
        qInstallMessageHandler(before);
        Piece::planVectorsAhead = true;
        Piece::planSealedVectors = true;
        run.log = compileLog();
        run.taken = Piece::sealedPlansTaken.load();
        run.queued = Piece::detachedPlansQueued.load();
        return run;
    }
    // A straight vector cut at the depth (board units), 1 in per step.
    void line(unsigned short flags, double depth, int steps = 3, double passDepth = 0)
    {
        script->vectorBegin(bit.get(), flags, passDepth);
        for (int i = 0; i <= steps; ++i)
            script->vectorOptimal(32.0 * (i + 1), 32, depth, 0);
        script->vectorEnd();
    }
};

using Pts = QList<Piece::VelPoint>;

// Indices of the passes' plunges: the points after two approach points.
std::vector<int> plunges(const Pts& pts)
{
    std::vector<int> out;
    for (int i = 2; i < pts.size(); ++i)
        if (pts[i - 2].z == -0.1 && pts[i - 1].z == -0.1 && pts[i].z != -0.1)
            out.push_back(i);
    return out;
}

double deepest(const Pts& pts, int from, int to)
{
    double z = -1;
    for (int i = from; i < to; ++i)
        z = std::max(z, pts[i].z);
    return z;
}

TEST_F(VectorOps, PassesFramedByApproachPlungeAndRetract)
{
    start();
    line(0, 16); // 0.5 in
    const auto ops = finish();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, GCODE_VECTOR);
    const Pts& pts = piece()->lastPoints;
    const auto starts = plunges(pts);
    // The 1.0001 factor keeps an exact multiple at 2 passes.
    ASSERT_EQ(starts.size(), 2u);
    for (size_t p = 0; p < starts.size(); ++p) {
        const int s = starts[p];
        EXPECT_DOUBLE_EQ(pts[s - 2].velocity, 3.0);
        EXPECT_DOUBLE_EQ(pts[s].velocity, 0.5);
        const int end = p + 1 < starts.size() ? starts[p + 1] - 2 : int(pts.size());
        EXPECT_DOUBLE_EQ(pts[end - 1].z, -0.25);
        EXPECT_DOUBLE_EQ(pts[end - 2].z, -0.25);
        EXPECT_DOUBLE_EQ(pts[end - 2].velocity, 3.0);
        EXPECT_DOUBLE_EQ(pts[end - 2].x, pts[end - 3].x);
    }
    EXPECT_NEAR(deepest(pts, 0, starts[1]), 0.250025, 1e-9);
    EXPECT_NEAR(deepest(pts, starts[1], int(pts.size())), 0.5, 1e-9);
    // The written points reach the full depth too.
    float z = 0;
    for (const auto& p : ops[0].points)
        z = std::max(z, p[2]);
    EXPECT_NEAR(z, 0.5, 1e-6);
}

TEST_F(VectorOps, CleanPassComesLastAtTheCleanVelocity)
{
    start();
    line(VectorElement::CleanPass, 16);
    finish();
    const Pts& pts = piece()->lastPoints;
    const auto starts = plunges(pts);
    // 1 + ceil(0.48 / 0.250025) passes.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(deepest(pts, starts[1], starts[2]), 0.48, 1e-6);
    EXPECT_NEAR(deepest(pts, starts[2], int(pts.size())), 0.5, 1e-9);
    for (int i = starts[2] + 1; i < pts.size() - 2; ++i)
        EXPECT_DOUBLE_EQ(pts[i].velocity, 1.25);
}

TEST_F(VectorOps, ClippedPathGetsNoCleanPass)
{
    start();
    script->vectorBegin(bit.get(), VectorElement::CleanPass, 0);
    script->vectorOptimal(-32, 32, 16, 0);
    script->vectorOptimal(64, 32, 16, 0);
    script->vectorOptimal(128, 32, 16, 0);
    script->vectorEnd();
    finish();
    EXPECT_TRUE(element<VectorElement>()->clipped);
    EXPECT_EQ(plunges(piece()->lastPoints).size(), 2u);
}

TEST_F(VectorOps, ShallowCutWithACleanPassIsStillCut)
{
    // 0.01 in, more than one pass under the clean depth.
    bit->description.cleanDepth = 0.3f;
    start();
    line(VectorElement::CleanPass, 0.32);
    finish();
    const Pts& pts = piece()->lastPoints;
    ASSERT_EQ(plunges(pts).size(), 1u);
    EXPECT_NEAR(deepest(pts, 0, int(pts.size())), 0.01, 1e-9);
}

TEST_F(VectorOps, SurfacePointsTravelOrStayAtTheSkipDepth)
{
    start();
    script->vectorBegin(bit.get(), 0, 0);
    script->vectorOptimal(32, 32, 8, 0);
    script->vectorOptimal(64, 32, 0, 0);
    script->vectorOptimal(96, 32, 0, 0);
    script->vectorOptimal(128, 32, 8, 0);
    script->vectorEnd();
    element<VectorElement>()->skipDepths = {0, 0, 3.2f, 0};
    finish();
    const Pts& pts = piece()->lastPoints;
    // Approach, approach, plunge, then the two surface points.
    ASSERT_GE(pts.size(), 5);
    EXPECT_DOUBLE_EQ(pts[3].z, -0.25);
    EXPECT_NEAR(pts[4].z, 0.1, 1e-6); // skip depths are floats
    EXPECT_DOUBLE_EQ(pts[5].z, 0.25);
}

TEST_F(VectorOps, FlushPointIsDoubled)
{
    start();
    script->vectorBegin(bit.get(), 0, 0);
    script->vectorOptimal(32, 32, 8, 0);
    script->vectorOptimal(64, 32, 8, 0);
    script->vectorFlush();
    script->vectorOptimal(64, 96, 8, 0);
    script->vectorOptimal(96, 96, 8, 0);
    script->vectorEnd();
    finish();
    const Pts& pts = piece()->lastPoints;
    // Approach x2, plunge, point 1, point 2 twice, point 3, retract x2.
    ASSERT_EQ(pts.size(), 9);
    EXPECT_DOUBLE_EQ(pts[4].y, 3.0);
    EXPECT_DOUBLE_EQ(pts[5].y, 3.0);
    EXPECT_DOUBLE_EQ(pts[5].x, pts[4].x);
    EXPECT_DOUBLE_EQ(pts[6].x, 3.0);
}

TEST_F(VectorOps, CloseBendlessPointsAreThinned)
{
    {
        const SwitchedEnv env("HB_VEC_MIN_SEG", "0.0045");
        start();
        script->vectorBegin(bit.get(), 0, 0);
        // A straight run in steps of 0.001 in; one point in five is kept.
        for (int i = 0; i <= 100; ++i)
            script->vectorOptimal(32 + i * 0.032, 32, 8, 0);
        script->vectorEnd();
        finish();
    }
    const Pts& pts = piece()->lastPoints;
    EXPECT_EQ(pts.size(), 3 + 20 + 2);
    EXPECT_NEAR(pts[pts.size() - 3].x, 1.1, 1e-9); // the last point stays
}

// ---- Cut-outs ----

class CutOuts : public VectorOps {
protected:
    // An outline along y = 10 from x = 0 to 100 (board units).
    VectorElement* outline(Script4& s, unsigned short passDepth, unsigned short tabHeight, unsigned short tabWidth,
                           QList<TykMath::Point2d>* tabs)
    {
        s.cutBegin(0, 0, 0, 0, 0, 100, 10, 10, tabHeight, 0, 0, passDepth, bit.get(), nullptr, tabWidth);
        s.cutSetTabList(tabs);
        s.vectorOptimal(0, 10, 0, 0);
        s.vectorOptimal(100, 10, 0, 0);
        s.cutEnd();
        return element<VectorElement>();
    }
    // The depths of the plunges (the pass depth limits).
    static std::vector<double> limits(const Pts& pts)
    {
        std::vector<double> out;
        for (int i : plunges(pts))
            out.push_back(pts[i].z);
        return out;
    }
};

TEST_F(CutOuts, PassesReachThroughTheBoard)
{
    start();
    outline(*script, 8, 0, 0, nullptr); // 0.25 in per pass
    const auto ops = finish();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, GCODE_VECTOR);
    EXPECT_FALSE(ops[0].laser);
    const auto z = limits(piece()->lastPoints);
    ASSERT_EQ(z.size(), 4u);
    EXPECT_DOUBLE_EQ(z[0], 0.25);
    EXPECT_DOUBLE_EQ(z[1], 0.5);
    EXPECT_DOUBLE_EQ(z[2], 0.75);
    EXPECT_NEAR(z[3], 0.8, 1e-9);
    // Without tabs the far end is at the full depth of each pass.
    EXPECT_DOUBLE_EQ(piece()->lastPoints[plunges(piece()->lastPoints)[3] + 1].z, z[3]);
}

TEST_F(CutOuts, OneFewerPassWhenTheStepGrowsLittle)
{
    // 0.46 in at 100 units per inch: 0.51 in in all, 2 passes of 0.255 in.
    Board thin(100, 1200, 800, 46, Board::Inches, QStringLiteral("Thin"), false, false, false, false);
    thin.machineTarget = QStringLiteral("Tarvish");
    start(&thin);
    outline(*script, 25, 0, 0, nullptr);
    finish();
    const auto z = limits(piece()->lastPoints);
    ASSERT_EQ(z.size(), 2u);
    EXPECT_NEAR(z[0], 0.255, 1e-9);
    EXPECT_NEAR(z[1], 0.51, 1e-9);
}

TEST_F(CutOuts, MetricBoardCutsAsDeepAsItsInchTwin)
{
    // 1 in thick: 127 units at 127 per inch, and at 50 per centimetre.
    bit->description.maxPass = 0.3f;
    Board inch(127, 1270, 1270, 127, Board::Inches, QStringLiteral("I"), false, false, false, false);
    Board metric(50, 1270, 1270, 127, Board::Metric, QStringLiteral("M"), false, false, false, false);
    std::vector<double> depths[2];
    Board* boards[2] = {&inch, &metric};
    for (int k = 0; k < 2; ++k) {
        boards[k]->machineTarget = QStringLiteral("Tarvish");
        start(boards[k]);
        outline(*script, 0, 0, 0, nullptr);
        finish();
        depths[k] = limits(piece()->lastPoints);
    }
    ASSERT_EQ(depths[0].size(), 4u); // 1.05 in at 0.3 in a pass
    EXPECT_EQ(depths[0], depths[1]);
    EXPECT_NEAR(depths[1].back(), 1.05, 1e-9);
}

TEST_F(CutOuts, TabsRiseOnlyOnDeepPasses)
{
    QList<TykMath::Point2d> tabs{{50, 12}};
    start();
    outline(*script, 8, 3, 7, &tabs); // tab 0.25 in high, 0.5 in wide
    finish();
    const Pts& pts = piece()->lastPoints;
    const auto starts = plunges(pts);
    ASSERT_EQ(starts.size(), 4u);
    // Pass 1 (0.25 in) stays above the tab's top at 0.5 in: no breakpoints.
    EXPECT_EQ(starts[1] - starts[0], 2 + 2 + 2);
    // Pass 3: flat half 4 + (8 - 4) units, ramps of 4 units.
    const int s = starts[2];
    const double expected[][2] = {{38, 0.75}, {42, 0.5}, {58, 0.5}, {62, 0.75}, {100, 0.75}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(pts[s + 1 + k].x * 32, expected[k][0], 1e-9) << k;
        EXPECT_NEAR(pts[s + 1 + k].z, expected[k][1], 1e-9) << k;
    }
    // Pass 2 reaches the tab's top exactly: its breakpoints stay at 0.5 in.
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(pts[starts[1] + k].z, 0.5, 1e-9);
}

TEST_F(CutOuts, WideTabsShrinkAndRampsKeepOneUnit)
{
    QList<TykMath::Point2d> tabs{{50, 10}};
    start();
    VectorElement* e = outline(*script, 8, 3, 31, &tabs); // 2 in wide
    finish();
    const Pts& wide = piece()->lastPoints;
    // 0.125 in wide: half 2 < ramp base 4, flat 4, ramps of 2 units.
    const int s = plunges(wide)[3];
    EXPECT_NEAR(wide[s + 1].x * 32, 44, 1e-9);
    EXPECT_NEAR(wide[s + 2].x * 32, 46, 1e-9);
    EXPECT_NEAR(wide[s + 3].x * 32, 54, 1e-9);
    EXPECT_NEAR(wide[s + 4].x * 32, 56, 1e-9);
    (void)e;

    start();
    VectorElement* low = outline(*script, 8, 0, 0, &tabs);
    low->tabHeight = 0.01; // a ramp base of 0.16 units
    low->tabWidth = 0.01;
    finish();
    const Pts& pts = piece()->lastPoints;
    const int t = plunges(pts)[3];
    EXPECT_NEAR((pts[t + 2].x - pts[t + 1].x) * 32, 1.0, 1e-9);
}

// The lines the vector turns hold back go out before a turn of another kind
// logs: the log tells the turns in the order the program has them.
TEST_F(CutOuts, HeldTurnLinesGoOutBeforeACutThroughsTurnLogs)
{
    start();
    line(0, 12, 3);
    outline(*script, 8, 0, 0, nullptr);
    line(0, 12, 3);
    compileLog().clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    const auto ops = finish();
    qInstallMessageHandler(before);
    // The vector lines run along y = 1 in, the outline along y = 10 units.
    QString programOrder, logOrder;
    for (const ReadOp& op : ops)
        programOrder += std::any_of(op.points.begin(), op.points.end(),
                                    [](const std::array<float, 4>& p) { return std::fabs(p[1] - 1.0f) < 0.01f; })
                            ? QLatin1Char('V')
                            : QLatin1Char('T');
    for (const QString& l : compileLog())
        if (l == QStringLiteral("generating CutVector"))
            logOrder += QLatin1Char('V');
        else if (l == QStringLiteral("generating CutThru"))
            logOrder += QLatin1Char('T');
    EXPECT_EQ(programOrder.size(), 3);
    EXPECT_EQ(logOrder, programOrder);
}

TEST_F(CutOuts, TabsFollowTheOutlineIntoTheCarveBand)
{
    // Band rows 100..200 after 10 support rows: design y moves by -90.
    board->stripStart = 100;
    board->stripEnd = 200;
    board->stripSupportBefore = 10;
    board->stripSupportAfter = 5;
    QList<TykMath::Point2d> tabs{{150, 120}};
    start();
    script->cutBegin(0, 0, 0, 0, 100, 200, 120, 180, 3, 1, 0, 8, bit.get(), nullptr, 7);
    script->cutSetTabList(&tabs);
    for (auto [x, y] : {std::pair{100, 120}, {200, 120}, {200, 180}, {100, 180}, {100, 120}})
        script->vectorOptimal(x, y, 0, 0);
    script->cutEnd();
    finish();
    const Pts& pts = piece()->lastPoints;
    const int s = plunges(pts)[3];
    // The flat of the tab lies on the first side, now at y = 30.
    EXPECT_NEAR(pts[s + 2].x * 32, 142, 1e-9);
    EXPECT_NEAR(pts[s + 2].y * 32, 30, 1e-9);
    EXPECT_NEAR(pts[s + 2].z, 0.5, 1e-9);
    EXPECT_NEAR(pts[s + 3].x * 32, 158, 1e-9);
}

TEST_F(CutOuts, ClearancePathIsCutFirstAboveEachPass)
{
    Path clearance(1);
    clearance.put(0, 14, 0);
    clearance.put(100, 14, 0);
    clearance.end();
    start();
    script->cutBegin(VectorElement::CleanPass, 0, 0, 0, 0, 100, 10, 10, 0, 0, 0, 8, bit.get(), &clearance, 0);
    script->vectorOptimal(0, 10, 0, 0);
    script->vectorOptimal(100, 10, 0, 0);
    script->cutEnd();
    finish();
    const Pts& pts = piece()->lastPoints;
    // The clearance path's first pass starts 0.1 in above its depth limit.
    EXPECT_NEAR(pts[0].z, 0.15, 1e-9);
    EXPECT_NEAR(pts[1].z, 0.15, 1e-9);
    EXPECT_NEAR(pts[2].z, 0.25, 1e-9);
    EXPECT_NEAR(pts[2].y * 32, 14, 1e-9);
    // Then the outline's four passes, approached from above the surface.
    const auto starts = plunges(pts);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_NEAR(pts[starts[0]].y * 32, 10, 1e-9);
    EXPECT_GT(starts[0], 4 * 3);
    EXPECT_NEAR(pts.last().y * 32, 10, 1e-9);
}

// ---- Drills, keyholes, edge routs ----

TEST_F(VectorOps, HoleAsWideAsTheBitIsPeckedStraight)
{
    start();
    script->drill(0, bit.get(), 8, 64, 64, 8, 4); // 0.25 in deep, 0.125 in pecks
    const auto ops = finish();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, GCODE_DRILL);
    const Pts& pts = piece()->lastPoints;
    const double z[] = {0, 0, 0.125, 0.125, 0.125, 0.125, 0.25, 0.25};
    ASSERT_EQ(pts.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(pts[i].x, 2.0);
        EXPECT_DOUBLE_EQ(pts[i].y, 2.0);
        EXPECT_DOUBLE_EQ(pts[i].z, z[i]);
    }
}

TEST_F(VectorOps, WideHoleSpiralsOutAndCirclesOncePerPeck)
{
    start();
    script->drill(0, bit.get(), 16, 64, 64, 8, 0); // 0.5 in across, one peck
    finish();
    const Pts& pts = piece()->lastPoints;
    ASSERT_GT(pts.size(), 10);
    // Two centre points at the surface and two at the bottom at the end.
    EXPECT_DOUBLE_EQ(pts[0].z, 0);
    EXPECT_DOUBLE_EQ(pts.last().x, 2.0);
    EXPECT_DOUBLE_EQ(pts[pts.size() - 2].x, 2.0);
    double turn = 0, atRim = 0, widest = 0, prevAngle = 0;
    bool first = true;
    for (int i = 2; i < pts.size() - 2; ++i) {
        const double dx = pts[i].x - 2.0, dy = pts[i].y - 2.0;
        const double r = std::hypot(dx, dy);
        widest = std::max(widest, r);
        double a = std::atan2(dy, -dx);
        if (!first) {
            double d = a - prevAngle;
            while (d < 0)
                d += 2 * M_PI;
            turn += d;
            if (std::abs(r - 0.125) < 1e-9)
                atRim += d;
        }
        first = false;
        prevAngle = a;
        EXPECT_DOUBLE_EQ(pts[i].z, 0.25);
    }
    EXPECT_NEAR(widest, 0.125, 1e-9);
    // One widening turn, one circle at the rim: 4 pi in all.
    EXPECT_NEAR(turn, 4 * M_PI, 0.5);
    EXPECT_NEAR(atRim, 2 * M_PI, 0.5);
}

TEST_F(VectorOps, ThroughHoleGoesPastTheBottom)
{
    start();
    script->drill(0, bit.get(), 8, 64, 64, 0);
    finish();
    EXPECT_NEAR(piece()->lastPoints.last().z, 0.8, 1e-9);
}

TEST_F(VectorOps, KeyholePointsComeTwice)
{
    start();
    script->keyhole(32, 64, bit.get(), 64, 64, 8);
    const auto ops = finish();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, GCODE_KEYHOLE);
    const Pts& pts = piece()->lastPoints;
    ASSERT_EQ(pts.size(), 12);
    const double z[] = {-0.25, -0.1, 0.25, 0.25, 0.25, -0.25};
    const double x[] = {1, 1, 1, 2, 1, 1};
    for (int k = 0; k < 6; ++k) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_DOUBLE_EQ(pts[2 * k + j].z, z[k]);
            EXPECT_DOUBLE_EQ(pts[2 * k + j].x, x[k]);
        }
    }
}

TEST_F(VectorOps, EdgeRoutRunsOutsideTheBoardAndClosesEachLoop)
{
    bit->description.fillet = 0.125f;
    start();
    script->edgeRout(bit.get(), 16, 0, 0, false); // 0.5 in deep
    const auto ops = finish();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, GCODE_EDGEROUT);
    EXPECT_TRUE(ops[0].chainBegin);
    EXPECT_TRUE(ops[0].chainEnd);
    const Pts& pts = piece()->lastPoints;
    // Travel x2, two passes of five corners x2, travel x2.
    ASSERT_EQ(pts.size(), 2 + 2 * 10 + 2);
    for (int i = 0; i < pts.size(); i += 2) {
        EXPECT_DOUBLE_EQ(pts[i].x, pts[i + 1].x);
        EXPECT_DOUBLE_EQ(pts[i].z, pts[i + 1].z);
    }
    const double e = 0.125;
    EXPECT_DOUBLE_EQ(pts[2].x, -e);
    EXPECT_DOUBLE_EQ(pts[4].x, 12 + e);
    EXPECT_DOUBLE_EQ(pts[6].y, 8 + e);
    EXPECT_DOUBLE_EQ(pts[8].x, -e);
    EXPECT_DOUBLE_EQ(pts[10].y, -e);
    EXPECT_DOUBLE_EQ(pts[10].x, -e);
    EXPECT_DOUBLE_EQ(pts[2].z, 0.25);
    EXPECT_DOUBLE_EQ(pts[12].z, 0.5);
}

TEST_F(VectorOps, CleanEdgeRoutWithinTheCleanDepthIsOnePassAtDepth)
{
    bit->description.cleanDepth = 0.25f;
    start();
    script->edgeRout(bit.get(), 8, 0, 0, true); // 0.25 in: equal to the clean depth
    finish();
    const Pts& pts = piece()->lastPoints;
    ASSERT_EQ(pts.size(), 2 + 10 + 2);
    for (const auto& p : pts)
        EXPECT_TRUE(std::isfinite(p.z));
    EXPECT_DOUBLE_EQ(pts[2].z, 0.25);
}

// ---- A bit that cannot cut ----

struct NoPassCase {
    const char* name;
    std::function<void(Script4&, Bit*)> add;
};

class NoDepthPerPass : public VectorOps, public ::testing::WithParamInterface<NoPassCase> {};

TEST_P(NoDepthPerPass, FailsTheQualityWithoutAnOperation)
{
    bit->description.maxPass = 0;
    start();
    GetParam().add(*script, bit.get());
    EXPECT_TRUE(script->data().isEmpty());
    EXPECT_TRUE(script->errorText().contains(QStringLiteral("could not be compiled"))) << script->errorText().toStdString();
    EXPECT_TRUE(script->errorText().contains(QStringLiteral("Bit 7")));
    EXPECT_EQ(script->slotError(0).code(), ERR_FATAL);
}

INSTANTIATE_TEST_SUITE_P(
    Generators, NoDepthPerPass,
    ::testing::Values(NoPassCase{"Vector",
                                 [](Script4& s, Bit* b) {
                                     s.vectorBegin(b, 0, 0);
                                     s.vectorOptimal(32, 32, 8, 0);
                                     s.vectorOptimal(64, 32, 8, 0);
                                     s.vectorEnd();
                                 }},
                      NoPassCase{"CutOut",
                                 [](Script4& s, Bit* b) {
                                     s.cutBegin(0, 0, 0, 0, 0, 100, 10, 10, 0, 0, 0, 0, b, nullptr, 0);
                                     s.vectorOptimal(0, 10, 0, 0);
                                     s.vectorOptimal(100, 10, 0, 0);
                                     s.cutEnd();
                                 }},
                      NoPassCase{"EdgeRout", [](Script4& s, Bit* b) { s.edgeRout(b, 8, 0, 0, false); }}),
    [](const ::testing::TestParamInfo<NoPassCase>& info) { return std::string(info.param.name); });

TEST_F(VectorOps, BitWithoutWidthCannotDrill)
{
    bit->description.diameter = 0;
    start();
    script->drill(0, bit.get(), 8, 64, 64, 8, 0);
    EXPECT_TRUE(script->data().isEmpty());
    EXPECT_EQ(script->slotError(0).code(), ERR_FATAL);
}

} // namespace

namespace {

TEST_F(VectorOps, BoardWithEveryKindReadsBack)
{
    auto vbit = makeBit(8, 0.5f, Bit::VGroove);
    vbit->description = bit->description;
    vbit->description.id = 8;
    vbit->description.name = QStringLiteral("V");
    QList<TykMath::Point2d> tabs{{192, 64}, {256, 128}, {192, 192}, {128, 128}};
    start();
    // An outline 0.125 in deep.
    script->vectorBegin(bit.get(), 0, 0);
    for (auto [x, y] : {std::pair{32, 32}, {96, 32}, {96, 96}, {32, 96}, {32, 32}})
        script->vectorOptimal(x, y, 4, 0);
    script->vectorEnd();
    // A V-carve from the surface to 0.25 in.
    script->vectorBegin(vbit.get(), 0, 0);
    for (int i = 0; i <= 4; ++i)
        script->vectorOptimal(32 + 16 * i, 160, 2 * i, 0);
    script->vectorEnd();
    // A cut-out with four tabs 0.25 in high.
    script->cutBegin(0, 0, 0, 0, 128, 256, 64, 192, 3, 4, 0, 8, bit.get(), nullptr, 7);
    script->cutSetTabList(&tabs);
    for (auto [x, y] : {std::pair{128, 64}, {256, 64}, {256, 192}, {128, 192}, {128, 64}})
        script->vectorOptimal(x, y, 0, 0);
    script->cutEnd();
    script->drill(0, bit.get(), 8, 320, 200, 8, 0);
    script->edgeRout(bit.get(), 8, 0, 0, false);
    const auto ops = finish();
    ASSERT_FALSE(bytes.isEmpty()) << script->errorText().toStdString();
    ASSERT_EQ(ops.size(), 5u);

    std::map<int, int> kinds;
    const ReadOp* cutOut = nullptr;
    const ReadOp* outline = nullptr;
    const ReadOp* vcarve = nullptr;
    for (const ReadOp& op : ops) {
        ++kinds[op.kind];
        if (op.kind != GCODE_VECTOR || op.points.empty())
            continue;
        float xMax = 0, yMax = 0;
        for (const auto& p : op.points) {
            xMax = std::max(xMax, p[0]);
            yMax = std::max(yMax, p[1]);
        }
        if (xMax > 7.9f)
            cutOut = &op;
        else if (yMax > 4.9f)
            vcarve = &op;
        else
            outline = &op;
    }
    EXPECT_EQ(kinds[GCODE_VECTOR], 3);
    EXPECT_EQ(kinds[GCODE_DRILL], 1);
    EXPECT_EQ(kinds[GCODE_EDGEROUT], 1);
    ASSERT_TRUE(cutOut && outline && vcarve);

    auto deepestOf = [](const ReadOp& op) {
        float z = -1;
        for (const auto& p : op.points)
            z = std::max(z, p[2]);
        return z;
    };
    EXPECT_NEAR(deepestOf(*outline), 0.125f, 1e-6);
    EXPECT_NEAR(deepestOf(*vcarve), 0.25f, 1e-6);
    EXPECT_NEAR(deepestOf(*cutOut), 0.8f, 1e-6);

    // The cut-out's plunges are its pass depths; on the last pass each tab
    // stands at 0.5 in (0.75 in less 0.25 in) over a flat of two points.
    std::vector<float> plungeDepths;
    size_t lastPlunge = 0;
    for (size_t i = 1; i < cutOut->points.size(); ++i)
        if (cutOut->points[i - 1][2] < 0 && cutOut->points[i][2] > 0) {
            plungeDepths.push_back(cutOut->points[i][2]);
            lastPlunge = i;
        }
    ASSERT_EQ(plungeDepths.size(), 4u);
    EXPECT_NEAR(plungeDepths[0], 0.25f, 1e-6);
    EXPECT_NEAR(plungeDepths[1], 0.5f, 1e-6);
    EXPECT_NEAR(plungeDepths[2], 0.75f, 1e-6);
    EXPECT_NEAR(plungeDepths[3], 0.8f, 1e-6);
    int tabTops = 0;
    for (size_t i = lastPlunge; i < cutOut->points.size(); ++i)
        if (std::abs(cutOut->points[i][2] - 0.5f) < 1e-6)
            ++tabTops;
    EXPECT_EQ(tabTops, 8);
}


// A builder dropped while the plans of its cuts are being made (a compile
// cancelled during the walk) waits for them before its cuts go.
TEST_F(VectorOps, BuilderDroppedBeforeItsProgramWaitsForItsPlans)
{
    for (int round = 0; round < 5; ++round) {
        start();
        for (int k = 0; k < 40; ++k) {
            script->vectorBegin(bit.get(), 0, 0);
            for (int i = 0; i < 2000; ++i)
                script->vectorOptimal(20 + 0.05 * i, 20 + 4 * k + (i % 2), 6, 0);
            script->vectorEnd();
        }
        script.reset();
    }
    // The next compile is whole.
    start();
    line(0, 12, 3);
    line(0, 12, 3);
    EXPECT_EQ(finish().size(), 2u);
}

// The turns of a run of vector cuts write their lines as one message (one
// write to the log), in their order: for each, what the turn says, the
// plan's passes, the depth and what the rate cap did. The first turn's first
// line goes out before the lines of the bit it loads.
TEST_F(VectorOps, ARunOfCutsTurnsLogsItsLinesAsOneMessage)
{
    start();
    line(0, 12, 3);
    line(0, 12, 3);
    compileLog().clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                             const QString& text) { compileLog().append(text); });
    finish();
    qInstallMessageHandler(before);
    const QStringList turns = compileLog().filter(QStringLiteral("generating CutVector"));
    ASSERT_EQ(turns.size(), 2) << qPrintable(compileLog().join(QStringLiteral("\n--\n")));
    EXPECT_EQ(turns[0], QStringLiteral("generating CutVector"));
    EXPECT_LT(compileLog().indexOf(turns[0]), compileLog().indexOf(QStringLiteral("Skipbitload false")));
    const QStringList lines = QStringList{turns[0]} + turns[1].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 14) << qPrintable(turns[1]);
    for (int turn = 0; turn < 2; ++turn) {
        const int at = 7 * turn;
        EXPECT_EQ(lines[at], QStringLiteral("generating CutVector"));
        EXPECT_TRUE(lines[at + 1].startsWith(QStringLiteral("maxDepth = 0.375000, passDepth = 0.250000, ")));
        EXPECT_EQ(lines[at + 2], QStringLiteral("have 0 flushes"));
        EXPECT_EQ(lines[at + 3], QStringLiteral("pass 1: depthLimit = 0.250025"));
        EXPECT_EQ(lines[at + 4], QStringLiteral("pass 2: depthLimit = 0.500050"));
        EXPECT_EQ(lines[at + 5], QStringLiteral("bit depth: \"Bit 7\" asked for 0.375 in"));
        EXPECT_TRUE(lines[at + 6].startsWith(QStringLiteral("vector: merged ")));
    }
}

// Cuts of different depths one after the other each log their own depth,
// passes and depth asked of the bit, however often the lines before repeat.
TEST_F(VectorOps, CutsOfDifferentDepthsLogTheirOwnPasses)
{
    start();
    line(0, 12, 3);
    line(0, 24, 3);
    line(0, 12, 3);
    compileLog().clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                             const QString& text) { compileLog().append(text); });
    finish();
    qInstallMessageHandler(before);
    QStringList planned;
    for (const QString& message : compileLog())
        for (const QString& text : message.split(QLatin1Char('\n')))
            if (text.startsWith(QStringLiteral("maxDepth = ")) || text.startsWith(QStringLiteral("pass ")) ||
                text.startsWith(QStringLiteral("bit depth: ")))
                planned.append(text.left(text.startsWith(QStringLiteral("max")) ? 20 : text.size()));
    const QStringList expected = {
        QStringLiteral("maxDepth = 0.375000,"), QStringLiteral("pass 1: depthLimit = 0.250025"),
        QStringLiteral("pass 2: depthLimit = 0.500050"), QStringLiteral("bit depth: \"Bit 7\" asked for 0.375 in"),
        QStringLiteral("maxDepth = 0.750000,"), QStringLiteral("pass 1: depthLimit = 0.250025"),
        QStringLiteral("pass 2: depthLimit = 0.500050"), QStringLiteral("pass 3: depthLimit = 0.750075"),
        QStringLiteral("bit depth: \"Bit 7\" asked for 0.750 in"), QStringLiteral("maxDepth = 0.375000,"),
        QStringLiteral("pass 1: depthLimit = 0.250025"), QStringLiteral("pass 2: depthLimit = 0.500050"),
        QStringLiteral("bit depth: \"Bit 7\" asked for 0.375 in")};
    EXPECT_EQ(planned, expected) << qPrintable(compileLog().join(QStringLiteral("\n--\n")));
}

// Many vector cuts, enough for their points to be worked out ahead on
// helper threads, either while the face is being collected (each cut once
// the next one starts) or in stretches after the ordering: the program and
// the log are those of the cuts made one by one in their turns. Two bits
// (one with relative feeds), clean passes, single full-depth passes, depth
// offsets, lifts, flushes and a laser are mixed in, and every path is long
// enough to be thinned and reduced; four are long enough for their passes
// to be worked out side by side, one of them with a clean pass and three
// with the relative feeds. A pocket collected last is cleared before the
// cuts over it, and lifts them: their plans made as they were collected
// must not be used.
TEST_F(VectorOps, CutsWorkedOutAheadWriteWhatCutsMadeInTurnWrite)
{
    auto second = makeBit(8, 0.125f, Bit::BallnoseType, Bit::Ballnose);
    second->description.maxDepth = 1.0f;
    second->description.maxPass = 0.1f;
    second->description.plungeVel = 0.4f;
    second->description.vectorVel = {0.05f, 1.0f, 0.2f, 1.5f, 0, 0};
    second->description.velocityMode = 1;
    auto laser = makeBit(9, 0.01f, Bit::Straight, Bit::Laser);
    laser->description.vectorVel.vel0 = 3.0f;
    laser->description.power = 60;
    laser->description.maxPass = 1.0f;
    laser->description.maxDepth = 1.0f;
    enum Mode { InTurn, InStretches, WhileCollected };
    auto compile = [&](Mode mode, bool pocket) {
        Piece::planVectorsAhead = mode != InTurn;
        Piece::planSealedVectors = mode == WhileCollected;
        Piece::sealedPlansTaken = 0;
        script.reset(); // the last run's builder says goodbye outside the log
        const QtMessageHandler before = keepCompileLog();
        start();
        for (int k = 0; k < 24; ++k) {
            Bit* b = k % 11 == 5 ? laser.get() : k % 3 ? second.get() : bit.get();
            const unsigned short flags = (k % 4 == 0 ? VectorElement::CleanPass : 0) |
                                         (k % 9 == 2 ? VectorElement::SingleFullDepth : 0);
            script->vectorBegin(b, flags, k % 5 == 1 ? 3.2 : 0);
            const int points = k % 8 == 3 || k == 8 ? 7000 : 900;
            for (int i = 0; i < points; ++i) {
                const double t = i / double(points) * 6.283185307179586;
                const double x = 20 + 12 * k + 8 * std::cos(t) + 0.3 * std::sin(17 * t);
                const double y = 120 + 60 * std::sin(t);
                // A long cut starts cutting at once: its passes' first feeds
                // come from the cache the pass before left.
                const bool gap = (i + (points > 900 ? 40 : 0)) % 97 < 6;
                const double depth = gap ? 0 : 4 + 10 * (0.5 + 0.5 * std::sin(3 * t + k));
                script->vectorOptimal(x, y, depth, k % 2 ? 0.25 * std::sin(t) : 0);
                if (i % 300 == 299)
                    script->vectorFlush();
            }
            script->vectorEnd();
        }
        if (pocket) {
            // Rows across the cuts from x 100 to 200, 3 units deep.
            script->vectorBegin(bit.get(), VectorElement::PocketClearing, 0);
            script->vectorMarkPocket();
            for (int row = 0; row <= 35; ++row)
                for (int i = 0; i <= 25; ++i)
                    script->vectorOptimal(row % 2 ? 200 - 4 * i : 100 + 4 * i, 50 + 4 * row, 3, 0);
            script->vectorEnd();
        }
        const QByteArray program = script->data();
        qInstallMessageHandler(before);
        Piece::planVectorsAhead = true;
        Piece::planSealedVectors = true;
        return std::make_tuple(program, compileLog(), Piece::sealedPlansTaken.load());
    };
    for (const bool pocket : {false, true}) {
        SCOPED_TRACE(pocket ? "with a pocket" : "without a pocket");
        const auto [inTurn, inTurnLog, noneTaken] = compile(InTurn, pocket);
        ASSERT_FALSE(inTurn.isEmpty()) << qPrintable(script->errorText());
        EXPECT_EQ(noneTaken, 0);
        for (const Mode mode : {InStretches, WhileCollected}) {
            SCOPED_TRACE(mode == InStretches ? "in stretches" : "while collected");
            const auto [ahead, aheadLog, taken] = compile(mode, pocket);
            EXPECT_EQ(withoutTime(ahead), withoutTime(inTurn));
            EXPECT_EQ(aheadLog, inTurnLog);
            // The run is worth checking: it wrote many cuts and logged their
            // passes, and the plans made while collecting were used, but for
            // those lifted over the pocket.
            EXPECT_EQ(readOps(ahead).size(), pocket ? 25u : 24u);
            EXPECT_GT(aheadLog.filter(QStringLiteral("pass ")).size(), 40);
            const int lifted = int(inTurnLog.filter(QStringLiteral("earlier pockets: ")).size()) - (pocket ? 1 : 0);
            // Sealed are all but the laser's two: the last one collected is
            // sealed when the face is ordered.
            const int sealed = pocket ? 23 : 22;
            EXPECT_EQ(taken, mode == InStretches ? 0 : sealed - lifted);
        }
        if (pocket) {
            EXPECT_GT(inTurnLog.filter(QStringLiteral("earlier pockets: ")).size(), 2);
        }
    }
}

// The walk's end seals the cut in hand, so that its plan is made before the
// ordering; whatever the builder is handed after it still counts: more
// points for that cut (its plan made then is dropped and made again) or a
// cut after it. The program and the log are those of cuts made in turn.
TEST_F(VectorOps, TheWalksEndSealsTheCutInHandAndALaterWriteStillCounts)
{
    enum After { Nothing, MorePoints, AnotherCut };
    auto compile = [&](bool ahead, After after) {
        return compileWith(ahead, [&] {
            for (int k = 0; k < 3; ++k) {
                script->vectorBegin(bit.get(), k == 1 ? VectorElement::CleanPass : 0, 0);
                for (int i = 0; i < 600; ++i)
                    script->vectorOptimal(20 + 0.2 * i, 30 + 20 * k + 3 * std::sin(i * 0.05), 6 + (i % 7), 0);
                script->vectorEnd();
            }
            script->vectorWalkDone();
            // Time for a helper to make the sealed plan first.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (after == MorePoints) {
                for (int i = 0; i < 300; ++i)
                    script->vectorOptimal(140 - 0.3 * i, 75 + 2 * std::cos(i * 0.1), 9, 0);
                script->vectorFlush();
                script->vectorEnd();
            } else if (after == AnotherCut) {
                line(0, 12, 3);
            }
        });
    };
    const struct {
        After after;
        const char* what;
        int taken; // plans made ahead and used
    } cases[] = {{Nothing, "nothing after the walk", 3},
                 {MorePoints, "more points for the cut in hand", 3},
                 {AnotherCut, "another cut", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AheadRun inTurn = compile(false, c.after);
        ASSERT_FALSE(inTurn.program.isEmpty()) << qPrintable(script->errorText());
        EXPECT_EQ(inTurn.taken, 0);
        const AheadRun ahead = compile(true, c.after);
        EXPECT_EQ(withoutTime(ahead.program), withoutTime(inTurn.program));
        EXPECT_EQ(ahead.log, inTurn.log);
        EXPECT_EQ(ahead.taken, c.taken);
    }
}

// A cut a walk fills off the builder (a detached section) is planned once
// the walk closes it, before its commit; what comes to it after still
// counts: more points once it is committed (its plan goes and is made
// again), or its section dropped without a commit (its plan goes with it,
// and no later cut takes it). The program and the log are those of cuts
// made in turn.
TEST_F(VectorOps, ADetachedCutIsPlannedAtItsCloseAndWhatComesAfterStillCounts)
{
    enum After { Committed, WrittenAfter, Dropped };
    auto feedSections = [&](After after) {
        line(0, 12, 3);
        for (int k = 0; k < 3; ++k) {
            std::unique_ptr<CarvingScript::Section> section =
                script->vectorSection(bit.get(), k == 1 ? VectorElement::CleanPass : 0, 0);
            EXPECT_TRUE(section);
            if (!section)
                break;
            std::vector<double> xs, ys;
            for (int i = 0; i < 600; ++i) {
                xs.push_back(20 + 0.2 * i);
                ys.push_back(40 + 20 * k + 3 * std::sin(i * 0.05));
            }
            section->run(xs.data(), ys.data(), 300, 6 + k, 0);
            section->flush();
            section->run(xs.data() + 300, ys.data() + 300, 300, 8, 0);
            section->close();
            // Time for a helper to start the plan.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (after == Dropped && k == 1) {
                section.reset();
                continue;
            }
            script->vectorCommit(std::move(section));
        }
        if (after == WrittenAfter) {
            for (int i = 0; i < 200; ++i)
                script->vectorOptimal(140 - 0.3 * i, 90 + 2 * std::cos(i * 0.1), 9, 0);
            script->vectorFlush();
            script->vectorEnd();
        }
        line(0, 12, 3);
    };
    auto compile = [&](bool ahead, After after) { return compileWith(ahead, [&] { feedSections(after); }); };
    const struct {
        After after;
        const char* what;
        int taken; // plans made ahead and used
    } cases[] = {{Committed, "committed", 5},
                 {WrittenAfter, "more points once committed", 5},
                 {Dropped, "a section dropped", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AheadRun inTurn = compile(false, c.after);
        ASSERT_FALSE(inTurn.program.isEmpty()) << qPrintable(script->errorText());
        EXPECT_EQ(inTurn.taken, 0);
        EXPECT_EQ(inTurn.queued, 0);
        const AheadRun ahead = compile(true, c.after);
        EXPECT_EQ(withoutTime(ahead.program), withoutTime(inTurn.program));
        EXPECT_EQ(ahead.log, inTurn.log);
        EXPECT_EQ(ahead.taken, c.taken);
        // Every section was planned at its close.
        EXPECT_EQ(ahead.queued, 3);
        EXPECT_EQ(readOps(ahead.program).size(), c.after == Dropped ? 4u : 5u);
    }
}

} // namespace

} // namespace vectoropstest
