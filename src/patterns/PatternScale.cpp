// Derived patterns that change size or heights: scaling, resolution caps,
// inversion, edge flooring, tilting, the half cylinder, and the in-place
// setters of scale and cells.
#include "patterns/Pattern.h"

#include "core/Cache.h"
#include "patterns/DerivedBody.h"
#include "patterns/FullResGrid.h"
#include "patterns/PatOpCache.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternStop.h"
#include "patterns/ScaleResampler.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool olderScaleRule()
{
    // Read once, at the first call; a later change of the environment variable has no effect on
    // the running process.
    static const bool older = qEnvironmentVariableIsSet("HB_OLD_SCALE");
    return older;
}

// A side in cells from a length in inches at 128 cells an inch; 0 for what
// no grid could hold.
int cellsOf(double inches)
{
    // Part cells are dropped: 1.505 inches gives 192.64, so 192 cells. The range is checked before
    // the cast because a double beyond int has no defined conversion; NaN fails the comparisons
    // and gives 0.
    const double cells = std::trunc(inches * 128.0);
    return cells >= 0 && cells < 2147483647.0 ? static_cast<int>(cells) : 0;
}

// Diagonal neighbours do not count. The cell itself is not tested, so callers first check that it
// is non-zero.
bool hasRim(const float* grid, int w, int h, int x, int y)
{
    // Must come first: it keeps the four neighbour reads below inside the grid.
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return true;
    const float* p = grid + static_cast<long long>(y) * w + x;
    return p[-1] == 0 || p[1] == 0 || p[-w] == 0 || p[w] == 0;
}

} // namespace

Pattern Pattern::scaleToSize(int width, int height) const
{
    if (!body)
        return *this;
    const QString op = QStringLiteral("scl%1.%2").arg(width).arg(height);
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body)
        return hit;
    const long long start = Cache::getTimer();
    if (isOutlineBody(body)) {
        // Text stays sharp at any size: the outline is scaled and drawn again.
        if (!body->vdata)
            return *this;
        const int w = body->width();
        const int h = body->height();
        // A zero side, asked for or found, leaves that axis unscaled: a body 200 by 100 asked for
        // 300 by 0 gets the factors 1.5 and 1.0.
        const double sx = width != 0 && w != 0 ? static_cast<double>(width) / w : 1.0;
        const double sy = height != 0 && h != 0 ? static_cast<double>(height) / h : 1.0;
        return cachedOutlinePattern(op, *this, body->vdata->scaled(sx, sy, 1.0), true, start);
    }
    if (!body->grid)
        return *this;
    Pattern result = scale2(width, height, false);
    if (result.body)
        storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}

Pattern Pattern::placeToSize(int width, int height, double cellsPerInch) const
{
    const bool sameSize = body && body->width() == width && body->height() == height;
    // The cases where density plays no part: nothing to resample, an outline, or a density unknown
    // or within one cell an inch of the body's. The negated comparison also catches NaN.
    const bool ownResolution = !body || !body->grid || isOutlineBody(body) || !(cellsPerInch > 0) ||
                               body->resolution <= 0 || std::fabs(body->resolution - cellsPerInch) < 1;
    if (ownResolution || width <= 0 || height <= 0)
        return sameSize || width <= 0 || height <= 0 ? *this : scaleToSize(width, height);
    const QString op = QStringLiteral("plc%1.%2.%3").arg(width).arg(height).arg(cellsPerInch, 0, 'g', 9);
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body)
        return hit;
    const long long start = Cache::getTimer();
    // Resampled as a design scaling would, then the cells taken from the
    // pattern's inches to the board's.
    Pattern result = scale2(width, height, false);
    if (!result.body)
        return result;
    // scale2 has let the rise grow with the cell count; this brings it back to inches at the new
    // density. A body of 100 by 100 cells at 128 an inch with rise 0.25, placed as 200 by 200 at
    // 256, goes to 0.5 in scale2 and back to 0.25 here.
    result.body->rise = static_cast<float>(result.body->rise * (body->resolution / cellsPerInch));
    result.body->resolution = static_cast<int>(std::lround(cellsPerInch));
    storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}

