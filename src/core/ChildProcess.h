// A helper program that must not outlive the process that started it (the
// web services' stand-in of make run and of the tests): however the starter
// ends (its own exit, a kill, an abort, a sanitizer's halt), the kernel sends
// the child SIGTERM when the starter goes, and a starter already gone before
// the request took hold is seen at once.
#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace ChildProcess {

// Call before process.start(), from the thread that stays alive as long as
// the program does (the kernel watches the starting thread).
inline void endWithThisProcess(QProcess& process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
}

} // namespace ChildProcess
