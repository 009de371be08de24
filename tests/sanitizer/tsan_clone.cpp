// Linked into every program of the thread-sanitizer build only: children are
// started as plain forks, so that starting one leaves the checker's view of
// the parent intact.
//
// QProcess (Qt 6.4) starts a child with clone(CLONE_VM | CLONE_VFORK |
// CLONE_PIDFD) whatever the process asks for (a child-process modifier does
// not change it). The sanitizer's clone interceptor takes every clone for a
// fork and runs its after-fork bookkeeping in the child, which with CLONE_VM
// is the parent's own memory and the calling thread's own state: the
// parent's other threads are marked gone, its descriptors' synchronisation is
// dropped and the calling thread ignores its own locks and accesses from then
// on. Every later hand-over between that thread and another one is then
// reported as a race, and a thread started later stops the run unless
// die_after_fork=0. Without CLONE_VM and CLONE_VFORK the child works on its
// own copy, as after fork(); Qt's child code reports back through a pipe and
// the pidfd still comes from the kernel, so the parent sees the same results
// (start, failure to start, output, exit) either way.
//
// This definition comes before the sanitizer's (the executable is searched
// first) and hands every call on to it.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept
{
    // The optional arguments are read whether the caller gave them or not,
    // as the C library's own clone does.
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);

    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));

    // A vfork-like start of a new process, never a thread (which shares the
    // memory on purpose).
    constexpr int vforkLike = CLONE_VM | CLONE_VFORK;
    if ((flags & vforkLike) == vforkLike && (flags & CLONE_THREAD) == 0)
        flags &= ~vforkLike;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