// Resamples into a new body and leaves caching to scaleToSize and placeToSize. The rise follows
// the square root of the area ratio, so uneven scaling evens out: 100 by 100 cells made 200 by 50
// keep their rise.
Pattern Pattern::scale2(int width, int height, bool binary) const
{
    Pattern result;
    if (!body)
        return result;
    result.body = derivedBody(body, width, height);
    const double sourceArea = static_cast<double>(body->gridWidth) * body->gridHeight;
    // An empty source has no area to scale the rise by; it keeps its own.
    if (sourceArea > 0 && result.body->grid)
        result.body->rise = static_cast<float>(body->rise * std::sqrt(static_cast<double>(width) * height) /
                                               std::sqrt(sourceArea));
    if (!result.body->grid)
        return result;
    FullResGrid heights(body, "Pattern::scale2");
    ScaleResampler::resample(heights.values(), heights.width(), heights.height(), result.body->grid, width,
                             height, binary, olderScaleRule());
    return result;
}

Pattern Pattern::capResolution(int maximum) const
{
    if (!body || !body->grid || body->hasText() || isVectorBody(body) || maximum <= 0 ||
        maximum >= body->resolution)
        return *this;
    const int w = body->gridWidth;
    const int h = body->gridHeight;
    const double ratio = static_cast<double>(body->resolution) / maximum;
    // 1000 cells at 300 an inch, capped to 128, have a ratio of 2.34375 and become 427. A thin
    // side keeps at least one cell.
    const int nw = std::max(1, static_cast<int>(w / ratio + 0.5));
    const int nh = std::max(1, static_cast<int>(h / ratio + 0.5));
    Pattern result(name);
    result.body = derivedBody(body, nw, nh);
    result.body->fullDepth = body->fullDepth;
    result.body->conform = body->conform;
    result.body->inverted = body->inverted;
    result.body->resolution = maximum;
    FullResGrid heights(body, "Pattern::capResolution");
    if (!result.body->grid || !heights.values())
        return result;
    // Taken from the rounded size, not from ratio, so that the new cells span the source exactly:
    // 1000 / 427 is about 2.342.
    const double sx = static_cast<double>(w) / nw;
    const double sy = static_cast<double>(h) / nh;
    for (int d = 0; d < nh; ++d) {
        const double y0 = d * sy;
        const double y1 = (d + 1) * sy;
        const int rowFirst = static_cast<int>(y0);
        // Rounded up to take in the row that y1 cuts through; the limit stops a rounding error at
        // the last row from reading past the source.
        const int rowEnd = std::min(static_cast<int>(std::ceil(y1)), h);
        for (int k = 0; k < nw; ++k) {
            const double x0 = k * sx;
            const double x1 = (k + 1) * sx;
            const int columnFirst = static_cast<int>(x0);
            const int columnEnd = std::min(static_cast<int>(std::ceil(x1)), w);
            double total = 0;
            double filled = 0;
            double sum = 0;
            for (int j = rowFirst; j < rowEnd; ++j) {
                const double oy = std::min(j + 1.0, y1) - std::max(static_cast<double>(j), y0);
                for (int i = columnFirst; i < columnEnd; ++i) {
                    // With sx at 2.5, new cell 1 spans 2.5 to 5 and takes columns 2, 3 and 4 with
                    // weights 0.5, 1 and 1.
                    const double ox = std::min(i + 1.0, x1) - std::max(static_cast<double>(i), x0);
                    const double a = ox * oy;
                    if (!(a > 0))
                        continue;
                    total += a;
                    const float v = heights.at(i, j);
                    // Empty cells add to total but not to the average, so they do not pull the
                    // outline's heights down: two cells of 100 beside two empty ones give 100,
                    // beside three empty ones 0.
                    if (v != 0) {
                        sum += v * a;
                        filled += a;
                    }
                }
            }
            // Cells mostly outside the shape stay empty, so the outline keeps
            // its place instead of growing.
            result.body->grid[k + static_cast<long long>(d) * nw] =
                filled > 0 && filled >= 0.5 * total ? static_cast<float>(sum / filled) : 0.0f;
        }
    }
    return result;
}

