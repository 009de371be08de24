// Timing lines in the log: how long the stages of renders and other long
// operations took. Called only once the log is open.
#pragma once

#include <cstdint>

// The ticks of hrTimer in one second (it counts microseconds).
int64_t ticksPerSecond();

// "<text>: <ms> msec." since the previous call; a text starting with "*" is
// written alone without its star. Texts are cut at 255 characters.
void perfPrintMillis(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<text>: <s since previous> <s since first>".
void perfPrintInSeconds(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<text>: <us since first> <us since previous>".
void perfPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The times the lines above measure from are the process's (its first and
// latest call of each): a fresh start, as at the process's start.
void perfResetTimers();
