// Cost of the picture generators' heavy steps, each beside a reference timed
// in the same run: the preparation of a 4000 x 3000 picture relief (two 3 x 3
// median passes and one table lookup per cell) against a plain copy of its
// height field, and the relief of a 1,000,000-triangle binary STL against a
// plain read of the file's bytes, with a mesh of as many triangles, half of
// them long slivers, against the regular one; the layer wizard's rebuild of
// a 1600 x 1200 photograph's tone layers (preview and relief) against a
// plain copy of its grey picture; and the slicing of a 2048 x 2048 relief
// into 64 layers against a plain copy of its height field, per layer.
#include "BenchReport.h"

#include "generators/ImageLayers.h"
#include "generators/LayerSlicer.h"
#include "generators/Lithophane.h"
#include "generators/PictureCarving.h"
#include "patterns/Pattern.h"

#include <QImage>
#include <QPainter>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The references copy into fresh memory: every round's large blocks are mapped afresh.
const bool freshBlocks = BenchStats::freshLargeBlocks();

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
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "prepare_vs_copy", "plain copy of the height field", BenchReport::GoalEnum::AtMost, 60, 3,
            [&](BenchStats::Stopwatch& w) {
                w.start();
                const Pattern prepared = Lithophane::contrast(Lithophane::despeckle(picture), 1.0);
                benchmark::DoNotOptimize(prepared.body);
                w.stop();
            },
            [&](BenchStats::Stopwatch& w) {
                w.start();
                std::vector<float> copy(heights.begin(), heights.end());
                benchmark::DoNotOptimize(copy.data());
                w.stop();
            });
        state.SetIterationTime(c.work.wall);
        state.counters["copy_ms"] = c.reference.wall * 1e3;
        state.counters["prepare_ms"] = c.work.wall * 1e3;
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

void plainRead(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(bytes.constData());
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
    const auto relief = [&state](const QString& path) {
        return [&state, path](BenchStats::Stopwatch& w) {
            w.start();
            const Pattern a = PictureCarving::loadReliefMesh(path, QStringLiteral("R"));
            w.stop();
            if (!a.body)
                state.SkipWithError("a relief mesh did not read");
        };
    };
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "relief_vs_read", "plain read of the file's bytes", BenchReport::GoalEnum::AtMost, 20, 3,
            relief(regular), [&] { plainRead(regular); });
        const BenchStats::Comparison s = BenchReport::interleaved(
            state, "slivers_vs_regular", "the regular mesh's relief", BenchReport::GoalEnum::AtMost, 3, 3,
            relief(sliver), relief(regular));
        state.SetIterationTime(c.work.wall);
        state.counters["plain_ms"] = c.reference.wall * 1e3;
        state.counters["relief_ms"] = c.work.wall * 1e3;
        state.counters["sliver_ms"] = s.work.wall * 1e3;
    }
}

// A photograph's worth of detail: soft light across the frame, a few bright
// and dark shapes with hard edges, and sensor noise.
QImage photograph(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double light = 0.5 + 0.35 * std::sin(x * 0.004 + 1) * std::cos(y * 0.003);
            const int noise = int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 28) - 8;
            const int v = std::clamp(int(255 * light) + noise, 0, 255);
            line[x] = qRgb(v, std::clamp(v - 10, 0, 255), std::clamp(v - 25, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 225, 210));
    painter.drawEllipse(QPointF(w * 0.35, h * 0.45), w * 0.18, h * 0.3);
    painter.setBrush(QColor(40, 30, 25));
    painter.drawRect(QRectF(w * 0.6, h * 0.2, w * 0.25, h * 0.5));
    painter.setBrush(QColor(150, 120, 90));
    painter.drawEllipse(QPointF(w * 0.72, h * 0.75), w * 0.1, h * 0.12);
    painter.end();
    return image;
}

void ImageLayersRebuildVsCopy(benchmark::State& state)
{
    const QImage base = photograph(1600, 1200);
    const QImage grey = ImageLayers::toGray(base, false);
    const ImageLayerOptions options; // clusters, 4 layers, 2 passes, edge 40, regions of 150
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "layers_rebuild_vs_copy", "plain copy of the grey picture", BenchReport::GoalEnum::AtMost, 200, 3,
            [&](BenchStats::Stopwatch& w) {
                // A fresh picture, so that no segmentation of an earlier run is reused.
                const QImage photo = base.copy();
                w.start();
                const QImage preview = ImageLayers::preview(photo, options, true);
                const Pattern relief = ImageLayers::toPattern(photo, options, 0.5);
                w.stop();
                if (preview.isNull() || !relief.body)
                    state.SkipWithError("the picture was not split into layers");
            },
            [&](BenchStats::Stopwatch& w) {
                w.start();
                const QImage copy = grey.copy();
                benchmark::DoNotOptimize(copy.constBits());
                w.stop();
            });
        state.SetIterationTime(c.work.wall);
        state.counters["copy_ms"] = c.reference.wall * 1e3;
        state.counters["rebuild_ms"] = c.work.wall * 1e3;
    }
}

// A carved landscape over the whole square: a base above 0 everywhere, broad
// hills and a ripple, 8 in tall, so that every one of 64 sheets of 1/8 in
// holds cells.
void SliceVsCopy(benchmark::State& state)
{
    const int side = 2048;
    std::vector<float> heights(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - side * 0.45, dy = y - side * 0.55;
            const double hill = std::exp(-(dx * dx + dy * dy) / (2.0 * 500 * 500));
            const double ripple = 0.5 + 0.5 * std::sin(x * 0.011) * std::cos(y * 0.007);
            heights[size_t(y) * side + x] = float(1000 + 800000 * hill + 200000 * ripple * (1 - hill));
        }
    Pattern relief(QStringLiteral("Landscape"), side, side, heights.data(), 0, 0, 0, 0, 0);
    relief.body->rise = 8.0f;
    LayerSliceSpec spec;
    spec.thickness = 0.125;
    spec.minPieceArea = 0.01;
    spec.maxLayers = 64;
    for (auto _ : state) {
        int count = 0;
        const BenchStats::Comparison timed = BenchStats::interleave(
            3,
            [&](BenchStats::Stopwatch& w) {
                w.start();
                QList<LayerSlice> layers = LayerSlicer::slice(relief, spec, 0, 0, nullptr);
                w.stop();
                count = int(layers.size());
                LayerSlicer::free(layers);
            },
            [&](BenchStats::Stopwatch& w) {
                w.start();
                std::vector<float> copy(heights.begin(), heights.end());
                benchmark::DoNotOptimize(copy.data());
                w.stop();
            });
        if (count != 64)
            state.SkipWithError("the relief did not give 64 layers");
        // Per layer: the reference stands for each of the layers.
        const BenchStats::Comparison c = timed.rescaled(std::max(count, 1), false);
        BenchReport::ratio(state, "slice_per_layer_vs_copy", c, "plain copy of the height field",
                           BenchReport::GoalEnum::AtMost, 5);
        state.SetIterationTime(timed.work.wall);
        state.counters["copy_ms"] = timed.reference.wall * 1e3;
        state.counters["slice_ms"] = timed.work.wall * 1e3;
        state.counters["layers"] = count;
    }
}

} // namespace

BENCHMARK(ImageLayersRebuildVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SliceVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PicturePrepVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReliefMeshVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
