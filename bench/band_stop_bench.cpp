// An edit while the full-resolution band of a zoomed view is being rendered:
// the wall time from the edit's call (the board settling its band render) to
// the render having stopped, on a 4096 x 4096 face covered by three reliefs
// whose whole band takes well over the limit. The whole band's time, timed
// in the same run, is shown beside it.
#include "render/ActiveBandRender.h"
#include "render/BoardRenderer.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Side = 4096;
constexpr int rounds = 12;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void relief(Board& board, int seed)
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->name = QStringLiteral("relief %1").arg(seed);
    c->pattern = Pattern(c->name);
    c->pattern.body = new Pattern::Data(Side, Side, nullptr, true);
    c->pattern.body->depth = 64;
    float* g = c->pattern.body->grid;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            g[static_cast<size_t>(y) * Side + x] = float(1 + (x * (3 + seed) + y * (5 + seed)) % 63);
    c->currentCut->depth = 8;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 4;
}

void bandStop(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "band_stop_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    BoardRenderer::install();
    auto board = std::make_unique<Board>(128, Side, Side, 10, Board::Inches, "band", false, false, false, false);
    for (int seed = 0; seed < 3; ++seed)
        relief(*board, seed);
    if (!board->setResolutionSubsampleFactor(2, false)) {
        state.SkipWithError("no grids at the coarse factor");
        return;
    }
    board->render(Board::Face0, false, nullptr);
    if (!board->activeBandMode.load()) {
        state.SkipWithError("the board is not in active-band mode");
        return;
    }

    double whole = 1e30, worst = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            auto band = ActiveBandRender::renderBand(*board, 0, 0, Side);
            whole = std::min(whole, msSince(start));
            benchmark::DoNotOptimize(band);
        }
        for (int round = 0; round < rounds; ++round) {
            // A different row set each round, so that the board asks for it.
            board->renderActiveBand(0, round, Side);
            // The edits fall in every part of the band: its clearing, the
            // reliefs' transforms and merges, the working grid's cuts.
            const double into = 0.8 * whole * (round + 0.5) / rounds;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(into));
            const auto edit = Clock::now();
            const bool cut = board->settleActiveBand();
            const double ms = msSince(edit);
            if (!cut) {
                state.SkipWithError("the band render ended before the edit");
                return;
            }
            worst = std::max(worst, ms);
            if (board->activeBand()) {
                state.SkipWithError("a stopped band was shown");
                return;
            }
        }
    }
    BenchReport::shown(state, "whole band ms", whole, "rows 0 to 4096 of the three reliefs, not stopped");
    BenchReport::atMost(state, "edit to band stop ms", worst,
                        "wall time from the edit to the stopped band render, worst of " + std::to_string(rounds), 100);
}

} // namespace

BENCHMARK(bandStop)->Iterations(1)->Unit(benchmark::kMillisecond);
