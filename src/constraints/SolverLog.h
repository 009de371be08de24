// The stream the solver writes its diagnostics to without a time stamp: the
// program's log file once the log is open, standard output until then.
#pragma once

#include <cstdio>

namespace SolverLog {

FILE* stream();
// Replaces the stream (the log set-up, and tests that read what was written).
void setStream(FILE* stream);
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace SolverLog
