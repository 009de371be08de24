// Cost of the picture generators' heavy steps, each beside a reference timed
// in the same run: the preparation of a 4000 x 3000 picture relief (two 3 x 3
// median passes and one table lookup per cell) against a plain copy of its
// height field, and the relief of a 1,000,000-triangle binary STL against a
// plain read of the file's bytes, with a mesh of as many triangles, half of
// them long slivers, against the regular one.
#include "BenchReport.h"

#include "generators/Lithophane.h"
#include "generators/PictureCarving.h"
#include "patterns/Pattern.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void PicturePrepVsCopy(benchmark::State& state)
{
    const int w = 4000, h = 3000;
    std::vector<float> heights(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            heights[static_cast<size_t>(y) * w + x] = float(
                1 + 500000 * (1 + std::sin(x * 0.01) * std::cos(y * 0.013)) + (x * 7919 + y * 104729) % 4096);
    const Pattern picture(QStringLiteral("Photo"), w, h, heights.data(), 1048576, 0, 0, 0, 0);
    for (auto _ : state) {
        // The reference makes a new height field as the preparation does:
        // fresh memory, filled once.
        auto t0 = Clock::now();
        std::vector<float> copy(heights.begin(), heights.end());
        benchmark::DoNotOptimize(copy.data());
        const double plain = msSince(t0);
        t0 = Clock::now();
        const Pattern prepared = Lithophane::contrast(Lithophane::despeckle(picture), 1.0);
        benchmark::DoNotOptimize(prepared.body);
        const double prep = msSince(t0);
        state.SetIterationTime((plain + prep) / 1000.0);
        state.counters["copy_ms"] = plain;
        state.counters["prepare_ms"] = prep;
        BenchReport::figure(state, "prepare_vs_copy", prep / plain, "plain copy of the height field",
                            BenchReport::GoalEnum::AtMost, 60);
    }
}

// A height field of n x n quads, two triangles each; with slivers, every
// second triangle is replaced by one that starts on the same short edge and
// reaches 40 quads away diagonally.
QByteArray reliefStl(int n, bool slivers)
{
    const auto z = [](double x, double y) { return float(2 + std::sin(x * 0.05) * std::cos(y * 0.07)); };
    const qint64 count = qint64(2) * n * n;
    QByteArray b(84 + 50 * count, '\0');
    qToLittleEndian(quint32(count), reinterpret_cast<uchar*>(b.data()) + 80);
    auto* p = reinterpret_cast<uchar*>(b.data()) + 84;
    const auto put = [&](double x, double y) {
        const float v[3] = {float(x), float(y), z(x, y)};
        for (float f : v) {
            qToLittleEndian(f, p);
            p += 4;
        }
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            p += 12;
            put(i, j);
            put(i + 1, j);
            put(i + 1, j + 1);
            p += 2 + 12;
            put(i, j);
            put(i + 1, j + 1);
            if (slivers)
                put(std::min(n, i + 40), std::min(n, j + 41));
            else
                put(i, j + 1);
            p += 2;
        }
    return b;
}

double plainRead(const QString& path)
{
    const auto t0 = Clock::now();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(bytes.constData());
    return msSince(t0);
}

void ReliefMeshVsPlainRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("regular.stl"));
    const QString sliver = dir.filePath(QStringLiteral("sliver.stl"));
    for (auto [path, slivers] : {std::pair{regular, false}, {sliver, true}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(reliefStl(707, slivers)) <= 0) {
            state.SkipWithError("the relief meshes could not be written");
            return;
        }
    }
    plainRead(regular);
    plainRead(sliver);
    for (auto _ : state) {
        const double plain = plainRead(regular);
        auto t0 = Clock::now();
        const Pattern a = PictureCarving::loadReliefMesh(regular, QStringLiteral("R"));
        const double load = msSince(t0);
        t0 = Clock::now();
        const Pattern b = PictureCarving::loadReliefMesh(sliver, QStringLiteral("S"));
        const double loadSliver = msSince(t0);
        if (!a.body || !b.body)
            state.SkipWithError("a relief mesh did not read");
        state.SetIterationTime((plain + load + loadSliver) / 1000.0);
        state.counters["plain_ms"] = plain;
        state.counters["relief_ms"] = load;
        state.counters["sliver_ms"] = loadSliver;
        BenchReport::figure(state, "relief_vs_read", load / plain, "plain read of the file's bytes",
                            BenchReport::GoalEnum::AtMost, 20);
        BenchReport::figure(state, "slivers_vs_regular", loadSliver / load, "the regular mesh's relief",
                            BenchReport::GoalEnum::AtMost, 3);
    }
}

} // namespace

BENCHMARK(PicturePrepVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReliefMeshVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
