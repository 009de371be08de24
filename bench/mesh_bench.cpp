// Cost of reading models: a closed mesh of 1,000,000 triangles (a torus made
// here) as binary and as text STL, read through the STL reader and built into
// the mesh, against a plain read of the same file's bytes in the same run; and
// the relief of that mesh against the least any rasteriser must do; and cuts
// with caps of it and of a star prism against one pass that sorts facets by the slab;
// the simplifier on that mesh and the relief-to-mesh conversion of a rippled dome
// against meshoptimizer's simplifier on the same indexed meshes; a probe scan
// of 2^25 samples into its relief against a plain read of its bytes with one
// pass into a float grid.
#include "BenchReport.h"

#include "machine/stream/ScanFile.h"
#include "mesh/ScanData.h"
#include "mesh/StlFile.h"
#include "mesh/StlShape.h"
#include "mesh/StlUtil.h"
#include "patterns/Pattern.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One run of a helper that times itself in milliseconds: its wall time as it measured
// it, and the process's processor time around the call.
template <class F> BenchStats::Span measured(F f)
{
    const double cpu = BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double ms = f();
    return {ms / 1000, BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

// Each figure is taken over this many rounds of the work and its reference in turn.
constexpr int Rounds = 3;

// A torus of 500 x 1000 quads, each two triangles: closed, 1,000,000 facets.
StlShape torus()
{
    constexpr int around = 1000, across = 500;
    constexpr double big = 50, small = 15;
    const auto point = [](int i, int j) {
        const double u = 2 * M_PI * (i % around) / around, v = 2 * M_PI * (j % across) / across;
        return Point3d<double>(
            (big + small * std::cos(v)) * std::cos(u), (big + small * std::cos(v)) * std::sin(u), small * std::sin(v));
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

namespace {

// The bare lower bound of any rasteriser of the mesh: one pass that reads every
// facet's three vertices and its z extent, and one fill of the float grid.
double lowerBound(const StlShape& shape, int cells)
{
    const auto t0 = Clock::now();
    double sum = 0, lo = 0, hi = 0;
    for (const StlFile::Facet& f : shape.facets) {
        const double z0 = f.vertex[0].z, z1 = f.vertex[1].z, z2 = f.vertex[2].z;
        lo = std::min({z0, z1, z2});
        hi = std::max({z0, z1, z2});
        sum += f.vertex[0].x + f.vertex[1].x + f.vertex[2].x + f.vertex[0].y + f.vertex[1].y + f.vertex[2].y + hi - lo;
    }
    std::vector<float> grid(size_t(cells), 0.0f);
    benchmark::DoNotOptimize(grid.data());
    benchmark::DoNotOptimize(sum);
    return msSince(t0);
}

// The brute-force reference at a 32 x 32 sample of the cells: each cell's
// vertical ray against every facet of the mirrored mesh, the highest hit
// kept, by barycentric coordinates in the grid's own scaled frame. Counts the
// sampled cells where it and the relief disagree.
int bruteForceMismatches(const StlShape& mirrored, const Pattern& pattern)
{
    const int W = pattern.width(), H = pattern.height();
    const double sx = (W - 1) / (mirrored.maxX - mirrored.minX), sy = (H - 1) / (mirrored.maxY - mirrored.minY);
    const double sz = 16383.0 / (mirrored.maxZ - mirrored.minZ);
    constexpr int N = 32;
    std::vector<int> cols(N), rows(N);
    for (int k = 0; k < N; ++k) {
        cols[k] = k * (W - 1) / (N - 1);
        rows[k] = k * (H - 1) / (N - 1);
    }
    std::vector<double> best(N * N, 0.0);
    for (const StlFile::Facet& f : mirrored.facets) {
        double x[3], y[3], z[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = (f.vertex[k].x - mirrored.minX) * sx;
            y[k] = (f.vertex[k].y - mirrored.minY) * sy;
            z[k] = (f.vertex[k].z - mirrored.minZ) * sz;
        }
        const double det = (y[1] - y[2]) * (x[0] - x[2]) + (x[2] - x[1]) * (y[0] - y[2]);
        if (std::fabs(det) < 1e-12)
            continue;
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) {
                const double px = cols[c], py = rows[r];
                const double a = ((y[1] - y[2]) * (px - x[2]) + (x[2] - x[1]) * (py - y[2])) / det;
                const double b = ((y[2] - y[0]) * (px - x[2]) + (x[0] - x[2]) * (py - y[2])) / det;
                const double g = 1 - a - b;
                if (a < -1e-12 || b < -1e-12 || g < -1e-12)
                    continue;
                const double v = std::min(16384.0, std::max(1.0, 1 + a * z[0] + b * z[1] + g * z[2]));
                best[r * N + c] = std::max(best[r * N + c], v);
            }
    }
    int mismatches = 0;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            const double v = pattern.body->grid[size_t(rows[r]) * W + cols[c]];
            if (std::fabs(v - best[r * N + c]) > 0.01)
                ++mismatches;
        }
    return mismatches;
}

void MeshReliefVsLowerBound(benchmark::State& state)
{
    const StlShape shape = torus();
    // 1024 cells across the torus's 130 units (its width and depth).
    const double resolution = 1023.5 / (shape.maxX - shape.minX);
    constexpr int Cells = 1024 * 1024;
    lowerBound(shape, Cells);
    std::vector<BenchStats::Span> bounds, reliefs;
    Pattern pattern;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            bounds.push_back(measured([&] { return lowerBound(shape, Cells); }));
            StlShape copy = shape;
            copy.facets.detach(); // the copy of the facets is not the relief's work
            reliefs.push_back(BenchStats::timeRun(
                [&] { pattern = copy.makePattern(StlShape::TopFace, resolution, 1.0, true, nullptr, false, false); }));
        }
        state.SetIterationTime(BenchStats::summarize(reliefs, bounds).work.wall);
    }
    const BenchStats::Comparison c = BenchStats::summarize(reliefs, bounds);
    if (!pattern.body || pattern.width() != 1024 || pattern.height() != 1024) {
        state.SkipWithError("the relief is not 1024 x 1024 cells");
        return;
    }
    StlShape mirrored = shape;
    TransformMatrix flip;
    flip.factory(TransformMatrix::FlipY);
    mirrored.transform(flip);
    const int mismatches = bruteForceMismatches(mirrored, pattern);
    if (mismatches != 0)
        state.SkipWithError("the relief disagrees with the brute-force ray cast");
    state.counters["bound_ms"] = c.reference.wall * 1e3;
    state.counters["relief_ms"] = c.work.wall * 1e3;
    state.counters["sample_mismatches"] = mismatches;
    BenchReport::ratio(state, "ratio_relief", c, "one pass over the facets' vertices and z extents plus a grid fill",
        BenchReport::GoalEnum::AtMost, 15);
}

} // namespace

