// The firmware's log under emulation. Messages are dropped, except that
// fatal ones are counted and the first is kept: a fatal message means the
// firmware dropped motion, so the emulator host must report the run's
// estimate as failed although the firmware carries on.
#pragma once

#include <string>

class Debug {
public:
    enum LogLevel : int {
        LOG_ERROR = 0,
        LOG_WARNING = 1,
        LOG_INFO = 2,
        LOG_DEBUG = 3,
    };

    static void info(LogLevel, const char*, ...) {}
    static void debug(LogLevel, const char*, ...) {}
    static void warning(const char*, ...) {}
    static void logWrite(const char*, ...) {}
    // Returns; see fatalCount().
    static void fatal(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // Of the calling thread's firmware run.
    static unsigned fatalCount();
    static std::string firstFatal();
    static void resetFatal();
};
