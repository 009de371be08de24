// Waits of a test that let the event loop run, sleeping between events.
//
// QCoreApplication::processEvents with a time limit ignores WaitForMoreEvents
// and returns at once when nothing is pending, so a loop of it spins a core
// for the whole wait (a test waiting 2.7 s on a silent server spent 2.7
// CPU-seconds). These block between events; a timer wakes them every tick,
// for the deadline and for what another thread changes without an event.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace EventWait {

// Runs events until done() holds or ms have passed; answers done().
inline bool until(const std::function<bool()>& done, int ms, int tickMs = 10)
{
    QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.start(tickMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// Runs events for ms.
inline void run(int ms, int tickMs = 10)
{
    until([] { return false; }, ms, tickMs);
}

} // namespace EventWait
