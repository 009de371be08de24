// Cost of the closed-form surface fills: every contour and texture style and
// the material texture over a 4096 x 4096 region, each against a plain fill of
// the same bytes in the same run.
#include "patterns/Material.h"
#include "patterns/Surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int side = 4096;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Style 0 to 22 of a texture; 23 stands for the material surface.
std::unique_ptr<Surface> surfaceFor(int style)
{
    if (style == 23) {
        auto s = std::make_unique<Surface>(Surface::TypeMaterial);
        s->setMaterial(new Material(0.015625, 0.015625, 4, true, 0.25, 0, 20, 0, false));
        return s;
    }
    auto s = std::make_unique<Surface>(Surface::TypeTexture);
    s->style = style;
    s->interval = 0.5f;
    return s;
}

void FillVsPlainFill(benchmark::State& state)
{
    const int style = int(state.range(0));
    const std::unique_ptr<Surface> surface = surfaceFor(style);
    const long long cells = static_cast<long long>(side) * side;
    std::vector<float> out(size_t(cells), 0.0f);
    double fillTime = 0, plainTime = 0;
    for (auto _ : state) {
        // Each material fill pays for its texture, as the first render does.
        if (surface->material)
            surface->material->dirty = true;
        const auto t0 = Clock::now();
        // 128 cells per inch: the material samples its texture at full size.
        surface->fill(out.data(), side, side, 128.0f, 0, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::fill(out.begin(), out.end(), 1.0f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        fillTime += seconds(t1 - t0);
        plainTime += seconds(t2 - t1);
    }
    const double n = double(state.iterations());
    state.counters["fill_Mcells_per_s"] = double(cells) * n / fillTime / 1e6;
    state.counters["plain_Mcells_per_s"] = double(cells) * n / plainTime / 1e6;
    state.counters["ratio"] = fillTime / plainTime;
    state.SetLabel(style == 23 ? "material" : "style " + std::to_string(style));
}

} // namespace

BENCHMARK(FillVsPlainFill)->DenseRange(0, 23)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