Pattern Pattern::invert() const
{
    if (!body || !body->grid)
        return *this;
    // The loop below indexes the grid by gridWidth, which needs the cells at full resolution.
    body->ensureFullRes();
    const QString op = QStringLiteral("inv");
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body)
        return hit;
    const long long start = Cache::getTimer();
    if (body->hasText() && body->vdata) {
        // A raster text is drawn again as a flat region (or back to full height).
        Pattern inverted = outlinePattern(body, body->vdata->copy(), !body->inverted);
        inverted.body->rise = body->rise;
        inverted.body->resolution = body->resolution;
        storeCachedPattern(op, *this, inverted, Cache::getTimer() - start);
        return inverted;
    }
    Pattern result;
    result.body = derivedBody(body, body->gridWidth, body->gridHeight);
    if (!result.body->grid || !body->grid)
        return result;
    // One above the depth, so heights swap ends without reaching zero, which marks cells outside
    // the shape: at depth 1048576, a cell of 1048576 becomes 1 and a cell of 1 becomes 1048576.
    const float top = static_cast<float>(body->depth) + 1.0f;
    const long long cells = static_cast<long long>(body->gridWidth) * body->gridHeight;
    for (long long k = 0; k < cells; ++k) {
        const float v = body->grid[k];
        result.body->grid[k] = v == 0 ? 0.0f : top - v;
    }
    storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}

Pattern Pattern::floorEdges()
{
    if (body)
        body->ensureFullRes();
    Pattern result(*this);
    result.detach(true);
    if (!result.body || !result.body->grid || PatternStop::requested())
        return result;
    result.body->ensureFullRes();
    const int w = result.width();
    const int h = result.height();
    float* grid = result.body->grid;
    // Only zero and non-zero are read, and a changed cell stays non-zero, so
    // the walk can write as it goes. Stopped part way, the rows below stay
    // as they were, for a caller that throws the result away.
    for (int y = 0; y < h; ++y) {
        if (PatternStop::requested())
            return result;
        for (int x = 0; x < w; ++x) {
            float& v = grid[x + static_cast<long long>(y) * w];
            if (v != 0 && hasRim(grid, w, h, x, y))
                v = 1;
        }
    }
    return result;
}

Pattern Pattern::roundEdges() const
{
    Pattern result(*this, true);
    if (!result.body || !result.body->grid)
        return result;
    if (result.body->depth <= 0)
        result.body->depth = 1;
    FullResGrid heights(body, "Pattern::roundEdges");
    if (!heights.values())
        return result;
    const int w = heights.width();
    const int h = heights.height();
    // Both grids are indexed by w, so their sizes must agree.
    if (result.body->gridWidth != w || result.body->gridHeight != h)
        return result;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (heights.at(x, y) == 0 || !hasRim(heights.values(), w, h, x, y))
                continue;
            result.body->ensureFullRes();
            if (!result.body->grid)
                return result;
            result.body->grid[x + static_cast<long long>(y) * w] = 1;
        }
    return result;
}

Pattern Pattern::tilt(double angleX, double angleY, bool maskFallThrough, double* depth)
{
    if (body)
        body->ensureFullRes();
    Pattern result(*this);
    result.detach(true);
    if (!result.body || !result.body->grid || PatternStop::requested())
        return result;
    result.body->ensureFullRes();
    if (!result.body->grid)
        return result;
    const int W = result.width();
    const int H = result.height();
    const double tx = std::tan(angleX * std::numbers::pi / 180.0);
    const double ty = std::tan(angleY * std::numbers::pi / 180.0);
    // Height units per cell of run; a body without a rise or a resolution
    // has no such ratio and is not tilted, only renormalised.
    const double f = body->rise > 0 && body->resolution > 0
                         ? static_cast<double>(body->depth) / body->rise / body->resolution
                         : 0.0;
    double x0 = W / 2.0;
    double y0 = H / 2.0;
    // The pivot moves to the corner from which the plane only falls, so no cell rises above its
    // old height and those sinking below the lowest one can be told apart.
    if (maskFallThrough) {
        x0 = tx < 0 ? W : 0;
        y0 = ty > 0 ? H : 0;
    }
    float* grid = result.body->grid;
    const long long cells = static_cast<long long>(W) * H;
    double lowC = 1048576, highC = 0, lowE = 1048576, highE = 0;
    auto tilted = [&](long long k, float c) {
        const double x = static_cast<double>(k % W);
        const double y = static_cast<double>(k / W);
        // Depth 1048576, rise 0.5 and 128 cells an inch make f 16384, so at 45 degrees the height
        // changes by 1/128 inch with each cell of run.
        return c + f * (-(x - x0) * tx + (y - y0) * ty);
    };
    // Measures only: the range must be complete before any cell is rewritten. The second pass can
    // work out each tilted height again because it depends on that cell's own value alone.
    for (long long k = 0; k < cells; ++k) {
        const float c = grid[k];
        if (c == 0)
            continue;
        const double e = tilted(k, c);
        lowC = std::min(lowC, static_cast<double>(c));
        highC = std::max(highC, static_cast<double>(c));
        lowE = std::min(lowE, e);
        highE = std::max(highE, e);
    }
    // Where all tilted heights coincide there is no range to spread them
    // over: they become the top of the scale.
    const double base = maskFallThrough ? lowC : lowE;
    const double range = highE - base;
    for (long long k = 0; k < cells; ++k) {
        const float c = grid[k];
        if (c == 0)
            continue;
        const double e = tilted(k, c);
        double out;
        // Less than the 1.5 given to the lowest height, yet not zero, so the cell stays in the
        // shape.
        if (maskFallThrough && e < lowC)
            out = 0.5;
        else if (range > 0)
            out = (e - base) / range * 1048575.0 + 1.5;
        else
            out = 1048576.5;
        grid[k] = static_cast<float>(out);
    }
    result.body->depth = 1048576;
    if (highC != lowC) {
        result.body->rise = body->rise;
        // depth is read and written: heights that spanned 2000 units and now span 6000 turn 0.25
        // into 0.75. With no filled cell the start values divide to 1, so only the limit of 999
        // applies.
        if (!maskFallThrough && depth)
            *depth = std::min(999.0, (highE - lowE) * *depth / (highC - lowC));
    } else if (body->resolution > 0) {
        // A flat shape has no old range to compare with, so the plane alone gives the rise: 256
        // cells at 128 an inch with tx 0.1 and ty 0 give 0.2 inches.
        result.body->rise = static_cast<float>((std::fabs(tx) * W + std::fabs(ty) * H) / body->resolution);
    }
    return result;
}

