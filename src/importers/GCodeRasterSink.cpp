// The raster sink of the G-code import: the grid sized and aligned to the
// scan lines, moves sampled into it, gaps filled by Catmull-Rom curves,
// facets smoothed by a sliding mean, and the crop to the carved area.
#include "importers/GCodeRasterSink.h"

#include "importers/GCodeParser.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr double kDefaultPitch = 1.0 / 256;
constexpr double kDefaultAlign = 0.25;
constexpr double kMaxScanCell = 0.05;
// A move is sampled at most this many times. A move of a file whose extent
// is finite crosses its grid in a few thousand half cells; only a move
// beyond any finite extent could ask for more.
constexpr double kMaxSamples = double(1 << 24);
// Depths beyond this are held to it, within a float's range.
constexpr double kMaxDepth = 1e30;

// The switch's number, when it is set and reads as a finite number.
bool finiteSwitch(const char* name, double* value)
{
    const QByteArray text = qgetenv(name);
    if (text.isNull())
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

std::atomic<int32_t> g_cellLimit{GCodeHeightGrid::MaxCells};

// Cells along a side of the given width: both ends' cells included, held
// between 2 and the cap (tested as a double, which may be huge or NaN).
int32_t cellsAlong(double width, double cell, int32_t cap)
{
    const double n = std::ceil(width / cell) + 1;
    if (!(n >= 2))
        return 2;
    if (n > cap)
        return cap;
    return int32_t(n);
}

// g mod cell, made non-negative; 0 when it is not finite.
double remainderIn(double g, double cell)
{
    double r = std::fmod(g, cell);
    if (r < 0)
        r += cell;
    return std::isfinite(r) ? r : 0;
}

} // namespace

GCodeRasterSink::GCodeRasterSink(const GCodeParser& parser, const GCodeImportOpts& opts)
    : m_parser(parser), m_opts(opts), m_map(parser.stats(), opts.margin), m_stockTopZ(parser.stockTopZ()),
      m_cap(cellLimit())
{
    const GCodeStats& s = parser.stats();
    double base = kDefaultPitch;
    double pitch = 0;
    if (finiteSwitch("HB_GCODE_PITCH", &pitch) && pitch > 0)
        base = pitch;
    const double width = s.maxX - s.minX, height = s.maxY - s.minY;
    double span = std::max(width, height);
    if (!std::isfinite(span))
        span = 0; // an extent that is no number sizes nothing
    double c = base;
    if (span / m_cap > c)
        c = span / m_cap;
    if (!(c >= MinCell))
        c = MinCell;
    double cell = c;
    if (s.rasterStep > 0) {
        // A whole number of cells per scan step puts every scan line at the
        // same place in its cells; taken only while the grid can still hold
        // the whole extent.
        double k = std::floor(s.rasterStep / c + 0.5);
        if (!(k >= 1))
            k = 1;
        const double step = s.rasterStep / k;
        if (step >= MinCell && step <= kMaxScanCell && span / step <= m_cap - 1)
            cell = step;
    }
    m_grid.cell = cell;
    m_grid.cols = cellsAlong(width, cell, m_cap);
    m_grid.rows = cellsAlong(height, cell, m_cap);
    const size_t n = size_t(m_grid.cols) * size_t(m_grid.rows);
    m_grid.heights.assign(n, 0.f);
    m_grid.sums.assign(n, 0.f);
    m_grid.counts.assign(n, 0.f);
    m_grid.marked.assign(n, 0);
    m_grid.deepest = 0;

    m_originX = m_originY = opts.margin;
    if (s.rasterStep > 0) {
        double align = kDefaultAlign;
        double a = 0;
        if (finiteSwitch("HB_GCODE_ALIGN", &a) && a >= 0 && a < 1)
            align = a;
        // The scan line at the raster origin (and with a dividing cell every
        // scan line) lies align cells before a cell centre.
        if (s.dominantAlongX)
            m_originY = opts.margin + remainderIn(s.maxY - s.rasterOrigin, cell) + align * cell;
        else
            m_originX = opts.margin + remainderIn(s.rasterOrigin - s.minX, cell) + align * cell;
    }
}

