#include "core/PerfPrint.h"

#include "core/HrTimer.h"
#include "core/LogCategories.h"
#include "core/LogStream.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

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

int64_t ticksPerSecond()
{
    static int64_t ticks = 0;
    std::lock_guard lock(s_timing);
    if (ticks == 0) {
        const int64_t start = hrTimer();
        std::this_thread::sleep_for(std::chrono::microseconds(100000));
        ticks = (hrTimer() - start) * 10;
        logPrintf("Done. %lld tics / sec.\n", (long long)ticks);
    }
    return ticks;
}

void perfPrintMillis(const char* fmt, ...)
{
    static double ticksPerMs = 0.0;
    static int64_t previous = 0;
    va_list ap;
    va_start(ap, fmt);
    const Text t = format(fmt, ap);
    va_end(ap);
    std::lock_guard lock(s_timing);
    if (ticksPerMs == 0.0) {
        if (lcPerf().isDebugEnabled())
            logPrintf("Calibrating delay loop...\n");
        const int64_t start = hrTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        previous = hrTimer();
        ticksPerMs = double(previous - start) / 100.0;
        if (lcPerf().isDebugEnabled())
            logPrintf("Done. %lld tics / msec.\n", (long long)ticksPerMs);
    }
    const int64_t now = hrTimer();
    if (t.buf[0] == '*')
        logPrintf("%s\n", t.buf + 1);
    else
        logPrintf("%s: %8.1f msec.\n", t.buf, double(now - previous) / 1000.0);
    previous = now;
}

void perfPrintInSeconds(const char* fmt, ...)
{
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
