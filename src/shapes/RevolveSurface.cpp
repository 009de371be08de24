// The revolve surface: the profile laid by distance from the region's
// outline, and its part of the surface record.
#include "shapes/RevolveSurface.h"

#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/RowThreads.h"
#include "shapes/NearestSamples.h"
#include "shapes/ProfileTable.h"
#include "shapes/ProfileWindow.h"
#include "shapes/ShapeLimits.h"
#include "shapes/ZeroedGrid.h"

#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <vector>

RevolveSurface::RevolveSurface() : ProfileSurface(TypeRevolve) {}

RevolveSurface::RevolveSurface(const RevolveSurface& other) : ProfileSurface(other) {}

RevolveSurface::~RevolveSurface() = default;

RevolveSurface& RevolveSurface::operator=(const RevolveSurface& other)
{
    if (this == &other)
        return *this;
    ProfileSurface::operator=(other);
    _patternX = other._patternX;
    _patternY = other._patternY;
    return *this;
}

Surface& RevolveSurface::operator=(const Surface& other)
{
    return assignFrom<RevolveSurface>(other);
}

Surface* RevolveSurface::clone(SurfaceCarving* carving) const
{
    return cloneFor<RevolveSurface>(carving, true);
}

bool RevolveSurface::operator==(const Surface& other) const
{
    const auto* o = dynamic_cast<const RevolveSurface*>(&other);
    if (!o || !Surface::operator==(other))
        return false;
    return sameProfiles(*o) && _depth == o->_depth && _patternX == o->_patternX && _patternY == o->_patternY &&
           sameBlob(*o);
}

bool RevolveSurface::save(Fio* header, Fio* detail) const
{
    return savePlainPart(header, detail, nullptr);
}

