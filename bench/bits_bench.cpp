// How long the footprint table of a bit takes to build: a 1-inch bit at 1024
// cells per inch, and every stock bit at board scales. Each figure comes with
// a reference measured in the same run: filling a table of the same size with
// each cell's distance from the centre, the least any table build must do.
#include "bits/Bit.h"
#include "bits/BitReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per fill of a (2n+1)^2 table with the distance of each cell.
double referenceFill(int n)
{
    const int side = 2 * n + 1;
    std::vector<float> table(size_t(side) * side);
    const int rounds = 5;
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        float* cell = table.data();
        for (int i = -n; i <= n; ++i)
            for (int j = -n; j <= n; ++j)
                *cell++ = float(std::sqrt(double(i) * i + double(j) * j)) + float(r);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

// Builds the bit's table at the scale once per iteration (alternating the
// depth multiplier so that the cached table never answers) and reports the
// time per table beside the reference.
void measure(benchmark::State& state, Bit& bit, float scale)
{
    int n = 0;
    bit.getData(scale, &n, 1);
    const double reference = n >= 0 ? referenceFill(n) : 0;
    long builds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bit.getData(scale, &n, (builds & 1) ? 1.0f : 2.0f));
        ++builds;
    }
    const double perTable = std::chrono::duration<double>(Clock::now() - start).count() / double(builds);
    state.counters["cells"] = double(2 * n + 1) * double(2 * n + 1);
    state.counters["ms_per_table"] = perTable * 1e3;
    state.counters["ref_fill_ms"] = reference * 1e3;
    state.counters["ratio_to_ref"] = reference > 0 ? perTable / reference : 0;
}

void oneInchAt1024(benchmark::State& state)
{
    Bit bit("1 inch", Bit::Custom, 1.0f, 90, 0);
    bit.description.id = 0x40000000 | 1000; // a user bit: built by its tool type
    bit.description.toolType = int(state.range(0));
    bit.description.formType = Bit::OgeeFilet;
    bit.description.minorDiameter = 0.25f;
    bit.description.radius = 0.125f;
    measure(state, bit, 1024);
}
BENCHMARK(oneInchAt1024)
    ->ArgName("toolType")
    ->Arg(Bit::Ballnose)
    ->Arg(Bit::Endmill)
    ->Arg(Bit::VBit)
    ->Arg(Bit::Form)
    ->Unit(benchmark::kMillisecond);

std::vector<std::unique_ptr<Bit>>& stockBits()
{
    static std::vector<std::unique_ptr<Bit>> bits;
    if (bits.empty()) {
        BitReader reader;
        if (reader.open(QStringLiteral(HB_STOCK_BITS)))
            while (Bit* bit = reader.readNext())
                bits.emplace_back(bit);
    }
    return bits;
}

void stockBitAtBoardScale(benchmark::State& state)
{
    auto& bits = stockBits();
    const size_t index = size_t(state.range(0));
    if (index >= bits.size()) {
        state.SkipWithError("stock library not found");
        for (auto _ : state) {
        }
        return;
    }
    Bit& bit = *bits[index];
    state.SetLabel(bit.description.name.toStdString());
    measure(state, bit, float(state.range(1)));
}
// Every stock bit at the default board's 128 units per inch and at a fine
// render of 512 cells per inch.
BENCHMARK(stockBitAtBoardScale)
    ->ArgNames({"stock", "cellsPerInch"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 24, 1), {128, 512}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
