#include "machine/firmware/OSCore.h"

namespace {
// Per thread: each emulator runs its firmware on its own one thread.
thread_local unsigned long t_idlePolls = 0;
thread_local bool t_runaway = false;

void poll()
{
    if (++t_idlePolls >= OSCore::IDLE_POLL_BOUND)
        t_runaway = true;
}
} // namespace

void OSCore::delayMs(unsigned) { poll(); }
void OSCore::delaySec(unsigned) { poll(); }
void OSCore::delayMin(unsigned) { poll(); }
void delayTicks(unsigned) { poll(); }

unsigned long OSCore::idlePolls() { return t_idlePolls; }
bool OSCore::runawayWait() { return t_runaway; }
void OSCore::servoPointTaken() { t_idlePolls = 0; }

void OSCore::resetWaitWatch()
{
    t_idlePolls = 0;
    t_runaway = false;
}
