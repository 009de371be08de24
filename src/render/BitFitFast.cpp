// The fast fit of the bit application: for every cell, the smallest
// cross-section value plus target over the bit's footprint, found by a
// branch-and-bound search over 16 x 16 and 4 x 4 tiles of the cross-section
// pruned with window minima of the target, worked in strips of rows on
// parallel jobs. It gives the closed form's result cell for cell.
#include "render/BitApply.h"

#include "render/BitApplyDetail.h"

#include "bits/Bit.h"
#include "core/JobShare.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace BitApplication {

namespace Detail {

// Runs jobs 0..n-1 on max(1, min(band count, n)) threads that take the next
// job number from a shared counter; false when a job ran out of memory. The
// helpers come from the process's thread pool: a render or compile runs
// dozens of these, and starting and ending a thread for each costs the
// process a round of cross-core TLB flushes, more than a small job itself.
bool runJobs(int n, const std::function<void(int)>& job)
{
    return JobShare::run(n, threadsFor(n), JobShare::Helpers::Pool, job);
}

void buildTiles(const float* table, int side, bool zeroIsOutside, std::vector<Tile>& tiles,
                std::vector<SuperTile>& supers, std::vector<int>* bandStarts)
{
    const int R = (side - 1) / 2; // offsets from the worked cell, the table's centre
    for (int sy = 0; sy < side; sy += 16) {
        if (bandStarts)
            bandStarts->push_back(static_cast<int>(supers.size()));
        for (int sx = 0; sx < side; sx += 16) {
            SuperTile st{sy - R,
                         sx - R,
                         std::min(16, side - sy),
                         std::min(16, side - sx),
                         Infinity,
                         static_cast<int>(tiles.size()),
                         0};
            for (int ty = sy; ty < sy + st.h; ty += 4)
                for (int tx = sx; tx < sx + st.w; tx += 4) {
                    Tile t{ty - R, tx - R, std::min(4, sy + st.h - ty), std::min(4, sx + st.w - tx),
                           Infinity};
                    for (int i = 0; i < t.h; ++i)
                        for (int j = 0; j < t.w; ++j) {
                            const float v = table[static_cast<size_t>(ty + i) * side + tx + j];
                            if (!(zeroIsOutside && v == 0))
                                t.min = std::min(t.min, v);
                        }
                    if (t.min < Infinity) {
                        tiles.push_back(t);
                        st.min = std::min(st.min, t.min);
                    }
                }
            st.endTile = static_cast<int>(tiles.size());
            // Within a super tile too, the least tiles first: an early small
            // best prunes the rest.
            std::stable_sort(tiles.begin() + st.firstTile, tiles.end(),
                             [](const Tile& a, const Tile& b) { return a.min < b.min; });
            if (st.endTile > st.firstTile)
                supers.push_back(st);
        }
    }
    if (bandStarts)
        bandStarts->push_back(static_cast<int>(supers.size()));
}

// Window minima over [y, y + K) x [x, x + K) of `src` (rows x w, clipped at
// the right edge and the last row), K at most 16: within each block of K
// columns (then rows) the running minimum from the window's cell to the
// block's end, joined with the running minimum over the start of the next
// block. Nothing is allocated here.
void windowMinima(const float* src, float* tmp, float* dst, int rows, int w, int K)
{
    Detail::runJobs(rows, [&](int y) {
        const float* in = src + static_cast<size_t>(y) * w;
        float* out = tmp + static_cast<size_t>(y) * w;
        float prefix[16];
        for (int b0 = 0; b0 < w; b0 += K) {
            const int b1 = std::min(b0 + K, w);
            out[b1 - 1] = in[b1 - 1];
            for (int x = b1 - 2; x >= b0; --x)
                out[x] = std::min(in[x], out[x + 1]);
            const int n1 = std::min(b1 + K, w);
            for (int x = b1; x < n1; ++x)
                prefix[x - b1] = x == b1 ? in[x] : std::min(prefix[x - b1 - 1], in[x]);
            for (int x = b0; x < b1; ++x) {
                const int e = std::min(x + K - 1, w - 1);
                if (e >= b1)
                    out[x] = std::min(out[x], prefix[e - b1]);
            }
        }
    });
    const int chunks = (w + 255) / 256;
    Detail::runJobs(chunks, [&](int chunk) {
        const int c0 = chunk * 256, c1 = std::min(w, c0 + 256);
        float prefix[16][256];
        for (int b0 = 0; b0 < rows; b0 += K) {
            const int b1 = std::min(b0 + K, rows);
            for (int x = c0; x < c1; ++x)
                dst[static_cast<size_t>(b1 - 1) * w + x] = tmp[static_cast<size_t>(b1 - 1) * w + x];
            for (int y = b1 - 2; y >= b0; --y)
                for (int x = c0; x < c1; ++x)
                    dst[static_cast<size_t>(y) * w + x] = std::min(tmp[static_cast<size_t>(y) * w + x],
                                                                   dst[static_cast<size_t>(y + 1) * w + x]);
            const int n1 = std::min(b1 + K, rows);
            for (int y = b1; y < n1; ++y)
                for (int x = c0; x < c1; ++x) {
                    const float v = tmp[static_cast<size_t>(y) * w + x];
                    prefix[y - b1][x - c0] = y == b1 ? v : std::min(prefix[y - b1 - 1][x - c0], v);
                }
            for (int y = b0; y < b1; ++y) {
                const int e = std::min(y + K - 1, rows - 1);
                if (e < b1)
                    continue;
                for (int x = c0; x < c1; ++x) {
                    float& d = dst[static_cast<size_t>(y) * w + x];
                    d = std::min(d, prefix[e - b1][x - c0]);
                }
            }
        }
    });
}

#if defined(__GNUC__)
namespace {
using F4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));
template <typename V, typename T> V load4(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T> void store4(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}
} // namespace
#endif

