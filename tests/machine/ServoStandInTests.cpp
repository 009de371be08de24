/*
 * Checks the classes that answer for servo, stall detection, homing and jogging without waiting
 * for hardware. ServoDummy takes over each point it is given, so the head's position is simply the
 * last point sent. Home works through the rig's Motion, and its moves can be read back from the
 * rig's servo, while Jog is run with no motion at all. The home point is static and outlives a
 * Home object, so a test that sets it has to clear it again.
 */
#include "MotionRig.h"

#include "machine/firmware/Home.h"
#include "machine/firmware/Jog.h"

#include <gtest/gtest.h>

namespace {

ServoPoint at(int w, int x, int y, int z, uint16_t flags = 0)
{
    ServoPoint p;
    p.pos = {w, x, y, z};
    p.flags = flags;
    return p;
}

TEST(ServoDummy, followsEachPointAndItsStep)
{
    ServoDummy servo;
    servo.updateState(at(0, 100, 50, 0));
    servo.updateState(at(0, 130, 45, 0));
    // The step is the difference of the last two points: 130 - 100 in X and 45 - 50 in Y.
    EXPECT_EQ(servo.deltaPosition(), HB2::Point<int>(0, 30, -5, 0));
    EXPECT_EQ(servo.currentPosition(), HB2::Point<int>(0, 130, 45, 0));
    EXPECT_TRUE(servo.inMotion());
    // Motion is judged by flag 0x1000 and not by the position, which stays the same here; all the
    // lower bits together (0x0FFF) still count as moving.
    servo.updateState(at(0, 130, 45, 0, 0x1000));
    EXPECT_FALSE(servo.inMotion());
    EXPECT_EQ(servo.currentSetFlags(), 0x1000);
    servo.updateState(at(0, 130, 45, 0, 0x0FFF));
    EXPECT_TRUE(servo.inMotion());

    servo.resetCurrentServoPosition(AXIS_Z, -7);
    servo.resetCurrentServoPosition(AXIS_ALL, 99); // not an axis: ignored
    EXPECT_EQ(servo.currentServoPosition(), HB2::Point<int>(0, 130, 45, -7));
    // The return value is the previous setting, hence false when enabling and true when disabling.
    EXPECT_FALSE(servo.setEnabled(true));
    EXPECT_TRUE(servo.setEnabled(false));
}

TEST(StallHandler, remembersWatchedAxesOnly)
{
    StallHandler h;
    h._enableStall(AXIS_X);
    h._enableStall(AXIS_Z);
    h._enableAuxStall();
    EXPECT_EQ(h._waitOnStall(AXIS_X, 100), 0);
    // An unwatched axis answers 2, a watched one 0. AXIS_ALL below clears the axes but leaves the
    // aux stall, which is kept separately.
    EXPECT_EQ(h._waitOnStall(AXIS_Y, 100), 2);
    h._disableStall(AXIS_ALL);
    EXPECT_FALSE(h.watchesStall(AXIS_X));
    EXPECT_FALSE(h.watchesStall(AXIS_Z));
    EXPECT_TRUE(h.watchesAuxStall());
}

TEST(Home, homingIsFoundAtOnceWithoutMoving)
{
    MotionRig rig;
    Home home(&rig.motion);
    EXPECT_TRUE(home.homeAll(true));
    EXPECT_EQ(Home::_homePoint, HB2::Point<int>());
    // A zero coordinate means "not known". Homing succeeds and leaves zeros, so the axes still
    // read as not found, and no point reached the consumer.
    EXPECT_FALSE(Home::isHomeFound(AXIS_Y));
    EXPECT_FALSE(Home::isHomeFound(AXIS_ALL));
    EXPECT_EQ(rig.consumer.count, 0u);

    Home lost(nullptr);
    EXPECT_FALSE(lost.homeAxis(AXIS_Z, true));
    EXPECT_FALSE(home.homeAxis(AXIS_ALL, true));

    home.stallAlert(AXIS_Y, {0, 0, 0, 0});
    // A stall at position 0 is stored as 1, so that it differs from no stall; -40 is stored as it
    // is.
    EXPECT_EQ(home.stallPosition(AXIS_Y), 1);
    home.stallAlert(AXIS_Y, {0, 0, -40, 0});
    EXPECT_EQ(home.stallPosition(AXIS_Y), -40);
}

TEST(Home, aKnownHomeIsDrivenTo)
{
    MotionRig rig;
    Home home(&rig.motion);
    // W and X stay zero, yet AXIS_ALL counts as found below: Y and Z are enough.
    Home::_homePoint = {0, 0, 10, 20};
    EXPECT_TRUE(Home::isHomeFound(AXIS_ALL));
    EXPECT_TRUE(home.homeAxis(AXIS_Z, false));
    // Y and Z pass through the planner's finer units and back, both
    // truncating: the head may rest one count short.
    EXPECT_NEAR(rig.servo.currentPosition().y, 10, 1);
    EXPECT_NEAR(rig.servo.currentPosition().z, 20, 1);
    EXPECT_EQ(rig.servo.currentSetFlags(), ServoPoint::FLAG_STOP);
    Home::clearHome(AXIS_ALL);
    EXPECT_EQ(Home::_homePoint, HB2::Point<int>());
}

TEST(Jog, keysMapToTheLowestKeysState)
{
    struct Case {
        uint32_t mask;
        Jog::StateEnum state;
    };
    // With several keys down the lowest bit decides: 0x1800 holds 0x0800 and 0x1000 and gives
    // STOP, not HOME.
    const Case cases[] = {
        {0x0001, Jog::STATE_IDLE},  {0x0002, Jog::STATE_MOVE},  {0x0400, Jog::STATE_MOVE},
        {0x0800, Jog::STATE_STOP},  {0x1800, Jog::STATE_STOP},  {0x1000, Jog::STATE_HOME},
        {0x2000, Jog::STATE_JOG},   {0x4000, Jog::STATE_SPEED}, {0x8000, Jog::STATE_LASER},
        {0x10000, Jog::STATE_HELP},
        // No key of the table: the idle state, not a read past it.
        {0x20000, Jog::STATE_IDLE}, {0, Jog::STATE_IDLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jog::_key2State(KeyMaskEnum(c.mask)), c.state) << std::hex << c.mask;
}

TEST(Jog, everyJogEndsAtOnceWithoutError)
{
    Jog jog(nullptr);
    HB2::Point<int> result{1, 2, 3, 4};
    EXPECT_EQ(int(jog.run(Jog::JOG_FREE, "t", "a", "b", &result)), 0);
    EXPECT_EQ(result, HB2::Point<int>(1, 2, 3, 4)); // untouched
    EXPECT_EQ(jog.jogUpdate(), 0);
    EXPECT_EQ(jog._updateFrequency(), 1000u);
    // Before enable() the answer is 0 and afterwards 100; neither is the 50 passed in.
    EXPECT_EQ(jog.setDriveLimit(AXIS_X, 50), 0u);
    jog.enable();
    EXPECT_EQ(jog.setDriveLimit(AXIS_X, 50), 100u);
    EXPECT_TRUE(jog.moveTo({}));
    // Unlike run(), which leaves its result alone, home() overwrites the point with zeros.
    HB2::Point<int> home{5, 5, 5, 5};
    EXPECT_TRUE(jog.home(home));
    EXPECT_EQ(home, HB2::Point<int>());
    jog._newState(Jog::STATE_JOG);
    EXPECT_EQ(jog.state(), Jog::STATE_JOG);
    EXPECT_EQ(jog.stepCount(), 0u);
}

} // namespace