// The column (or row) of a board coordinate, floor((v − origin) / cell +
// 0.5), or -1 off the grid. Tested as a double, before any conversion.
inline int32_t GCodeRasterSink::_indexAlong(double v, double origin, int32_t cells) const
{
    // floor(u) lies in [0, cells) exactly when u does, and then it is u's
    // truncation.
    const double u = (v - origin) / m_grid.cell + 0.5;
    return u >= 0 && u < cells ? int32_t(u) : -1;
}

inline bool GCodeRasterSink::_cellAt(double x, double y, size_t* index) const
{
    const int32_t col = _indexAlong(x, m_originX, m_grid.cols);
    const int32_t row = _indexAlong(y, m_originY, m_grid.rows);
    if (col < 0 || row < 0)
        return false;
    *index = m_grid.at(col, row);
    return true;
}

void GCodeRasterSink::mark(double x, double y, double depth)
{
    GCodeHeightGrid& g = m_grid;
    if (g.sums.size() != g.heights.size())
        return; // finished: the sums are gone and the grid is cropped
    size_t i = 0;
    if (!(depth > 0) || !_cellAt(x, y, &i))
        return;
    g.sums[i] += float(std::min(depth, kMaxDepth));
    g.counts[i] += 1;
    g.heights[i] = g.sums[i] / g.counts[i];
    g.marked[i] = 1;
    g.deepest = std::max(g.deepest, double(g.heights[i]));
}

bool GCodeRasterSink::move(const GCodeMove& m)
{
    GCodeHeightGrid& g = m_grid;
    if (!m.cutting || g.sums.size() != g.heights.size())
        return true;
    const double x0 = m_map.x(m.startX), y0 = m_map.y(m.startY);
    const double x1 = m_map.x(m.endX), y1 = m_map.y(m.endY);
    const double d0 = m_stockTopZ - m.startZ, d1 = m_stockTopZ - m.endZ;
    // An arc is sampled along its chord.
    const double dx = x1 - x0, dy = y1 - y0, dd = d1 - d0;
    // Along an axis the length needs no root: the root of a rounded square is
    // the number itself (and under- or overflow ends alike either way).
    const double length = dy == 0 ? std::abs(dx) : dx == 0 ? std::abs(dy) : std::sqrt(dx * dx + dy * dy);
    double n = std::ceil(length / (g.cell / 2));
    if (!(n >= 1))
        n = 1;
    if (!(n <= kMaxSamples))
        return true;
    // Each sample does what mark does, in the same order and float
    // arithmetic; a run of samples in one cell (two or three at every cell a
    // move crosses) is summed in registers and its mean stored once, and the
    // mean after each sample is worked out only when it may be the deepest.
    const int64_t count = int64_t(n);
    double deepest = g.deepest;
    size_t cell = SIZE_MAX;
    float sum = 0, samples = 0;
    const auto store = [&] {
        if (cell == SIZE_MAX)
            return;
        g.sums[cell] = sum;
        g.counts[cell] = samples;
        g.heights[cell] = sum / samples;
        g.marked[cell] = 1;
    };
    // Along an axis (most moves of a raster program) one of the two stays
    // as it is at every sample (y0 + t × 0 is y0): worked out once.
    const int32_t fixedCol = dx == 0 ? _indexAlong(x0, m_originX, g.cols) : -2;
    const int32_t fixedRow = dy == 0 ? _indexAlong(y0, m_originY, g.rows) : -2;
    if (fixedCol == -1 || fixedRow == -1)
        return true;
    for (int64_t k = 0; k <= count; ++k) {
        const double t = double(k) / n;
        const double depth = d0 + t * dd;
        if (!(depth > 0))
            continue;
        const int32_t col = fixedCol >= 0 ? fixedCol : _indexAlong(x0 + t * dx, m_originX, g.cols);
        const int32_t row = fixedRow >= 0 ? fixedRow : _indexAlong(y0 + t * dy, m_originY, g.rows);
        if (col < 0 || row < 0)
            continue;
        const size_t i = g.at(col, row);
        if (i != cell) {
            store();
            cell = i;
            sum = g.sums[i];
            samples = g.counts[i];
        }
        sum += float(std::min(depth, kMaxDepth));
        samples += 1;
        // A mean below this cannot be above the deepest, whatever its rounding.
        if (double(sum) >= deepest * double(samples) * (1 - 1e-6))
            deepest = std::max(deepest, double(sum / samples));
    }
    store();
    g.deepest = deepest;
    return true;
}

