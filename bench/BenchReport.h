// The figures a benchmark is judged by: each a ratio to a reference timed in the same
// run, with the target it is held to. `make bench` gathers them into one table.
#pragma once

#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchReport {

// Whether the run is the full sweep of sizes (BENCH_FULL=1, or HB_BENCH_FULL set):
// otherwise a benchmark runs the sizes its targets are set at and what they need.
inline bool full()
{
    const char* v = std::getenv("BENCH_FULL");
    return (v && *v && std::string(v) != "0") || std::getenv("HB_BENCH_FULL");
}

// A figure without a target is shown for what it tells, never judged.
enum class GoalEnum { AtMost, AtLeast, None };

inline bool met(double value, GoalEnum goal, double target)
{
    return goal == GoalEnum::AtMost ? value <= target : goal == GoalEnum::AtLeast ? value >= target : true;
}

// The 1-minute load average of the machine, or -1 when it cannot be read: a figure
// measured beside other work is flagged in the table.
inline double loadAverage()
{
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

// Shows the figure among the benchmark's counters and, when `make bench` names a report
// file in HB_BENCH_REPORT, appends one tab-separated line to it:
//   figure <program> <name> <value> <reference> <at-most|at-least|none> <target> <load>
// Google Benchmark may run a body more than once while it settles the iteration count;
// the table keeps the last line of each program and name. Names and references must
// not hold tabs or line ends.
inline void figure(benchmark::State& state, const std::string& name, double value,
                   const std::string& reference, GoalEnum goal, double target)
{
    state.counters[name] = value;
    const char* path = std::getenv("HB_BENCH_REPORT");
    if (!path || !*path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        const double load = loadAverage();
        std::fprintf(f, "figure\t%s\t%s\t%.4g\t%s\t%s\t%.4g\t", program_invocation_short_name, name.c_str(),
                     value, reference.c_str(),
                     goal == GoalEnum::AtMost    ? "at-most"
                     : goal == GoalEnum::AtLeast ? "at-least"
                                                 : "none",
                     target);
        if (load >= 0)
            std::fprintf(f, "%.2f", load);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

inline void atMost(benchmark::State& state, const std::string& name, double value,
                   const std::string& reference, double target)
{
    figure(state, name, value, reference, GoalEnum::AtMost, target);
}

inline void atLeast(benchmark::State& state, const std::string& name, double value,
                    const std::string& reference, double target)
{
    figure(state, name, value, reference, GoalEnum::AtLeast, target);
}

inline void shown(benchmark::State& state, const std::string& name, double value,
                  const std::string& reference)
{
    figure(state, name, value, reference, GoalEnum::None, 0);
}

// A figure measured by BenchStats::interleave: the median wall-time ratio is judged
// under NAME, the CPU-time ratio is shown beside it as NAME_cpu, and the work's median
// wall time becomes the iteration's time (for benchmarks on manual time).
inline void ratio(benchmark::State& state, const std::string& name, const BenchStats::Comparison& c,
                  const std::string& reference, GoalEnum goal, double target)
{
    figure(state, name, c.wall, reference, goal, target);
    figure(state, name + "_cpu", c.cpu, reference + ", CPU time", GoalEnum::None, 0);
    state.counters[name + "_work_ms"] = c.work.wall * 1e3;
    state.counters[name + "_reference_ms"] = c.reference.wall * 1e3;
}

// The one way a benchmark times its work against its reference: ROUNDS rounds of one
// run of each (see BenchStats::interleave), reported as above. Call it once in the
// benchmark's single iteration.
template <class Work, class Reference>
BenchStats::Comparison interleaved(benchmark::State& state, const std::string& name, const std::string& reference,
                                   GoalEnum goal, double target, int rounds, Work&& work, Reference&& ref,
                                   BenchStats::OrderEnum order = BenchStats::OrderEnum::Alternate,
                                   double budgetSeconds = 0)
{
    const BenchStats::Comparison c = BenchStats::interleave(rounds, work, ref, order, budgetSeconds);
    ratio(state, name, c, reference, goal, target);
    return c;
}

} // namespace BenchReport
