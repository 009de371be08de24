// The process-wide log stream, the wall-clock timer and the memory figure that
// the undo history, the task pool and the render cache rely on.
#pragma once

#include <cstdio>

// The stream of the log file; null until the log is opened. Writers check it
// and write nothing while it is null.
extern FILE* dfp;

// Wall-clock microseconds since the epoch.
long long hrTimer();

// Physical memory in bytes (0 when it cannot be read); no available figure is
// read, so `available` always receives 0. Either pointer may be null.
void memStatus(unsigned long long* total, unsigned long long* available);
