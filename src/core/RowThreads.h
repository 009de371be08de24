// Runs a job over the rows of a relief grid on a few threads: expansion,
// rotation and copies of large reliefs, whose rows are independent.
#pragma once

#include <functional>

class RowThreads {
public:
    // Calls job(first, last) over bands of rows [first, last) that together
    // cover [0, rows) once each, on as many threads as `cells` (the work's
    // cell count) deserves, at most `most`; small grids stay on the calling
    // thread. The job must not throw. Returns when every band is done. Work
    // that streams through memory gains nothing past eight threads; work
    // that waits on scattered reads asks for more.
    static void run(int rows, long long cells, const std::function<void(int, int)>& job, unsigned most = 8);
    // The processor's hardware threads, at least 1. Read once: the C library
    // opens and parses a system file for it on every ask, and a render asks
    // for every small curve it samples.
    static unsigned hardwareThreads();
};
