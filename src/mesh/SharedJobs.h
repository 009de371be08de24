// Numbered jobs shared between the calling thread and a few helper threads,
// for the long passes of a cut over a large mesh.
#pragma once

#include <functional>

namespace SharedJobs {

// Runs job(0) .. job(n - 1), each once, on the calling thread and as many
// helpers as `work` (about the cells of a relief the jobs are worth) deserves:
// small work stays on the calling thread. Each thread takes the next job
// number as it gets free, and the call waits only for jobs, not for helpers a
// loaded machine starts late (those find nothing left and leave). The job
// must not throw. Returns when every job is done.
void run(int n, long long work, const std::function<void(int)>& job);

} // namespace SharedJobs