BENCHMARK(MeshReliefVsLowerBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {

// A closed prism from z = -1 to 1 over a star of `tips` points (every second
// outline corner pulled in), its top and bottom fanned from the centre; a cut
// across its middle gives two cut edges per wall quad.
StlShape starPrism(int tips)
{
    const int corners = 2 * tips;
    const auto at = [&](int i, double z) {
        const double a = 2 * M_PI * (i % corners) / corners, r = i % 2 ? 60.0 : 100.0;
        return Point3d<double>(r * std::cos(a), r * std::sin(a), z);
    };
    StlShape shape;
    shape.facets.reserve(4 * corners);
    StlFile::Facet f;
    const Point3d<double> top(0, 0, 1), bottom(0, 0, -1);
    for (int i = 0; i < corners; ++i) {
        f.vertex[0] = at(i, -1);
        f.vertex[1] = at(i + 1, -1);
        f.vertex[2] = at(i + 1, 1);
        shape.append(f);
        f.vertex[1] = at(i + 1, 1);
        f.vertex[2] = at(i, 1);
        shape.append(f);
        f.vertex[0] = top;
        f.vertex[1] = at(i, 1);
        f.vertex[2] = at(i + 1, 1);
        shape.append(f);
        f.vertex[0] = bottom;
        f.vertex[1] = at(i + 1, -1);
        f.vertex[2] = at(i, -1);
        shape.append(f);
    }
    TransformMatrix identity;
    shape.transform(identity);
    return shape;
}

// The bare lower bound of any cut: one pass over the facets that classifies
// each against the slab and copies those that touch it.
double slabPass(const StlShape& shape, double low, double high, qsizetype* kept)
{
    const auto t0 = Clock::now();
    QList<StlFile::Facet> out;
    for (const StlFile::Facet& f : shape.facets) {
        const double z0 = f.vertex[0].z, z1 = f.vertex[1].z, z2 = f.vertex[2].z;
        if ((z0 < low && z1 < low && z2 < low) || (z0 > high && z1 > high && z2 > high))
            continue;
        out.append(f);
    }
    *kept = out.size();
    benchmark::DoNotOptimize(out.data());
    return msSince(t0);
}

// The cut's caps against the plane z = middle, as twice their area.
double capArea(const StlShape& piece)
{
    double a = 0;
    for (const StlFile::Facet& f : piece.facets)
        if (f.attribute == 0xFFFFFFFE)
            a += std::fabs((f.vertex[1] - f.vertex[0]).cross(f.vertex[2] - f.vertex[0]).z);
    return a / 2;
}

void MeshSliceVsSlabPass(benchmark::State& state)
{
    const StlShape shapes[2] = {torus(), starPrism(50000)};
    const char* names[2] = {"ratio_slice_torus", "ratio_slice_star"};
    std::vector<BenchStats::Span> bound[2], cut[2];
    double caps[2] = {0, 0};
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < Rounds; ++round)
            for (int k = 0; k < 2; ++k) {
                const StlShape& shape = shapes[k];
                const double middle = (shape.minZ + shape.maxZ) / 2;
                qsizetype kept = 0;
                bound[k].push_back(measured([&] { return slabPass(shape, middle, shape.maxZ + 1, &kept); }));
                BenchStats::Stopwatch w;
                w.start();
                const StlShape piece = shape.slice(middle, shape.maxZ + 1, true, 0xFFFFFFFE);
                w.stop();
                cut[k].push_back(w.elapsed);
                caps[k] = capArea(piece);
                total += w.elapsed.wall;
            }
        state.SetIterationTime(total / Rounds);
    }
    // The torus's cut is a ring between radii 35 and 65, the star's the star:
    // a cap that lost a loop would miss most of it.
    const double ring = M_PI * (65.0 * 65.0 - 35.0 * 35.0);
    const double star = 50000 * 2 * 0.5 * 100.0 * 60.0 * std::sin(2 * M_PI / 100000);
    if (std::fabs(caps[0] - ring) > 0.01 * ring || std::fabs(caps[1] - star) > 0.01 * star)
        state.SkipWithError("a cap does not cover its cut");
    for (int k = 0; k < 2; ++k) {
        const BenchStats::Comparison c = BenchStats::summarize(cut[k], bound[k]);
        state.counters[k ? "star_pass_ms" : "torus_pass_ms"] = c.reference.wall * 1e3;
        state.counters[k ? "star_slice_ms" : "torus_slice_ms"] = c.work.wall * 1e3;
        BenchReport::ratio(state, names[k], c,
            "one pass over the facets classifying each against the slab and copying those inside",
            BenchReport::GoalEnum::AtMost, 4);
    }
}

} // namespace

