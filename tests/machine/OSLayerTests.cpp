/*
 * Checks the layer beneath the motion code: the order in which drivers start, waits that return at
 * once, the counters for fatal messages and idle polls, the current operation, and the linked
 * lists. Drivers write their names to a shared log, so a start order reads as a string. The fatal
 * counter, the wait watch and the current operation belong to the whole process, so tests that
 * depend on them set a known state first.
 */
#include "machine/firmware/AbstractDriver.h"
#include "machine/firmware/Debug.h"
#include "machine/firmware/InitRegistry.h"
#include "machine/firmware/LinkedListFifo.h"
#include "machine/firmware/LinkedListStack.h"
#include "machine/firmware/OSCore.h"
#include "machine/firmware/OSMutex.h"
#include "machine/firmware/OSSem.h"
#include "machine/firmware/SafeTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A driver that records the order in which drivers start.
class RecordingDriver : public AbstractDriver {
public:
    // With a null registry the driver joins no list and has to be registered by hand. The log is
    // held by pointer and must outlive the driver.
    RecordingDriver(InitRegistry* registry, unsigned priority, std::string name, std::string* log)
        : AbstractDriver(registry, priority), _name(std::move(name)), _log(log)
    {
    }
    bool init() override
    {
        *_log += _name;
        // Runs inside the registry's pass, which lets a test register another item in the middle
        // of start-up. An empty std::function would throw if called, hence the check.
        if (onInit)
            onInit();
        return true;
    }
    std::function<void()> onInit;

private:
    std::string _name;
    std::string* _log;
};

TEST(InitRegistry, startsHighestPriorityFirstAndEqualOnesNewestFirst)
{
    InitRegistry registry;
    std::string log;
    RecordingDriver a(&registry, 2, "A", &log);
    RecordingDriver b(&registry, 5, "B", &log);
    RecordingDriver c(&registry, 2, "C", &log);
    EXPECT_EQ(registry.getHighestPriority(), 5u);
    registry.init();
    // B has priority 5; A and C share 2, and C was registered later.
    EXPECT_EQ(log, "BCA");
    // Starting empties the registry and sets the items' priorities back to 0.
    EXPECT_EQ(registry.getHighestPriority(), 0u);
    EXPECT_EQ(a.priority(), 0u);
}

TEST(InitRegistry, itemRegisteredDuringStartUpRunsInALaterPass)
{
    InitRegistry registry;
    std::string log;
    // Kept out of the registry until B's hook adds it.
    RecordingDriver late(nullptr, 9, "L", &log);
    RecordingDriver a(&registry, 3, "A", &log);
    RecordingDriver b(&registry, 3, "B", &log);
    RecordingDriver low(&registry, 1, "Z", &log);
    // B starts first and registers L (priority 9) at the head; A still
    // starts in this pass, L in the next one, before the lower Z.
    b.onInit = [&] { registry.registerItem(&late); };
    registry.init();
    EXPECT_EQ(log, "BALZ");
}

TEST(InitRegistry, emptyRegistryDoesNothing)
{
    InitRegistry registry;
    EXPECT_EQ(registry.getHighestPriority(), 0u);
    registry.init();
}

TEST(OSLayer, waitsAnswerAtOnce)
{
    OSMutex mutex("m", false);
    EXPECT_TRUE(mutex.init());
    // Even a wait without a time limit succeeds at once; blocking here would hang the test.
    EXPECT_EQ(mutex.pend(0xFFFFFFFF, true), 0); // never posted
    EXPECT_EQ(mutex.pend(0, false), 0);
    EXPECT_EQ(mutex.post(), 0);
    OSSem sem("s");
    EXPECT_TRUE(sem.init(0, 1));
    EXPECT_EQ(sem.pend(1000, true), 0);
    EXPECT_STREQ(OSCore::osVersion(), "Fake OS 1.0");
    EXPECT_EQ(OSCore::getTimestamp(), 0u);
}

