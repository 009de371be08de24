/*
 * Checks how lengths become encoder counts, how the machine's mode changes its auxiliary scale,
 * how axes are brought to one common scale, and how distances are written as text. The table
 * conversions are static and work without a Machine, while the mode-dependent ones need an
 * instance. The fatal counter, the listener list and the NormalizedEncoder scale are shared by the
 * whole process, so tests that read them reset, empty or initialize them first or clean up behind
 * them.
 */
#include "machine/firmware/Debug.h"
#include "machine/firmware/Locale.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/NormalizedEncoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>

namespace {

TEST(Machine, tableConversionsNeedNoInstance)
{
    // The rest would prove nothing with a Machine alive, so an instance left over from another
    // test ends this one here.
    ASSERT_EQ(Machine::instance(), nullptr);
    EXPECT_EQ(Machine::inToEncoder(AXIS_Y, 1.0f), 6580);
    EXPECT_EQ(Machine::inToEncoder(AXIS_X, -0.5f), -19200);
    EXPECT_EQ(Machine::inToEncoder(AXIS_X, 1.0f / 38400.0f * 0.999f), 0); // truncated toward zero
    EXPECT_EQ(Machine::encoderToIn(AXIS_Z, 3290), 0.5f);
    EXPECT_EQ(Machine::axisLimitIn(AXIS_Z), 2.84f);
    // Each axis has its own counts per inch: 550 for W, 38400 for X, 6580 for Y and Z.
    EXPECT_EQ(Machine::inToEncoder(HB2::Point<float>(1, 1, 1, 1)), HB2::Point<int>(550, 38400, 6580, 6580));
}

// A length the counts cannot hold is refused by the checked conversion and
// saturated by the plain one, which marks the run fatal; never a cast out
// of range.
TEST(Machine, conversionsPastTheCountersAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float inches;
        int saturated;
        const char* label;
    };
    // The last case sits just past the edge: 55925 x 38400 = 2,147,520,000, above INT_MAX at
    // 2,147,483,647. Not-a-number has no nearer end to saturate to and gives 0.
    const Case cases[] = {
        {1e30f, INT_MAX, "a board of 1e30 inches"},
        {-1e30f, INT_MIN, "far below"},
        {std::numeric_limits<float>::infinity(), INT_MAX, "infinite"},
        {nan, 0, "no number"},
        {55925.0f, INT_MAX, "2^31 counts and more"},
    };
    for (const Case& c : cases) {
        Debug::resetFatal();
        // A marker value: a refused conversion must leave the output as it was.
        int counts = 7;
        EXPECT_FALSE(Machine::inToEncoder(AXIS_X, c.inches, counts)) << c.label;
        EXPECT_EQ(counts, 7) << c.label;
        EXPECT_EQ(Machine::inToEncoder(AXIS_X, c.inches), c.saturated) << c.label;
        // One fatal for the two calls together: the checked form reports by its return value
        // alone.
        EXPECT_EQ(Debug::fatalCount(), 1u) << c.label;
    }
    Debug::resetFatal();
    int counts = 0;
    // The largest whole number of inches that fits on X. The product is a multiple of 128, the
    // spacing of floats of this size, so it is exact.
    EXPECT_TRUE(Machine::inToEncoder(AXIS_X, 55924.0f, counts));
    EXPECT_EQ(counts, 2147481600);
    // The reach includes its end value in both directions, and not-a-number is outside it.
    EXPECT_TRUE(Machine::withinReach(168.0f));
    EXPECT_TRUE(Machine::withinReach(-168.0f));
    EXPECT_FALSE(Machine::withinReach(168.01f));
    EXPECT_FALSE(Machine::withinReach(nan));
    EXPECT_NEAR(Machine::slowestFeed(), 1000.0 / 38400, 1e-7); // one count of X per millisecond
    EXPECT_EQ(Debug::fatalCount(), 0u);

    // The planner's rescaling saturates the same way.
    NormalizedEncoder::init({550, 38400, 6580, 6580});
    // W and Y grow by 38400/550 and 38400/6580, so both overflow and each adds a fatal. X already
    // has the finest scale and keeps its 1.
    const HB2::Point<int> far = NormalizedEncoder::machineToNormalized({INT_MAX, 1, INT_MIN, 0});
    EXPECT_EQ(far.w, INT_MAX);
    EXPECT_EQ(far.x, 1);
    EXPECT_EQ(far.y, INT_MIN);
    EXPECT_EQ(Debug::fatalCount(), 2u);
    Debug::resetFatal();
}

