// A stand-in benchmark for the closing table's test: it reports two figures with
// targets and one without, the way the real benchmarks do, and breaks on request
// (HB_STANDIN): "error" stops on SkipWithError, "leave-out" returns before its
// second targeted figure, "exit" ends with status 3 after its run, "quiet" ends
// before any benchmark runs, "miss" reports a value beyond its target.
#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string mode()
{
    const char* m = std::getenv("HB_STANDIN");
    return m ? m : "";
}

void Sums(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    if (mode() == "error") {
        state.SkipWithError("the stand-in's input was refused");
        return;
    }
    BenchReport::atMost(state, "sum over copy", mode() == "miss" ? 2.5 : 1.5, "a plain copy", 2);
    if (mode() == "leave-out")
        return;
    for (int n : {10, 20})
        BenchReport::figure(state, "sum of " + std::to_string(n) + " over 1", 1.0 + n / 100.0, "one term",
                            BenchReport::GoalEnum::AtLeast, 1);
    BenchReport::shown(state, "terms", 20, "the terms summed");
}

} // namespace

BENCHMARK(Sums)->Iterations(1);

int main(int argc, char** argv)
{
    if (mode() == "quiet")
        return 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return mode() == "exit" ? 3 : 0;
}
