/*
 * Sends moves through the whole motion stack and judges it by the servo points that come out:
 * their number, position, velocity and flags. Each test builds a MotionRig, queues moves, and
 * flushes to bring the plan to rest; the rig's consumer keeps the points. Positions are in each
 * axis's own counts, while velocities are in normalized counts per 1 ms tick, 38,400 to the inch
 * on every axis. The fatal counter and the wait watch are shared by the process, and building a
 * rig resets both.
 */
#include "MotionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Counts per inch for comparing positions; velocities use the X scale on both axes.
constexpr int X_INCH = 38400;
constexpr int Y_INCH = 6580;

// The emitted points of one move from rest.
std::vector<ServoPoint> singleMove(HB2::Point<int> to, float speed)
{
    MotionRig rig;
    // Queued without a flush, then flushed with a wait, so the list ends with the point at rest.
    // The points are returned by value because the rig ends here.
    rig.motion.moveToPoint(to, speed, Motion::FLUSH_NONE);
    rig.motion.flush(Motion::FLUSH_WAIT);
    EXPECT_FALSE(OSCore::runawayWait());
    EXPECT_EQ(Debug::fatalCount(), 0u);
    return rig.consumer.points;
}

float maxVelocity(const std::vector<ServoPoint>& points)
{
    // An empty list gives 0, which matches none of the expected cruise speeds.
    float v = 0;
    for (const ServoPoint& p : points)
        v = std::max(v, p.velocity);
    return v;
}

TEST(Motion, oneInchAlongXRampsAtThreeAndCruisesAtTheAxisLimit)
{
    // 76 counts per tick asked, held to 60: 19 ticks up, 621 at 60, 19 down,
    // plus the start point and a few ticks of final approach.
    std::vector<ServoPoint> points = singleMove(MotionRig::counts(0, 1, 0, 0), 2.0f);
    // The ramps cover 2 x 3 x (1 + ... + 19) = 1140 counts, leaving 37,260, or 621 ticks at 60. An
    // ASSERT, because the loop below reads up to index 20.
    ASSERT_GE(points.size(), 659u);
    EXPECT_LE(points.size(), 663u);

    // Point 0 is the start, so tick i has gained i steps of 3; the 20th reaches 60.
    for (int i = 1; i <= 20; ++i)
        EXPECT_FLOAT_EQ(points[i].velocity, 3.0f * float(i)) << i;
    EXPECT_EQ(maxVelocity(points), 60.0f);

    const ServoPoint& last = points.back();
    EXPECT_EQ(last.pos, HB2::Point<int>(0, X_INCH, 0, 0));
    EXPECT_EQ(last.flags, ServoPoint::FLAG_STOP);
    // Between neighbours the position never goes back or moves more than the cruise speed, and the
    // velocity never changes by more than one ramp step. The last point is left out of the flag
    // check because it carries the stop.
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_LE(std::abs(points[i].pos.x - points[i - 1].pos.x), 60) << i;
        EXPECT_LE(std::fabs(points[i].velocity - points[i - 1].velocity), 3.0f + 1e-4f) << i;
        EXPECT_GE(points[i].pos.x, points[i - 1].pos.x) << i;
        if (i + 1 < points.size()) {
            EXPECT_EQ(points[i].flags, 0) << i;
        }
    }
}

TEST(Motion, oneInchAlongYRunsAtTheAskedSpeed)
{
    // 2 in/s is 76.8 normalized counts per tick, cut to 76. At that speed 38,400 counts take about
    // 505 ticks, and the ramps add a few more.
    std::vector<ServoPoint> points = singleMove(MotionRig::counts(0, 0, 1, 0), 2.0f);
    // 38,400 normalized counts at 76 per tick, 6 ramp ticks each way.
    EXPECT_GE(points.size(), 510u);
    EXPECT_LE(points.size(), 516u);
    EXPECT_EQ(maxVelocity(points), 76.0f);
    EXPECT_EQ(points.back().flags, ServoPoint::FLAG_STOP);
    // One count of tolerance, since the way back from normalized to Y counts truncates.
    EXPECT_NEAR(points.back().pos.y, Y_INCH, 1);
    EXPECT_EQ(points.back().pos.x, 0);
}

