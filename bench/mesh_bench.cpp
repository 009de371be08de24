// Cost of reading models: a closed mesh of 1,000,000 triangles (a torus made
// here) as binary and as text STL, read through the STL reader and built into
// the mesh, against a plain read of the same file's bytes in the same run.
#include "mesh/StlFile.h"
#include "mesh/StlShape.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A torus of 500 x 1000 quads, each two triangles: closed, 1,000,000 facets.
StlShape torus()
{
    constexpr int around = 1000, across = 500;
    constexpr double big = 50, small = 15;
    const auto point = [](int i, int j) {
        const double u = 2 * M_PI * (i % around) / around, v = 2 * M_PI * (j % across) / across;
        return Point3d<double>((big + small * std::cos(v)) * std::cos(u),
                               (big + small * std::cos(v)) * std::sin(u), small * std::sin(v));
    };
    StlShape shape;
    shape.facets.reserve(2 * around * across);
    StlFile::Facet f;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            f.vertex[0] = point(i, j);
            f.vertex[1] = point(i + 1, j);
            f.vertex[2] = point(i + 1, j + 1);
            shape.append(f);
            f.vertex[1] = point(i + 1, j + 1);
            f.vertex[2] = point(i, j + 1);
            shape.append(f);
        }
    TransformMatrix identity;
    shape.transform(identity);
    return shape;
}

// The reference: the file's bytes read into a fresh buffer, as a loader that
// holds the whole file would.
double plainRead(const QString& path, qint64* bytes)
{
    const auto t0 = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray data(file.size(), Qt::Uninitialized);
    const qint64 n = file.read(data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
    *bytes = n;
    return msSince(t0);
}

double everyFacet(const QString& path, qint64* facets)
{
    const auto t0 = Clock::now();
    StlFile file(path, StlFile::Read);
    StlFile::Facet f;
    qint64 n = 0;
    double sum = 0;
    while (file.readFacet(&f)) {
        sum += f.vertex[0].x;
        ++n;
    }
    benchmark::DoNotOptimize(sum);
    *facets = n;
    return msSince(t0);
}

double wholeShape(const QString& path, qint64* facets)
{
    const auto t0 = Clock::now();
    StlFile file(path, StlFile::Read);
    StlShape shape(&file, nullptr);
    *facets = shape.facets.size();
    const double ms = msSince(t0);
    return ms;
}

void MeshReadVsPlainRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString binary = dir.filePath(QStringLiteral("torus.stl"));
    const QString text = dir.filePath(QStringLiteral("torus-text.stl"));
    {
        const StlShape shape = torus();
        if (!shape.saveBinary(binary, nullptr) || !shape.saveAscii(text)) {
            state.SkipWithError("the torus could not be written");
            return;
        }
    }
    qint64 bytes = 0, textBytes = 0, facets = 0, textFacets = 0, built = 0;
    // Once untimed each, so that every figure reads from the page cache.
    plainRead(binary, &bytes);
    plainRead(text, &textBytes);
    double a = 0, b = 0, c = 0, ta = 0, tb = 0;
    for (auto _ : state) {
        a = plainRead(binary, &bytes);
        b = everyFacet(binary, &facets);
        c = wholeShape(binary, &built);
        ta = plainRead(text, &textBytes);
        tb = everyFacet(text, &textFacets);
        state.SetIterationTime((a + b + c + ta + tb) / 1000.0);
    }
    if (facets != 1000000 || built != 1000000 || textFacets != 1000000)
        state.SkipWithError("the torus did not read back whole");
    state.counters["binary_MiB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["text_MiB"] = double(textBytes) / (1024.0 * 1024.0);
    state.counters["plain_ms"] = a;
    state.counters["facets_ms"] = b;
    state.counters["shape_ms"] = c;
    state.counters["text_plain_ms"] = ta;
    state.counters["text_facets_ms"] = tb;
    // Targets: at most 3, 4 and 6.
    state.counters["ratio_facets"] = b / a;
    state.counters["ratio_shape"] = c / a;
    state.counters["ratio_text_facets"] = tb / ta;
}

} // namespace

BENCHMARK(MeshReadVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