int32_t GCodeRasterSink::typicalGap(bool downColumns) const
{
    const GCodeHeightGrid& g = m_grid;
    const int32_t lines = downColumns ? g.cols : g.rows;
    const int32_t length = downColumns ? g.rows : g.cols;
    const int32_t stride = std::max(1, lines / 256);
    std::vector<int32_t> gaps;
    int64_t surveyed = 0;
    for (int32_t line = 0; line < lines; line += stride) {
        ++surveyed;
        int32_t last = -1;
        for (int32_t i = 0; i < length; ++i) {
            if (!g.marked[downColumns ? g.at(line, i) : g.at(i, line)])
                continue;
            if (last >= 0 && i - last >= 2)
                gaps.push_back(i - last - 1);
            last = i;
        }
    }
    if (gaps.empty() || 2 * int64_t(gaps.size()) < surveyed)
        return 0;
    std::sort(gaps.begin(), gaps.end());
    const size_t n = gaps.size();
    if (qEnvironmentVariableIsSet("HB_GCODE_GAPS"))
        qInfo("    gap percentiles (%s): p5 %d p10 %d p25 %d p50 %d p75 %d max %d  n=%d",
              downColumns ? "down columns" : "along rows", gaps[n / 20], gaps[n / 10], gaps[n / 4],
              gaps[n / 2], gaps[3 * n / 4], gaps[n - 1], int(n));
    return gaps[n / 4];
}

