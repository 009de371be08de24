/*
 * Checks how a bit turns cutting depth into feed velocity, and how its settings are packed into a
 * BitDefType. The feed tests fill the description, call init to derive a working schedule for a
 * carve type and quality, then ask for velocities through _calcVel or through velocity, which
 * keeps its last answer in a cache shared by the process. The schedule is separate from the
 * description's tables, so a test that swaps a table calls init again. The closing test replays
 * calls through Bit::VectorFeed, where skipped calls must leave the same state as answered ones.
 */
#include "bits/Bit.h"
#include "bits/BitDefType.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Takes up to three set points as depth and velocity pairs, shallowest first. Trailing pairs of 0,
// 0 are unused points, not a feed of 0: the velocity of the last real point holds below it.
Bit::VelTable table(float d0, float v0, float d1, float v1, float d2, float v2)
{
    return Bit::VelTable{d0, v0, d1, v1, d2, v2};
}

} // namespace

TEST(BitFeed, InterpolatesByDepth)
{
    Bit bit;
    bit.description.maxDepth = 1.0f;
    bit.description.carve[QUALITY_OPTIMAL].vel = table(0, 2.0f, 0.25f, 1.0f, 0, 0);
    bit.init(BIT_CARVE_RASTER, 0, QUALITY_OPTIMAL);
    struct Case {
        float depth, velocity;
    };
    // Between two points the velocity is linear: 0.125 is halfway from 0 to 0.25, so it gives 1.5,
    // halfway from 2.0 to 1.0. At 0.5, past the last point, 1.0 holds.
    for (const Case& c : {Case{0, 2.0f}, Case{0.125f, 1.5f}, Case{0.25f, 1.0f}, Case{0.5f, 1.0f}})
        EXPECT_FLOAT_EQ(bit._calcVel(c.depth, 0), c.velocity) << c.depth;

    bit.description.carve[QUALITY_OPTIMAL].vel = table(0.1f, 2.0f, 0.3f, 1.0f, 0, 0);
    bit.init(BIT_CARVE_RASTER, 0, QUALITY_OPTIMAL);
    EXPECT_FLOAT_EQ(bit._calcVel(0.05f, 0), 2.0f); // above the first point
    EXPECT_FLOAT_EQ(bit._calcVel(0.2f, 0), 1.5f);

    // Three set points: beyond the last one, on towards its own velocity.
    bit.description.carve[QUALITY_OPTIMAL].vel = table(0.1f, 3.0f, 0.3f, 2.0f, 0.5f, 1.0f);
    bit.init(BIT_CARVE_RASTER, 0, QUALITY_OPTIMAL);
    // Halfway between the second and third points, so halfway from 2.0 to 1.0.
    EXPECT_FLOAT_EQ(bit._calcVel(0.4f, 0), 1.5f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.9f, 0), 1.0f);
    EXPECT_FLOAT_EQ(bit._calcVel(std::nanf(""), 0), 1.0f); // not a number counts as the maximum depth
}

TEST(BitFeed, RelativeOriginOnlyForRelativeBits)
{
    Bit bit;
    bit.description.maxDepth = 1.0f;
    bit.description.carve[QUALITY_DRAFT].vel = table(0, 2.0f, 0.25f, 1.0f, 0, 0);
    bit.init(BIT_CARVE_RASTER, 0, QUALITY_DRAFT);
    bit.setRelativeOrigin(true, 0.2f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.25f, 0), 1.0f); // absolute bit: origin stays 0
    bit.description.velocityMode = 1;
    // The origin has to be set again after the mode changes, because the call above left it at 0.
    bit.setRelativeOrigin(true, 0.2f);
    // 0.325 less the origin 0.2 is 0.125, halfway to the point at 0.25. A depth of 0.1 would come
    // out negative and counts as 0, which gives 2.0.
    EXPECT_FLOAT_EQ(bit._calcVel(0.325f, 0), 1.5f); // counts from 0.2
    EXPECT_FLOAT_EQ(bit._calcVel(0.1f, 0), 2.0f);   // never above the origin
}

