// Threads that sleep between jobs for the life of the process instead of
// being started for each. A thread started while the render's threads hold
// every core waits a scheduler's slice or more before it first runs (2 ms and
// more were seen), where a sleeping one woken runs at once: work that others
// soon wait for, started while the cores are busy, goes here.
#pragma once

#include <functional>

namespace StandingThreads {

// Runs job on an idle standing thread, or on a new one when none is idle.
// False when none is idle and no thread would start (the job is dropped). A
// job that throws ends quietly; the thread serves on.
bool start(std::function<void()> job);

// The standing threads, idle or not (tests).
int count();

} // namespace StandingThreads
