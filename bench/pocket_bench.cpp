// Cost of pocket clearing: squares of 8, 16 and 32 in on a side cleared with the stock 1/8 in
// end mill at 128 units per inch, 0.25 in deep in passes of at most 0.1 in at 80 % stepover.
// The figure is the time per square inch cleared; the 8 in square's, measured first in the
// same run, is the reference of the larger ones. Target: the 32 in figure at most 1.3 times
// the 8 in one (the cost grows with the area cleared, not faster).
#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "compiler/PocketRegionPointPath.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"
#include "geometry/Point2d.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using TykMath::Point2d;

constexpr double unitsPerInch = 128;

// The stock bit library read from a scratch copy, as the program reads it
// from its working folder; null when the stock file cannot be copied.
Bit* endMill()
{
    static int argc = 1;
    static char name[] = "pocket_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir work;
    static Bit* bit = [] {
        if (!QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))))
            return static_cast<Bit*>(nullptr);
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
        return BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting"));
    }();
    return bit;
}

// The pocket of a square of the given side, timed by the stopwatch; its points.
long long pocketSquare(Bit* bit, int inches, BenchStats::Stopwatch& w)
{
    const double side = inches * unitsPerInch;
    const QList<QList<Point2d>> loops = {
        {Point2d(0, 0), Point2d(side, 0), Point2d(side, side), Point2d(0, side)}};
    PocketRegionPointPath pocket(loops, bit, 0.25, 0.1, 80, 2);
    pocket.markDirty();
    w.start();
    const PathList paths = pocket.getPaths(1, unitsPerInch, false, false, false);
    w.stop();
    long long points = 0;
    for (int i = 0; i < paths.count(); ++i)
        points += paths.at(i)->gridPoints().size();
    return points;
}

// The clearing time per square inch of a square of the given side against that of
// the 8 in square, in interleaved rounds: at most 1.3 at 32 in.
void PocketSquare(benchmark::State& state)
{
    const int inches = int(state.range(0));
    Bit* bit = endMill();
    if (!bit) {
        state.SkipWithError("the stock 1/8 in end mill is missing");
        return;
    }
    long long points = 0, referencePoints = 0;
    for (auto _ : state) {
        const BenchStats::Comparison timed = BenchStats::interleave(
            3, [&](BenchStats::Stopwatch& w) { points = pocketSquare(bit, inches, w); },
            [&](BenchStats::Stopwatch& w) { referencePoints = pocketSquare(bit, 8, w); });
        if (points == 0 || referencePoints == 0)
            state.SkipWithError("the pocket gave no paths");
        // Per square inch on both sides.
        const BenchStats::Comparison c = timed.rescaled(double(inches) * inches / 64.0, false);
        state.SetIterationTime(c.work.wall);
        BenchReport::ratio(state, std::to_string(inches) + " in per sq in", c, "the 8 in square per sq in",
                           inches == 32 ? BenchReport::GoalEnum::AtMost : BenchReport::GoalEnum::None, 1.3);
        state.counters["ms_per_sq_in"] = c.work.wall / (double(inches) * inches) * 1e3;
        state.counters["points_per_sq_in"] = double(points) / (double(inches) * inches);
    }
}

// 32 in is the size the target is set at; 16 in shows the growth on the way and runs
// with BENCH_FULL=1.
int registerAll()
{
    auto* b = benchmark::RegisterBenchmark("PocketSquare", PocketSquare);
    if (BenchReport::full())
        b->Arg(16);
    b->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    return 0;
}

const int registered = registerAll();

} // namespace