void GCodeRasterSink::interpolateGaps()
{
    GCodeHeightGrid& g = m_grid;
    std::vector<int32_t> marks;
    // Down the columns first; the rows then see what the columns filled.
    for (const bool down : {true, false}) {
        const int32_t gap = typicalGap(down);
        if (gap <= 0)
            continue;
        // The widest hole filled, as the distance between its marked ends.
        const int32_t limit = gap < 48 ? 2 * gap + 2 : 97;
        const int32_t lines = down ? g.cols : g.rows;
        const int32_t length = down ? g.rows : g.cols;
        for (int32_t line = 0; line < lines; ++line) {
            const auto at = [&](int32_t i) { return down ? g.at(line, i) : g.at(i, line); };
            marks.clear();
            for (int32_t i = 0; i < length; ++i)
                if (g.marked[at(i)])
                    marks.push_back(i);
            const size_t n = marks.size();
            for (size_t e = 1; e < n; ++e) {
                const int32_t a = marks[e - 1], b = marks[e];
                const int32_t o = b - a;
                if (o <= 1 || o > limit)
                    continue;
                const double p0 = g.heights[at(marks[e >= 2 ? e - 2 : 0])];
                const double p1 = g.heights[at(a)];
                const double p2 = g.heights[at(b)];
                const double p3 = g.heights[at(marks[e + 1 < n ? e + 1 : n - 1])];
                const double lo = std::min(p1, p2), hi = std::max(p1, p2);
                for (int32_t j = 1; j < o; ++j) {
                    const double t = double(j) / o;
                    double v = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                                      (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
                    v = v < lo ? lo : v > hi ? hi : v;
                    const size_t cell = at(a + j);
                    g.heights[cell] = float(v);
                    g.marked[cell] = 1;
                }
            }
        }
    }
}

void GCodeRasterSink::_smoothPass(bool downColumns, int32_t radius)
{
    GCodeHeightGrid& g = m_grid;
    std::vector<float> out = g.heights;
    const int32_t lines = downColumns ? g.cols : g.rows;
    const int32_t length = downColumns ? g.rows : g.cols;
    // Running sums of the marked heights and their number along a line: each
    // window's mean in two subtractions, whatever its width.
    std::vector<double> sum(size_t(length) + 1), count(size_t(length) + 1);
    for (int32_t line = 0; line < lines; ++line) {
        const auto at = [&](int32_t i) { return downColumns ? g.at(line, i) : g.at(i, line); };
        for (int32_t i = 0; i < length; ++i) {
            const size_t c = at(i);
            const bool m = g.marked[c];
            sum[size_t(i) + 1] = sum[size_t(i)] + (m ? double(g.heights[c]) : 0.0);
            count[size_t(i) + 1] = count[size_t(i)] + (m ? 1.0 : 0.0);
        }
        for (int32_t i = 0; i < length; ++i) {
            const size_t c = at(i);
            if (!g.marked[c])
                continue;
            const size_t lo = size_t(std::max(0, i - radius));
            const size_t hi = size_t(std::min(length - 1, i + radius)) + 1;
            out[c] = float((sum[hi] - sum[lo]) / (count[hi] - count[lo]));
        }
    }
    g.heights = std::move(out);
}

void GCodeRasterSink::smoothScanFacets()
{
    if (!(m_grid.cell > 0))
        return;
    const QByteArray text = qgetenv("HB_GCODE_SMOOTH");
    if (text.isNull())
        return;
    bool ok = false;
    const long long r = text.trimmed().toLongLong(&ok);
    if (!ok || r <= 0)
        return;
    // A window wider than the grid takes in every cell of a line.
    const int32_t radius = int32_t(std::min<long long>(r, m_cap));
    // Across the scan lines first, then along them.
    const bool alongX = m_parser.stats().dominantAlongX;
    _smoothPass(alongX, radius);
    _smoothPass(!alongX, radius);
}

void GCodeRasterSink::crop()
{
    GCodeHeightGrid& g = m_grid;
    std::vector<int32_t> inRow(size_t(g.rows), 0), inCol(size_t(g.cols), 0);
    int64_t total = 0;
    for (int32_t r = 0; r < g.rows; ++r)
        for (int32_t c = 0; c < g.cols; ++c)
            if (g.marked[g.at(c, r)]) {
                ++inRow[size_t(r)];
                ++inCol[size_t(c)];
                ++total;
            }
    if (total == 0)
        return;
    // A row or column with only a few stray samples does not widen the area.
    const int32_t tRow = g.cols / 400 >= 4 ? g.cols / 400 : 3;
    const int32_t tCol = g.rows / 400 >= 4 ? g.rows / 400 : 3;
    const auto span = [](const std::vector<int32_t>& counts, int32_t least, int32_t* first, int32_t* last) {
        *first = -1;
        for (int32_t i = 0; i < int32_t(counts.size()); ++i)
            if (counts[size_t(i)] >= least) {
                if (*first < 0)
                    *first = i;
                *last = i;
            }
        return *first >= 0;
    };
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!span(inCol, tCol, &c0, &c1) || !span(inRow, tRow, &r0, &r1)) {
        span(inCol, 1, &c0, &c1);
        span(inRow, 1, &r0, &r1);
    }
    const int32_t w = c1 - c0 + 1, h = r1 - r0 + 1;
    int32_t border = 2;
    const double b = std::ceil(0.02 / g.cell);
    if (b > border)
        border = int32_t(std::min(b, double(m_cap)));
    // The border gives way where a carved area fills the grid: the grid stays
    // within its cap, and no carved cell is lost for it.
    const int32_t bx = std::max(0, std::min(border, (m_cap - w) / 2));
    const int32_t by = std::max(0, std::min(border, (m_cap - h) / 2));

    GCodeHeightGrid out;
    out.cols = w + 2 * bx;
    out.rows = h + 2 * by;
    out.cell = g.cell;
    out.deepest = g.deepest;
    const size_t n = size_t(out.cols) * size_t(out.rows);
    out.heights.assign(n, 0.f);
    out.marked.assign(n, 0);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const size_t from = g.at(c0 + c, r0 + r), to = out.at(bx + c, by + r);
            out.heights[to] = g.heights[from];
            out.marked[to] = g.marked[from];
        }
    // The marking's working lists end with the grid they summed.
    g = std::move(out);
}

void GCodeRasterSink::limitCells(int32_t cells)
{
    g_cellLimit =
        cells >= MinCellLimit && cells <= GCodeHeightGrid::MaxCells ? cells : GCodeHeightGrid::MaxCells;
}

int32_t GCodeRasterSink::cellLimit()
{
    return g_cellLimit;
}

void GCodeRasterSink::finish()
{
    m_grid.sums = std::vector<float>();
    m_grid.counts = std::vector<float>();
    interpolateGaps();
    smoothScanFacets();
    crop();
}
