// The revolve surface: the profile laid by distance from the region's
// outline, and its part of the surface record.
#include "shapes/RevolveSurface.h"

#include "carving/Carving.h"
#include "core/BestEncoding.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "paths/SmPath.h"
#include "core/JobShare.h"
#include "patterns/Pattern.h"
#include "core/RowThreads.h"
#include "shapes/ProfileTable.h"
#include "shapes/ProfileWindow.h"
#include "shapes/SampleGraph.h"
#include "shapes/ShapeLimits.h"
#include "shapes/ZeroedGrid.h"

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

RevolveSurface::RevolveSurface() : ProfileKind(TypeRevolve) {}

bool RevolveSurface::save(Fio* header, Fio* detail) const
{
    return savePlainPart(header, detail, nullptr);
}

bool RevolveSurface::readBody(Fio* fio, int, int flags, QList<CarvingNode*>* taken)
{
    return readPlainPart(fio, flags, nullptr, taken);
}

Pattern* RevolveSurface::fill(float, int w, int h, int* x, int* y)
{
    perfPrintMillis("starting fill (closest point algorithm)");
    const BoardFigures board = boardFigures();
    const int u = board.step;
    const ProfileWindow win = ProfileWindow::of(*x, *y, w, h, u, board.width, board.height, false);
    *x = win.originX;
    *y = win.originY;
    Carving* region = regionCarvingObject();
    SmPath* own = region ? region->getSmPath() : nullptr;
    if (!own || !firstProfile() || win.isEmpty() || !ShapeLimits::fits(win.W, win.H))
        return emptyResult();
    const ProfileTable profile = ProfileTable::fromCarving(firstProfile(), board.k());
    if (profile.isEmpty())
        return emptyResult();
    const int W = win.W, H = win.H;
    qDebug("startX = %d, startY = %d, w = %d, h = %d, size = %d", win.originX, win.originY, W, H, W * H);

    // One value per block: the value every cell of the block takes, 0 for
    // none (a value is at least 1).
    const int blockCols = (W + u - 1) / u;
    const int blockRows = (H + u - 1) / u;
    ZeroedGrid<unsigned short> mask(size_t(W) * size_t(H));
    ZeroedGrid<double> blocks(size_t(blockCols) * size_t(blockRows));
    if (mask.empty() || blocks.empty()) {
        qWarning("RevolveSurface::fill: no memory for a %d x %d window", W, H);
        return emptyResult();
    }
    // The outline every 0.4 units, with the midpoints between, and their
    // neighbours, beside the region's map (neither reads the other). A copy
    // is sampled: the carving's own path keeps the sampling others read.
    std::unique_ptr<SampleGraph> outline;
    bool tooMany = false;
    auto map = [&] {
        mask.faultIn();
        own->map(mask.data(), win.x, win.y, W, H);
    };
    auto sample = [&] {
        SmPath path(*own);
        std::vector<SampleGraph::Point> samples;
        if (path.evaluate(0.4)) {
            const long n = path.sampleCount();
            if (!ShapeLimits::fits(n, 2)) {
                tooMany = true;
                return;
            }
            samples.reserve(size_t(2 * n));
            for (long j = 0; j < n; ++j) {
                double ax = 0, ay = 0, bx = 0, by = 0;
                path.getPoint(j, ax, ay);
                if (j + 1 < n)
                    path.getPoint(j + 1, bx, by);
                else
                    bx = ax, by = ay;
                samples.push_back({ax, ay});
                samples.push_back({(ax + bx) / 2, (ay + by) / 2});
            }
        }
        outline = std::make_unique<SampleGraph>(samples);
    };
    // A large window only: a thread costs more than a small one's work.
    const bool large = static_cast<long long>(W) * H >= (1 << 20);
    if (!JobShare::run(2, large ? 2 : 1, JobShare::Helpers::OwnThreads,
                       [&](int task) { task == 0 ? sample() : map(); })) {
        qWarning("RevolveSurface::fill: no memory for a %d x %d window", W, H);
        return emptyResult();
    }
    if (tooMany || !outline || outline->isEmpty()) {
        if (outline && outline->failed())
            qWarning("RevolveSurface::fill: the outline's samples could not be triangulated");
        return emptyResult();
    }

    const double R = region->radius();
    // The profile's extent in board units, as the lookup reads it.
    const double k = board.k();
    const double first = profile.rawMin / k, last = profile.rawMax / k;
    const double depth = _depth;
    // Bands of block rows on threads: a block writes its own cells only, and
    // each band keeps its own figures.
    struct Band {
        double lo = DBL_MAX;
        double hi = -DBL_MAX;
        int processed = 0;
    };
    std::vector<Band> bands(static_cast<size_t>(blockRows));
    const SampleGraph& graph = *outline;
    const int vertices = graph.vertexCount();
    // A step is at most half way round, so one turn at most brings it back.
    auto wrapIndex = [vertices](int i) { return i >= vertices ? i - vertices : i < 0 ? i + vertices : i; };
    // The rows go out in runs to whichever thread is free (the rows through
    // a disc's middle cost far more than those near its edge).
    constexpr int RunRows = 32;
    const int runs = (blockRows + RunRows - 1) / RunRows;
    auto measure = [&](int firstBlock, int lastBlock, SampleGraph::Scratch& scratch) {
        Band& band = bands[size_t(firstBlock)];
        // Per block column: the row last measured there, its nearest sample
        // and how far along the outline that moved from the row before. The
        // walk to a probe's nearest sample starts where the nearest moved
        // from the row before, moved on as far again: along a smooth outline
        // that is nearly always the nearest itself.
        std::vector<int> columnRow(size_t(blockCols), -2), columnNearest(size_t(blockCols), 0),
            columnStep(size_t(blockCols), 0);
        long near = 0;
        int lastVertex = 0;
        // Double arithmetic probe after probe: in the encoding this processor runs best.
        inBestEncoding([&]() HB_IN_CLONE {
            for (int b = firstBlock; b < lastBlock; ++b) {
                const int r0 = b * u;
                const double py = int(r0 + 0.5 + win.y);
                const unsigned short* maskRow = mask.data() + size_t(r0) * size_t(W);
                double* out = blocks.data() + size_t(b) * size_t(blockCols);
                for (int c0 = 0, c = 0; c0 < W; c0 += u, ++c) {
                    if (maskRow[c0] == 2)
                        continue;
                    const bool above = columnRow[size_t(c)] == b - 1;
                    int at = above ? wrapIndex(columnNearest[size_t(c)] + columnStep[size_t(c)]) : lastVertex;
                    const double d = std::sqrt(graph.nearest(int(c0 + 0.5 + win.x), py, &at, scratch));
                    int moved = 0;
                    if (above) {
                        moved = at - columnNearest[size_t(c)];
                        // The shorter way round a closed outline.
                        if (moved > vertices / 2)
                            moved -= vertices;
                        else if (moved < -vertices / 2)
                            moved += vertices;
                    }
                    columnStep[size_t(c)] = moved;
                    columnNearest[size_t(c)] = at;
                    columnRow[size_t(c)] = b;
                    lastVertex = at;
                    const double S = R - d;
                    if (S < 0 || S < first || S > last)
                        continue;
                    const double v = std::clamp(depth - profile.depthAt(S, &near), 0.0, depth);
                    out[c] = std::max(1.0, v);
                    ++band.processed;
                    band.lo = std::min(band.lo, v);
                    band.hi = std::max(band.hi, v);
                }
            }
        });
    };
    // Every hardware thread: the walks are bound by the cores, not by memory.
    if (!JobShare::run(runs, large ? int(RowThreads::hardwareThreads()) : 1, JobShare::Helpers::OwnThreads,
                       [&](int run) {
                           SampleGraph::Scratch scratch;
                           measure(run * RunRows, std::min(blockRows, (run + 1) * RunRows), scratch);
                       })) {
        qWarning("RevolveSurface::fill: no memory for a %d x %d window", W, H);
        return emptyResult();
    }
    double lo = DBL_MAX, hi = -DBL_MAX;
    int processed = 0;
    for (const Band& band : bands) {
        processed += band.processed;
        lo = std::min(lo, band.lo);
        hi = std::max(hi, band.hi);
    }
    qDebug("minDepth = %f, maxDepth = %f, points processed = %d", lo, hi, processed);
    mask.release();
    // Nothing processed (no radius, a profile beside the region) is no relief.
    if (processed == 0)
        return emptyResult();
    // The conversion without hole filling: a cell without a value is 0, the
    // others scaled by the range of the values given (each at least 1).
    const double low = std::max(1.0, lo), high = std::max(1.0, hi);
    const double factor = high > low ? 1048575.0 / (high - low) : 0.0;
    const int p = win.margin, width = win.width;
    *pattern = patternOfRows(QStringLiteral("Revolve"), width, win.height, ShapeLimits::level(u),
                             [&](int row, float* out) {
                                 const double* in = blocks.data() + size_t((row + p) / u) * size_t(blockCols);
                                 for (int i = 0; i < width; ++i) {
                                     const double x = in[(i + p) / u];
                                     out[i] = x > 0 ? float((x - low) * factor + 1) : 0.0f;
                                 }
                             });
    _patternRise = board.unitsPerInch > 0 ? float((hi - lo) / board.unitsPerInch) : 0.0f;
    if (pattern->body)
        pattern->setRise(_patternRise);
    _patternDepth = int(_depth - lo);
    regionChanged = false;
    qDebug("_depth = %d, _patternRise = %f, _patternDepth = %d", _depth, double(_patternRise), _patternDepth);
    return pattern;
}
