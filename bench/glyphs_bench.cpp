// Latency of glyph generation for a 50-character line: the generator thread's
// round trip from text to spline outline, with the number of outline points
// it yields. The reference, measured in the same run, is Qt's own outline of
// the same line flattened to polygons; the ratio is generation over reference.
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VSplineBase.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Both sides are given this same text of exactly 50 characters: letters, ten digits, a colon, an
// ampersand and the spaces between them. A change here alters the point counts as well as the
// times.
const QString line = QStringLiteral("Hobbelstane carves oak signs: 0123456789 & friends");
const QString family = QStringLiteral("DejaVu Sans");

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Each segment counts with both of its ends, so a joint between two segments is counted twice: a
// closed triangle of three lines gives 6, not 3. The caller checks for a null result first.
int pointsOf(const SplineData* d)
{
    int n = 0;
    for (const VSplineBase* item : d->splines->items) {
        switch (item->type()) {
        case VSplineBase::Linear: n += 2; break;
        case VSplineBase::Quadratic: n += 3; break;
        case VSplineBase::Cubic: n += 4; break;
        default: break;
        }
    }
    return n;
}

void GlyphLineVsQtOutline(benchmark::State& state)
{
    // The lock is held across all rounds and given back after the loop, so a new early exit from
    // the loop has to unlock as well.
    FontGenerator* gen = FontGenerator::getAndLockInstance();
    double genTime = 0;
    double refTime = 0;
    int points = 0;
    long long refPoints = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SplineData* d = gen->genFontGlyphs(line, {}, family, 36, 400, QString(), false, false, 48, 0);
        const auto t1 = Clock::now();
        points = d ? pointsOf(d) : 0;
        // Counting and release come after t1, which keeps both out of the generation time.
        SplineData::release(d);

        const auto t2 = Clock::now();
        QPainterPath path;
        path.addText(0, 0, QFont(family, 36), line);
        // Set to zero in each round, so the counter reports one line's points and not a sum over
        // 50 rounds.
        refPoints = 0;
        for (const QPolygonF& p : path.toSubpathPolygons())
            refPoints += p.size();
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(refPoints);

        state.SetIterationTime(seconds(t1 - t0));
        genTime += seconds(t1 - t0);
        refTime += seconds(t3 - t2);
    }
    FontGenerator::unlockInstance();
    const double n = double(state.iterations());
    state.counters["points"] = points;
    state.counters["reference_ms"] = refTime / n * 1e3;
    state.counters["reference_points"] = double(refPoints);
    // Both sums cover the same rounds, so the division by n cancels out.
    state.counters["ratio"] = genTime / refTime;
}

BENCHMARK(GlyphLineVsQtOutline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is constructed, so the default has to be
    // in place before it. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