TEST(BitFeed, RasterLimitIsLogged)
{
    Bit bit;
    bit.description.maxDepth = 1;
    bit.description.carve[QUALITY_GOOD].vel = table(0, 20.0f, 0.2f, 16.5f, 0.4f, 8.0f);
    LogCapture log;
    bit.init(BIT_CARVE_RASTER, 128, QUALITY_GOOD);
    ASSERT_NE(bit.workingSchedule(), nullptr);
    // Velocities above the limit of 16 are lowered to it one by one, while 8.0 is already below
    // and stays. Each lowered velocity logs one line, hence the two lines expected.
    EXPECT_FLOAT_EQ(bit.workingSchedule()->vel0, 16.0f);
    EXPECT_FLOAT_EQ(bit.workingSchedule()->vel1, 16.0f);
    EXPECT_FLOAT_EQ(bit.workingSchedule()->vel2, 8.0f);
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.contains("*** limited velocity: was 20.000000, now 16.000000"));
    EXPECT_TRUE(log.contains("*** limited velocity: was 16.500000, now 16.000000"));
    EXPECT_FLOAT_EQ(bit.description.carve[QUALITY_GOOD].vel.vel0, 20.0f) << "the bit's own table stays";

    Bit laser;
    laser.description.toolType = Bit::Laser;
    laser.description.diameter = 0.01f;
    laser.description.carve[QUALITY_DRAFT].stepover = 50;
    laser.description.carve[QUALITY_DRAFT].vel = table(0, 12.0f, 0, 0, 0, 0);
    laser.init(BIT_CARVE_RASTER, 128, QUALITY_DRAFT);
    // The expected 5.0 agrees with a step of 50% of 0.01, which is 0.005, times the 1000 points
    // per second of maxPointsPerSec.
    EXPECT_FLOAT_EQ(laser.workingSchedule()->vel0, 5.0f);
}

TEST(BitFeed, CleanPassAndItsOverride)
{
    Bit bit;
    bit.description.maxDepth = 0.75f;
    bit.description.cleanVel = 0.5f;
    bit.description.cleanDepth = 0.1f;
    bit.description.vectorVel = table(0, 1.0f, 0, 0, 0, 0);
    bit.init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    // The clean pass covers the last cleanDepth above the bottom, here 0.65 to 0.75, so 0.6 still
    // runs at the vector velocity and 0.7 at cleanVel. With 0.4 passed as the bottom, the band
    // becomes 0.3 to 0.4.
    EXPECT_FLOAT_EQ(bit._calcVel(0.6f, 0), 1.0f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.7f, 0), 0.5f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.35f, 0.4f), 0.5f); // a shallower bottom moves the band up
    // While the override is on, its velocity applies at every depth tried, even at 0, outside the
    // clean band. Switching it off brings the schedule back without another init.
    bit.overrideCleanPass(true, 0.3f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.0f, 0), 0.3f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.7f, 0), 0.3f);
    bit.overrideCleanPass(false, 0.3f);
    EXPECT_FLOAT_EQ(bit._calcVel(0.0f, 0), 1.0f);

    // Raster carving has no clean pass.
    bit.description.carve[QUALITY_BEST].vel = table(0, 2.0f, 0, 0, 0, 0);
    bit.init(BIT_CARVE_RASTER, 0, QUALITY_BEST);
    EXPECT_FLOAT_EQ(bit._calcVel(0.7f, 0), 2.0f);

    Bit noClean;
    noClean.description.maxDepth = 0.75f;
    noClean.description.cleanVel = 0.5f;
    noClean.description.vectorVel = table(0, 1.0f, 0, 0, 0, 0);
    noClean.init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    // With no cleanDepth set there is no clean pass, and the override has nothing to act on.
    noClean.overrideCleanPass(true, 0.3f);
    EXPECT_FLOAT_EQ(noClean._calcVel(0.7f, 0), 1.0f);
}