void minPlus(float* out, const float* in, float q, int n)
{
    int x = 0;
#if defined(__GNUC__)
    const F4 qq = {q, q, q, q};
    for (; x + 4 <= n; x += 4) {
        const F4 a = load4<F4>(out + x);
        const F4 b = qq + load4<F4>(in + x);
        store4(out + x, b < a ? b : a);
    }
#endif
    for (; x < n; ++x) {
        const float b = q + in[x];
        if (b < out[x])
            out[x] = b;
    }
}

void takeSmaller(float* best, int* which, const float* row, int tag, int n)
{
    int x = 0;
#if defined(__GNUC__)
    const I4 tt = {tag, tag, tag, tag};
    for (; x + 4 <= n; x += 4) {
        const F4 b = load4<F4>(best + x);
        const F4 r = load4<F4>(row + x);
        const I4 smaller = r < b;
        store4(best + x, smaller ? r : b);
        store4(which + x, smaller ? tt : load4<I4>(which + x));
    }
#endif
    for (; x < n; ++x)
        if (row[x] < best[x]) {
            best[x] = row[x];
            which[x] = tag;
        }
}

namespace {

struct LevelCount {
    qint64 good = 0, bad = 0;
    int level = 0; // the largest entry among the damaged cells
};

// Tip depth t over footprint cells, counted as the sweep's bisection counts
// them: a cell with margin m = a - 1 - t (toward zero) >= 0 adds m + 1 to
// good, any other is damaged and adds -m to bad.
LevelCount countLevels(const LevelCell* cells, size_t n, int t)
{
    LevelCount c;
    for (size_t i = 0; i < n; ++i) {
        const qint64 m = static_cast<qint64>(static_cast<double>(cells[i].a) - 1.0 - t);
        if (m >= 0) {
            c.good += m + 1;
        } else {
            c.bad += -m;
            c.level = std::max(c.level, cells[i].entry);
        }
    }
    return c;
}

} // namespace

int bisectLevels(const std::vector<Detail::LevelCell>& cells, int zc, bool shortcut)
{
    int hi = zc, lo = 0, t = zc;
    int known = -1;
    bool first = true;
    for (;;) {
        LevelCount c = countLevels(cells.data(), cells.size(), t);
        if (known >= 0)
            c.level = c.bad > 0 ? known : 0;
        if (c.good + c.bad == 0)
            return t;
        if (c.good * 100 / (c.good + c.bad) < c.level) {
            hi = t;
            if (first && shortcut) {
                int same = -2;
                qint64 f = std::numeric_limits<qint64>::max();
                for (const LevelCell& cell : cells) {
                    same = same == -2 || same == cell.entry ? cell.entry : -1;
                    f = std::min(f, static_cast<qint64>(static_cast<double>(cell.a) - 1.0));
                }
                if (same >= 0)
                    known = same;
                f -= 2;
                if (t > f)
                    lo = static_cast<int>(std::max<qint64>(lo, f));
            }
        } else {
            lo = t;
        }
        first = false;
        t = (hi + lo) / 2;
        if (!(lo < t))
            return lo;
    }
}

// A cell at least hi + 1 deep is never damaged in the range and adds
// floor(a) - t to good: those are summed once, and only the others are
// counted for each t.
int searchLevels(std::vector<Detail::LevelCell>& cells, int lo, int hi)
{
    qint64 farCount = 0, farSum = 0;
    size_t nearCount = 0;
    const double farFrom = static_cast<double>(hi) + 1.0;
    for (const LevelCell& cell : cells) {
        if (static_cast<double>(cell.a) >= farFrom) {
            ++farCount;
            farSum += static_cast<qint64>(std::floor(cell.a));
        } else {
            cells[nearCount++] = cell;
        }
    }
    while (lo < hi) {
        const int t = lo + (hi - lo + 1) / 2;
        LevelCount c = countLevels(cells.data(), nearCount, t);
        c.good += farSum - farCount * t;
        if (c.good + c.bad > 0 && c.good * 100 / (c.good + c.bad) >= c.level)
            lo = t;
        else
            hi = t - 1;
    }
    return lo;
}

bool exactMargin(float a)
{
    const float size = std::fabs(a);
    return a == 0 || (size >= 0.03125f && size < 4194304.0f);
}

} // namespace Detail

