/*
 * Follows a move through the planner in stages. TrajProc turns a move with a feed in inches per
 * second into segments with a speed in counts per tick, TrajSegmentManager queues them from a pool
 * of 100, and RampBufferManager gives each tick its speed and laser power. ChunkRig stops after
 * the first stage by recording the segments, while MotionRig runs the whole chain and collects the
 * points that come out. Segment builds single segments for tests that need no queue. Most expected
 * numbers follow from 38400 counts per inch in X and 6580 in Y.
 */
#include "MotionRig.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

namespace {

// A free-standing segment from start to end.
struct Segment : TrajSegment {
    Segment(HB2::Point<float> from, HB2::Point<float> to, uint16_t withFlags = 0) { set(*this, from, to, withFlags); }
    static void set(TrajSegment& s, HB2::Point<float> start, HB2::Point<float> end, uint16_t flags);
};

void Segment::set(TrajSegment& s, HB2::Point<float> start, HB2::Point<float> end, uint16_t flags)
{
    s.start = start;
    s.end = end;
    HB2::Point<float> d{end.w - start.w, end.x - start.x, end.y - start.y, end.z - start.z};
    s.length = std::sqrt(d.w * d.w + d.x * d.x + d.y * d.y + d.z * d.z);
    // A segment without length keeps a zero direction; dividing would fill it with values that are
    // not numbers.
    if (s.length > 0)
        s.direction = {d.w / s.length, d.x / s.length, d.y / s.length, d.z / s.length};
    s.flags = flags;
}

TEST(TrajSegment, positionAlongAndPastTheEnd)
{
    Segment s({0, 0, 0, 0}, {0, 100, 0, 0});
    // Both arguments are changed by the call. Of the 105 asked for, 100 are used up and 5 are left
    // in d, the distance that reaches into the following segment.
    float d = 105, travelled = 0;
    EXPECT_EQ(s.positionAt(d, travelled), HB2::Point<float>(0, 100, 0, 0));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_FLOAT_EQ(travelled, 100);

    d = 30;
    travelled = 40; // counted from a point already 40 along
    EXPECT_EQ(s.positionAt(d, travelled), HB2::Point<float>(0, 70, 0, 0));
    EXPECT_EQ(d, 0);
    EXPECT_FLOAT_EQ(travelled, 70);
}

TEST(TrajSegment, zeroLengthStopIsItsEndEverywhere)
{
    // With no length to use up, the whole 12 stays in d. The stop flag shows only at the end
    // point, while 0x0004 holds anywhere on the segment.
    Segment s({0, 7, 8, 9}, {0, 7, 8, 9}, TrajSegment::FLAG_STOP | 0x0004);
    EXPECT_EQ(s.direction, HB2::Point<float>());
    float d = 12, travelled = 0;
    EXPECT_EQ(s.positionAt(d, travelled), s.end);
    EXPECT_FLOAT_EQ(d, 12);
    EXPECT_TRUE(s.isStop({0, 7, 8, 9}));
    EXPECT_FALSE(s.isStop({0, 7, 8, 9.5f}));
    EXPECT_EQ(s.flagsAt({0, 7, 8, 9}), TrajSegment::FLAG_STOP | 0x0004);
    EXPECT_EQ(s.flagsAt({0, 0, 0, 0}), 0x0004);
}

TEST(TrajSegmentManager, garbageCollectionReleasesOnlyTheUnreferencedHead)
{
    TrajSegmentManager m;
    m.enable(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m.addSegment({0, i * 100, 0, 0}, 0, {0, i * 100 + 100, 0, 0}, 0, 0, 60, false));
    EXPECT_EQ(m.poolAvailable(), 97u);
    TrajSegmentRef first = m.nextSegment(TrajSegmentRef::Null);
    TrajSegmentRef second = m.nextSegment(first);
    TrajSegmentRef third = m.nextSegment(second);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->start.x, 200.0f);
    EXPECT_FALSE(m.nextSegment(third)); // nothing more queued
    // Releases the first and third but keeps the second. Collection works from the head and halts
    // at the first segment still referenced, so it frees one (98) and the unreferenced third has
    // to wait. Once the second is let go, a single call frees both and the pool is back at 100.
    first.reset();
    third.reset();
    EXPECT_TRUE(m._garbageCollect());
    EXPECT_EQ(m.poolAvailable(), 98u);
    EXPECT_FALSE(m._garbageCollect()); // the referenced second holds the rest
    second.reset();
    EXPECT_TRUE(m._garbageCollect());
    EXPECT_EQ(m.poolAvailable(), 100u);
}