TEST(Motion, speedsAreCappedBeforeAndByTheAxisLimits)
{
    struct Case {
        const char* label;
        HB2::Point<float> to;
        float speed;
        float cruise;
    };
    // 10 in/s asks for 384 normalized counts per tick, more than any of the three axes may do. X
    // ends at the same 60 as it does when asked for 2 in/s.
    const Case cases[] = {
        {"Z at 10 in/s: the Z limit", {0, 0, 0, 1}, 10.0f, 175.0f},
        {"Y at 10 in/s: 350, not 384", {0, 0, 1, 0}, 10.0f, 350.0f},
        {"X at 10 in/s: the X limit", {0, 1, 0, 0}, 10.0f, 60.0f},
    };
    for (const Case& c : cases) {
        std::vector<ServoPoint> points = singleMove(MotionRig::counts(c.to.w, c.to.x, c.to.y, c.to.z), c.speed);
        EXPECT_EQ(maxVelocity(points), c.cruise) << c.label;
    }
}

struct SquareRun {
    std::vector<ServoPoint> points;
    unsigned long count = 0;
};

SquareRun square(bool flushEachCorner)
{
    MotionRig rig;
    const HB2::Point<int> corners[] = {MotionRig::counts(0, 1, 0, 0), MotionRig::counts(0, 1, 1, 0),
                                       MotionRig::counts(0, 0, 1, 0), MotionRig::counts(0, 0, 0, 0)};
    // With a flush at each corner the head stops four times; without one the planner can see the
    // next side and carry speed into it.
    for (const auto& corner : corners)
        rig.motion.moveToPoint(corner, 2.0f, flushEachCorner ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
    // Needed by the run without corner flushes, which has not been brought to rest yet.
    rig.motion.flush(Motion::FLUSH_WAIT);
    EXPECT_FALSE(OSCore::runawayWait());
    EXPECT_EQ(Debug::fatalCount(), 0u);
    return {rig.consumer.points, rig.consumer.count};
}

TEST(Motion, squareFlushedAtEachCornerTakesItsFourMoves)
{
    // The sides back to the origin are expected to take as many points as the sides going out, so
    // two lengths are enough.
    size_t sides = 2 * singleMove(MotionRig::counts(0, 1, 0, 0), 2.0f).size() +
                   2 * singleMove(MotionRig::counts(0, 0, 1, 0), 2.0f).size();
    SquareRun run = square(true);
    // The final flush finds the head at rest and adds its one resting point.
    EXPECT_EQ(run.count, sides + 1);
    // Four corners and the resting point of the final flush.
    EXPECT_EQ(std::count_if(run.points.begin(), run.points.end(),
                            [](const ServoPoint& p) { return p.flags & ServoPoint::FLAG_STOP; }),
              5);
}

TEST(Motion, squareFlushedOnceSlowsOnlyAtItsCorners)
{
    SquareRun stopping = square(true);
    SquareRun flowing = square(false);
    // The flowing path must save time against the stopping one, yet cannot beat cruise speed:
    // 38,400/60 = 640 ticks for an X side and 38,400/76 = 505 for a Y side.
    EXPECT_LT(flowing.count, stopping.count);
    // Not shorter than the sides at cruise speed: 2 x 640 + 2 x 505 ms.
    EXPECT_GE(flowing.count, 2290u);
    EXPECT_EQ(flowing.points.back().flags, ServoPoint::FLAG_STOP);
    EXPECT_EQ(flowing.points.back().pos, HB2::Point<int>());

    // The ticks that reach the X-to-Y corner, then the Y-to-X corner.
    const auto& p = flowing.points;
    auto xToY = std::find_if(p.begin(), p.end(), [](const ServoPoint& s) { return s.pos.x >= X_INCH; });
    ASSERT_NE(xToY, p.end());
    EXPECT_LE(xToY->velocity, 11.68f);
    EXPECT_GT(xToY->velocity, 3.0f); // slowed, not stopped
    // The search goes on from the first corner, and accepts one count short of the inch because of
    // truncation on Y.
    auto yToX = std::find_if(xToY, p.end(), [](const ServoPoint& s) { return s.pos.y >= Y_INCH - 1; });
    ASSERT_NE(yToX, p.end());
    // The next side runs along X, so the head may enter it with no more than one X ramp step, 3
    // per tick.
    EXPECT_LE(yToX->velocity, 3.0f + 1e-4f);
    // The stop flag belongs to the last point alone; one at a corner would mean the planner had
    // stopped there.
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_EQ(p[i].flags & ServoPoint::FLAG_STOP, i + 1 == p.size() ? ServoPoint::FLAG_STOP : 0) << i;
}

TEST(Motion, plannersInOneProcessDoNotShareTheirPoints)
{
    // Measured first as the reference, by a rig that is gone before the other two are built.
    size_t alone = singleMove(MotionRig::counts(0, 1, 0, 0), 2.0f).size();
    MotionRig a;
    MotionRig b;
    a.motion.moveToPoint(MotionRig::counts(0, 1, 0, 0), 2.0f, Motion::FLUSH_NONE);
    // B runs to its end while A's move is still unfinished. If they shared a plan or a buffer, A
    // would end with another number of points or with some Y movement.
    b.motion.moveToPoint(MotionRig::counts(0, 0, 1, 0), 2.0f, Motion::FLUSH_WAIT);
    a.motion.flush(Motion::FLUSH_WAIT);
    EXPECT_EQ(a.consumer.points.size(), alone);
    EXPECT_EQ(a.consumer.points.back().pos, HB2::Point<int>(0, X_INCH, 0, 0));
    for (const ServoPoint& p : a.consumer.points)
        EXPECT_EQ(p.pos.y, 0);
}

TEST(Motion, pauseHoldsOnOnePointAndResumeGoesOnFromIt)
{
    MotionRig rig;
    // Ten inches, so that the plan is still far from its end when the pause comes.
    const int end = 10 * X_INCH;
    rig.motion.moveToPoint(MotionRig::counts(0, 10, 0, 0), 2.0f, Motion::FLUSH_NONE);
    size_t before = rig.consumer.points.size();
    rig.motion.pause();
    EXPECT_TRUE(rig.motion.isPaused());
    // A reference to the live list, which keeps growing during resume and flush; places in it are
    // therefore kept as indexes.
    const auto& p = rig.consumer.points;
    ASSERT_GT(p.size(), before);
    EXPECT_EQ(p.back().flags, ServoPoint::FLAG_PAUSE);
    EXPECT_LT(p.back().pos.x, end);
    // The index of the pause point, from which the motion must continue.
    size_t held = p.size() - 1;
    // Reads the point before the pause as well, so the move must already have emitted at least
    // one.
    for (size_t i = before; i < p.size(); ++i)
        EXPECT_LE(p[i].velocity, p[i - 1].velocity + 1e-4f) << i; // braking only

    rig.motion.resume();
    EXPECT_FALSE(rig.motion.isPaused());
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 1);
    ASSERT_GT(p.size(), held + 1);
    EXPECT_GE(p[held + 1].pos.x, p[held].pos.x);
    EXPECT_LE(p[held + 1].velocity - p[held].velocity, 3.0f + 1e-4f);
    // Starting again follows the normal ramp: no jump in velocity at the seam or later.
    for (size_t i = held + 1; i < p.size(); ++i)
        EXPECT_LE(std::fabs(p[i].velocity - p[i - 1].velocity), 3.0f + 1e-4f) << i;
    EXPECT_EQ(p.back().pos.x, end);
    EXPECT_EQ(p.back().flags, ServoPoint::FLAG_STOP);
    // The pause is marked once; resuming does not emit a second marked point.
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const ServoPoint& s) { return s.flags & ServoPoint::FLAG_PAUSE; }),
              1);
    EXPECT_FALSE(OSCore::runawayWait());
}