BENCHMARK(MeshSliceVsSlabPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {

// One indexed mesh as meshoptimizer takes it: float positions and corner
// indices, three per triangle.
struct Indexed {
    std::vector<float> positions;
    std::vector<unsigned int> indices;
};

// The peer: meshoptimizer's edge-collapse simplifier on the same mesh to the
// same triangle count, with no error bound (1 is the whole mesh's extent).
double meshoptSimplify(const Indexed& mesh, size_t targetTriangles, size_t* reached)
{
    std::vector<unsigned int> out(mesh.indices.size());
    const auto t0 = Clock::now();
    const size_t n = meshopt_simplify(out.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.data(),
        mesh.positions.size() / 3, 3 * sizeof(float), 3 * targetTriangles, 1.0f, 0, nullptr);
    const double ms = msSince(t0);
    *reached = n / 3;
    return ms;
}

// The torus of the readers' figures, indexed by its grid.
Indexed indexedTorus()
{
    constexpr int around = 1000, across = 500;
    constexpr double big = 50, small = 15;
    Indexed mesh;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const double u = 2 * M_PI * i / around, v = 2 * M_PI * j / across;
            mesh.positions.push_back(float((big + small * std::cos(v)) * std::cos(u)));
            mesh.positions.push_back(float((big + small * std::cos(v)) * std::sin(u)));
            mesh.positions.push_back(float(small * std::sin(v)));
        }
    const auto at = [](int i, int j) { return unsigned((i % around) * across + (j % across)); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j)
            for (unsigned int k : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                mesh.indices.push_back(k);
    return mesh;
}

void MeshSimplifyVsMeshopt(benchmark::State& state)
{
    const StlShape shape = torus();
    const Indexed indexed = indexedTorus();
    constexpr size_t Target = 100000;
    std::vector<BenchStats::Span> ours, peer;
    qsizetype reached = 0;
    size_t peerReached = 0;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            StlUtil util;
            BenchStats::Stopwatch w;
            w.start();
            const StlShape out = util.simplify(shape);
            w.stop();
            ours.push_back(w.elapsed);
            reached = out.facets.size();
            peer.push_back(measured([&] { return meshoptSimplify(indexed, Target, &peerReached); }));
        }
        state.SetIterationTime(BenchStats::summarize(ours, peer).work.wall);
    }
    if (reached > qsizetype(Target) || reached < qsizetype(Target) - 1)
        state.SkipWithError("the torus did not reduce to a tenth");
    const BenchStats::Comparison c = BenchStats::summarize(ours, peer);
    state.counters["simplify_ms"] = c.work.wall * 1e3;
    state.counters["meshopt_ms"] = c.reference.wall * 1e3;
    state.counters["triangles"] = double(reached);
    state.counters["meshopt_triangles"] = double(peerReached);
    BenchReport::ratio(state, "ratio_simplify", c, "meshopt_simplify of the same indexed torus to 100,000 triangles",
        BenchReport::GoalEnum::AtMost, 10);
}

