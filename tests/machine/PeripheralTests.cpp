/*
 * Drives the machine's peripheral classes directly, calling underscore-named members and writing
 * static fields where no public call would set up the case. Roller::instance(), the Auxroll flags
 * and the BoardHandler list are static state shared by the whole process, so objects are scoped to
 * leave them as found and a fixture resets the aux roller's part. Nothing runs by itself: a test
 * feeds a ServoPoint to a ServoDummy, calls update() on the aux roller by hand and then reads the
 * state and correction. Board states travel the other way, from
 * BoardHandler::updateBoardHandlers() to the registered listeners.
 */
#include "MotionRig.h"

#include "machine/firmware/Auxroll.h"
#include "machine/firmware/BoardHandler.h"
#include "machine/firmware/CoverHandler.h"
#include "machine/firmware/Cutmotor.h"
#include "machine/firmware/Roller.h"

#include <gtest/gtest.h>

namespace {

TEST(RollerHandler, withoutRollersNothingHappens)
{
    // Asserted rather than expected, since the rest means nothing if a Roller from another test is
    // still alive.
    ASSERT_EQ(Roller::instance(), nullptr);
    RollerHandler h;
    h._enableRoller();
    EXPECT_FALSE(h.rollerEnabled());
    EXPECT_EQ(h._rollerWeight(), 0.0f);
}

TEST(Roller, handlersEnableAndWeighAndReoriginKeepsAPositionSet)
{
    Roller roller(nullptr, 1, nullptr, nullptr);
    roller.init();
    {
        // The handler's scope ends before the roller's, so the count below can show that
        // destruction alone removes it.
        RollerHandler h;
        h._enableRoller();
        EXPECT_TRUE(h.rollerEnabled());
        EXPECT_EQ(h._rollerWeight(), 85.0f);
        EXPECT_EQ(roller.rollerState(), 5);
        EXPECT_EQ(roller.handlerCount(), 1u);
        EXPECT_TRUE(roller.enable()); // already enabled through the handler
        EXPECT_EQ(roller.disable(), 1u);
    }
    EXPECT_EQ(roller.handlerCount(), 0u); // the handler left on destruction

    struct Case {
        int from, delta, to;
    };
    // Zero stands for "no position set", so a real position must never land on it: 5 - 5 and -3 +
    // 3 both become 1. An unset edge (0) stays 0 whatever the delta, and 10 - 5 gives a plain 5.
    const Case cases[] = {{5, -5, 1}, {0, 7, 0}, {10, -5, 5}, {-3, 3, 1}};
    for (const Case& c : cases) {
        roller.setBackEdge(0, c.from);
        EXPECT_EQ(roller.reorigin(c.delta), c.to) << c.from << " " << c.delta;
    }
}

// Resets the aux roller's process-wide state around each test.
struct AuxrollFixture : ::testing::Test {
    AuxrollFixture()
    {
        // No board announced, as in a fresh process: a roller that joins is
        // told the last state at once.
        BoardHandler::updateBoardHandlers(BOARD_STATE_NONE);
        Auxroll::_suspended = false;
        Auxroll::_flushing = false;
        Auxroll::_xCorrection = 0;
    }
    ~AuxrollFixture() override
    {
        Auxroll::_flushing = false;
        Auxroll::_xCorrection = 0;
    }
};

TEST_F(AuxrollFixture, applyMovesPartOfTheCorrectionIntoTheStep)
{
    struct Case {
        bool flushing;
        int correction, dx;
        int dxAfter, correctionAfter;
    };
    // What the step gains the correction loses, so dx + correction is the same before and after:
    // 30 + 120 = 60 + 90. Normally the gain is at most the step's own size (30); while flushing it
    // is larger (50, giving 80 and 70). A remainder smaller than that is used up whole: 20 turns a
    // step of 30 into 50 and leaves 0.
    const Case cases[] = {
        {false, 120, 30, 60, 90},
        {true, 120, 30, 80, 70},
        {false, -120, -30, -60, -90},
        {false, 20, 30, 50, 0},
        {false, 120, 0, 0, 120}, // no step, nothing applied
    };
    Auxroll aux(nullptr, 1, nullptr);
    for (const Case& c : cases) {
        Auxroll::_flushing = c.flushing;
        Auxroll::_xCorrection = c.correction;
        int dx = c.dx;
        aux.apply(dx);
        EXPECT_EQ(dx, c.dxAfter) << c.correction << " " << c.dx << " " << c.flushing;
        EXPECT_EQ(Auxroll::xCorrection(), c.correctionAfter);
    }
    Auxroll::_flushing = false;
    Auxroll::_xCorrection = 120;
    // Suspension overrides a pending correction: with 120 outstanding the step of 30 must pass
    // unchanged.
    aux.suspend();
    int dx = 30;
    aux.apply(dx);
    EXPECT_EQ(dx, 30);
    aux.resume();
}

TEST_F(AuxrollFixture, updatesTrackTheDriftAgainstX)
{
    ServoDummy servo;
    Auxroll aux(nullptr, 1, &servo);
    aux.init();
    EXPECT_EQ(Auxroll::instance(), &aux);
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_DISABLED);
    aux.enable();
    // The first update after enabling measures nothing; it records where X stands, here 0, and the
    // corrections below are counted from there.
    aux.update();
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_TRACKING); // the reference is taken
    EXPECT_EQ(aux.updateCount(), 1u);

    // X runs ahead of the board: the correction grows.
    ServoPoint p;
    // The correction has the opposite sign to X's movement: X at -192 from a reference of 0 gives
    // +192.
    p.pos = {0, -192, 0, 0};
    servo.updateState(p);
    aux.update();
    EXPECT_EQ(Auxroll::xCorrection(), 192);
    EXPECT_FALSE(aux.needFlush()); // 0.005 inch is 192 counts
    // The limit itself is still allowed, so one count more is needed to ask for a flush.
    p.pos.x = -193;
    servo.updateState(p);
    aux.update();
    EXPECT_TRUE(aux.needFlush());
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_TRACKING);
    // At 38400 counts per inch 0.3 inch is 11520, so 11521 is the first value beyond it. Falling
    // back to 100 below returns the state to tracking without any flush.
    p.pos.x = -11521; // past 0.3 inch
    servo.updateState(p);
    aux.update();
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_CORRECTING);
    p.pos.x = -100;
    servo.updateState(p);
    aux.update();
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_TRACKING);

    // A point flagged as a probe or search move is not tracked.
    p.pos.x = -5000;
    // Had this point been tracked, the correction would be 5000; it keeps the 100 left by the
    // update before.
    p.flags = 0x4;
    servo.updateState(p);
    aux.update();
    EXPECT_EQ(Auxroll::xCorrection(), 100);

    // The state changes here come from the board alerts alone, with no update() in between.
    // Loading a board also drops the old correction of 100, which belonged to the previous board.
    BoardHandler::updateBoardHandlers(BOARD_STATE_UNLOADED);
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_DISABLED);
    BoardHandler::updateBoardHandlers(BOARD_STATE_LOADING);
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_ENABLED);
    EXPECT_EQ(Auxroll::xCorrection(), 0);
}

