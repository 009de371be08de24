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

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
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

std::map<int, double> secondsPerSquareInch;

void PocketSquare(benchmark::State& state)
{
    const int inches = int(state.range(0));
    Bit* bit = endMill();
    if (!bit) {
        state.SkipWithError("the stock 1/8 in end mill is missing");
        return;
    }
    const double side = inches * unitsPerInch;
    const QList<QList<Point2d>> loops = {
        {Point2d(0, 0), Point2d(side, 0), Point2d(side, side), Point2d(0, side)}};
    PocketRegionPointPath pocket(loops, bit, 0.25, 0.1, 80, 2);
    double spent = 0;
    long long points = 0;
    for (auto _ : state) {
        pocket.markDirty();
        const auto t0 = Clock::now();
        const PathList paths = pocket.getPaths(1, unitsPerInch, false, false, false);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        spent += t;
        points = 0;
        for (int i = 0; i < paths.count(); ++i)
            points += paths.at(i)->gridPoints().size();
        if (points == 0)
            state.SkipWithError("the pocket gave no paths");
    }
    const double perSquareInch = spent / double(state.iterations()) / (double(inches) * inches);
    state.counters["ms_per_sq_in"] = perSquareInch * 1e3;
    state.counters["points_per_sq_in"] = double(points) / (double(inches) * inches);
    if (inches == 8)
        secondsPerSquareInch[8] = perSquareInch;
    else if (secondsPerSquareInch[8] > 0)
        BenchReport::figure(state, std::to_string(inches) + " in per sq in",
                            perSquareInch / secondsPerSquareInch[8], "the 8 in square per sq in",
                            inches == 32 ? BenchReport::GoalEnum::AtMost : BenchReport::GoalEnum::None, 1.3);
}

} // namespace

// In this order: the 8 in reference first.
BENCHMARK(PocketSquare)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