// A 1024 x 1024 relief: a dome with ripples on a floor of 1, heights in
// units of 1/1000 in at 256 cells per inch.
Pattern rippledDome()
{
    constexpr int N = 1024;
    Pattern p(QStringLiteral("dome"));
    p.body = new Pattern::Data(N, N, nullptr, true);
    p.body->resolution = 256;
    p.body->depth = 1000;
    p.body->rise = 1.0f;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double dx = (x - N / 2) / double(N / 2), dy = (y - N / 2) / double(N / 2);
            const double r2 = dx * dx + dy * dy;
            const double dome = r2 < 1 ? 600 * std::sqrt(1 - r2) : 0;
            const double ripple = 40 * std::sin(std::sqrt(r2) * 40);
            p.body->grid[x + size_t(y) * N] = float(1 + std::max(0.0, dome + ripple));
        }
    return p;
}

Indexed indexedRelief(const Pattern& p)
{
    const int W = p.width(), H = p.height();
    const double r = p.body->resolution, s = p.body->rise / float(p.body->depth);
    Indexed mesh;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            mesh.positions.push_back(float(x / r));
            mesh.positions.push_back(float(y / r));
            mesh.positions.push_back(float(p.body->grid[x + size_t(y) * W] * s));
        }
    const auto at = [W](int x, int y) { return unsigned(x + y * W); };
    for (int y = 0; y + 1 < H; ++y)
        for (int x = 0; x + 1 < W; ++x)
            for (unsigned int k : {at(x + 1, y + 1), at(x + 1, y), at(x, y), at(x, y), at(x, y + 1), at(x + 1, y + 1)})
                mesh.indices.push_back(k);
    return mesh;
}

void MeshReliefToMeshVsMeshopt(benchmark::State& state)
{
    const Pattern dome = rippledDome();
    const Indexed indexed = indexedRelief(dome);
    constexpr unsigned int Target = 100000;
    std::vector<BenchStats::Span> ours, peer;
    qsizetype reached = 0;
    size_t peerReached = 0;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            StlUtil util;
            BenchStats::Stopwatch w;
            w.start();
            // No error bound, as the peer's: both go to the count.
            const StlShape out = util.fromPattern(dome, nullptr, 1e100, Target);
            w.stop();
            ours.push_back(w.elapsed);
            reached = out.facets.size();
            peer.push_back(measured([&] { return meshoptSimplify(indexed, Target, &peerReached); }));
        }
        state.SetIterationTime(BenchStats::summarize(ours, peer).work.wall);
    }
    if (reached == 0 || reached > qsizetype(Target) * 2)
        state.SkipWithError("the relief did not reduce near its target");
    const BenchStats::Comparison c = BenchStats::summarize(ours, peer);
    state.counters["relief_ms"] = c.work.wall * 1e3;
    state.counters["meshopt_ms"] = c.reference.wall * 1e3;
    state.counters["input_triangles"] = double(indexed.indices.size() / 3);
    state.counters["triangles"] = double(reached);
    state.counters["meshopt_triangles"] = double(peerReached);
    BenchReport::ratio(state, "ratio_relief_mesh", c,
        "meshopt_simplify of the relief's full grid mesh to 100,000 triangles", BenchReport::GoalEnum::AtMost, 10);
}

} // namespace

