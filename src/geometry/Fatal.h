// The one way to stop the program on a broken internal invariant: the message
// goes out as a fatal log message (which the installed log handler writes with
// its banner and back-trace) and the process aborts.
#pragma once

[[noreturn]] void tykFatal(const char* message);
