// The figures a benchmark is judged by: each a ratio to a reference timed in the same
// run, with the target it is held to. `make bench` gathers them into one table.
#pragma once

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchReport {

// A figure without a target is shown for what it tells, never judged.
enum class GoalEnum { AtMost, AtLeast, None };

inline bool met(double value, GoalEnum goal, double target)
{
    return goal == GoalEnum::AtMost ? value <= target : goal == GoalEnum::AtLeast ? value >= target : true;
}

// Shows the figure among the benchmark's counters and, when `make bench` names a report
// file in HB_BENCH_REPORT, appends one tab-separated line to it:
//   figure <program> <name> <value> <reference> <at-most|at-least|none> <target>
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
        std::fprintf(f, "figure\t%s\t%s\t%.4g\t%s\t%s\t%.4g\n", program_invocation_short_name, name.c_str(),
                     value, reference.c_str(),
                     goal == GoalEnum::AtMost    ? "at-most"
                     : goal == GoalEnum::AtLeast ? "at-least"
                                                 : "none",
                     target);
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

} // namespace BenchReport
