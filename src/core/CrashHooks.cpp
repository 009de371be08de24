#include "core/CrashHooks.h"

#include "core/HeldLog.h"
#include "core/Log.h"
#include "core/LogStream.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <unistd.h>

namespace {

void writeText(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= size_t(n);
    }
}

void writeBoth(const char* text, size_t size)
{
    const int fd = logDescriptor();
    writeText(fd, text, size);
    if (fd != 2)
        writeText(2, text, size);
}

// The log lines held back to go out together, with a line end after them.
void writeHeldLogLines(int fd)
{
    const char* held = nullptr;
    size_t size = 0;
    if (!heldLogBytes(&held, &size))
        return;
    writeText(fd, held, size);
    writeText(fd, "\n", 1);
}

} // namespace

[[noreturn]] void terminateHandler()
{
    FILE* out = logStream() ? logStream() : stderr;
    // The lines held back to go out together go first: they came before.
    std::fflush(out);
    writeHeldLogLines(fileno(out));
    if (fileno(out) != 2)
        writeHeldLogLines(2);
    std::fprintf(out, "\n=== TERMINATE HANDLER (exception not caught) ===\n");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::fprintf(out, "  what(): %s\n", e.what());
        } catch (...) {
            std::fprintf(out, "  (non-standard exception)\n");
        }
    }
    std::fflush(out);
    void* frames[50];
    const int n = backtrace(frames, 50);
    backtrace_symbols_fd(frames, n, fileno(out));
    if (fileno(out) != 2)
        backtrace_symbols_fd(frames, n, 2);
    std::fflush(stderr);
    ::_exit(3);
}

[[noreturn]] void signalHandler(int signal)
{
    // The lines held back to go out together go first: they came before.
    writeHeldLogLines(logDescriptor());
    if (logDescriptor() != 2)
        writeHeldLogLines(2);
    char line[64];
    int len = std::snprintf(line, sizeof line, "=== SIGNAL %d RECEIVED ===\n", signal);
    writeBoth(line, size_t(len));
    void* frames[50];
    const int n = backtrace(frames, 50);
    backtrace_symbols_fd(frames, n, logDescriptor());
    if (logDescriptor() != 2)
        backtrace_symbols_fd(frames, n, 2);
    len = std::snprintf(line, sizeof line, "=== END SIGNAL %d ===\n", signal);
    writeBoth(line, size_t(len));
    ::_exit(1);
}

void installCrashHandlers()
{
    if (FILE* f = logStream())
        setLogDescriptor(fileno(f));
    std::set_terminate(terminateHandler);
    // The first back-trace loads the unwinder, which allocates; do it now
    // rather than inside a signal handler.
    void* frame[1];
    backtrace(frame, 1);
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("TykApplication"))
        return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = signalHandler;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGFPE, SIGABRT, SIGILL, SIGBUS, SIGTERM})
        sigaction(sig, &sa, nullptr);
}