namespace {

// Good, bad and the required level of tip depth t over a cell's footprint
// in the strip buffers, and whether every margin is exact (else the counts
// are not used). Four cells at a time; the margins of exact values are
// whole-number differences of floor(a) and ceil(a).
struct LevelScan {
    qint64 good = 0, bad = 0;
    int level = 0;
    bool exact = true;
};

LevelScan scanLevels(const float* P, int R, const float* surface, const quint8* entries, int w, int h, int lo,
                     int cy, int cx, int t)
{
    LevelScan scan;
    const size_t side = static_cast<size_t>(2 * R + 1);
    const int j0 = std::max(-R, -cx), j1 = std::min(R, w - 1 - cx);
    auto one = [&](float p, float s, int e) {
        if (p == 0)
            return;
        const float a = p + s;
        if (!Detail::exactMargin(a)) {
            scan.exact = false;
            return;
        }
        const qint64 m = static_cast<qint64>(static_cast<double>(a) - 1.0 - t);
        if (m >= 0) {
            scan.good += m + 1;
        } else {
            scan.bad += -m;
            scan.level = std::max(scan.level, e);
        }
    };
    for (int dy = std::max(-R, -cy); dy <= std::min(R, h - 1 - cy); ++dy) {
        const float* prow = P + static_cast<size_t>(dy + R) * side + R;
        const size_t row = static_cast<size_t>(cy + dy - lo) * w + cx;
        const float* srow = surface + row;
        const quint8* erow = entries + row;
        int j = j0;
#if defined(__GNUC__)
        using Detail::F4;
        using Detail::I4;
        const I4 tt = {t, t, t, t};
        const I4 ones = {1, 1, 1, 1};
        I4 good = {0, 0, 0, 0}, bad = {0, 0, 0, 0}, level = {0, 0, 0, 0}, inexact = {0, 0, 0, 0};
        // A row holds at most 2R + 1 <= 2^8 cells of margins below 2^23:
        // its lane sums stay within 32 bits.
        for (; j + 4 <= j1 + 1; j += 4) {
            const F4 p = Detail::load4<F4>(prow + j);
            const F4 a = p + Detail::load4<F4>(srow + j);
            const I4 valid = p != 0;
            const F4 size = a < 0 ? -a : a;
            const I4 exact = (a == 0) | ((size >= 0.03125f) & (size < 4194304.0f));
            inexact |= valid & ~exact;
            const F4 safe = exact ? a : F4{0, 0, 0, 0};
            const I4 whole = __builtin_convertvector(safe, I4); // toward zero
            const F4 back = __builtin_convertvector(whole, F4);
            const I4 fa = whole + (back > safe); // floor: the masks are -1
            const I4 ca = whole - (back < safe); // ceil
            const I4 damaged = valid & (ca <= tt);
            const I4 g = fa - tt;
            good += (valid & ~damaged) & (g < ones ? ones : g);
            bad += damaged & (tt + ones - ca);
            const I4 e = {erow[j], erow[j + 1], erow[j + 2], erow[j + 3]};
            const I4 de = damaged & e;
            level = de > level ? de : level;
        }
        if (inexact[0] | inexact[1] | inexact[2] | inexact[3])
            scan.exact = false;
        scan.good += static_cast<qint64>(good[0]) + good[1] + good[2] + good[3];
        scan.bad += static_cast<qint64>(bad[0]) + bad[1] + bad[2] + bad[3];
        scan.level = std::max({scan.level, level[0], level[1], level[2], level[3]});
#endif
        for (; j <= j1; ++j)
            one(prow[j], srow[j], erow[j]);
    }
    return scan;
}

// The least float above v.
float floatAbove(int v)
{
    float f = static_cast<float>(v);
    while (!(static_cast<double>(f) > v))
        f = std::nextafter(f, Infinity);
    return f;
}

// The fast fit over the widened rectangle. Without levels the opt table
// holds only 0, 100 and 255 and the fit is the closed form over the targets.
// With levels (BitOptimize) a carving's level lets the bit damage it: the
// closed form over the cells of every worked carving (E_all) and over those
// that allow no damage (E_hard, entries 100 and 255) bound the answer, and
// only a cell with E_all < min(z, E_hard) counts good and bad cells.
bool fastFit(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
             OfflineTask* task, int zSurface, bool levels)
{
    QElapsedTimer timer;
    timer.start();
    FaceGrid& grid = board.grids[face];
    if (!bit || grid.isEmpty() || board.subsampleFactor != 1 || board.resolutionShift != 0)
        return false;
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(x1, grid.columns());
    y1 = std::min(y1, grid.rows());
    int R = -1;
    const float* P = bit->getData(board.unitsPerInch(), &R, 16);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || R <= 0 || !P)
        return false;
    const int side = 2 * R + 1;
    const std::vector<quint8> opt = optTable(board, face, mode);
    if (!levels) {
        for (quint8 e : opt)
            if (e != 0 && e != 100 && e != 255)
                return false;
    } else if (mode != Board::BitOptimize || P[static_cast<size_t>(R) * side + R] == 0) {
        // A bit without a tip could leave a footprint empty, which only the
        // sweep reports.
        return false;
    }
    const int optSize = static_cast<int>(opt.size());
    const int columns = grid.columns();
    float* const z = grid.z.get();
    const quint16* const owner = grid.owner.get();

