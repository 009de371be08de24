// The operating-system services the newer-line firmware calls, as they run
// inside the application's emulator: every call answers at once and never
// blocks, sleeps or measures time, so firmware code runs unchanged on the
// emulator's one thread as fast as the host allows.
//
// A firmware wait is a loop that tests a condition and delays between tests;
// under emulation the condition must come true through work done on the same
// thread. To catch a wait that never ends, each delay counts as one poll, and
// the servo consumer resets the count whenever it takes a servo point.
#pragma once

class OSCore {
public:
    // Consecutive polls without a servo point after which a wait is taken as
    // runaway.
    static constexpr unsigned long IDLE_POLL_BOUND = 1000000;

    static void delayMs(unsigned ms);
    static void delaySec(unsigned sec);
    static void delayMin(unsigned min);

    static const char* osVersion() { return "Fake OS 1.0"; }
    static void osEnterCritical() {}
    static void osExitCritical() {}
    static void osDisableInterrupts() {}
    static void osEnableInterrupts() {}
    static void osYield() {}
    static unsigned getTimestamp() { return 0; }

    // The wait watch of the calling thread's firmware run.
    // Polls since the last servo point.
    static unsigned long idlePolls();
    // True once idlePolls() reached IDLE_POLL_BOUND; stays set until reset.
    static bool runawayWait();
    // Called by the servo consumer for every servo point it takes.
    static void servoPointTaken();
    // Clears the count and the runaway mark (at the start of a run).
    static void resetWaitWatch();
};

void delayTicks(unsigned ticks);