TEST_F(AuxrollFixture, motionFlushWithAnUnworkableCorrectionEnds)
{
    MotionRig rig;
    // Kept apart from the rig's own servo, so that moves made by the rig cannot change the
    // position the aux roller reads and the correction stays at 20000.
    ServoDummy view; // where the aux roller sees the head
    Auxroll aux(nullptr, 1, &view);
    aux.init();
    aux.enable();
    aux.update();
    ServoPoint p;
    p.pos = {0, -20000, 0, 0};
    view.updateState(p);
    aux.update();
    ASSERT_EQ(Auxroll::state(), Auxroll::AUX_CORRECTING);

    // Nothing applies the correction and nobody answers the board prompt:
    // the flush gives up instead of waiting for ever.
    EXPECT_EQ(rig.motion.flush(Motion::FLUSH_WAIT_AUX_FLAG), 1);
    EXPECT_FALSE(Auxroll::_flushing);
    EXPECT_EQ(Auxroll::state(), Auxroll::AUX_TRACKING);
    EXPECT_FALSE(OSCore::runawayWait());
    // Bounds the number of polls, so a flush that ends but spins for long also fails.
    EXPECT_LT(aux.updateCount(), 100u);

    // Flushed once: the next flush returns at once until the correction
    // changes.
    unsigned updates = aux.updateCount();
    // An unchanged update count is the evidence that this call returned without polling.
    aux.flush(true);
    EXPECT_EQ(aux.updateCount(), updates);
}