TEST(OSLayer, fatalReturnsAndIsCountedKeepingTheFirst)
{
    Debug::resetFatal();
    // fatal() returns to its caller, so a failure is noticed only by reading the counter
    // afterwards.
    Debug::fatal("TrajProc::flush() flush w/o motion");
    Debug::fatal("Motion::moveToPoint() motion %s", "disabled");
    EXPECT_EQ(Debug::fatalCount(), 2u);
    EXPECT_EQ(Debug::firstFatal(), "TrajProc::flush() flush w/o motion");
    Debug::resetFatal();
    EXPECT_EQ(Debug::fatalCount(), 0u);
    EXPECT_EQ(Debug::firstFatal(), "");
}

TEST(OSLayer, waitWatchCountsPollsBetweenServoPoints)
{
    OSCore::resetWaitWatch();
    OSCore::delayMs(1);
    OSCore::delaySec(1);
    delayTicks(3);
    // Calls are counted, not time: 1 ms, 1 s and 3 ticks make three polls.
    EXPECT_EQ(OSCore::idlePolls(), 3u);
    OSCore::servoPointTaken();
    EXPECT_EQ(OSCore::idlePolls(), 0u);
    // A wait whose condition never comes true.
    for (unsigned long i = 0; i < OSCore::IDLE_POLL_BOUND && !OSCore::runawayWait(); ++i)
        OSCore::delayMs(1);
    EXPECT_TRUE(OSCore::runawayWait());
    // A point clears the idle count but not the runaway flag, so a run that once hung stays
    // marked.
    OSCore::servoPointTaken();
    EXPECT_TRUE(OSCore::runawayWait()); // sticky until the next run
    OSCore::resetWaitWatch();
    EXPECT_FALSE(OSCore::runawayWait());
}

TEST(OSLayer, setOpAnswersThePreviousOperation)
{
    // The operation is shared by the process, so it is set to a known value first and put back at
    // the end.
    SafeTask::setOp(OP_NONE);
    EXPECT_EQ(SafeTask::setOp(OP_RASTER), OP_NONE);
    EXPECT_EQ(SafeTask::setOp(OP_GCODE), OP_RASTER);
    EXPECT_EQ(SafeTask::op(), OP_GCODE);
    SafeTask::setOp(OP_NONE);
}

TEST(LinkedLists, stackPushesAtTheHeadAndRemovesAnywhere)
{
    LinkedListItem a, b, c;
    LinkedListStack stack;
    stack.push(&a);
    stack.push(&b);
    stack.push(&c);
    EXPECT_EQ(stack.head(), &c);
    EXPECT_EQ(stack.count(), 3u);
    EXPECT_TRUE(stack.remove(&b));
    EXPECT_FALSE(stack.remove(&b));
    // Removing the middle item joins its neighbours; a second removal finds nothing and answers
    // false.
    EXPECT_EQ(c.getNext(), &a);
    EXPECT_EQ(stack.count(), 2u);
    EXPECT_EQ(stack.pop(), &c);
    // The link lives in the item itself, so pop clears it and the item no longer leads into its
    // old list.
    EXPECT_EQ(c.getNext(), nullptr);
    EXPECT_EQ(stack.pop(), &a);
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.count(), 0u);
}

TEST(LinkedLists, fifoKeepsOrderAndClearsLastWhenEmptied)
{
    LinkedListItem a, b;
    LinkedListFifo fifo;
    EXPECT_EQ(fifo.pop(), nullptr);
    fifo.push(&a);
    fifo.push(&b);
    EXPECT_EQ(fifo.peek(), &a);
    EXPECT_EQ(fifo.pop(), &a);
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(fifo.pop(), &b);
    EXPECT_TRUE(fifo.isEmpty());
    // After emptying, a push must make the item first again.
    fifo.push(&a);
    EXPECT_EQ(fifo.peek(), &a);
    EXPECT_EQ(fifo.pop(), &a);
}

} // namespace