TEST(BitFeed, ProcessWideCache)
{
    Bit bit;
    bit.description.maxDepth = 1.0f;
    bit.description.carve[QUALITY_DRAFT].vel = table(0, 2.0f, 1.0f, 1.0f, 0, 0);
    bit.init(BIT_CARVE_RASTER, 0, QUALITY_DRAFT);
    const float first = bit.velocity(0.5f);
    EXPECT_FLOAT_EQ(first, 1.5f);
    // Near enough to the cached 0.5 to reuse its answer; worked out afresh it would be 1.48. The
    // next depth, 0.6, is too far away and is computed.
    EXPECT_FLOAT_EQ(bit.velocity(0.52f), first);
    EXPECT_FLOAT_EQ(bit.velocity(0.6f), 1.4f);
    EXPECT_FLOAT_EQ(bit.velocity(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(bit.velocity(0.01f), 1.99f) << "a cached depth of 0 counts as empty";

    // The cache belongs to the process: another bit reuses the answer until
    // init or _resetVel empties it.
    Bit other;
    other.description.maxDepth = 1.0f;
    other.description.carve[QUALITY_DRAFT].vel = table(0, 9.0f, 0, 0, 0, 0);
    other.init(BIT_CARVE_RASTER, 0, QUALITY_DRAFT);
    EXPECT_FLOAT_EQ(other.velocity(0.5f), 9.0f);
    // The 9.0 is the other bit's answer for this depth. This bit's own table gives 1.5, which
    // returns once the cache is emptied.
    EXPECT_FLOAT_EQ(bit.velocity(0.5f), 9.0f);
    Bit::_resetVel();
    EXPECT_FLOAT_EQ(bit.velocity(0.5f), 1.5f);
}

TEST(BitFeed, WithoutWorkingScheduleFallsBack)
{
    Bit bit;
    bit.description.plungeVel = 0.4f;
    bit.init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    // An init for BIT_CARVE_NONE must leave no working schedule, even after an earlier init for
    // vector carving.
    bit.init(BIT_CARVE_NONE, 0, QUALITY_DRAFT);
    EXPECT_EQ(bit.workingSchedule(), nullptr);
    EXPECT_FLOAT_EQ(bit._calcVel(0.1f, 0), 0.4f);
    // Without a schedule, the first velocity of the best quality's table comes before plungeVel.
    // It is read straight from the description, so no init is needed here.
    bit.description.carve[QUALITY_BEST].vel.vel0 = 1.7f;
    EXPECT_FLOAT_EQ(bit._calcVel(0.1f, 0), 1.7f);
}

TEST(BitFeed, StepOver)
{
    Bit bit;
    bit.description.diameter = 0.25f;
    bit.description.carve[QUALITY_GOOD].stepover = 40;
    // The stepover is a percentage of the diameter: 40% of 0.25 is 0.1.
    EXPECT_FLOAT_EQ(bit.stepOver(QUALITY_GOOD), 0.1f);
    EXPECT_EQ(Bit::maxPointsPerSec(), 1000.0);
}

TEST(BitFeed, BitDefinitionForTheMachine)
{
    Bit bit(QString::fromUtf8("A name that is longer than thirty-one bytes, surely"), Bit::Straight, 0.25f, 0,
            0.05f);
    Bit::Description& d = bit.description;
    d.id = 0x40000123;
    d.maxDepth = 1.5f;
    d.surface = 1;
    d.surfaceOffset = 1;
    d.searchRange = 0;
    d.velocityMode = 1;
    d.plungeVel = 0.3f;
    d.cleanVel = 0.4f;
    d.cleanDepth = 0.05f;
    d.maxPass = 0.125f;
    d.rpm = 18000;
    // Each quality gets its own numbers, so a mix-up between entries shows: quality 1 has stepover
    // 11 and velocities 2.0 and 1.5.
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        d.carve[q].stepover = 10 + q;
        d.carve[q].vel = table(0, 1.0f + q, 0.25f, 0.5f + q, 0, 0);
    }
    d.vectorVel = table(0, 0.9f, 0.1f, 0.8f, 0.2f, 0.7f);

    // The caller owns the returned definition, so it is held in a unique_ptr.
    std::unique_ptr<BitDefType> def(bit.getBitDef());
    EXPECT_EQ(def->id, 0x40000123);
    // The name is cut to 31 bytes, followed by the terminating zero.
    EXPECT_STREQ(def->name, "A name that is longer than thir");
    EXPECT_EQ(std::strlen(def->name), 31u);
    EXPECT_EQ(def->flags,
              BitDefType::TouchBoardSurface | BitDefType::RelativeVelocity | BitDefType::LaserSurfaceOffset);
    EXPECT_FLOAT_EQ(def->diameter, 0.25f);
    EXPECT_FLOAT_EQ(def->maxDepth, 1.5f);
    EXPECT_FLOAT_EQ(def->plungeVel, 0.3f);
    EXPECT_FLOAT_EQ(def->cleanVel, 0.4f);
    EXPECT_FLOAT_EQ(def->cleanDepth, 0.05f);
    EXPECT_FLOAT_EQ(def->maxPass, 0.125f);
    EXPECT_FLOAT_EQ(def->fillet, 0.05f);
    EXPECT_EQ(def->rpm, 18000);
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        BitDefType::VelType vel;
        int stepover = 0;
        def->getCarveData(QualityEnum(q), &vel, stepover);
        EXPECT_EQ(stepover, 10 + q);
        EXPECT_FLOAT_EQ(vel.vel0, 1.0f + q);
        EXPECT_FLOAT_EQ(vel.depth1, 0.25f);
        EXPECT_FLOAT_EQ(vel.vel1, 0.5f + q);
    }
    BitDefType::VelType vector;
    def->getVectorData(&vector);
    EXPECT_FLOAT_EQ(vector.vel2, 0.7f);
    EXPECT_FLOAT_EQ(vector.depth2, 0.2f);
}

