/*
 * Reads the system clock, so a difference can be negative after it is set back.
 */
#include "core/HrTimer.h"

#include <sys/time.h>

int64_t hrTimer()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}