TEST(Motion, haltWhilePausedDropsThePlanAtOnce)
{
    MotionRig rig;
    rig.motion.moveToPoint(MotionRig::counts(0, 10, 0, 0), 2.0f, Motion::FLUSH_NONE);
    rig.motion.pause();
    size_t emitted = rig.consumer.points.size();
    // The head already rests at the pause point, so there is nothing to brake: the ramps are
    // dropped and no point is added.
    rig.motion.halt(false);
    EXPECT_EQ(rig.ramp.count(), 0u);
    EXPECT_TRUE(rig.ramp.isMotionComplete());
    EXPECT_EQ(rig.consumer.points.size(), emitted); // nothing more moved
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 0);
    EXPECT_FALSE(OSCore::runawayWait());
}

TEST(Motion, haltWhileMovingBrakesToRestFirst)
{
    MotionRig rig;
    rig.motion.moveToPoint(MotionRig::counts(0, 10, 0, 0), 2.0f, Motion::FLUSH_NONE);
    size_t before = rig.consumer.points.size();
    // Waits for the braking ramp, so the points down to the stop are in the list when it returns.
    rig.motion.halt(true);
    const auto& p = rig.consumer.points;
    ASSERT_GT(p.size(), before);
    for (size_t i = before; i < p.size(); ++i)
        EXPECT_LE(std::fabs(p[i].velocity - p[i - 1].velocity), 3.0f + 1e-4f) << i;
    EXPECT_EQ(p.back().flags, ServoPoint::FLAG_STOP);
    EXPECT_LT(p.back().pos.x, 10 * X_INCH);
    EXPECT_FALSE(rig.motion.isEnabled());
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 0);

    // Re-enabled where the head came to rest.
    rig.motion.enable(true);
    // The planner starts again from where the head stopped, not from the abandoned ten-inch
    // target. A stale target here would put the next move in the wrong place.
    EXPECT_EQ(rig.motion.endingPosition(), p.back().pos);
    rig.motion.moveToPoint(MotionRig::counts(0, 0, 0, 0), 2.0f, Motion::FLUSH_WAIT);
    EXPECT_EQ(p.back().pos, HB2::Point<int>());
    EXPECT_EQ(Debug::fatalCount(), 0u);
    EXPECT_FALSE(OSCore::runawayWait());
}

