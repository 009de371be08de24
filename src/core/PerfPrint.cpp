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

std::mutex s_timing; // the statics below are shared by every thread that times itself

} // namespace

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
    static int64_t previous = 0;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    // The first line measures from itself.
    if (previous == 0)
        previous = hrTimer();
    const int64_t now = hrTimer();
    if (t.buf[0] == '*')
        logPrintf("%s\n", t.buf + 1);
    else
        logPrintf("%s: %8.1f msec.\n", t.buf, double(now - previous) / 1000.0);
    previous = now;
}

void perfPrintInSeconds(const char* fmt, ...)
{
    if (!lcPerf().isDebugEnabled())
        return;
    static int64_t first = 0;
    static int64_t previous = 0;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    const int64_t now = hrTimer();
    if (first == 0)
        first = previous = now;
    logPrintf("%s: %ld %ld\n", t.buf, long((now - previous) / 1000000), long((now - first) / 1000000));
    previous = now;
}

void perfPrint(const char* fmt, ...)
{
    if (!lcPerf().isDebugEnabled())
        return;
    static int64_t first = 0;
    static int64_t previous = 0;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    const int64_t now = hrTimer();
    if (first == 0)
        first = previous = now;
    logPrintf("%s: %-8d %-6d\n", t.buf, int32_t(now - first), int32_t(now - previous));
    previous = now;
}
