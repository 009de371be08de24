// Timing lines in the log: how long the stages of renders and other long
// operations took. Called only once the log is open.
#pragma once

#include <cstdint>

// Wall-clock microseconds across a 100 ms sleep, times ten; measured once.
int64_t ticksPerSecond();

// "<text>: <ms> msec." since the previous call; a text starting with "*" is
// written alone without its star. Texts are cut at 255 characters.
void perfPrintMillis(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<text>: <s since previous> <s since first>".
void perfPrintInSeconds(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<text>: <us since first> <us since previous>".
void perfPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
