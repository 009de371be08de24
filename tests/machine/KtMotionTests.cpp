// The older-line planner and motion commands: square roots, splitting,
// velocity ramps, drains, the vertex limit, and the backlash queue.
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/TrajBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ktmotiontests {

using namespace KT;

namespace {

std::vector<Point> s_points;

void record(int32_t x, int32_t y, int32_t z) { s_points.push_back(Point{x, y, z}); }

class KtMotion : public ::testing::Test {
protected:
    void SetUp() override
    {
        emulator_init();
        s_points.clear();
        emulator_callback(EM_OUTPUT_POINT, reinterpret_cast<em_fn>(&record));
    }
    void TearDown() override { emulator_callback(EM_OUTPUT_POINT, nullptr); }

    // Steps between successive setpoints, starting from `from`.
    static std::vector<Point> steps(Point from = Point{})
    {
        std::vector<Point> out;
        for (const Point& p : s_points) {
            out.push_back(Point{p.x - from.x, p.y - from.y, p.z - from.z});
            from = p;
        }
        return out;
    }
    static double length(const Point& s) { return std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z); }

    // Setpoints of one blocking move from `from` to `to`, from a fresh start.
    static int blockingMove(const Point& from, const Point& to)
    {
        emulator_init();
        for (int a = 0; a < 3; ++a)
            UpdateEncoder(a, from[a]);
        MoveToPoint(to, kFeedFast);
        return totPointsVector;
    }
};

constexpr int32_t kInchX = 38450;
constexpr int32_t kInchY = 6580;

} // namespace

TEST(KtSqrt, TableValues)
{
    struct Case {
        uint64_t n;
        uint32_t root;
    };
    for (const Case c : {Case{0, 0}, Case{4, 512}, Case{2047, 11583}, Case{2048, 11676}, Case{131007, 92649},
                         Case{131008, 91960}})
        EXPECT_EQ(approx_sqrt(c.n), c.root) << c.n;
    // Far up the range the result stays within a percent of 256 × √n.
    for (uint64_t n : {uint64_t(1) << 20, uint64_t(123456789), uint64_t(1) << 31})
        EXPECT_NEAR(double(approx_sqrt(n)), 256.0 * std::sqrt(double(n)), 0.01 * 256.0 * std::sqrt(double(n))) << n;
}

TEST(KtConfig, DefaultCalibration)
{
    config = Config{};
    emulator_init();
    EXPECT_EQ(config.xEncPerInch, 38450);
    EXPECT_EQ(config.yEncPerInch, 6580);
    EXPECT_EQ(config.zEncPerInch, 6580);
    EXPECT_EQ(config.xInchPerEnc, 1.0f / 38450.0f);
    EXPECT_EQ(config.yBacklash, 60);
    EXPECT_EQ(config.zBacklash, 0);
    EXPECT_TRUE(config.backlashQueue);
    StoredConfig broken = defaultStoredConfig();
    broken.yEncPerInch = 0;
    EXPECT_FALSE(Stored2Config(broken));
    EXPECT_EQ(config.yEncPerInch, 6580);
}

TEST_F(KtMotion, OneInchXMoveAtTwelveInchesPerSecond)
{
    // Held to 60 counts per tick by the X cap: about 38450 / 60 setpoints
    // plus 30 for the ramps up and down.
    MoveToPoint(Point{kInchX, 0, 0}, kFeedFast);
    ASSERT_FALSE(s_points.empty());
    EXPECT_EQ(s_points.back(), (Point{kInchX, 0, 0}));
    const int n = int(s_points.size());
    EXPECT_GE(n, 660);
    EXPECT_LE(n, 680);
    EXPECT_EQ(totPointsVector, n);
    EXPECT_EQ(totPointsRaster, 0);

    const std::vector<Point> s = steps();
    int top = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].y, 0);
        EXPECT_GT(s[i].x, 0) << i;
        if (i > 0) {
            EXPECT_LE(s[i].x - s[i - 1].x, 2) << i;
        }
        top = std::max(top, s[i].x);
    }
    EXPECT_EQ(top, 60);
    EXPECT_EQ(s.front().x, 2);
    EXPECT_LE(s.back().x, 3);

    em_status status{};
    emulator_status(&status);
    EXPECT_NEAR(status.time, 0.71, 0.01);
    EXPECT_EQ(status.points, n);
    EXPECT_GE(status.moves, n);
}