    try {
        // Tiles of the cross-section, the nearest to the tip first.
        std::vector<Detail::Tile> tiles;
        std::vector<Detail::SuperTile> supers;
        Detail::buildTiles(P, side, true, tiles, supers);
        std::stable_sort(
            supers.begin(), supers.end(),
            [](const Detail::SuperTile& a, const Detail::SuperTile& b) { return a.min < b.min; });

        // The direct search needs no window minima; its strips are as tall
        // as about four million cells allow, so few strips start few jobs.
        const bool directSearch = R <= Detail::DirectRadius;
        const int Q = std::max(std::max(384, 2 * R + 32), directSearch ? std::min(h, (1 << 22) / w) : 0);
        const int bufferRows = Q + 16 + 2 * R;
        const size_t bufferCells = static_cast<size_t>(bufferRows) * w;
        Detail::Scratch<float> target(bufferCells);
        const size_t windowCells = directSearch ? 0 : bufferCells;
        Detail::Scratch<float> tmp(windowCells), m16(windowCells), m4(windowCells);
        // With levels: the target of the cells that allow no damage, the
        // starting values S' and the owners' entries.
        const size_t levelCells = levels ? bufferCells : 0;
        Detail::Scratch<float> hardTarget(levelCells), surface(levelCells);
        Detail::Scratch<quint8> entries(levelCells);
        // Counts of the cells of carvings with a level (1 to 99) over the
        // rectangles from the strip's first row and column: a cell with none
        // in its footprint's square needs no count of good and bad cells.
        const size_t levelTableCells = levels ? static_cast<size_t>(bufferRows + 1) * (w + 1) : 0;
        Detail::Scratch<int> levelTable(levelTableCells);
        // Whole-depth acceptance without counting: where no carving allows
        // more than half its footprint damaged (levels up to 50), every cell
        // of a bit's row is in one run and the starting depths are whole,
        // good - bad >= sum over the footprint of floor(P) + S' - (z + 1);
        // when that is not negative and no undamageable cell is cut, z is
        // accepted. Row sums of S' and of floor(P) make the bound a few
        // additions a footprint row.
        bool quickLevels = levels;
        std::vector<int> runFirst(levels ? side : 0), runLast(levels ? side : 0);
        std::vector<qint64> floorPrefix(levels ? static_cast<size_t>(side) * (side + 1) : 0);
        if (levels) {
            for (const quint8 e : opt)
                if (e > 50 && e < 100)
                    quickLevels = false;
            for (int i = 0; i < side; ++i) {
                int first = side, last = -1;
                qint64* prefix = floorPrefix.data() + static_cast<size_t>(i) * (side + 1);
                prefix[0] = 0;
                for (int j = 0; j < side; ++j) {
                    const float p = P[static_cast<size_t>(i) * side + j];
                    if (p != 0) {
                        first = std::min(first, j);
                        last = j;
                        if (!(p >= 0.03125f && p < 4194304.0f))
                            quickLevels = false;
                    }
                    prefix[j + 1] =
                        prefix[j] + (p != 0 && quickLevels ? static_cast<qint64>(std::floor(p)) : 0);
                }
                for (int j = first; j <= last; ++j)
                    if (P[static_cast<size_t>(i) * side + j] == 0)
                        quickLevels = false; // a row in more than one run
                runFirst[i] = first - R;
                runLast[i] = last - R;
            }
        }
        Detail::Scratch<qint64> surfacePrefix(quickLevels ? static_cast<size_t>(bufferRows) * (w + 1) : 0);
        std::atomic<bool> wholeSurface{true};
        const size_t hardWindowCells = levels ? windowCells : 0;
        Detail::Scratch<float> m16Hard(hardWindowCells), m4Hard(hardWindowCells);
        // The last strip is fitted straight into the z map (no later strip
        // reads its starting rows); the others wait in turn in two buffers.
        const int strips = (h + Q - 1) / Q;
        const size_t stripCells = static_cast<size_t>(Q) * w;
        Detail::Scratch<float> out[2] = {Detail::Scratch<float>(strips > 1 ? stripCells : 0),
                                         Detail::Scratch<float>(strips > 2 ? stripCells : 0)};
        // One footprint buffer for each job that can run at once, taken
        // and given back by the jobs: nothing is allocated once the first
        // strip is written back, so a failure leaves the map for the sweep.
        std::vector<std::vector<Detail::LevelCell>> footprints(levels ? Detail::threadsFor(1 << 30) : 0);
        for (std::vector<Detail::LevelCell>& f : footprints)
            f.reserve(static_cast<size_t>(side) * side);
        std::vector<int> freeFootprints;
        for (int i = 0; i < static_cast<int>(footprints.size()); ++i)
            freeFootprints.push_back(i);
        std::mutex footprintMutex;

        std::vector<float> verifyStart;
        std::vector<int> checkRows;
        std::vector<Detail::LevelCell> verifyFootprint;
        const int verifyRows = qgetenv("HB_FAST_FIT_VERIFY").trimmed().toInt();
        int lastCount = 0;
        if (verifyRows >= 1) {
            verifyStart.resize(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                std::memcpy(verifyStart.data() + static_cast<size_t>(y) * w,
                            z + static_cast<qsizetype>(y0 + y) * columns + x0, sizeof(float) * w);
            // Sample rows and the last rows.
            const int step = std::max(1, h / verifyRows);
            for (int i = 0; i < verifyRows; ++i)
                checkRows.push_back(
                    static_cast<int>((static_cast<qint64>(h) * i / verifyRows + (7919LL * i) % step) % h));
            const int lastFrom = std::max(32, h - R) - 32;
            for (int y = std::max(0, lastFrom); y < h; ++y, ++lastCount)
                checkRows.push_back(y);
            if (levels)
                verifyFootprint.reserve(static_cast<size_t>(side) * side);
        }

        auto entryOf = [&](quint16 own) -> int {
            const int idx = own & 0x7fff;
            return idx < optSize ? opt[idx] : 255;
        };
        auto surfaceOf = [&](float s) { return s == 0 ? static_cast<float>(zSurface) : s; };
        auto targetOf = [&](float s, quint16 own) -> float {
            return entryOf(own) == 0 ? Infinity : surfaceOf(s);
        };

        std::atomic<qint64> lowered{0};
        std::atomic<qint64> counted{0};  // cells whose levels were counted
        std::atomic<qint64> searched{0}; // of them, cells searched below their deepest candidate
        std::atomic<bool> failed{false};
        int previousStrip = -1; // first row of the strip waiting to be written back
        int previousEnd = 0;
        int current = 0;
        auto writeBack = [&](int s, int e, const Detail::Scratch<float>& buffer) {
            for (int y = s; y < e; ++y)
                std::memcpy(z + static_cast<qsizetype>(y0 + y) * columns + x0,
                            buffer.data() + static_cast<size_t>(y - s) * w, sizeof(float) * w);
        };

        for (int s = 0; s < h; s += Q) {
            const int e = std::min(s + Q, h);
            if (task) {
                if (!Detail::running(task))
                    break;
                Detail::reportRow(task, y0 + s);
            }
            // The target over the rows the strip's footprints and windows reach.
            const int lo = std::max(0, s - R);
            const int hi = std::min(e + R, h);
            const int readEnd = std::min(hi + 16, h);
            const int rows = readEnd - lo;
            const int fillJobs = (rows + 7) / 8;
            Detail::runJobs(fillJobs, [&](int job) {
                for (int y = lo + job * 8; y < std::min(readEnd, lo + job * 8 + 8); ++y) {
                    const qsizetype at = static_cast<qsizetype>(y0 + y) * columns + x0;
                    const size_t row = static_cast<size_t>(y - lo) * w;
                    float* dst = target.data() + row;
                    for (int x = 0; x < w; ++x)
                        dst[x] = targetOf(z[at + x], owner[at + x]);
                    if (levels) {
                        for (int x = 0; x < w; ++x) {
                            const float v = surfaceOf(z[at + x]);
                            const int entry = entryOf(owner[at + x]);
                            surface[row + x] = v;
                            entries[row + x] = static_cast<quint8>(entry);
                            hardTarget[row + x] = entry >= 100 ? v : Infinity;
                        }
                        int* table = levelTable.data() + static_cast<size_t>(y - lo + 1) * (w + 1);
                        table[0] = 0;
                        for (int x = 0; x < w; ++x)
                            table[x + 1] =
                                table[x] + (entries[row + x] >= 1 && entries[row + x] <= 99 ? 1 : 0);
                        if (quickLevels) {
                            qint64* sums = surfacePrefix.data() + static_cast<size_t>(y - lo) * (w + 1);
                            sums[0] = 0;
                            bool whole = true;
                            for (int x = 0; x < w; ++x) {
                                const float v = surface[row + x];
                                const bool ok = v >= 0 && v < 4194304.0f && v == std::floor(v);
                                whole = whole && ok;
                                sums[x + 1] = sums[x] + (ok ? static_cast<qint64>(v) : 0);
                            }
                            if (!whole)
                                wholeSurface = false;
                        }
                    }
                }
            });
            if (levels) {
                std::fill(levelTable.data(), levelTable.data() + w + 1, 0);
                Detail::runJobs((w + 256) / 256, [&](int chunk) {
                    const int c0 = chunk * 256, c1 = std::min(w + 1, c0 + 256);
                    for (int r = 1; r <= rows; ++r) {
                        int* table = levelTable.data() + static_cast<size_t>(r) * (w + 1);
                        const int* above = table - (w + 1);
                        for (int x = c0; x < c1; ++x)
                            table[x] += above[x];
                    }
                });
            }
            if (!directSearch) {
                Detail::windowMinima(target.data(), tmp.data(), m16.data(), rows, w, 16);
                Detail::windowMinima(target.data(), tmp.data(), m4.data(), rows, w, 4);
                if (levels) {
                    Detail::windowMinima(hardTarget.data(), tmp.data(), m16Hard.data(), rows, w, 16);
                    Detail::windowMinima(hardTarget.data(), tmp.data(), m4Hard.data(), rows, w, 4);
                }
            }

            const bool lastStrip = e == h;
            float* const output =
                lastStrip ? z + static_cast<qsizetype>(y0 + s) * columns + x0 : out[current].data();
            const size_t outputStride = lastStrip ? static_cast<size_t>(columns) : static_cast<size_t>(w);
            const int jobRows = (e - s + 7) / 8;
            const int jobCols = (w + 255) / 256;
            const bool ok = Detail::runJobs(jobRows * jobCols, [&](int job) {
                const int ry0 = s + (job / jobCols) * 8, ry1 = std::min(e, ry0 + 8);
                const int cx0 = (job % jobCols) * 256, cx1 = std::min(w, cx0 + 256);
                qint64 lowerHere = 0, countedHere = 0, searchedHere = 0;
                int outOfRangeHere = 0;
                auto T = [&](int y, int x) { return target[static_cast<size_t>(y - lo) * w + x]; };
                const bool direct = directSearch;
                float directBest[256], directHard[256];
                int slot = -1;
                if (levels) {
                    std::lock_guard<std::mutex> lock(footprintMutex);
                    if (!freeFootprints.empty()) {
                        slot = freeFootprints.back();
                        freeFootprints.pop_back();
                    }
                }
                // A job beyond the buffers (the band count changed during
                // the call) makes its own.
                std::vector<Detail::LevelCell> ownFootprint;
                std::vector<Detail::LevelCell>* const footprintBuffer =
                    slot >= 0 ? &footprints[slot] : &ownFootprint;

                // A BitOptimize fit whose closed form over every worked
                // carving, `best`, is not above z; `hard` is the least value
                // over the cells that allow no damage when it is not above z.
                // Whether a cell of a carving with a level lies within R of
                // the cell along both axes.
                auto levelsNear = [&](int cy, int cx) {
                    const size_t r0 = static_cast<size_t>(std::max(0, cy - R) - lo);
                    const size_t r1 = static_cast<size_t>(std::min(h - 1, cy + R) - lo) + 1;
                    const size_t c0 = static_cast<size_t>(std::max(0, cx - R));
                    const size_t c1 = static_cast<size_t>(std::min(w - 1, cx + R)) + 1;
                    const size_t stride = static_cast<size_t>(w) + 1;
                    const int* t = levelTable.data();
                    return t[r1 * stride + c1] - t[r0 * stride + c1] - t[r1 * stride + c0] +
                               t[r0 * stride + c0] >
                           0;
                };
                // Whether the whole depth z is accepted, when its margins are
                // exact; `rejected` is then z or else -1.
                auto wholeByBound = [&](int cy, int cx, int zc, float hard) {
                    if (!quickLevels || !wholeSurface.load(std::memory_order_relaxed) ||
                        !(static_cast<double>(hard) > zc) || zc >= 4194304)
                        return false;
                    qint64 bound = 0;
                    for (int dy = std::max(-R, -cy); dy <= std::min(R, h - 1 - cy); ++dy) {
                        const int jl = std::max(runFirst[dy + R], -cx),
                                  jh = std::min(runLast[dy + R], w - 1 - cx);
                        if (jl > jh)
                            continue;
                        const qint64* prefix =
                            floorPrefix.data() + static_cast<size_t>(dy + R) * (side + 1) + R;
                        const qint64* sums =
                            surfacePrefix.data() + static_cast<size_t>(cy + dy - lo) * (w + 1) + cx;
                        bound += prefix[jh + 1] - prefix[jl] + sums[jh + 1] - sums[jl] -
                                 static_cast<qint64>(jh - jl + 1) * (zc + 1);
                    }
                    return bound >= 0;
                };
                auto acceptsWhole = [&](int cy, int cx, int zc, int& rejected) {
                    rejected = -1;
                    if (zc >= 4194304)
                        return false;
                    ++countedHere;
                    const LevelScan scan =
                        scanLevels(P, R, surface.data(), entries.data(), w, h, lo, cy, cx, zc);
                    if (!scan.exact)
                        return false;
                    if (scan.good + scan.bad > 0 && scan.good * 100 / (scan.good + scan.bad) >= scan.level)
                        return true;
                    rejected = zc;
                    return false;
                };

                auto levelFit = [&](int cy, int cx, int zc, float best, float hard, int rejected) -> int {
                    const double eHard =
                        static_cast<double>(hard) <= zc ? std::ceil(static_cast<double>(hard)) - 1 : zc;
                    const double eAll = std::ceil(static_cast<double>(best)) - 1;
                    // Every depth up to E_all damages only carvings of level
                    // 0; every depth above E_hard damages one that allows none.
                    if (eAll >= eHard)
                        return static_cast<int>(std::max(0.0, eHard));
                    const int lowest = static_cast<int>(std::max(0.0, eAll));
                    int highest = static_cast<int>(std::max(0.0, eHard));
                    if (highest == rejected && highest > lowest) {
                        --highest;
                    } else if (zc < 4194304 && highest > lowest) {
                        // The deepest candidate first: where a level accepts
                        // its damage, one count of the footprint decides.
                        const LevelScan scan =
                            scanLevels(P, R, surface.data(), entries.data(), w, h, lo, cy, cx, highest);
                        if (scan.exact) {
                            if (scan.good + scan.bad > 0 &&
                                scan.good * 100 / (scan.good + scan.bad) >= scan.level)
                                return highest;
                            --highest;
                        }
                    }
                    std::vector<Detail::LevelCell>& footprint = *footprintBuffer;
                    footprint.clear();
                    bool exact = zc < 4194304;
                    for (int dy = std::max(-R, -cy); dy <= std::min(R, h - 1 - cy); ++dy) {
                        const size_t row = static_cast<size_t>(cy + dy - lo) * w;
                        const float* prow = P + static_cast<size_t>(dy + R) * side + R;
                        for (int dx = std::max(-R, -cx); dx <= std::min(R, w - 1 - cx); ++dx) {
                            const float p = prow[dx];
                            if (p == 0)
                                continue;
                            const float a = p + surface[row + cx + dx];
                            exact = exact && Detail::exactMargin(a);
                            footprint.push_back({a, entries[row + cx + dx]});
                        }
                    }
                    if (!exact)
                        return Detail::bisectLevels(footprint, zc, true);
                    ++searchedHere;
                    return Detail::searchLevels(footprint, lowest, highest);
                };

                for (int cy = ry0; cy < ry1; ++cy) {
                    bool warm = false;
                    int qy = 0, qx = 0;
                    bool hardReady = false;
                    // Every cell of the footprint, a row of the cross-section
                    // at a time over the job's columns.
                    auto directRow = [&](const float* grid, float* best) {
                        std::fill(best, best + (cx1 - cx0), Infinity);
                        for (int dy = -R; dy <= R; ++dy) {
                            const int y = cy + dy;
                            if (y < 0 || y >= h)
                                continue;
                            const float* trow = grid + static_cast<size_t>(y - lo) * w;
                            const float* prow = P + static_cast<size_t>(dy + R) * side + R;
                            for (int dx = -R; dx <= R; ++dx) {
                                const float p = prow[dx];
                                const int a = std::max(cx0, -dx), b = std::min(cx1, w - dx);
                                if (p != 0 && a < b)
                                    Detail::minPlus(best + (a - cx0), trow + a + dx, p, b - a);
                            }
                        }
                    };
                    // A run of untouched board has nothing to fit.
                    bool anyWorked = false;
                    for (int cx = cx0; cx < cx1 && !anyWorked; ++cx) {
                        const qsizetype at = static_cast<qsizetype>(y0 + cy) * columns + x0 + cx;
                        const int idx = owner[at] & 0x7fff;
                        anyWorked = static_cast<int>(z[at]) > 0 && idx < optSize && opt[idx] != 255;
                    }
                    if (direct && anyWorked)
                        directRow(target.data(), directBest);
                    for (int cx = cx0; cx < cx1; ++cx) {
                        const qsizetype at = static_cast<qsizetype>(y0 + cy) * columns + x0 + cx;
                        const float start = z[at];
                        float& result = output[static_cast<size_t>(cy - s) * outputStride + cx];
                        result = start;
                        const int zc = static_cast<int>(start);
                        const int idx = owner[at] & 0x7fff;
                        if (idx >= optSize)
                            ++outOfRangeHere;
                        if (zc <= 0 || idx >= optSize || opt[idx] == 255) {
                            warm = false;
                            continue;
                        }
                        // A worked cell is written as a whole depth.
                        result = static_cast<float>(zc);
                        float best = Infinity;
                        int by = cy, bx = cx;
                        if (direct) {
                            best = directBest[cx - cx0];
                            int rejected = -1;
                            if (levels && static_cast<double>(best) <= zc && levelsNear(cy, cx)) {
                                if (quickLevels && !hardReady) {
                                    directRow(hardTarget.data(), directHard);
                                    hardReady = true;
                                }
                                if ((hardReady && wholeByBound(cy, cx, zc, directHard[cx - cx0])) ||
                                    acceptsWhole(cy, cx, zc, rejected)) {
                                    result = static_cast<float>(zc);
                                } else {
                                    if (!hardReady) {
                                        directRow(hardTarget.data(), directHard);
                                        hardReady = true;
                                    }
                                    result = static_cast<float>(
                                        levelFit(cy, cx, zc, best, directHard[cx - cx0], rejected));
                                }
                            } else if (best < Infinity) {
                                const double E = std::ceil(static_cast<double>(best)) - 1;
                                if (E < zc)
                                    result = static_cast<float>(std::max(0.0, E));
                            }
                            if (result != start)
                                ++lowerHere;
                            continue;
                        }
                        const float p0 = P[static_cast<size_t>(R) * side + R];
                        if (p0 != 0)
                            best = p0 + T(cy, cx);
                        if (warm && std::abs(qy - cy) <= R && std::abs(qx - cx) <= R) {
                            const float p = P[static_cast<size_t>(qy - cy + R) * side + (qx - cx + R)];
                            if (p != 0) {
                                const float v = p + T(qy, qx);
                                if (v < best) {
                                    best = v;
                                    by = qy;
                                    bx = qx;
                                }
                            }
                        }
                        Detail::searchTiles<true>(supers, tiles, m16.data(), m4.data(), P, R, target.data(),
                                                  lo, w, h, cy, cx, best, by, bx);
                        warm = best < Infinity;
                        qy = by;
                        qx = bx;
                        int rejected = -1;
                        if (levels && static_cast<double>(best) <= zc && levelsNear(cy, cx) &&
                            acceptsWhole(cy, cx, zc, rejected)) {
                            result = static_cast<float>(zc);
                        } else if (levels && static_cast<double>(best) <= zc && levelsNear(cy, cx)) {
                            // The least value is also the least over the cells
                            // allowing no damage when such a cell gave it.
                            float hard = best;
                            if (entries[static_cast<size_t>(by - lo) * w + bx] < 100) {
                                hard = floatAbove(zc);
                                int hy = cy, hx = cx;
                                Detail::searchTiles<true>(supers, tiles, m16Hard.data(), m4Hard.data(), P, R,
                                                          hardTarget.data(), lo, w, h, cy, cx, hard, hy, hx);
                            }
                            result = static_cast<float>(levelFit(cy, cx, zc, best, hard, rejected));
                        } else if (best < Infinity) {
                            const double E = std::ceil(static_cast<double>(best)) - 1;
                            if (E < zc)
                                result = static_cast<float>(std::max(0.0, E));
                        }
                        if (result != start)
                            ++lowerHere;
                    }
                }
                if (slot >= 0) {
                    std::lock_guard<std::mutex> lock(footprintMutex);
                    freeFootprints.push_back(slot);
                }
                lowered.fetch_add(lowerHere, std::memory_order_relaxed);
                counted.fetch_add(countedHere, std::memory_order_relaxed);
                searched.fetch_add(searchedHere, std::memory_order_relaxed);
                Detail::countOutOfRange(outOfRangeHere);
            });
            if (!ok) {
                failed = true;
                break;
            }
            if (previousStrip >= 0)
                writeBack(previousStrip, previousEnd, out[1 - current]);
            previousStrip = lastStrip ? -1 : s;
            previousEnd = e;
            current = 1 - current;
        }
        if (previousStrip >= 0)
            writeBack(previousStrip, previousEnd, out[1 - current]);
        if (failed)
            throw std::bad_alloc();

        if (verifyRows >= 1 && Detail::running(task)) {
            // Refit the check rows by a full scan (with levels, by the
            // sweep's bisection over the whole footprint).
            qint64 fitted = 0, differ = 0;
            std::vector<Detail::LevelCell>& footprint = verifyFootprint;
            for (int cy : checkRows) {
                for (int cx = 0; cx < w; ++cx) {
                    const size_t at = static_cast<size_t>(cy) * w + cx;
                    const qsizetype gat = static_cast<qsizetype>(y0 + cy) * columns + x0 + cx;
                    const int zc = static_cast<int>(verifyStart[at]);
                    const int idx = owner[gat] & 0x7fff;
                    if (zc <= 0 || idx >= optSize || opt[idx] == 255)
                        continue;
                    float best = Infinity;
                    footprint.clear();
                    for (int dy = -R; dy <= R; ++dy)
                        for (int dx = -R; dx <= R; ++dx) {
                            const int y = cy + dy, x = cx + dx;
                            const float p = P[static_cast<size_t>(dy + R) * side + dx + R];
                            if (p == 0 || y < 0 || y >= h || x < 0 || x >= w)
                                continue;
                            const float s = verifyStart[static_cast<size_t>(y) * w + x];
                            const quint16 own = owner[static_cast<qsizetype>(y0 + y) * columns + x0 + x];
                            best = std::min(best, p + targetOf(s, own));
                            if (levels)
                                footprint.push_back({p + surfaceOf(s), entryOf(own)});
                        }
                    float full = static_cast<float>(zc);
                    if (levels) {
                        full = static_cast<float>(Detail::bisectLevels(footprint, zc, true));
                    } else if (best < Infinity) {
                        const double E = std::ceil(static_cast<double>(best)) - 1;
                        if (E < zc)
                            full = static_cast<float>(std::max(0.0, E));
                    }
                    ++fitted;
                    if (full != z[gat] && differ++ < 5)
                        qWarning("fitBitFast VERIFY: (%d,%d) fast %g, full scan %g", x0 + cx, y0 + cy,
                                 double(z[gat]), double(full));
                }
            }
            qDebug("fitBitFast VERIFY: %d rows (%d of them the last rows), %lld fitted cells, %lld differ",
                   static_cast<int>(checkRows.size()), lastCount, fitted, differ);
        }

        if (levels)
            qDebug("optimizeBitFast: %dx%d, bit radius %d, %lld cells lowered, %lld by their levels (%lld "
                   "searched), "
                   "%.2f s on %d threads",
                   w, h, R, lowered.load(), counted.load(), searched.load(), timer.nsecsElapsed() / 1e9,
                   bandCount());
        else
            qDebug("fitBitFast (%s): %dx%d, bit radius %d, %lld cells lowered, %.2f s on %d threads",
                   mode == Board::BitFit ? "roughing" : "pattern bit", w, h, R, lowered.load(),
                   timer.nsecsElapsed() / 1e9, bandCount());
        return true;
    } catch (const std::bad_alloc&) {
        qWarning("%s: out of memory for %dx%d -- using the sweep", levels ? "optimizeBitFast" : "fitBitFast",
                 w, h);
        return false;
    }
}

} // namespace

bool fitBitFast(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
                OfflineTask* task, int zSurface)
{
    return fastFit(board, face, x0, y0, x1, y1, bit, mode, task, zSurface, false);
}

bool optimizeBitFast(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, OfflineTask* task,
                     int zSurface)
{
    return fastFit(board, face, x0, y0, x1, y1, bit, Board::BitOptimize, task, zSurface, true);
}

} // namespace BitApplication