TEST(Machine, instanceLimitsAndAuxFollowTheMode)
{
    Machine machine;
    EXPECT_EQ(Machine::instance(), &machine);
    EXPECT_EQ(machine.axisLimitEnc(AXIS_Y), int(15.75f * 6580.0f));
    EXPECT_EQ(machine.inToAux(1.0f), 1101);
    machine.setMode(Machine::MODE_ROTARY);
    EXPECT_EQ(machine.inToAux(1.0f), 1297);
    // Truncation shows on the way back: one inch is 1297 auxiliary counts out of 1297.66, which
    // return as about 38380 X counts, not 38400.
    EXPECT_EQ(machine.auxToX(1297), int(1297.0f * (38400.0f / 1297.66f)));
}

class ModeListener : public MachineUpdate {
public:
    void _modeChange() override { ++changes; }
    int changes = 0;
};

TEST(Machine, modeListenersAreListedOnceAndTold)
{
    ModeListener a, b;
    Machine::registerUpdate(&a);
    Machine::registerUpdate(&a);
    Machine::registerUpdate(nullptr);
    EXPECT_EQ(Machine::updateList().count(), 1u);
    Machine::deregisterUpdate(&b); // not listed: nothing changes
    EXPECT_EQ(Machine::updateList().count(), 1u);
    {
        Machine machine;
        // Read after construction, so calls made while the Machine was being built do not count.
        // The exact +1 shows that registering twice does not notify twice.
        int before = a.changes;
        machine.setMode(Machine::MODE_NORMAL);
        EXPECT_EQ(a.changes, before + 1);
    }
    // The list outlives this test and holds the address of a local, so it must be taken off before
    // the test returns.
    Machine::deregisterUpdate(&a);
    EXPECT_EQ(Machine::updateList().count(), 0u);
}

TEST(NormalizedEncoder, scalesEveryAxisToTheFinest)
{
    NormalizedEncoder::init(HB2::Point<float>(550, 38400, 6580, 6580));
    EXPECT_EQ(NormalizedEncoder::s_maxEncodersPerInch, 38400.0f);
    EXPECT_EQ(NormalizedEncoder::machineToNormalized(HB2::Point<int>(550, 38400, 6580, 0)),
              HB2::Point<int>(38400, 38400, 38400, 0));
    HB2::Point<int> back = NormalizedEncoder::normalizedToMachine(HB2::Point<int>(38400, 38400, -38400, 0));
    EXPECT_EQ(back.w, 550);
    EXPECT_EQ(back.x, 38400);
    EXPECT_NEAR(back.y, -6580, 1); // truncated toward zero
    // Limits scale like counts: 2 x 38400/6580 = 11.6717 and 60 x 38400/6580 = 350.152.
    HB2::Point<float> limits = NormalizedEncoder::normalizedLimits(HB2::Point<float>(0, 0, 2.0f, 60.0f));
    EXPECT_NEAR(limits.y, 11.6717f, 1e-4);
    EXPECT_NEAR(limits.z, 350.152f, 1e-3);
}

TEST(Locale, formatsDistancesWithUnitAndSeparator)
{
    Locale locale;
    char buf[32];
    EXPECT_EQ(locale.distToString(1.0f, nullptr, 32, true), 0u);
    // The returned length leaves out the terminator: 1.500 and the inch sign are 6 characters.
    EXPECT_EQ(locale.distToString(1.5f, buf, sizeof buf, true), 6u);
    EXPECT_STREQ(buf, "1.500\"");
    locale._settingsChange(TAG_MEASUREMENT, 1, AXIS_NONE);
    locale._settingsChange(TAG_SEPARATOR, 2, AXIS_NONE);
    EXPECT_EQ(locale.distToString(1.0f, buf, 32, true), 8u);
    EXPECT_STREQ(buf, "2,540 cm");
    EXPECT_EQ(locale.distToString(1.0f, buf, 32, false), 5u);
    EXPECT_STREQ(buf, "2,540");
    // A cut text reports what is in the buffer.
    EXPECT_EQ(locale.distToString(1.0f, buf, 4, true), 3u);
    EXPECT_STREQ(buf, "2,5");
    EXPECT_EQ(locale.numToString(-1234, buf, 3), 2u);
    EXPECT_STREQ(buf, "-1");
}

TEST(Locale, separatorSetting)
{
    struct Case {
        int value;
        char separator;
    } cases[] = {{0, '.'}, {1, '.'}, {2, ','}, {64, ','}, {65, '.'}};
    // One Locale serves all cases, so each starts from the previous separator. 65 follows a comma
    // and still gives a point: a value past the range falls back to the point instead of being
    // ignored.
    Locale locale;
    for (const Case& c : cases) {
        locale._settingsChange(TAG_SEPARATOR, c.value, AXIS_NONE);
        EXPECT_EQ(locale.getSeparator(), c.separator) << c.value;
    }
}

} // namespace