TEST_F(KtMotion, DiagonalRampsToTheTopVelocityAndDrainsToSmallSteps)
{
    MoveToPoint(Point{kInchX, kInchX, 2000}, kFeedFast);
    const std::vector<Point> s = steps();
    ASSERT_FALSE(s.empty());
    double top = 0;
    for (const Point& p : s)
        top = std::max(top, length(p));
    EXPECT_NEAR(top, 70.0, 1.5);
    EXPECT_LE(std::abs(s.back().x), 3);
    EXPECT_LE(std::abs(s.back().y), 2);
    EXPECT_LE(std::abs(s.back().z), 2);
    EXPECT_EQ(s_points.back(), (Point{kInchX, kInchX, 2000}));
}

TEST_F(KtMotion, SlowestPathStartsAtOne)
{
    traj.insert(Point{}, Point{40, 0, 0}, 1, 0);
    MotionFlush();
    const std::vector<Point> s = steps();
    ASSERT_EQ(s.size(), 40u);
    for (const Point& p : s)
        EXPECT_EQ(p.x, 1);
}

TEST_F(KtMotion, PiecesOfAtMost208CountsPerAxis)
{
    for (int32_t d : {208, 209}) {
        emulator_init();
        Point start{};
        traj.moveSplit(start, Point{d, d, d}, kFeedFast, 0, false);
        EXPECT_EQ(traj.verticesInUse(), d == 208 ? 2 : 3) << d;
        EXPECT_EQ(start, (Point{d, d, d}));
    }
}

TEST_F(KtMotion, ShortMovesAddUpUntilFiveCounts)
{
    traj.insert(Point{}, Point{3, 0, 0}, 10, 0);
    EXPECT_EQ(traj.verticesInUse(), 1);
    traj.insert(Point{3, 0, 0}, Point{4, 0, 0}, 10, 0);
    EXPECT_EQ(traj.verticesInUse(), 1);
    traj.insert(Point{4, 0, 0}, Point{5, 0, 0}, 10, 0);
    EXPECT_EQ(traj.verticesInUse(), 2);
    EXPECT_EQ(traj.lastVertex(), (Point{5, 0, 0}));
}

TEST_F(KtMotion, ZeroLengthOrZeroFeedPlansNothing)
{
    Point start{};
    traj.moveSplit(start, Point{}, kFeedFast, 0, false);
    traj.moveSplit(start, Point{1000, 0, 0}, 0, 0, false);
    EXPECT_FALSE(traj.pending());
    // A slow but real move is planned, not dropped for its low tick count
    // (106 ticks: its tick count × 256 is below 0x10000).
    start = Point{};
    traj.moveSplit(start, Point{1000, 0, 0}, 64, 0, false);
    EXPECT_TRUE(traj.pending());
}

TEST_F(KtMotion, TooManyOutstandingVerticesRaise590)
{
    Point start{};
    bool raised = false;
    try {
        for (int i = 1; i <= 200; ++i)
            traj.moveSplit(start, Point{10 * i, 0, 0}, kFeedFast, 0, false);
    } catch (const Exception& e) {
        raised = true;
        EXPECT_EQ(e.code, 24u);
        EXPECT_EQ(e.line, 590);
        EXPECT_EQ(errorCode(), 24u);
        EXPECT_EQ(errorLine(), 590);
    }
    EXPECT_TRUE(raised);
}

TEST_F(KtMotion, BlockingSquareIsTheSumOfItsSides)
{
    const Point c[5] = {{0, 0, 0}, {kInchX, 0, 0}, {kInchX, kInchY, 0}, {0, kInchY, 0}, {0, 0, 0}};
    int sides = 0;
    for (int i = 0; i < 4; ++i)
        sides += blockingMove(c[i], c[i + 1]);

    emulator_init();
    for (int i = 1; i <= 4; ++i)
        MoveToPoint(c[i], kFeedFast);
    const int blocking = totPointsVector;
    EXPECT_EQ(blocking, sides);
    EXPECT_EQ(traj.origin, Point{}); // blocking moves never compensate

    // Queued, a right-angle corner still slows to a near stop (no axis's
    // step may jump by more than 3 counts), so the square takes as long as
    // its blocking sides plus the ticks of one 100-count X compensation at
    // the reversal; no side is faster than 60 counts per tick.
    emulator_init();
    for (int i = 1; i <= 4; ++i)
        MoveToPointP(c[i], kFeedFast);
    MotionFlush();
    const int queued = totPointsVector;
    EXPECT_GT(queued, blocking);
    EXPECT_LE(queued, blocking + 100 / 60 + 4);
    EXPECT_GE(queued, (2 * kInchX + 2 * kInchY) / 60);
    EXPECT_EQ(traj.origin, (Point{-100, 0, 0}));
    EXPECT_EQ(CurrentEncoder[0], -100);

    // The next blocking move starts from origin 0 again.
    MoveToPoint(Point{1000, 0, 0}, kFeedFast);
    EXPECT_EQ(traj.origin, Point{});
    EXPECT_EQ(CurrentEncoder[0], 1000);
}