namespace {

// A probe scan 16 in long and 8 in wide: 8192 rows of 4096 samples (64 MiB),
// a gentle dome with a few spikes and no-reading holes, in the current layout.
bool writeScan(const QString& folder)
{
    constexpr int Rows = 8192, Cols = 4096;
    ScanFile scan(QFile::encodeName(folder).constData());
    if (!scan.create(16, 8, 1000, Rows, Cols))
        return false;
    std::vector<unsigned short> row(Cols);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            const double u = (r - Rows / 2.0) / Rows, v = (c - Cols / 2.0) / Cols;
            row[size_t(c)] = static_cast<unsigned short>(2000 + 400 * (u * u + v * v));
            if ((r * 7 + c * 13) % 9973 == 0)
                row[size_t(c)] = 0;
            else if ((r * 11 + c * 3) % 7919 == 0)
                row[size_t(c)] = 6000;
        }
        if (scan.write(row.data(), Cols) != Cols)
            return false;
    }
    return scan.close();
}

double readBytes(const QString& path, QByteArray* bytes)
{
    const auto t0 = Clock::now();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        *bytes = file.readAll();
    return msSince(t0);
}

void ScanReliefVsReadAndOnePass(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!writeScan(dir.path())) {
        state.SkipWithError("the scan could not be written");
        return;
    }
    const QString path = dir.filePath(QString::fromLatin1(ScanFile::NAME));
    QByteArray bytes;
    readBytes(path, &bytes); // once untimed, so that every figure reads from the page cache
    std::vector<BenchStats::Span> plain, onePass, scans;
    int cells = 0;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            plain.push_back(measured([&] { return readBytes(path, &bytes); }));
            const double cpu0 = BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            // (b): the same read, then every sample into a float of the grid.
            const auto t0 = Clock::now();
            readBytes(path, &bytes);
            const qsizetype n = (bytes.size() - ScanFile::HEADER_SIZE) / 2;
            std::vector<float> grid(size_t(std::max<qsizetype>(n, 0)));
            const auto* samples = reinterpret_cast<const unsigned char*>(bytes.constData()) + ScanFile::HEADER_SIZE;
            for (qsizetype i = 0; i < n; ++i)
                grid[size_t(i)] = float(samples[2 * i] | (samples[2 * i + 1] << 8));
            benchmark::DoNotOptimize(grid.data());
            onePass.push_back({msSince(t0) / 1000, BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0});
            BenchStats::Stopwatch w;
            w.start();
            ScanData scan;
            if (!scan.read(path, true)) {
                state.SkipWithError("the scan did not read");
                return;
            }
            w.stop();
            scans.push_back(w.elapsed);
            cells = scan.pattern.width() * scan.pattern.height();
        }
        state.SetIterationTime(BenchStats::summarize(scans, onePass).work.wall);
    }
    if (cells != 1024 * 2048)
        state.SkipWithError("the scan's relief is not 128 cells per inch");
    const BenchStats::Comparison c = BenchStats::summarize(scans, onePass);
    const BenchStats::Comparison p = BenchStats::summarize(scans, plain);
    state.counters["plain_ms"] = p.reference.wall * 1e3;
    state.counters["one_pass_ms"] = c.reference.wall * 1e3;
    state.counters["scan_ms"] = c.work.wall * 1e3;
    BenchReport::ratio(state, "ratio_scan", c, "a plain read of the scan's bytes plus one pass into a float grid",
        BenchReport::GoalEnum::AtMost, 5);
    BenchReport::ratio(
        state, "ratio_scan_plain", p, "a plain read of the scan's bytes", BenchReport::GoalEnum::None, 0);
}

} // namespace

BENCHMARK(ScanReliefVsReadAndOnePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MeshSimplifyVsMeshopt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MeshReliefToMeshVsMeshopt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