bool RevolveSurface::load(Fio* fio, bool header, bool detail, int version, int flags)
{
    const RevolveSurface before(*this);
    QList<CarvingNode*> taken;
    auto failed = [&]() {
        dropTaken(taken, fio);
        *this = before;
        regionChanged = !pattern->body;
        return false;
    };
    if (header && version == -1) {
        bool done = false;
        if (!readHead(fio, &version, &flags, &done))
            return failed();
        if (done)
            return true;
    }
    if (!Surface::load(fio, header, detail, version, flags))
        return failed();
    if (detail) {
        Pattern cached;
        PlainPart part;
        part.cached = &cached;
        if (!readPlainPart(fio, flags, false, &part, &taken))
            return failed();
        _depth = part.depth;
        _patternRise = part.rise;
        _patternDepth = part.patternDepth;
        if (part.count > 0)
            _profiles = part.profiles;
        if (part.hasPattern)
            *pattern = cached;
        keepTaken(taken);
    }
    regionChanged = !pattern->body;
    return true;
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

    // The outline every 0.4 units, with the midpoints between. A copy is
    // sampled: the carving's own path keeps the sampling others read.
    SmPath path(*own);
    std::vector<NearestSamples::Point> samples;
    if (path.evaluate(0.4)) {
        const long n = path.sampleCount();
        if (!ShapeLimits::fits(n, 2))
            return emptyResult();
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
    const NearestSamples outline(std::move(samples), false);
    if (outline.isEmpty())
        return emptyResult();

    // One value per block: the value every cell of the block takes, 0 for
    // none (a value is at least 1).
    const int blockCols = (W + u - 1) / u;
    ZeroedGrid<unsigned short> mask(size_t(W) * size_t(H));
    ZeroedGrid<double> blocks(size_t(blockCols) * size_t((H + u - 1) / u));
    if (mask.empty() || blocks.empty()) {
        qWarning("RevolveSurface::fill: no memory for a %d x %d window", W, H);
        return emptyResult();
    }
    mask.faultIn();
    own->map(mask.data(), win.x, win.y, W, H);

    const double R = region->radius();
    // The profile's extent in board units, as the lookup reads it.
    const double k = board.k();
    const double first = profile.rawMin / k, last = profile.rawMax / k;
    const double depth = _depth;
    // Bands of block rows on threads: a block writes its own cells only, and
    // each band keeps its own first guess and its own figures.
    const int blockRows = (H + u - 1) / u;
    struct Band {
        double lo = DBL_MAX;
        double hi = -DBL_MAX;
        int processed = 0;
    };
    std::vector<Band> bands(static_cast<size_t>(blockRows));
    // Each block row's probes inside the region are measured together along
    // the row (see NearestSamples::rowsNearest), each with a bound: the
    // sample found for the probe above it, moved on along the outline as far
    // as it moved the row before and walked from there towards this probe.
    // Such a bound is nearly always the distance itself, so that the row's
    // envelope holds little more than the probes' own nearest samples; a row
    // with no row before it measures against every sample.
    const int sampleCount = outline.size();
    // A step is at most half way round, so one turn at most brings it back.
    auto wrapIndex = [sampleCount](int i) {
        return i >= sampleCount ? i - sampleCount : i < 0 ? i + sampleCount : i;
    };
    // The rows go out in runs of 64 to whichever thread is free (the rows
    // through a disc's middle cost far more than those near its edge); each
    // run starts afresh, measuring its first row against every sample.
    constexpr int RunRows = 64;
    const int runs = (blockRows + RunRows - 1) / RunRows;
    std::atomic<int> nextRun{0};
    auto measure = [&](int firstBlock, int lastBlock, NearestSamples::RowScratch& scratch) {
        Band& band = bands[size_t(firstBlock)];
        struct Row {
            std::vector<double> xs, ds, bound2;
            std::vector<int> columns, nearest;
            double py = 0;
        };
        // Rows go in groups of eight (the samples pass through the cache once
        // for all of them), each bounded from the walks of the row above.
        constexpr int Group = 8;
        std::vector<Row> group(Group);
        std::vector<NearestSamples::RowQuery> queries;
        std::vector<double> lastXs;
        std::vector<int> lastNearest;
        // Per block column: the row last measured there, its nearest sample
        // and how far along the outline that moved from the row before.
        std::vector<int> columnRow(size_t(blockCols), -2), columnNearest(size_t(blockCols), 0),
            columnStep(size_t(blockCols), 0);
        auto follow = [&](const Row& row, int b) {
            for (size_t i = 0; i < row.xs.size(); ++i) {
                const size_t c = size_t(row.columns[i] / u);
                int moved = 0;
                if (columnRow[c] == b - 1) {
                    moved = row.nearest[i] - columnNearest[c];
                    // The shorter way round a closed outline.
                    if (moved > sampleCount / 2)
                        moved -= sampleCount;
                    else if (moved < -sampleCount / 2)
                        moved += sampleCount;
                }
                columnStep[c] = moved;
                columnNearest[c] = row.nearest[i];
                columnRow[c] = b;
            }
            lastXs = row.xs;
            lastNearest = row.nearest;
        };
        long near = 0;
        for (int b0 = firstBlock; b0 < lastBlock;) {
            const int size = lastXs.empty() ? 1 : std::min(Group, lastBlock - b0);
            queries.clear();
            for (int t = 0; t < size; ++t) {
                Row& row = group[size_t(t)];
                const int b = b0 + t;
                const int r0 = b * u;
                row.xs.clear();
                row.columns.clear();
                for (int c0 = 0; c0 < W; c0 += u) {
                    if (mask[size_t(r0) * size_t(W) + size_t(c0)] == 2)
                        continue;
                    row.xs.push_back(int(c0 + 0.5 + win.x));
                    row.columns.push_back(c0);
                }
                const size_t n = row.xs.size();
                row.ds.resize(n);
                row.nearest.resize(n);
                row.py = int(r0 + 0.5 + win.y);
                row.bound2.clear();
                if (n == 0 || lastXs.empty()) {
                    queries.push_back(
                        {row.py, row.xs.data(), int(n), nullptr, row.ds.data(), row.nearest.data()});
                    continue;
                }
                row.bound2.resize(n);
                size_t j = 0;
                for (size_t i = 0; i < n; ++i) {
                    const size_t c = size_t(row.columns[i] / u);
                    int at = 0;
                    if (columnRow[c] == b - 1) {
                        // Where the nearest sample moved from the row before,
                        // it moves on about as far.
                        at = wrapIndex(columnNearest[c] + columnStep[c]);
                    } else {
                        const double x = row.xs[i];
                        while (j + 1 < lastXs.size() &&
                               std::fabs(lastXs[j + 1] - x) <= std::fabs(lastXs[j] - x))
                            ++j;
                        at = lastNearest[j];
                    }
                    row.bound2[i] = outline.bestFrom(row.xs[i], row.py, &at);
                    row.nearest[i] = at;
                }
                // The walk's samples guide the next row of the group (they
                // are nearly always the nearest).
                follow(row, b);
                queries.push_back(
                    {row.py, row.xs.data(), int(n), row.bound2.data(), row.ds.data(), row.nearest.data()});
            }
            outline.rowsNearest(queries.data(), int(queries.size()), scratch);
            for (int t = 0; t < size; ++t) {
                Row& row = group[size_t(t)];
                const int b = b0 + t;
                if (row.xs.empty())
                    continue;
                for (size_t i = 0; i < row.xs.size(); ++i) {
                    const double S = R - row.ds[i];
                    if (S < 0 || S < first || S > last)
                        continue;
                    const double v = std::clamp(depth - profile.depthAt(S, &near), 0.0, depth);
                    blocks[size_t(b) * size_t(blockCols) + size_t(row.columns[i] / u)] = std::max(1.0, v);
                    ++band.processed;
                    band.lo = std::min(band.lo, v);
                    band.hi = std::max(band.hi, v);
                }
                if (!row.bound2.empty() && row.bound2.size() == row.xs.size())
                    continue;
                follow(row, b);
            }
            b0 += size;
        }
    };
    RowThreads::run(std::min(runs, int(RowThreads::hardwareThreads())), static_cast<long long>(W) * H * 64,
                    [&](int, int) {
                        NearestSamples::RowScratch scratch;
                        for (int run = nextRun++; run < runs; run = nextRun++)
                            measure(run * RunRows, std::min(blockRows, (run + 1) * RunRows), scratch);
                    });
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
    _patternRise = board.upm > 0 ? float((hi - lo) / board.upm) : 0.0f;
    if (pattern->body)
        pattern->setRise(_patternRise);
    _patternDepth = int(_depth - lo);
    regionChanged = false;
    qDebug("_depth = %d, _patternRise = %f, _patternDepth = %d", _depth, double(_patternRise), _patternDepth);
    return pattern;
}