TEST_F(KtMotion, QueuedMovesAlongALineDoNotStopBetween)
{
    MoveToPoint(Point{kInchX / 2, 0, 0}, kFeedFast);
    MoveToPoint(Point{kInchX, 0, 0}, kFeedFast);
    const int blocking = totPointsVector;
    emulator_init();
    MoveToPointP(Point{kInchX / 2, 0, 0}, kFeedFast);
    MoveToPointP(Point{kInchX, 0, 0}, kFeedFast);
    MotionFlush();
    EXPECT_LT(totPointsVector, blocking - 20); // one ramp down and up fewer
    EXPECT_EQ(CurrentEncoder[0], kInchX);
}

TEST_F(KtMotion, BacklashQueueHoldsFifteenMoves)
{
    for (int i = 1; i <= 15; ++i)
        MoveToPointP(Point{1000 * i, 0, 0}, kFeedFast);
    EXPECT_EQ(blqCount(), 15);
    EXPECT_FALSE(traj.pending());
    EXPECT_EQ(totMoves, 0);
    MoveToPointP(Point{16000, 0, 0}, kFeedFast);
    EXPECT_TRUE(traj.pending());
    EXPECT_EQ(blqCount(), 15);
    MotionFlush();
    EXPECT_EQ(blqCount(), 0);
    EXPECT_FALSE(traj.pending());
    EXPECT_EQ(s_points.back(), (Point{16000, 0, 0}));
}

TEST_F(KtMotion, ReversalNeedsMoreThan37Counts)
{
    struct Case {
        int32_t back;
        int32_t origin;
    };
    for (const Case c : {Case{37, 0}, Case{38, -100}}) {
        emulator_init();
        MoveToPointP(Point{1000, 0, 0}, kFeedFast);
        MoveToPointP(Point{1000 - c.back, 0, 0}, kFeedFast);
        MoveToPointP(Point{1000 - c.back, 500, 0}, kFeedFast);
        MotionFlush();
        EXPECT_EQ(traj.origin.x, c.origin) << c.back;
        EXPECT_EQ(CurrentEncoder[0], 1000 - c.back + c.origin) << c.back;
    }
}

TEST_F(KtMotion, ZReversalWithoutZBacklashMovesNothingExtra)
{
    MoveToPointP(Point{0, 0, 1000}, kFeedFast);
    MoveToPointP(Point{0, 0, 200}, kFeedFast);
    MotionFlush();
    EXPECT_EQ(traj.origin, Point{});
    EXPECT_EQ(motionDir, -1);
    EXPECT_EQ(s_points.back(), (Point{0, 0, 200}));
}

TEST_F(KtMotion, SlowMotionKeepsRealY)
{
    EXPECT_FALSE(SetSlowMotion(true));
    MoveToPoint(Point{0, 3000, 0}, kFeedFast);
    EXPECT_TRUE(SetSlowMotion(false));
    ASSERT_FALSE(s_points.empty());
    EXPECT_EQ(s_points.back(), (Point{0, 3000, 0}));
    for (const Point& p : s_points)
        EXPECT_LE(p.y, 3000);
    // Y held 8 times finer: the same move takes more setpoints than at full speed.
    const int slow = int(s_points.size());
    emulator_init();
    s_points.clear();
    MoveToPoint(Point{0, 3000, 0}, kFeedFast);
    EXPECT_GT(slow, int(s_points.size()));
}

TEST_F(KtMotion, AxisMoveKeepsTheOtherAxes)
{
    MoveToPoint(Point{2000, 1000, 500}, kFeedFast);
    AxisMoveToPoint(2, 0, kFeedMedium);
    EXPECT_EQ(s_points.back(), (Point{2000, 1000, 0}));
    AxisMoveToPoint(1, 0, kFeedMedium);
    EXPECT_EQ(s_points.back(), (Point{2000, 0, 0}));
}

TEST_F(KtMotion, ControlDiveReachesTheDepthInSteps)
{
    // Steps of 0.008 inch down and 0.004 back (52 and 26 counts): each pass
    // ends 26 counts deeper; the dive stops once the backed-off height
    // reaches 500 − 26, and ends 26 counts above it.
    controlDive(500, kFeedMedium);
    EXPECT_EQ(CurrentEncoder[2], 468);
    EXPECT_FALSE(traj.pending());
}

} // namespace ktmotiontests