// The caller owns the result. Another axis gives null, a diameter that is not positive a pattern
// without a profile.
Pattern* Pattern::createHalfCylinder(double diameter, double length, Axis axis)
{
    if (axis != AlongWidth && axis != AlongHeight)
        return nullptr;
    const int across = cellsOf(diameter);
    const int along = cellsOf(length);
    auto* p = new Pattern(QStringLiteral("halfCylinder"));
    const int w = axis == AlongWidth ? along : across;
    const int h = axis == AlongWidth ? across : along;
    p->body = new Data(w, h, nullptr, true);
    p->body->depth = 1048576;
    p->body->rise = static_cast<float>(diameter / 2);
    const double r = diameter / 2;
    if (!p->body->grid || !(r > 0))
        return p;
    const int c = static_cast<int>(128 * r);
    for (int k = 0; k < across; ++k) {
        // For diameter 1, c is 64: slice 64 has t 0 and height 1048576, slice 0 has t 0.5 and
        // height 1. The added 1 keeps the outer slices in the shape.
        const double t = (c - k) / 128.0;
        const float v =
            static_cast<float>(std::trunc(std::sqrt(std::max(0.0, r * r - t * t)) * 1048575.0 / r) + 1);
        if (axis == AlongWidth) {
            float* line = p->body->grid + static_cast<long long>(k) * w;
            std::fill(line, line + w, v);
        } else {
            for (int row = 0; row < h; ++row)
                p->body->grid[k + static_cast<long long>(row) * w] = v;
        }
    }
    return p;
}

void Pattern::setRise(float inches)
{
    if (!body)
        return;
    body->rise = inches;
    body->renewSerial();
}

void Pattern::setDepth(int value)
{
    if (!body)
        return;
    body->depth = value;
    body->renewSerial();
}

void Pattern::setZ(int column, int row, int value)
{
    if (!body || column < 0 || row < 0)
        return;
    const long long index = column + static_cast<long long>(row) * body->gridWidth;
    // A column past the width would land in a later row: column 12 of a grid 10 wide is index 12,
    // which is column 2 of row 1. A row past the end is left to the index check in the other setZ.
    if (column >= body->gridWidth || index > 2147483647LL)
        return;
    setZ(static_cast<int>(index), value);
}

void Pattern::setZ(int index, int value)
{
    if (!body)
        return;
    detach();
    body->ensureFullRes();
    if (!body->grid || index < 0 || index >= body->gridWidth * static_cast<long long>(body->gridHeight))
        return;
    body->grid[index] = static_cast<float>(value);
    // Keeps the depth at or above the written height, so that depth + 1 - v in invert stays above
    // zero. A lower value does not bring the depth down.
    if (value > body->depth)
        body->depth = value;
    body->renewSerial();
}
