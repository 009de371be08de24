/*
 * Holds the log's FILE pointer in one atomic, so threads can fetch it without a lock; the release
 * store pairs with the acquire load.
 */
#include "core/LogStream.h"

#include <atomic>
#include <cstdarg>

namespace {
std::atomic<FILE*> s_stream{nullptr};
}

FILE* logStream()
{
    return s_stream.load(std::memory_order_acquire);
}

void setLogStream(FILE* stream)
{
    s_stream.store(stream, std::memory_order_release);
}

void logPrintf(const char* format, ...)
{
    FILE* f = logStream();
    if (!f)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(f, format, ap);
    va_end(ap);
    std::fflush(f);
}
