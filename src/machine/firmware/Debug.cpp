/*
 * Counts fatal messages per thread and keeps the first one's text, cut to 255 characters, until
 * resetFatal clears both.
 */
#include "machine/firmware/Debug.h"

#include <cstdarg>
#include <cstdio>

namespace {
thread_local unsigned t_fatalCount = 0;
thread_local std::string t_firstFatal;
} // namespace

void Debug::fatal(const char* format, ...)
{
    // The count rises before the null check, so a null first format leaves the kept text empty.
    if (t_fatalCount++ != 0 || !format)
        return;
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    t_firstFatal = buf;
}

unsigned Debug::fatalCount() { return t_fatalCount; }
std::string Debug::firstFatal() { return t_firstFatal; }

void Debug::resetFatal()
{
    t_fatalCount = 0;
    t_firstFatal.clear();
}
