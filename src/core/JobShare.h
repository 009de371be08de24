// Numbered jobs shared between the calling thread and helper threads.
#pragma once

#include <functional>

namespace JobShare {

// Where the helpers come from: the process's thread pool (cheap to start,
// for passes a render runs by the dozen), or threads of their own that end
// with their last job (none lingers idle once the work is done).
enum class Helpers { Pool, OwnThreads };

// Runs job(0) .. job(n - 1), each once, on the calling thread and up to
// threads - 1 helpers. Each thread takes the next job number as it gets free,
// and the call waits only for jobs, not for helpers a loaded machine starts
// late (those find nothing left and leave). A job that throws counts as
// failed; the others still run. False when one failed.
bool run(int n, int threads, Helpers helpers, const std::function<void(int)>& job);

} // namespace JobShare