TEST(Motion, haltWithoutWaitStopsFlushesUntilEnabled)
{
    MotionRig rig;
    rig.motion.moveToPoint(MotionRig::counts(0, 10, 0, 0), 2.0f, Motion::FLUSH_NONE);
    rig.motion.halt(false);
    // Until motion is enabled again, both kinds of flush answer 0.
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 0);
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_NO_WAIT), 0);
    rig.motion.enable(true); // finishes the controlled stop first
    EXPECT_EQ(rig.consumer.points.back().flags, ServoPoint::FLAG_STOP);
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 1);
    EXPECT_FALSE(OSCore::runawayWait());
}

TEST(Motion, disabledMotionRefusesMovesWithAFatalMessage)
{
    MotionRig rig;
    // Switched off before any move, so every count below starts from zero.
    rig.motion.enable(false);
    EXPECT_FALSE(rig.motion.moveToPoint(MotionRig::counts(0, 1, 0, 0), 2.0f, Motion::FLUSH_WAIT));
    EXPECT_EQ(Debug::fatalCount(), 1u);
    EXPECT_EQ(Debug::firstFatal(), "Motion::moveToPoint() motion disabled");
    EXPECT_EQ(rig.consumer.count, 0u);
    // The refused move leaves nothing queued that could run once motion is enabled again.
    EXPECT_FALSE(rig.segments.hasToDo());
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 0);
}

