// The process-wide log stream: the open log file that the message handlers,
// the undo history, the task pool and the timing lines write to. Null until
// initUtil() opens it; a writer with a null stream writes nothing.
#pragma once

#include <cstdio>

FILE* logStream();
void setLogStream(FILE* stream);

// printf to the log stream and flush; nothing when no log is open.
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
