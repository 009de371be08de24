// Small statistics the benchmarks report, and the timing of a piece of work against
// its reference: both run in turn, round after round, on the wall clock a user waits
// on and on the process's CPU clock beside it.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <type_traits>
#include <vector>

namespace BenchStats {

// The p-th quantile (0 to 1) by the nearest-rank rule; 0 for no samples.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size())) - 1));
    return v[i];
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

inline double clockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps every large block mapped afresh, round after round, as in a benchmark's first
// run: the C library otherwise raises its mapping threshold after the first large free
// and serves later rounds from pages already touched, so that a reference that copies
// into fresh memory (and a work that fills a fresh grid) would stop paying the first
// touches it stands for. Fixing the threshold at its usual value turns that off.
inline bool freshLargeBlocks()
{
    static const bool set = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    return set;
}

// Seconds of wall time and of CPU time in every thread of the process (a pool's
// workers count; a program started beside it does not).
struct Span {
    double wall = 0;
    double cpu = 0;
};

// Sums the time between start() and stop(), so that a run can leave its own set-up
// and checks out of what it is judged by.
class Stopwatch {
public:
    void start()
    {
        _wall = clockSeconds(CLOCK_MONOTONIC);
        _cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    void stop()
    {
        elapsed.cpu += clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - _cpu;
        elapsed.wall += clockSeconds(CLOCK_MONOTONIC) - _wall;
    }
    Span elapsed;

private:
    double _wall = 0, _cpu = 0;
};

// Times one run: a callable that takes a Stopwatch& starts and stops it around what
// counts; any other callable is timed whole.
template <class Run>
Span timeRun(Run&& run)
{
    Stopwatch w;
    if constexpr (std::is_invocable_v<Run&, Stopwatch&>) {
        run(w);
    } else {
        w.start();
        run();
        w.stop();
    }
    return w.elapsed;
}

// The work against its reference over a number of rounds. Each round times one run
// of each; the figures are the medians over the rounds, so that a burst of load on
// a shared machine moves one round, not the figure.
struct Comparison {
    double wall = 0;          // median of the rounds' work / reference wall-time ratios
    double cpu = 0;           // the same of CPU time
    Span work, reference;     // median seconds of one run of each
    std::vector<Span> workRuns, referenceRuns;

    // The same rounds with every reference run's times multiplied by `factor` (a
    // reference timed on a sample of the work's cells, say), and, when `speed`, the
    // ratios turned over: reference / work, how many times faster the work is.
    Comparison rescaled(double factor, bool speed) const;
};

inline Comparison summarize(std::vector<Span> workRuns, std::vector<Span> referenceRuns, bool speed = false)
{
    Comparison c;
    std::vector<double> wall, cpu, ww, wc, rw, rc;
    for (size_t r = 0; r < workRuns.size() && r < referenceRuns.size(); ++r) {
        const Span w = workRuns[r], ref = referenceRuns[r];
        wall.push_back(speed ? ref.wall / std::max(w.wall, 1e-12) : w.wall / std::max(ref.wall, 1e-12));
        cpu.push_back(speed ? ref.cpu / std::max(w.cpu, 1e-12) : w.cpu / std::max(ref.cpu, 1e-12));
        ww.push_back(w.wall);
        wc.push_back(w.cpu);
        rw.push_back(ref.wall);
        rc.push_back(ref.cpu);
    }
    c.wall = median(wall);
    c.cpu = median(cpu);
    c.work = {median(ww), median(wc)};
    c.reference = {median(rw), median(rc)};
    c.workRuns = std::move(workRuns);
    c.referenceRuns = std::move(referenceRuns);
    return c;
}

inline Comparison Comparison::rescaled(double factor, bool speed) const
{
    std::vector<Span> refs = referenceRuns;
    for (Span& s : refs) {
        s.wall *= factor;
        s.cpu *= factor;
    }
    return summarize(workRuns, refs, speed);
}

// Alternate swaps which of the two goes first from one round to the next, so that
// neither always finds the caches (or the page cache, or the allocator) as the other
// left them; WorkFirst is for a reference that checks or reuses what the work made.
enum class OrderEnum { Alternate, WorkFirst };

// A budget in seconds (0: none) sizes the run to what it shows: when three rounds of
// the first one's length would pass it, that one round is the figure, a run long
// enough to carry its own average; otherwise the rounds go on, up to their number,
// until they have spent the budget, and end on an odd count so that the median is
// one round's.
template <class Work, class Reference>
Comparison interleave(int rounds, Work&& work, Reference&& reference, OrderEnum order = OrderEnum::Alternate,
                      double budgetSeconds = 0)
{
    std::vector<Span> w, ref;
    double spent = 0;
    for (int r = 0; r < std::max(1, rounds); ++r) {
        if (r == 1 && budgetSeconds > 0 && spent * 3 > budgetSeconds)
            break;
        if (r > 1 && budgetSeconds > 0 && spent >= budgetSeconds && r % 2 == 1)
            break;
        if (order == OrderEnum::Alternate && r % 2) {
            ref.push_back(timeRun(reference));
            w.push_back(timeRun(work));
        } else {
            w.push_back(timeRun(work));
            ref.push_back(timeRun(reference));
        }
        spent += w.back().wall + ref.back().wall;
    }
    return summarize(std::move(w), std::move(ref));
}

// Several runs timed in turn, round after round, each round starting one further along
// the list; the spans of each, for summarize() to set any two against each other.
inline std::vector<std::vector<Span>> roundRobin(int rounds, const std::vector<std::function<void(Stopwatch&)>>& runs)
{
    std::vector<std::vector<Span>> spans(runs.size());
    for (int r = 0; r < std::max(1, rounds); ++r)
        for (size_t k = 0; k < runs.size(); ++k) {
            const size_t i = (k + size_t(r)) % runs.size();
            Stopwatch w;
            runs[i](w);
            spans[i].push_back(w.elapsed);
        }
    return spans;
}

} // namespace BenchStats
