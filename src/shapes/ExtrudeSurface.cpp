// The extrude surface: the profile laid across the region at an angle, and its
// part of the surface record.
#include "shapes/ExtrudeSurface.h"

#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "curves/SmCurve.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "shapes/ProfileTable.h"
#include "shapes/ProfileWindow.h"
#include "shapes/ShapeLimits.h"
#include "shapes/ZeroedGrid.h"
#include "core/RowThreads.h"

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

ExtrudeSurface::ExtrudeSurface() : ProfileKind(TypeExtrude)
{
    // A new extrude asks for its first fill.
    regionChanged = true;
}

ExtrudeSurface::ExtrudeSurface(const ExtrudeSurface& other) : ProfileKind(other), _angle(other._angle)
{
    _patternX = 0;
    _patternY = 0;
}

bool ExtrudeSurface::save(Fio* header, Fio* detail) const
{
    return savePlainPart(header, detail, &_angle);
}

bool ExtrudeSurface::readBody(Fio* fio, int, int flags, QList<CarvingNode*>* taken)
{
    return readPlainPart(fio, flags, &_angle, taken);
}

Pattern* ExtrudeSurface::fill(float, int w, int h, int* x, int* y)
{
    perfPrintMillis("starting new fill: initial position (%d, %d)", *x, *y);
    const BoardFigures board = boardFigures();
    int u = board.step;
    if (!qEnvironmentVariableIsSet("HB_NO_DECOUPLE"))
        u = std::max(u, board.detailStep);
    const ProfileWindow win = ProfileWindow::of(*x, *y, w, h, u, board.width, board.height, true);
    *x = win.originX;
    *y = win.originY;
    Carving* region = regionCarvingObject();
    SmPath* path = region ? region->getSmPath() : nullptr;
    // A record may hold no profile; a region past the board's right or bottom
    // edge has no cells to fill.
    if (!path || !firstProfile() || win.isEmpty() || !ShapeLimits::fits(win.W, win.H))
        return emptyResult();
    const ProfileTable profile = ProfileTable::fromCarving(firstProfile(), board.k());
    if (profile.isEmpty())
        return emptyResult();
    const int W = win.W, H = win.H, p = win.margin;
    qDebug("startX = %d, startY = %d, w = %d, h = %d, size = %d", win.x, win.y, W, H, W * H);
    qDebug("minProfile = %f, maxProfile = %f", profile.rawMin, profile.rawMax);

    ZeroedGrid<unsigned short> mask(size_t(W) * size_t(H));
    if (mask.empty()) {
        qWarning("ExtrudeSurface::fill: no memory for a %d x %d window", W, H);
        return emptyResult();
    }
    mask.faultIn();
    path->map(mask.data(), win.x, win.y, W, H);
    auto inRegion = [&](int c, int r) { return mask[size_t(r) * size_t(W) + size_t(c)] != 2; };

    const double a = _angle * std::numbers::pi / 180;
    const double sa = std::sin(a), ca = std::cos(a);
    // t runs linearly along rows and columns, so its extremes over the region
    // lie at the first and last region cell of each row.
    struct Band {
        double tmin = DBL_MAX;
        double tmax = -DBL_MAX;
        double lo = 0;
        double hi = 0;
        int processed = 0;
    };
    // The runs of region cells of each row, [first, last].
    std::vector<std::vector<std::pair<int, int>>> runs(static_cast<size_t>(H));
    std::vector<Band> bands(static_cast<size_t>(H));
    RowThreads::run(H, static_cast<long long>(W) * H, [&](int first, int last) {
        Band& band = bands[size_t(first)];
        for (int r = first; r < last; ++r) {
            std::vector<std::pair<int, int>>& row = runs[size_t(r)];
            for (int c = 0; c < W;) {
                if (!inRegion(c, r)) {
                    ++c;
                    continue;
                }
                const int from = c;
                while (c < W && inRegion(c, r))
                    ++c;
                row.emplace_back(from, c - 1);
            }
            if (row.empty())
                continue;
            for (int c : {row.front().first, row.back().second}) {
                const double t = (c + 0.5) * sa + (r + 0.5) * ca;
                band.tmin = std::min(band.tmin, t);
                band.tmax = std::max(band.tmax, t);
            }
        }
    });
    double tmin = DBL_MAX, tmax = -DBL_MAX;
    for (const Band& band : bands) {
        tmin = std::min(tmin, band.tmin);
        tmax = std::max(tmax, band.tmax);
    }
    qDebug("minXPrime = %f, maxXPrime = %f", tmin, tmax);
    if (tmin > tmax)
        return emptyResult();

    int wo = 0, ho = 0;
    if (std::unique_ptr<SmCurve> joined{path->join(false)}) {
        std::unique_ptr<nurbs::Spline> guide{
            joined->getOrientedWidthAndHeight(_angle, wo, ho, nullptr, nullptr, nullptr, nullptr)};
    }
    const double scale = tmax > tmin ? wo / (tmax - tmin) : 1;
    const double wt = wo > 0 ? wo : 1;
    qDebug("scaleFactor for profileX = %f, offset = %f", scale, tmin);

    constexpr int entries = 4096;
    std::vector<double> table(entries);
    for (int i = 0; i < entries; ++i)
        table[size_t(i)] = profile.depthAt(i * wt / (entries - 1));

    // Every value comes from the block's top-left cell: each region cell of a
    // u x u block takes max(1, v) of its block's table entry, the other cells
    // are holes. The window is never held as a grid of values: they are
    // worked out again wherever the conversion reads them.
    const double depth = _depth;
    const double k = scale / wt * (entries - 1);
    std::vector<double> value(entries);
    for (int i = 0; i < entries; ++i)
        value[size_t(i)] = std::clamp(depth - std::clamp(table[size_t(i)], 0.0, depth), 0.0, depth);
    // The block's top-left column or row of a cell's (no division at step 1).
    auto blockStart = [u](int c) { return u == 1 ? c : c - c % u; };
    std::vector<double> across(static_cast<size_t>(W));
    for (int c = 0; c < W; ++c)
        across[size_t(c)] = (c + 0.5) * sa;
    auto blockEntry = [&](int c, int r) {
        const int c0 = blockStart(c), r0 = blockStart(r);
        const double t = across[size_t(c0)] + (r0 + 0.5) * ca;
        const double at = (t - tmin) * k + 0.5;
        return at <= 0 ? 0 : at >= entries - 1 ? entries - 1 : int(at);
    };
    const int blockRows = (H + u - 1) / u;
    std::vector<Band> blockBands(static_cast<size_t>(blockRows));
    // At step 1, when the entry moves by less than one from a cell to the next
    // along a row (and by more than rounding can blur), a run of cells takes
    // every entry between those of its ends and no other: the runs give the
    // entries in use without a look at each cell.
    const double entryStep = std::fabs(sa * k);
    const bool byRuns = u == 1 && (sa == 0 || entryStep > 1e-6) && entryStep < 0.99;
    std::vector<std::vector<int>> bandHits(byRuns ? static_cast<size_t>(H) : 0);
    if (byRuns)
        RowThreads::run(H, static_cast<long long>(H) * 64, [&](int first, int last) {
            Band& band = blockBands[size_t(first)];
            std::vector<int>& hits = bandHits[size_t(first)];
            hits.assign(entries + 1, 0);
            for (int r = first; r < last; ++r)
                for (const auto& [from, to] : runs[size_t(r)]) {
                    const int a = blockEntry(from, r), b = blockEntry(to, r);
                    ++hits[size_t(std::min(a, b))];
                    --hits[size_t(std::max(a, b)) + 1];
                    band.processed += to - from + 1;
                }
        });
    else
        RowThreads::run(blockRows, static_cast<long long>(W) * H, [&](int first, int last) {
        Band& band = blockBands[size_t(first)];
        band.lo = depth;
        band.hi = 0;
        for (int br = first; br < last; ++br) {
            const int r0 = br * u, r1 = std::min(H, r0 + u);
            for (int c0 = 0; c0 < W; c0 += u) {
                bool any = inRegion(c0, r0);
                if (u > 1) {
                    const int c1 = std::min(W, c0 + u);
                    for (int r = r0; r < r1 && !any; ++r)
                        for (int c = c0; c < c1 && !any; ++c)
                            any = inRegion(c, r);
                }
                if (!any)
                    continue;
                const double v = value[size_t(blockEntry(c0, r0))];
                ++band.processed;
                band.lo = std::min(band.lo, v);
                band.hi = std::max(band.hi, v);
            }
        }
    });
    double runsLo = depth, runsHi = 0;
    if (byRuns) {
        // The entries in use give the band figures.
        std::vector<int> inUse(entries + 1, 0);
        for (const std::vector<int>& hits : bandHits)
            if (!hits.empty())
                for (int i = 0; i <= entries; ++i)
                    inUse[size_t(i)] += hits[size_t(i)];
        int open = 0;
        for (int i = 0; i < entries; ++i) {
            open += inUse[size_t(i)];
            if (open > 0) {
                runsLo = std::min(runsLo, value[size_t(i)]);
                runsHi = std::max(runsHi, value[size_t(i)]);
            }
        }
    }
    double lo = depth, hi = 0;
    int processed = 0;
    for (const Band& band : blockBands) {
        if (band.processed == 0)
            continue;
        processed += band.processed;
        if (!byRuns) {
            lo = std::min(lo, band.lo);
            hi = std::max(hi, band.hi);
        }
    }
    if (byRuns && processed > 0) {
        lo = runsLo;
        hi = runsHi;
    }
    qDebug("minDepth = %f, maxDepth = %f, points processed = %d", lo, hi, processed);
    if (processed == 0)
        return emptyResult();

    // The conversion: holes take the mean of their region neighbours, every
    // value is scaled by the range of the stored values (at least 1 each).
    const double low = std::max(1.0, lo), high = std::max(1.0, hi);
    const double factor = high > low ? 1048575.0 / (high - low) : 0.0;
    std::vector<float> scaled(entries);
    for (int i = 0; i < entries; ++i)
        scaled[size_t(i)] = float((std::max(1.0, value[size_t(i)]) - low) * factor + 1);
    auto stored = [&](int c, int r) { return inRegion(c, r) ? std::max(1.0, value[size_t(blockEntry(c, r))]) : -1.0; };
    const int width = win.width;
    auto hole = [&](int c, int r) {
        double sum = 0;
        int count = 0;
        for (const double n : {stored(c - 1, r), stored(c + 1, r), stored(c, r - 1), stored(c, r + 1)})
            if (n != -1) {
                sum += n;
                ++count;
            }
        const double filled = count > 0 ? sum / count : 0;
        return filled > 0 ? float((filled - low) * factor + 1) : 0.0f;
    };
    // Row by row: the cells of the region runs straight from their entries,
    // the holes between them from their neighbours.
    *pattern = patternOfRows(QStringLiteral("Extrude"), width, win.height, ShapeLimits::level(u),
                             [&](int row, float* out) {
                                 const int r = row + p;
                                 const double down = (blockStart(r) + 0.5) * ca;
                                 int i = 0;
                                 for (const auto& [from, to] : runs[size_t(r)]) {
                                     const int first = std::max(from - p, 0), last = std::min(to - p, width - 1);
                                     if (last < 0)
                                         continue;
                                     if (first >= width)
                                         break;
                                     for (; i < first; ++i)
                                         out[i] = hole(i + p, r);
                                     for (; i <= last; ++i) {
                                         const double t = across[size_t(blockStart(i + p))] + down;
                                         const double at = (t - tmin) * k + 0.5;
                                         out[i] = scaled[size_t(at <= 0 ? 0 : at >= entries - 1 ? entries - 1 : int(at))];
                                     }
                                 }
                                 for (; i < width; ++i)
                                     out[i] = hole(i + p, r);
                             });
    _patternRise = board.unitsPerInch > 0 ? float((hi - lo) / board.unitsPerInch) : 0.0f;
    if (pattern->body)
        pattern->setRise(_patternRise);
    _patternDepth = int(_depth - lo);
    regionChanged = false;
    return pattern;
}
