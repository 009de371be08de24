// Waiting in the panels' tests: the panels' network calls and deferred steps
// run from the event loop, so a test turns it until what it waits for holds.
#pragma once

#include <QTest>

#include <functional>

namespace panelwait {

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

inline void spin(int ms)
{
    QTest::qWait(ms);
}

} // namespace panelwait