TEST(BitDefType, FlagsChangeOnlyTheirOwnBit)
{
    BitDefType def(7, nullptr, 0.125f, 0.5f);
    EXPECT_EQ(def.name[0], 0);
    def.setSkipBitLoad(true);
    // Set, cleared and set again while SkipBitLoad is on, so a setter that overwrote the other
    // flag would fail the check.
    def.setSearchExpanded(true);
    def.setSearchExpanded(false);
    def.setSearchExpanded(true);
    EXPECT_EQ(def.flags, BitDefType::SkipBitLoad | BitDefType::SearchExpanded);
    def.setSkipBitLoad(false);
    EXPECT_EQ(def.flags, BitDefType::SearchExpanded);
    BitDefType::VelType vel;
    // Starts at 3 so that the 0 expected below proves getCarveData wrote to it.
    int stepover = 3;
    def.getCarveData(QUALITY_BEST, &vel, stepover);
    EXPECT_EQ(stepover, 0);
    EXPECT_EQ(vel.vel0, 0.0f);
}

// A vector feed brought on by skip answers every later call as the feed
// that made all the calls does: the velocity a skipped miss left cached is
// worked out at the origin of that call, not the origin of the later one.
TEST(BitFeed, AVectorFeedSkippedAheadAnswersAsTheFeedThatMadeTheCalls)
{
    Bit bit;
    bit.description.maxDepth = 1.0f;
    bit.description.vectorVel = table(0, 2.0f, 1.0f, 1.0f, 0, 0);
    bit.description.velocityMode = 1;
    struct Call {
        float origin, depth;
    };
    // Runs of near depths (answered from the cache), jumps, a depth of 0
    // (an empty cache), not a number, and a new origin with the cached depth
    // still near.
    const std::vector<Call> calls = {
        {0, 0.5f},     {0, 0.52f},   {0, 0.54f}, {0, 0.6f},    {0.25f, 0.61f}, {0.25f, 0.62f},
        {0.25f, 0.9f}, {0.25f, 0.0f}, {0, 0.01f}, {0, std::nanf("")}, {0, 0.3f},  {0.5f, 0.31f},
        {0.5f, 0.7f},  {0, 0.71f},   {0, 0.72f}, {0.25f, 0.2f}, {0.25f, 0.19f}, {0, 0.18f}};
    // Tries every split from skipping nothing to skipping all the calls. With four skipped, the
    // call at 0.6 leaves 1.4 cached from origin 0, and the next one, 0.61 at origin 0.25, must
    // answer that 1.4 and not the 1.64 of its own origin.
    for (size_t skipped = 0; skipped <= calls.size(); ++skipped) {
        SCOPED_TRACE(skipped);
        Bit::VectorFeed all(bit), ahead(bit);
        for (size_t k = 0; k < calls.size(); ++k) {
            all.setRelativeOrigin(true, calls[k].origin);
            ahead.setRelativeOrigin(true, calls[k].origin);
            // Asked even for calls the other feed skips, since this feed's cache must see every
            // call.
            const float want = all.velocity(calls[k].depth);
            if (k < skipped)
                ahead.skip(calls[k].depth);
            else
                EXPECT_EQ(ahead.velocity(calls[k].depth), want) << "call " << k;
        }
    }
}
