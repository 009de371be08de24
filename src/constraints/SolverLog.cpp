// The solver's diagnostic stream.
#include "constraints/SolverLog.h"

#include <cstdarg>

namespace {
// Formats diagnostics straight to a borrowed stream, which is never closed here;
// setStream(nullptr) sends later output back to stdout.
FILE* logStream = nullptr;
}

namespace SolverLog {

FILE* stream()
{
    return logStream ? logStream : stdout;
}

void setStream(FILE* s)
{
    logStream = s;
}

void print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stream(), format, args);
    va_end(args);
}

} // namespace SolverLog