TEST(TrajSegmentManager, disabledManagerTakesNothing)
{
    TrajSegmentManager m;
    EXPECT_FALSE(m.addSegment({}, 0, {0, 1, 0, 0}, 0, 0, 60, true));
    EXPECT_EQ(m.poolAvailable(), 100u);
    // Returns the previous setting, so false here although the manager is now enabled.
    EXPECT_FALSE(m.enable(true));
    EXPECT_TRUE(m.addSegment({}, 0, {0, 1, 0, 0}, 0, 0, 60, true));
    m.clearToDo();
    EXPECT_EQ(m.poolAvailable(), 100u);
    EXPECT_FALSE(m.nextSegment(TrajSegmentRef::Null));
}

// Records the segments a move is cut into instead of planning them.
class RecordingTrajProc : public TrajProc {
public:
    using TrajProc::TrajProc;
    struct Queued {
        HB2::Point<int> start, end;
        unsigned short flags, maxVelocity;
    };
    bool addSegmentCore(HB2::Point<int> start, float, HB2::Point<int> end, float, unsigned short flags,
                        unsigned short maxVelocity, bool) override
    {
        queued.push_back({start, end, flags, maxVelocity});
        return true;
    }
    std::vector<Queued> queued;
};

// The order of the members matters: the buffer takes the consumer's address, the ramp the
// buffer's, and proc, which is given the rest, is built last and destroyed first.
struct ChunkRig {
    // A TrajProc that is not enabled refuses every segment.
    ChunkRig() { proc.enable({}); }
    CountingConsumer consumer;
    CircularBuffer<ServoPoint> buffer{64, &consumer};
    TrajSegmentManager segments;
    RampBufferManager ramp{&buffer};
    ServoDummy servo;
    RecordingTrajProc proc{&ramp, &segments, &buffer, &servo};
};

TEST(TrajProc, longMovesAreCutIntoBoundedSegments)
{
    struct Case {
        const char* label;
        float inches;
        uint16_t flags;
        std::vector<int> lengths;
    };
    // Pieces are at most 19200 counts, half an inch in X. For 3.2 inches, 122880 counts, five full
    // pieces take 96000 and the remaining 26880 is halved into 13440 twice, which avoids a very
    // short last piece. For 0.75 inch the 28800 counts are halved at once.
    const Case cases[] = {
        {"2 inches: two fixed, then the rest halved", 2.0f, 0x1000, {19200, 19200, 19200, 19200}},
        {"0.75 inch: halved", 0.75f, 0x1000, {14400, 14400}},
        {"half an inch: one", 0.5f, 0, {19200}},
        {"3.2 inches: five fixed, then the rest halved", 3.2f, 0x0002, {19200, 19200, 19200, 19200, 19200, 13440, 13440}},
    };
    for (const Case& c : cases) {
        ChunkRig rig;
        HB2::Point<int> end = MotionRig::counts(0, c.inches, 0, 0);
        EXPECT_TRUE(rig.proc.addSegment({}, 0, end, 0, c.flags, 2.0f)) << c.label;
        ASSERT_EQ(rig.proc.queued.size(), c.lengths.size()) << c.label;
        int at = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const auto& q = rig.proc.queued[i];
            EXPECT_EQ(q.start.x, at) << c.label << " " << i;
            EXPECT_EQ(q.end.x - q.start.x, c.lengths[i]) << c.label << " " << i;
            bool last = i + 1 == c.lengths.size();
            // The stop bit 0x1000 may sit on the last piece alone, or the head would halt at each
            // cut; other flags such as 0x0002 go on all pieces.
            EXPECT_EQ(q.flags, last ? c.flags : uint16_t(c.flags & ~0x1000)) << c.label << " " << i;
            EXPECT_EQ(q.maxVelocity, 60) << c.label;
            at = q.end.x;
        }
        EXPECT_EQ(at, end.x) << c.label;
        EXPECT_EQ(rig.proc.endPoint(), end) << c.label;
    }
}

