#include "core/PerfPrint.h"

#include "core/HrTimer.h"
#include "core/LogCategories.h"
#include "core/LogStream.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// vsnprintf cuts a longer text at the buffer's end.
struct Text {
    char buf[256];
};

Text format(const char* fmt, va_list ap)
{
    Text t;
    std::vsnprintf(t.buf, sizeof t.buf, fmt, ap);
    return t;
}

std::mutex s_timing; // guards the times below, shared by every thread that times itself

// The first and latest call of each kind of line; 0 before the first.
struct Times {
    int64_t first = 0;
    int64_t previous = 0;
};
Times s_millis;
Times s_seconds;
Times s_micros;

} // namespace

void perfResetTimers()
{
    std::lock_guard lock(s_timing);
    s_millis = Times();
    s_seconds = Times();
    s_micros = Times();
}

// The time base is hrTimer's microseconds: nothing to measure, so no thread
// (the GUI thread above all) sleeps to calibrate it.
int64_t ticksPerSecond()
{
    return 1000000;
}

void perfPrintMillis(const char* fmt, ...)
{
    if (!lcPerf().isDebugEnabled())
        return;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    // The first line measures from itself.
    if (s_millis.previous == 0)
        s_millis.previous = hrTimer();
    const int64_t now = hrTimer();
    if (t.buf[0] == '*')
        logPrintf("%s\n", t.buf + 1);
    else
        logPrintf("%s: %8.1f msec.\n", t.buf, double(now - s_millis.previous) / 1000.0);
    s_millis.previous = now;
}

void perfPrintInSeconds(const char* fmt, ...)
{
    if (!lcPerf().isDebugEnabled())
        return;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    const int64_t now = hrTimer();
    if (s_seconds.first == 0)
        s_seconds.first = s_seconds.previous = now;
    logPrintf(
        "%s: %ld %ld\n", t.buf, long((now - s_seconds.previous) / 1000000), long((now - s_seconds.first) / 1000000));
    s_seconds.previous = now;
}

void perfPrint(const char* fmt, ...)
{
    if (!lcPerf().isDebugEnabled())
        return;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    const int64_t now = hrTimer();
    if (s_micros.first == 0)
        s_micros.first = s_micros.previous = now;
    logPrintf("%s: %-8d %-6d\n", t.buf, int32_t(now - s_micros.first), int32_t(now - s_micros.previous));
    s_micros.previous = now;
}
