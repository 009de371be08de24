// What happens when the program dies: an uncaught exception or a fatal signal
// leaves a banner and a back-trace in the log and on standard error, so the
// crash reporter has something to send.
#pragma once

// Installs the terminate hook and, in the GUI application (not in headless
// tool runs), the hooks for SIGSEGV, SIGFPE, SIGABRT, SIGILL, SIGBUS and SIGTERM.
void installCrashHandlers();

// Exit code 3.
[[noreturn]] void terminateHandler();

// Exit code 1; uses descriptor writes only.
[[noreturn]] void signalHandler(int signal);