// A feed becomes a speed in counts per tick without an undefined cast: past
// the top speed it runs at the axis's limit, below a count per tick at one,
// and one that is no number plans no speed; a direction with a component
// near zero caps nothing.
TEST(TrajProc, feedsOfEverySizePlanADefinedSpeed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float feed;
        HB2::Point<int> end;
        unsigned short maxVelocity;
        const char* label;
    };
    // At 1000 ticks a second 2 in/s is 76.8 counts per tick, cut to X's limit of 60; 0.02 in/s is
    // 0.768 and is raised to 1; 1 in/s is 38.4 and gives 38. In the last row Y moves one count in
    // 9600, and dividing its limit by so small a share must not disturb the result.
    const Case cases[] = {
        {2.0f, {0, 9600, 0, 0}, 60, "2 in/s: X's limit"},
        {1e22f, {0, 9600, 0, 0}, 60, "far past the top speed"},
        {inf, {0, 9600, 0, 0}, 60, "infinite"},
        {nan, {0, 9600, 0, 0}, 0, "no number"},
        {0.02f, {0, 9600, 0, 0}, 1, "below a count per tick"},
        {1.0f, {0, 9600, 1, 0}, 38, "a component of one count"},
    };
    for (const Case& c : cases) {
        ChunkRig rig;
        EXPECT_TRUE(rig.proc.addSegment({}, 0, c.end, 0, 0, c.feed)) << c.label;
        ASSERT_EQ(rig.proc.queued.size(), 1u) << c.label;
        EXPECT_EQ(rig.proc.queued[0].maxVelocity, c.maxVelocity) << c.label;
    }
}

TEST(TrajProc, zeroLengthMovesQueueOnlyAStop)
{
    ChunkRig rig;
    HB2::Point<int> here{0, 500, 20, 0};
    EXPECT_TRUE(rig.proc.addSegment(here, 0, here, 0, 0, 2.0f));
    // The call succeeds but queues nothing; with the stop flag the same move must go through, as
    // it carries the stop.
    EXPECT_TRUE(rig.proc.queued.empty());
    EXPECT_TRUE(rig.proc.addSegment(here, 0, here, 0, TrajSegment::FLAG_STOP, 0));
    ASSERT_EQ(rig.proc.queued.size(), 1u);
    EXPECT_EQ(rig.proc.queued[0].start, rig.proc.queued[0].end);
    EXPECT_EQ(rig.proc.queued[0].flags, TrajSegment::FLAG_STOP);

    rig.proc.disable();
    EXPECT_FALSE(rig.proc.addSegment(here, 0, {0, 900, 20, 0}, 0, 0, 2.0f));
}

TEST(TrajProc, flushWithoutMotionIsFatal)
{
    ChunkRig rig;
    // The first fatal message is kept in static state, so one left by an earlier test would hide
    // the one expected here.
    Debug::resetFatal();
    EXPECT_TRUE(rig.proc.flush());
    rig.proc.halt();
    EXPECT_FALSE(rig.proc.flush());
    EXPECT_EQ(Debug::firstFatal(), "TrajProc::flush() flush w/o motion");
}

TEST(TrajProc, limitsAreNormalizedToTheFinestAxis)
{
    ChunkRig rig;
    const HB2::Point<float>& a = rig.ramp.accelLimits();
    const HB2::Point<float>& v = rig.ramp.velocityLimits();
    // Speeds and accelerations are expressed in X counts. One Y count is 38400 / 6580 = 5.836 of
    // them, so Y's 350.15 is 60 of its own counts per tick, and the 11.67 is 2.
    EXPECT_FLOAT_EQ(a.x, 3.0f);
    EXPECT_NEAR(a.y, 11.67f, 0.01f);
    EXPECT_NEAR(a.z, 11.67f, 0.01f);
    EXPECT_FLOAT_EQ(v.x, 60.0f);
    EXPECT_NEAR(v.y, 350.15f, 0.01f);
    EXPECT_NEAR(v.z, 175.08f, 0.01f);
    EXPECT_FLOAT_EQ(TrajProc::_maxChunkLen, 19200.0f);
}

TEST(TrajProc, loadThresholdsAreFormedWithoutOverflow)
{
    ChunkRig rig;
    // 6580 counts per inch: 6580^2 / 111111, / 27778 and / 10000.
    EXPECT_EQ(rig.proc.yThresholds()[0], 389u);
    EXPECT_EQ(rig.proc.yThresholds()[1], 1558u);
    EXPECT_EQ(rig.proc.yThresholds()[2], 4329u);
    EXPECT_EQ(rig.proc.xThresholds()[0], 13271u);
    EXPECT_NEAR(double(rig.proc.xThresholds()[2]), 38400.0 * 38400.0 / 10000.0, 1.0);
}