TEST(Motion, flushModes)
{
    MotionRig rig;
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_NONE), 0);
    EXPECT_EQ(rig.consumer.count, 0u);
    rig.motion.moveToPoint(MotionRig::counts(0, 0.5f, 0, 0), 2.0f, Motion::FLUSH_NONE);
    // Points may already have been emitted, but without a flush the move is not brought to its
    // final stop.
    EXPECT_NE(rig.consumer.points.back().flags, ServoPoint::FLAG_STOP);
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_NO_WAIT), 1);
    // The count restarts with each point taken, so zero means that nothing waited after the last
    // one.
    EXPECT_EQ(OSCore::idlePolls(), 0u);
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT), 1);
    EXPECT_EQ(rig.consumer.points.back().flags, ServoPoint::FLAG_STOP);
    EXPECT_TRUE(rig.proc.isMotionComplete());
    EXPECT_FALSE(rig.motion.inMotion());
    // The servo follows the emitted points and ends at 19,200 X counts, half an inch.
    EXPECT_EQ(rig.servo.currentPosition(), MotionRig::counts(0, 0.5f, 0, 0));
}

TEST(Motion, servoSettingsExistForXYZOnly)
{
    MotionRig rig;
    // W has no servo, so the value is dropped and reads back as 0, while X keeps its default of
    // 100.
    rig.motion.setLimitPercent(AXIS_W, 50);
    EXPECT_EQ(rig.motion.limitPercent(AXIS_W), 0u);
    EXPECT_EQ(rig.motion.limitPercent(AXIS_X), 100u);
    EXPECT_FALSE(rig.motion.isAxisEnabled(AXIS_W));
    EXPECT_TRUE(rig.motion.isAxisEnabled(AXIS_Z));

    // The sign alone is kept: -7 becomes -1, 5 becomes 1 and 0 stays 0.
    const int directions[][2] = {{-7, -1}, {5, 1}, {0, 0}};
    for (const auto& d : directions) {
        rig.motion.setBacklashDirection(AXIS_X, d[0]);
        EXPECT_EQ(rig.motion.backlashDirection(AXIS_X), d[1]) << d[0];
    }
    EXPECT_EQ(rig.motion.backlash(), HB2::Point<int>());

    // The servo position is set only while motion is off.
    EXPECT_FALSE(rig.motion.setCurrentServoPosition(AXIS_X, 99));
    rig.motion.enable(false);
    EXPECT_TRUE(rig.motion.setCurrentServoPosition(AXIS_X, 99));
    EXPECT_EQ(rig.motion.currentServoPosition().x, 99);
    rig.motion.enable(true);
    // Enabling takes the servo's position as the planner's starting point, so the 99 set while off
    // shows up here.
    EXPECT_EQ(rig.motion.endingPosition().x, 99);
}

TEST(Motion, loadStatisticsStayAtRestUnderEmulation)
{
    // A Motion without setup() has to answer with neutral values.
    Motion none;
    EXPECT_EQ(none.highLoadAxis(), 0);
    EXPECT_EQ(none.minThrottle(), 1.0f);
    EXPECT_EQ(none.avgThrottle(), 1.0f);
    EXPECT_EQ(none.peakDeficit(), 0.0f);
    MotionRig rig;
    singleMove(MotionRig::counts(0, 1, 0, 0), 2.0f);
    EXPECT_EQ(rig.motion.finalizeLoadStats(), 0);
    // Preset to 1, so a zero sum shows that all three entries were written.
    unsigned ms[3] = {1, 1, 1};
    unsigned char pct[3] = {1, 1, 1};
    rig.motion.longestExcursions(ms, pct);
    EXPECT_EQ(ms[0] + ms[1] + ms[2], 0u);
}

} // namespace