TEST(Cutmotor, startStopAndSafety)
{
    Cutmotor motor;
    EXPECT_FALSE(motor.enable()); // was disabled
    EXPECT_EQ(motor.state(), CUTMOTOR_STOPPED);
    EXPECT_TRUE(motor._start(18000));
    EXPECT_EQ(motor.actualRPM(), 18000);
    motor.stop();
    // A refused speed does not refuse the start: the motor runs at the 18000 it kept. The lower
    // bound is exclusive, so 3001 is the first speed taken over.
    EXPECT_TRUE(motor._start(3000)); // out of range: the old speed
    EXPECT_EQ(motor.rpm(), 18000);
    motor.stop();
    EXPECT_TRUE(motor._start(3001));
    EXPECT_EQ(motor.state(), CUTMOTOR_RUNNING);
    EXPECT_EQ(motor.actualRPM(), 3001);
    EXPECT_EQ(motor.actualCurrent(), 1000u);

    // Entering the safe state stops the motor but stores whether it was running. The repeated
    // safe(true) must not overwrite that with "stopped", or the release could not restart it.
    // After a plain stop() the release ends in the disabled state instead.
    EXPECT_EQ(motor.safe(true), CUTMOTOR_SAFE);
    EXPECT_EQ(motor.actualRPM(), 0);
    EXPECT_EQ(motor.safe(true), CUTMOTOR_SAFE); // still remembers it ran
    EXPECT_EQ(motor.safe(false), CUTMOTOR_RUNNING);

    motor.stop();
    EXPECT_EQ(motor.safe(true), CUTMOTOR_SAFE);
    EXPECT_EQ(motor.safe(false), CUTMOTOR_DISABLED);

    EXPECT_TRUE(motor.disable() == false);
    unsigned short a, b, c, d;
    EXPECT_TRUE(motor.getVersion(a, b, c, d));
    EXPECT_EQ(a + b + c + d, 27);
    EXPECT_EQ(motor.getStatusFlags(), 0);
    EXPECT_EQ(motor.state(), CUTMOTOR_STATUS);
}

TEST(CutmotorHandler, switchesTheMotorOnlyWhenOneExists)
{
    // Built before the motor on purpose: the same handler fails first and succeeds later, so it
    // has to look the driver up at the time of the call.
    CutmotorHandler h;
    EXPECT_FALSE(h._cutmotorEnable()); // no driver
    Cutmotor motor;
    motor.init();
    EXPECT_TRUE(h._cutmotorEnable());
    EXPECT_FALSE(h._cutmotorEnable()); // already
    EXPECT_EQ(motor.state(), CUTMOTOR_STOPPED);
    EXPECT_TRUE(h._cutmotorDisable());
    EXPECT_EQ(motor.state(), CUTMOTOR_DISABLED);
}

// Keeps the alerts in order of arrival, so a test can check how often a listener was told as well
// as what.
class RecordingHandler : public BoardHandler {
public:
    void boardAlert(BoardStateEnum state) override { seen.push_back(state); }
    std::vector<BoardStateEnum> seen;
};

TEST(BoardHandler, joiningListenersHearTheLastStateAtOnce)
{
    BoardHandler::updateBoardHandlers(BOARD_STATE_UNLOADED);
    // The list is shared by the process and may already hold listeners, so the counts are compared
    // with this start value.
    unsigned before = BoardHandler::handlerCount();
    {
        RecordingHandler a;
        a._registerBoardHandler();
        a._registerBoardHandler(); // once only
        EXPECT_EQ(a.seen, std::vector<BoardStateEnum>{BOARD_STATE_UNLOADED});
        RecordingHandler b;
        b._registerBoardHandler();
        BoardHandler::updateBoardHandlers(BOARD_STATE_LOADING);
        EXPECT_EQ(a.seen.back(), BOARD_STATE_LOADING);
        EXPECT_EQ(b.seen, (std::vector<BoardStateEnum>{BOARD_STATE_UNLOADED, BOARD_STATE_LOADING}));
        EXPECT_EQ(BoardHandler::handlerCount(), before + 2);
        a._deregisterBoardHandler();
        EXPECT_FALSE(a.isRegistered());
        EXPECT_TRUE(b.isRegistered());
    }
    // One listener left by an explicit call and the other by its destructor; both ways must bring
    // the count back.
    EXPECT_EQ(BoardHandler::handlerCount(), before);
}

TEST(SafetyHandlers, answerWithoutPrompting)
{
    SafeHandler safe;
    EXPECT_FALSE(safe.isSafe());
    safe._safePrompt(SAFE_BOARD_PROBLEM, "Possible Board Problem");
    CoverHandler cover;
    cover._coverEnable();
    cover._coverDisable();
}

TEST(IUpdate, isDueCountsTheIntervalDown)
{
    struct Ticker : IUpdate {
        Error update() override { return ERR_NONE; }
    } t;
    EXPECT_TRUE(t.isDue());
    // With no interval set it is due at every call; with 3 it answers no twice and yes on the
    // third.
    t.setInterval(3);
    EXPECT_FALSE(t.isDue());
    EXPECT_FALSE(t.isDue());
    EXPECT_TRUE(t.isDue());
}

} // namespace