TEST(TrajProc, throttleLowersTheSpeedWhenTheAxesLag)
{
    ChunkRig rig;
    EXPECT_EQ(rig.ramp.throttle(), 1.0f);
    // A steady Y lag of 0.01 inch (66 counts) for 100 ticks.
    for (int i = 0; i < 101; ++i)
        rig.proc.throttle({0, 0, 1000, 0}, {0, 0, 934, 0}, 0);
    EXPECT_FLOAT_EQ(rig.ramp.throttle(), 0.7f);
    EXPECT_FLOAT_EQ(rig.proc.minThrottle(), 0.7f);
    EXPECT_NEAR(rig.proc.peakDeficit(), 0.3f, 1e-5f);
}

TEST(RampBufferManager, transitionLimitsAtCorners)
{
    ChunkRig rig;
    Segment x({0, 0, 0, 0}, {0, 1000, 0, 0});
    Segment y({0, 1000, 0, 0}, {0, 1000, 1000, 0});
    Segment x2({0, 1000, 0, 0}, {0, 2000, 0, 0});
    x.maxVelocity = x2.maxVelocity = 60;
    y.maxVelocity = 76;
    // The corner speed matches the one-tick speed change allowed to the axis that starts moving:
    // 11.67 going into Y, 3 going into X. In a straight line there is no such jump and the
    // segments' own 60 holds.
    EXPECT_NEAR(rig.ramp.computeVLimitAtTransition(x, y), 11.67f, 0.01f);
    EXPECT_FLOAT_EQ(rig.ramp.computeVLimitAtTransition(y, x2), 3.0f);
    EXPECT_FLOAT_EQ(rig.ramp.computeVLimitAtTransition(x, x2), 60.0f); // straight on
}

TEST(RampBufferManager, newVelocityLevels)
{
    struct Case {
        float v, a, c, d, expected;
    };
    // The columns are speed, acceleration per tick, target speed and distance left. Braking from
    // 60 to 3 at 3 per tick takes (3600 - 9) / 6 = 598.5 counts: with 1000 left the speed is held,
    // but with 600 another tick at 60 would overshoot, so it drops to 57. In the last row 2 - 3
    // would be negative and is lifted to 1, so the head still reaches its end.
    const Case cases[] = {
        {0, 3, 60, 0, 3},      // from rest
        {58, 3, 60, 0, 60},    // up to the cap
        {60, 3, 60, 0, 60},    // cruising
        {60, 3, 3, 1000, 60},  // far from the target: hold
        {60, 3, 3, 600, 57},   // on the braking curve: brake
        {2, 3, 0, 0, 1},       // never below 1
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RampBufferManager::calcNewVLevel(c.v, c.a, c.c, c.d), c.expected)
            << c.v << " " << c.c << " " << c.d;
}

TEST(RampBufferManager, lookAheadCoversAStopFromFullSpeed)
{
    MotionRig rig;
    rig.motion.moveToPoint(MotionRig::counts(0, 1, 0, 0), 2.0f, Motion::FLUSH_NONE);
    // Braking from 60 at 3 per tick needs 20 ticks, which the 32 items held back cover.
    EXPECT_EQ(rig.ramp.lookAhead(), 32u);
    EXPECT_EQ(rig.ramp.count(), 32u); // kept back while the motion goes on
    EXPECT_FALSE(rig.ramp.isMotionComplete());
    rig.motion.flush(Motion::FLUSH_WAIT);
    EXPECT_EQ(rig.ramp.count(), 0u);
    EXPECT_EQ(rig.ramp.rampItemPoolAvailable(), RampBufferItemPool::SIZE);
    // Reading the throttle has a side effect here: the first read after the stop gives 0 and the
    // next gives 1, so these two lines cannot be swapped or repeated.
    EXPECT_EQ(rig.ramp.throttle(), 0.0f); // reset by the stop, once
    EXPECT_EQ(rig.ramp.throttle(), 1.0f);
}

TEST(RampBufferManager, laserPowerFollowsTheSegmentAndTheSpeed)
{
    MotionRig rig;
    rig.motion.moveToPoint(MotionRig::counts(0, 1, 0, 0), 0.8f, 2.0f, Motion::FLUSH_WAIT);
    const auto& p = rig.consumer.points;
    // At the full 60 counts per tick an inch takes 640 ticks, so fewer than 600 points would mean
    // a lost part of the move.
    ASSERT_GT(p.size(), 600u);
    // Mid-way at full speed: half the ramp from 0 to 0.8.
    const ServoPoint& mid = p[p.size() / 2];
    EXPECT_NEAR(mid.power, 0.8f * float(mid.pos.x) / 38400.0f, 0.001f);
    // Slowed to a twentieth of the speed in the first tick.
    EXPECT_NEAR(p[1].power, 0.8f * 3.0f / 38400.0f * (3.0f / 60.0f), 1e-6f);
}

} // namespace
