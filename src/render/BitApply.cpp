// Bit application: the entry, the row sweep (whole or in bands on several
// threads), the kept compile sweeps and the process-wide statistics.
#include "render/BitApply.h"

#include "render/BitApplyDetail.h"
#include "render/RenderTasks.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/PerfPrint.h"
#include "patterns/Pattern.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <thread>

namespace BitApplication {

namespace {

// The statistics of the three modes, in the order BitApply, BitOptimize,
// BitFit.
struct Stats {
    // Guards the three arrays, which are indexed by mode and updated together at the end of
    // applyBit.
    QMutex mutex;
    double seconds[3] = {0, 0, 0};
    qint64 calls[3] = {0, 0, 0};
    // Cells of the rectangle that was asked for, on the working grid, without the margin a fit
    // adds around it.
    qint64 cells[3] = {0, 0, 0};
};

// A local static is built on first use, and the language makes that first use sound even when
// several threads arrive at once.
Stats& stats()
{
    static Stats s;
    return s;
}

// These counters are atomic because bands on several threads add to them while a sweep runs.
std::atomic<int> outOfRange{0};
// The cf and opt counters move only under HB_CF_VERIFY, where the closed form and the search are
// both computed for a cell and compared.
std::atomic<int> cfSame{0};
std::atomic<int> cfDiffer{0};
std::atomic<int> optDiffer{0};
std::atomic<qint64> cfVerified{0};
std::atomic<int> cfMismatchLogged{0};

// The kept sweeps of every board, two slots each (BitFit, BitOptimize); a
// board's entry goes when the board frees its grids.
struct SweepStore {
    QMutex mutex;
    // The key is the board's address, so an entry has to be erased before that address can belong
    // to another board. clearSweepCache does this.
    std::map<const Board*, std::array<KeptSweep, 2>> boards;
};

SweepStore& sweepStore()
{
    static SweepStore store;
    return store;
}

// Returns a reference so that setRowHook can replace the function in place. An empty function
// means no hook, which reportRow tests before calling.
RowHook& rowHook()
{
    static RowHook hook;
    return hook;
}

AllocationHook& allocationHook()
{
    static AllocationHook hook;
    return hook;
}

// Rounds towards positive infinity for either sign: with m = 4, 7 gives 8, -5 gives -4 and -3
// gives 0, because the remainder of a negative number is negative or zero.
int roundUp(int v, int m)
{
    const int r = v % m;
    return r == 0 ? v : r > 0 ? v + (m - r) : v - r;
}

// Decides which carvings the fits may work on. optTable gives the others 255, so their cells keep
// their depth and tolerate no damage. A pattern without a body counts as raster.
bool isRasterRelief(const Carving* c)
{
    const Pattern::Data* body = c->pattern.body;
    const bool rasterBody = !body || body->renderMode == Pattern::Raster;
    return (c->carvingType() == Carving::PatternCarving && rasterBody) || c->region ||
           (c->decorated && rasterBody) || c->trajectory || c->tabProfile() > 1;
}

// Null when the carving has neither cut, so callers test the result before reading it.
const Cut* cutOf(const Carving* c)
{
    return c->currentCut ? c->currentCut : c->defaultCut;
}

const char* modeName(Board::BitMode mode)
{
    return mode == Board::BitFit ? "BitFit" : mode == Board::BitOptimize ? "BitOptimize" : "BitApply";
}

// The sampled cross-section of a sweep on the working grid: the bit's values
// at offsets that are multiples of the factor M, within r = R - (R mod M).
struct Kernel {
    int rk = 0; // radius in working cells
    int n = 1;  // 2 rk + 1
    // A value of 0 means the bit does not cover this cell. Real values are offset by one: 1 leaves
    // the tip's depth unchanged, and larger values lie that much less one above the tip.
    std::vector<float> p;
    // The closed form's copy: 0 replaced by +infinity, and each row's first
    // and last column holding a value (first > last: an empty row).
    std::vector<float> inf;
    std::vector<int> first, last;
    float at(int i, int j) const { return p[static_cast<size_t>(i + rk) * n + (j + rk)]; }
};

// Takes every M-th value around the centre. With R = 10 and M = 4, r is 8, rk is 2 and n is 5: the
// offsets -8, -4, 0, 4 and 8 are read from a source 21 values wide.
Kernel sampledKernel(const float* data, int R, int M)
{
    Kernel k;
    const int r = R - (R % M);
    k.rk = r / M;
    k.n = 2 * k.rk + 1;
    k.p.assign(static_cast<size_t>(k.n) * k.n, 0.0f);
    const int side = 2 * R + 1;
    for (int i = -k.rk; i <= k.rk; ++i)
        for (int j = -k.rk; j <= k.rk; ++j)
            k.p[static_cast<size_t>(i + k.rk) * k.n + (j + k.rk)] =
                data[static_cast<size_t>(i * M + R) * side + (j * M + R)];
    return k;
}

// Prepares the kernel for a plain minimum: an infinite value can never win, so the inner loop
// needs no test for cells outside the bit.
void prepareClosedForm(Kernel& k)
{
    const float infinity = std::numeric_limits<float>::infinity();
    k.inf = k.p;
    // Starting at n and -1 leaves an empty row with first > last, which makes closedFormAt skip
    // it.
    k.first.assign(k.n, k.n);
    k.last.assign(k.n, -1);
    for (int i = 0; i < k.n; ++i)
        for (int j = 0; j < k.n; ++j) {
            float& v = k.inf[static_cast<size_t>(i) * k.n + j];
            if (v == 0) {
                v = infinity;
            } else {
                k.first[i] = std::min(k.first[i], j);
                k.last[i] = std::max(k.last[i], j);
            }
        }
}

// Null for a null task as well as for a task of another kind, so callers need one test.
ApplyBitTask* bitTask(OfflineTask* task)
{
    return dynamic_cast<ApplyBitTask*>(task);
}

// Work without a task cannot be cancelled and counts as running.
bool stillRunning(const OfflineTask* task)
{
    return !task || task->state.load() == OfflineTask::Running;
}

} // namespace

namespace Detail {

// Rows are passed in full-resolution units. The hook is called for any kind of task, but not when
// there is no task.
void reportRow(OfflineTask* task, int row)
{
    if (!task)
        return;
    if (ApplyBitTask* t = bitTask(task))
        t->currentRow = row;
    if (const RowHook& hook = rowHook())
        hook(task, row);
}

bool running(const OfflineTask* task)
{
    return stillRunning(task);
}

// Relaxed order is enough, since the number is a tally and no other data depends on when it
// becomes visible.
void countOutOfRange(int n)
{
    if (n > 0)
        outOfRange.fetch_add(n, std::memory_order_relaxed);
}

// False when the variable is unset or holds anything but exactly "0", so the features tested this
// way are on by default.
bool envIsZero(const char* name)
{
    return qgetenv(name) == "0";
}

// At least one thread, even for zero jobs.
int threadsFor(int jobs)
{
    return std::max(1, std::min(bandCount(), jobs));
}

} // namespace Detail

// Builds a table from render id to optimisation entry. 255 means the cells are left alone and may
// not be damaged, 100 means no damage is allowed, 1 to 99 are levels in between, and 0 means
// damage is not counted.
std::vector<quint8> optTable(const Board& board, int face, Board::BitMode mode)
{
    // The table has at least one entry, so the write to opt[0] holds even for a face without
    // owners.
    const int size = std::max(1, board.ownerBound[face]);
    std::vector<quint8> opt(size, mode == Board::BitFit ? 100 : 0);
    // Owner 0 stands for cells that no listed carving owns, since ids below 1 are skipped in the
    // loop.
    opt[0] = 255;
    const bool compiling = board.boardScript() != nullptr;
    for (const Carving* c : board.renderLists[face]) {
        if (c->renderId < 1 || c->renderId >= size)
            continue;
        quint8& entry = opt[c->renderId];
        if (!isRasterRelief(c)) {
            entry = 255;
        } else if (mode == Board::BitFit) {
            entry = 100;
        } else {
            const Cut* cut = cutOf(c);
            // Outside a script compile, carvings cut to full depth or with a tab profile above 1
            // take no part in damage counting. During a compile their own level applies.
            if (!compiling && ((cut && cut->fullDepth) || c->tabProfile() > 1))
                entry = 0;
            else
                entry = static_cast<quint8>(std::clamp(c->optLevel, 0, 100));
        }
    }
    return opt;
}

// HB_BIT_BANDS overrides the processor count. Text that is not a number parses as 0 and is raised
// to 1, which turns splitting off.
int bandCount()
{
    const QByteArray env = qgetenv("HB_BIT_BANDS");
    if (!env.isEmpty()) {
        // A large value with a small bit would start a thread for every few
        // rows; 64 bands are more than any machine here keeps busy.
        const long long v = env.trimmed().toLongLong();
        return static_cast<int>(std::clamp<long long>(v, 1, 64));
    }
    return std::clamp(QThread::idealThreadCount(), 1, 16);
}

// Gives each band at least 4R + 2 rows, twice the height of a halo. With R = 10 a face needs 84
// rows to be split at all, and 1000 rows would allow 23 bands before the limit in bands applies.
int splitBands(int rows, int width, int R, int bands)
{
    int n = 1;
    if (width > 0 && R >= 0 && rows >= 8 * R + 4)
        n = std::min(bands, rows / (4 * R + 2));
    // Drops bands until the b - 1 halos of 2R + 1 rows fit under the cap on saved values. The
    // 64-bit product keeps the test right for wide faces.
    for (int b = n; b >= 2; --b)
        if (static_cast<qint64>(b - 1) * width * (2 * R + 1) <= 0x4000000)
            return b;
    return 1;
}

// ---- The sweep ----

bool applyBitRange(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
                   OfflineTask* task, int zSurface, const BitBand* band)
{
    // Sweeps one range, or the rows of one band, in place. False means memory ran out; an empty
    // range, a bit without data and a cancelled task all return true, so a caller that cares about
    // cancelling must look at the task.
    FaceGrid& grid = board.grids[face];
    const int M = std::max(1, board.subsampleFactor);
    // Both ends round the same way, so ranges that meet still meet without overlap. With M = 4, 5
    // to 11 becomes 8 to 12, which is the single working column 2.
    x0 = roundUp(x0, M);
    y0 = roundUp(y0, M);
    x1 = roundUp(x1, M);
    y1 = roundUp(y1, M);
    if (!bit || grid.isEmpty() || (!band && (x0 >= x1 || y0 >= y1)))
        return true;
    int R = -1;
    const float* data = bit->getData(board.unitsPerInch(), &R, 16);
    if (!data || R < 0)
        return true;

    try {
        // A hook that answers true makes the sweep take the same path as a real failure to
        // allocate.
        if (const AllocationHook& hook = allocationHook(); hook && hook(band))
            throw std::bad_alloc();

        Kernel k = sampledKernel(data, R, M);
        const int r = k.rk * M;
        const bool fits = mode != Board::BitApply;

        // The range, in full-resolution units.
        int xs = x0, ys = y0, xe = x1, ye = y1;
        const int faceW = roundUp(board.faceWidthUnits(face), M);
        const int faceH = roundUp(board.faceHeightUnits(face), M);
        // A cell up to r outside the rectangle has a footprint that reaches into it, so a fit
        // works on those cells too. A band arrives with the range already widened and must not
        // grow again. BitApply stays within the rectangle, and its stamps are clipped to it.
        if (!band && fits) {
            xs = std::max(0, x0 - r);
            ys = std::max(0, y0 - r);
            xe = x1 + r > faceW ? faceW : x1 + r;
            ye = y1 + r > faceH ? faceH : y1 + r;
        }
        // On the working grid.
        const int gxs = std::max(0, xs / M);
        const int gys = std::max(0, ys / M);
        const int gxe = std::min(grid.columns(), xe / M);
        const int gye = std::min(grid.rows(), ye / M);
        if (gxs >= gxe || gys >= gye)
            return true;
        // The rows from rowFirst to rowEnd are the ones worked, while footprints may read anywhere
        // from gys to gye. A band therefore sees past its own edges, as the undivided sweep would.
        int rowFirst = gys, rowEnd = gye;
        if (band) {
            rowFirst = std::max(gys, band->firstRow / M);
            rowEnd = std::min(gye, band->endRow / M);
        }
        if (rowFirst >= rowEnd)
            return true;

        const std::vector<quint8> opt = optTable(board, face, mode);
        const int optSize = static_cast<int>(opt.size());
        // The top bit of an owner is not part of its id. An id beyond the table counts as 255, so
        // its cells tolerate no damage.
        auto entryOf = [&](quint16 owner) -> int {
            const int idx = owner & 0x7fff;
            return idx < optSize ? opt[idx] : 255;
        };

        bool closedForm = false;
        // The closed form knows no levels, so it replaces the search only when every entry is 100
        // or 255 and a single touched cell already decides the depth.
        if (mode == Board::BitFit && M == 1 && !Detail::envIsZero("HB_CF_STRICT")) {
            closedForm = std::all_of(opt.begin(), opt.end(), [](quint8 e) { return e == 100 || e == 255; });
        }
        // Verifying computes both answers for each fitted cell and keeps the one from the search,
        // so it changes the running time but not the choice of method's result.
        const bool verify = fits && !qgetenv("HB_CF_VERIFY").isEmpty();
        if (closedForm || verify)
            prepareClosedForm(k);

        // Coarse lattice of the roughing and pattern fits.
        int L = 1;
        // The lattice step is never wider than the bit's radius. Text that is not a number parses
        // as 0 and ends up as 1, which means every cell is fitted.
        if (fits && M == 1 && k.rk > 0 && board.resolutionShift == 0) {
            const QByteArray coarse = qgetenv("HB_ROUGH_COARSE");
            if (!coarse.isEmpty()) {
                L = std::min(coarse.trimmed().toInt(), k.rk);
                if (L > 1 && (!band || band->isFirst))
                    qDebug("applyBit: %s fit sampled on a %d-cell lattice (radius %d)",
                           mode == Board::BitFit ? "roughing" : "pattern", L, k.rk);
                L = std::max(L, 1);
            }
        }

        const int W = gxe - gxs;
        const int columns = grid.columns();
        const int rk = k.rk;
        // A footprint spans 2rk + 1 rows, so the rows in use never share a slot. With rk = 2 there
        // are 6 slots, and row 7 finds rows 5 to 9 in slots 5, 0, 1, 2 and 3.
        const int ringRows = 2 * rk + 2;
        // Results go straight into the grid, but each fit has to see the depths from before the
        // sweep. The ring keeps those for the rows within reach.
        std::vector<float> ring(static_cast<size_t>(ringRows) * W);
        std::vector<quint16> ownerRing;
        // Only BitApply rewrites owners as it goes, so only it needs their earlier values. The
        // fits read owners from the grid directly.
        if (mode == Board::BitApply)
            ownerRing.resize(ring.size());
        float* const z = grid.z.get();
        quint16* const owner = grid.owner.get();

        auto load = [&](int row) {
            float* dst = ring.data() + static_cast<size_t>(row % ringRows) * W;
            const float* src = nullptr;
            if (band) {
                // Rows the neighbouring bands rewrite come from the halos.
                const int fullRow = row * M;
                // The halo starts at the same column as the range, so it is copied without a
                // column offset.
                if (band->previousHalo && fullRow >= band->previousHaloRow &&
                    fullRow < band->previousHaloRow + band->haloRows)
                    src = band->previousHalo +
                          static_cast<size_t>(fullRow - band->previousHaloRow) * band->haloWidth;
                else if (band->nextHalo && fullRow >= band->nextHaloRow &&
                         fullRow < band->nextHaloRow + band->haloRows)
                    src = band->nextHalo + static_cast<size_t>(fullRow - band->nextHaloRow) * band->haloWidth;
            }
            // Rows outside the halos are this band's own, or there are no bands. They still hold
            // their starting depths, because a row is loaded before the sweep writes to it.
            if (!src)
                src = z + static_cast<qsizetype>(row) * columns + gxs;
            std::memcpy(dst, src, sizeof(float) * W);
            if (!ownerRing.empty())
                std::memcpy(ownerRing.data() + static_cast<size_t>(row % ringRows) * W,
                            owner + static_cast<qsizetype>(row) * columns + gxs, sizeof(quint16) * W);
        };
        // Meaningful only for rows currently in the ring; any other row would read a slot that
        // belongs to a different one.
        auto start = [&](int row, int col) -> float {
            return ring[static_cast<size_t>(row % ringRows) * W + (col - gxs)];
        };

        // The closed form: min over the footprint of ceil(P' + S') - 1, as a
        // float minimum of the sums (ceil is monotone).
        auto closedFormAt = [&](int cy, int cx, int zc) -> int {
            // Finds the deepest whole depth strictly below P' + S' for every covered cell. A value
            // of 1 over depth 100 sums to 101 and allows 100; a value of 3.5 over the same depth
            // sums to 103.5 and allows 103.
            float best = std::numeric_limits<float>::infinity();
            // Cells outside the range put no limit on the bit.
            const int i0 = std::max(-rk, gys - cy), i1 = std::min(rk, gye - 1 - cy);
            for (int i = i0; i <= i1; ++i) {
                const int ki = i + rk;
                // The stored columns run from 0, so rk is taken off to get offsets from the centre
                // before clipping to the range.
                const int j0 = std::max(k.first[ki] - rk, gxs - cx);
                const int j1 = std::min(k.last[ki] - rk, gxe - 1 - cx);
                if (j0 > j1)
                    continue;
                const float* prow = k.inf.data() + static_cast<size_t>(ki) * k.n + rk;
                const float* srow = ring.data() + static_cast<size_t>((cy + i) % ringRows) * W + (cx - gxs);
                for (int j = j0; j <= j1; ++j) {
                    float s = srow[j];
                    // A depth of 0 marks a cell that nothing has cut, and its material begins at
                    // zSurface.
                    if (s == 0)
                        s = static_cast<float>(zSurface);
                    const float v = prow[j] + s;
                    if (v < best)
                        best = v;
                }
            }
            // No covered cell was found, so nothing limits the bit and the starting depth stays.
            if (!(best < std::numeric_limits<float>::infinity()))
                return zc;
            const double e = std::ceil(static_cast<double>(best)) - 1;
            // The fit never goes deeper than the cell's own depth or above 0. A best sum of 103.5
            // gives 103 when zc is 120, but 90 when zc is 90.
            return e < zc ? static_cast<int>(std::max(0.0, e)) : zc;
        };

        // The bisection over the tip depth, with the optimisation levels.
        // One scan finds the least a = P' + S' over the cells of carvings
        // with a limit (level above 0) and over those that allow no damage
        // (100 and 255): every depth up to the first closed form damages
        // only cells of level 0 and is accepted, every depth past the
        // second is rejected, and only a cell whose first bound lies below
        // the second has its footprint counted between them.
        std::vector<Detail::LevelCell> levelCells;
        // Reserved once for a full footprint, so that filling the list for cell after cell does
        // not allocate.
        if (fits)
            levelCells.reserve(static_cast<size_t>(k.n) * k.n);
        auto bisectAt = [&](int cy, int cx, int zc) -> int {
            const int i0 = std::max(-rk, gys - cy), i1 = std::min(rk, gye - 1 - cy);
            const int j0 = std::max(-rk, gxs - cx), j1 = std::min(rk, gxe - 1 - cx);
            const float infinity = std::numeric_limits<float>::infinity();
            float leastAll = infinity, leastHard = infinity;
            bool any = false;
            // The short cut through the two bounds is taken only while zc is below this limit and
            // exactMargin accepts every sum. Otherwise bisectLevels decides from the full list.
            bool exact = zc < 4194304;
            // The three pointers are set on the centre column, so the same offset j, negative or
            // positive, addresses the bit's value, the starting depth and the owner.
            auto rowsOf = [&](int i, const float*& prow, const float*& srow, const quint16*& orow) {
                prow = k.p.data() + static_cast<size_t>(i + rk) * k.n + rk;
                srow = ring.data() + static_cast<size_t>((cy + i) % ringRows) * W + (cx - gxs);
                orow = owner + static_cast<qsizetype>(cy + i) * columns + cx;
            };
            const float surface = static_cast<float>(zSurface);
            for (int i = i0; i <= i1; ++i) {
                const float *prow, *srow;
                const quint16* orow;
                rowsOf(i, prow, srow, orow);
                for (int j = j0; j <= j1; ++j) {
                    const float p = prow[j];
                    if (p == 0)
                        continue;
                    const float a = p + (srow[j] == 0 ? surface : srow[j]);
                    const int e = entryOf(orow[j]);
                    any = true;
                    exact = exact && Detail::exactMargin(a);
                    if (e != 0 && a < leastAll)
                        leastAll = a;
                    if (e >= 100 && a < leastHard)
                        leastHard = a;
                }
            }
            // With no covered cell there is nothing to weigh, so the cell keeps its depth.
            if (!any) {
                qWarning("ApplyBit: Bit '%s' is empty (good+bad == 0)!",
                         bit->description.name.toLatin1().constData());
                return zc;
            }
            // Without a cell that forbids damage the sum is infinite and the bound is zc itself. A
            // sum of 103.5 with zc = 120 gives 103.
            const double eHard =
                static_cast<double>(leastHard) <= zc ? std::ceil(static_cast<double>(leastHard)) - 1 : zc;
            const double eAll = std::ceil(static_cast<double>(leastAll)) - 1;
            // When no cell has a level, eAll is infinite and this branch returns. The cast of eAll
            // further down therefore meets only finite values.
            if (exact && eAll >= eHard)
                return static_cast<int>(std::max(0.0, eHard));
            // Clearing keeps the capacity reserved above.
            levelCells.clear();
            for (int i = i0; i <= i1; ++i) {
                const float *prow, *srow;
                const quint16* orow;
                rowsOf(i, prow, srow, orow);
                for (int j = j0; j <= j1; ++j) {
                    const float p = prow[j];
                    if (p != 0)
                        levelCells.push_back({p + (srow[j] == 0 ? surface : srow[j]), entryOf(orow[j])});
                }
            }
            if (!exact)
                return Detail::bisectLevels(levelCells, zc, M == 1);
            // Example: a cell of level 40 at 90.5 and one of level 100 at 103.5, with zc = 120,
            // give the bounds 90 and 103, and the damage is weighed only between these two.
            return Detail::searchLevels(levelCells, static_cast<int>(std::max(0.0, eAll)),
                                        static_cast<int>(std::max(0.0, eHard)));
        };

        // Only the first band reports, so the row shown rises steadily instead of jumping between
        // bands.
        ApplyBitTask* const progressTask = (!band || band->isFirst) ? bitTask(task) : nullptr;
        OfflineTask* const reportTask = (!band || band->isFirst) ? task : nullptr;
        // Loading starts at the top row of the first footprint, cut off at the start of the range.
        int loadedEnd = std::max(rowFirst - rk, gys);
        int outOfRangeHere = 0;
        bool cancelled = false;
        for (int gy = rowFirst; gy < rowEnd; ++gy) {
            // Rows already worked keep their new depths when the task is cancelled; nothing is
            // rolled back.
            if (task && !stillRunning(task)) {
                cancelled = true;
                break;
            }
            if (reportTask)
                Detail::reportRow(reportTask, gy * M);
            const int needEnd = std::min(gy + rk + 1, gye);
            // Every row the footprint can reach is loaded before this row is worked. BitApply
            // depends on this order, since its stamps write up to rk rows ahead and would
            // otherwise be read back as starting depths.
            while (loadedEnd < needEnd)
                load(loadedEnd++);
            const bool latticeRow = L <= 1 || (gy % L) == 0;
            for (int gx = gxs; gx < gxe; ++gx) {
                const qsizetype at = static_cast<qsizetype>(gy) * columns + gx;
                // An earlier stamp may already have changed this cell's owner in the grid, so
                // BitApply takes the owner from the ring.
                const quint16 own = mode == Board::BitApply
                                        ? ownerRing[static_cast<size_t>(gy % ringRows) * W + (gx - gxs)]
                                        : owner[at];
                const int idx = own & 0x7fff;
                // Such a cell is skipped but counted, and applyBitStats reports the total.
                if (idx >= optSize) {
                    ++outOfRangeHere;
                    continue;
                }
                const int zc = static_cast<int>(start(gy, gx));
                // Cells at depth 0 or below have no cut to fit or stamp.
                if (zc <= 0 || opt[idx] == 255)
                    continue;
                if (!latticeRow || (L > 1 && (gx % L) != 0))
                    continue;
                if (mode == Board::BitApply) {
                    // Clipping the stamp to the range keeps BitApply from writing outside the
                    // rectangle it was given.
                    const int i0 = std::max(-rk, gys - gy), i1 = std::min(rk, gye - 1 - gy);
                    const int j0 = std::max(-rk, gxs - gx), j1 = std::min(rk, gxe - 1 - gx);
                    for (int i = i0; i <= i1; ++i) {
                        const qsizetype row = static_cast<qsizetype>(gy + i) * columns;
                        for (int j = j0; j <= j1; ++j) {
                            const float p = k.at(i, j);
                            if (p == 0)
                                continue;
                            // The bit's surface at this offset, cut to a whole number: from zc =
                            // 100, a value of 1 gives 100 and a value of 3.5 gives 97.
                            const int v =
                                static_cast<int>(static_cast<double>(zc) - (static_cast<double>(p) - 1.0));
                            float& cell = z[row + gx + j];
                            const int cur = static_cast<int>(cell);
                            // The deeper cut wins, and cells at -1 are never touched. An uncut
                            // cell holds 0, so the stamp must reach below zSurface to count: with
                            // a surface of 50, a depth of 40 leaves the cell alone.
                            if (cur != -1 && cur < v && (cur != 0 || v > zSurface)) {
                                cell = static_cast<float>(v);
                                // The owner moves with the depth, so the cell belongs to the
                                // carving whose stamp is deepest so far.
                                owner[row + gx + j] = own;
                            }
                        }
                    }
                    continue;
                }
                int result;
                if (verify) {
                    const int cf = closedFormAt(gy, gx, zc);
                    result = bisectAt(gy, gx, zc);
                    if (mode == Board::BitFit) {
                        if (cf == result) {
                            cfSame.fetch_add(1, std::memory_order_relaxed);
                        } else {
                            cfDiffer.fetch_add(1, std::memory_order_relaxed);
                            // The counter runs for the life of the process, so at most ten
                            // mismatches are written out in detail.
                            if (cfMismatchLogged.fetch_add(1) < 10)
                                qWarning(
                                    "CF MISMATCH (BitFit) at (%d,%d): closed form %d, search %d, origZ %d, "
                                    "radius %d",
                                    gx * M, gy * M, cf, result, zc, r);
                        }
                    } else if (cf != result) {
                        // Differences are expected here, because the closed form treats every cell
                        // as allowing no damage and ignores the levels.
                        optDiffer.fetch_add(1, std::memory_order_relaxed);
                    }
                    if (cfVerified.fetch_add(1) % 4000000 == 0)
                        qWarning("CF TALLY: BitFit same %d / differ %d   (BitOptimize differ %d, not used)",
                                 cfSame.load(), cfDiffer.load(), optDiffer.load());
                } else if (closedForm) {
                    result = closedFormAt(gy, gx, zc);
                } else {
                    result = bisectAt(gy, gx, zc);
                }
                // Written to the grid alone. The ring still holds the starting depth for the cells
                // around this one.
                z[at] = static_cast<float>(result);
            }
        }
        // Added once per range, so the inner loop does not touch a counter shared between threads.
        Detail::countOutOfRange(outOfRangeHere);

        // Lattice fill: the cells between lattice points take the smallest
        // positive fit of the four lattice cells around them.
        if (L > 1 && !cancelled) {
            // The first lattice row and column inside the range stand in for those that would lie
            // before it.
            const int firstLatticeRow = roundUp(gys, L);
            const int firstLatticeCol = roundUp(gxs, L);
            for (int gy = rowFirst; gy < rowEnd; ++gy) {
                const int ly0 = std::max(gy - gy % L, firstLatticeRow);
                if (ly0 >= gye)
                    continue;
                // Past the end of the range the lower lattice row is used twice. With L = 4, row 6
                // lies between rows 4 and 8, but uses row 4 for both if the range ends at 8.
                const int ly1 = ly0 + L < gye ? ly0 + L : ly0;
                for (int gx = gxs; gx < gxe; ++gx) {
                    // Lattice points hold real fits and are not changed here, so the fill gives
                    // the same result in whatever order it visits cells.
                    if (gy % L == 0 && gx % L == 0)
                        continue;
                    const int lx0 = std::max(gx - gx % L, firstLatticeCol);
                    if (lx0 >= gxe)
                        continue;
                    const int lx1 = lx0 + L < gxe ? lx0 + L : lx0;
                    const qsizetype at = static_cast<qsizetype>(gy) * columns + gx;
                    float v = z[at];
                    // The cell still has its starting depth, which is the upper limit of the fill.
                    // Uncut cells and owners that are left alone are passed over.
                    if (!(v > 0) || entryOf(owner[at]) == 255)
                        continue;
                    for (const int ly : {ly0, ly1})
                        for (const int lx : {lx0, lx1}) {
                            const float q = z[static_cast<qsizetype>(ly) * columns + lx];
                            if (q > 0 && q < v)
                                v = q;
                        }
                    z[at] = v;
                }
            }
        }
        if (progressTask && !cancelled)
            Detail::reportRow(reportTask, (rowEnd - 1) * M);
        return true;
    } catch (const std::bad_alloc&) {
        // The buffers of the sweep are all sized before the first row, so running out of memory
        // there leaves the grid unchanged.
        qWarning("applyBit: out of memory for the sweep of %dx%d", x1 - x0, y1 - y0);
        return false;
    }
}

// ---- The banded sweep ----

namespace {

// Splits the widened range into bands worked on threads of their own; false
// when memory ran out (the bands that could finish did).
bool bandedSweep(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
                 OfflineTask* task, int zSurface, int R, int bands, bool* split)
{
    *split = false;
    // Leaves *split false and returns true when the range is too small to divide, which tells
    // applyBit to run the sweep undivided.
    FaceGrid& grid = board.grids[face];
    // The range is widened here because applyBitRange does not widen it for a band.
    const int xs = std::max(0, x0 - R), ys = std::max(0, y0 - R);
    const int xe = std::min(x1 + R, std::min(board.faceWidthUnits(face), grid.columns()));
    const int ye = std::min(y1 + R, std::min(board.faceHeightUnits(face), grid.rows()));
    const int rows = ye - ys, width = xe - xs;
    const int b = splitBands(rows, width, R, bands);
    if (b < 2)
        return true;
    *split = true;

    // A halo holds the rows from R above to R below a boundary. At boundary 500 with R = 10 these
    // are rows 490 to 510, which covers everything either band reads across the line.
    const int haloRows = 2 * R + 1;
    std::vector<BitBand> plan(b);
    std::vector<std::vector<float>> halos(b);
    try {
        for (int i = 0; i < b; ++i) {
            // The bands meet without gaps, and the 64-bit product avoids overflow: 1000 rows in
            // three bands start at 0, 333 and 666.
            plan[i].firstRow = ys + static_cast<int>(static_cast<qint64>(i) * rows / b);
            plan[i].endRow = ys + static_cast<int>(static_cast<qint64>(i + 1) * rows / b);
            plan[i].haloRows = haloRows;
            plan[i].haloWidth = width;
            plan[i].isFirst = i == 0;
        }
        // Every halo is saved before any band starts.
        for (int i = 1; i < b; ++i) {
            const int boundary = plan[i].firstRow;
            std::vector<float>& h = halos[i];
            // Halo rows outside the range stay 0, and they are never read because loading stops at
            // the range.
            h.assign(static_cast<size_t>(haloRows) * width, 0.0f);
            for (int row = boundary - R; row <= boundary + R; ++row)
                if (row >= ys && row < ye)
                    std::memcpy(h.data() + static_cast<size_t>(row - (boundary - R)) * width,
                                grid.z.get() + static_cast<qsizetype>(row) * grid.columns() + xs,
                                sizeof(float) * width);
            // One copy serves both sides of the boundary. The pointers stay good because neither
            // vector is resized after this.
            plan[i].previousHalo = h.data();
            plan[i].previousHaloRow = boundary - R;
            plan[i - 1].nextHalo = h.data();
            plan[i - 1].nextHaloRow = boundary - R;
        }
    } catch (const std::bad_alloc&) {
        qWarning("applyBit: out of memory for the halos of %d bands", b);
        // *split is already true, so applyBit reports the failure instead of starting the
        // undivided sweep.
        return false;
    }

    // One char per band gives each thread a byte of its own; the packed bits of vector<bool> would
    // be shared between threads.
    std::vector<char> ok(b, 0);
    // The bands are independent (each has its halos copied above); the pool's
    // helpers and this thread take them in turn.
    Detail::runJobs(b, [&](int i) {
        // Nothing may leave a band job: an exception there would end the process.
        try {
            ok[i] = applyBitRange(board, face, xs, ys, xe, ye, bit, mode, task, zSurface, &plan[i]) ? 1 : 0;
        } catch (...) {
            ok[i] = 0;
        }
    });
    // The bands point into the halos, so these may go only after runJobs has returned.
    halos.clear();
    return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

} // namespace

// ---- The entry ----

bool applyBit(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
              OfflineTask* task, int zSurface)
{
    // Tries the cheapest way first: a kept sweep, then the fast fits or the fast stamping, then
    // bands, and last the undivided sweep. Each step that does not apply leaves the work to the
    // next, and an unknown face is nothing to do.
    if (face < 0 || face >= Board::FaceCount)
        return true;
    perfPrintMillis("starting applyBit");
    QElapsedTimer timer;
    timer.start();
    const int bands = bandCount();
    const int M = std::max(1, board.subsampleFactor);
    const bool fit = mode == Board::BitOptimize || mode == Board::BitFit;
    // Only the fits use a slot, so slot 1 means BitOptimize wherever it is read.
    const int slot = mode == Board::BitFit ? 0 : 1;
    FaceGrid& grid = board.grids[face];

    // An empty rectangle changes nothing, though the sweep would widen it.
    bool done = x0 >= x1 || y0 >= y1;
    // Set only when this sweep may be kept and no matching one was found.
    bool keep = false;
    quint64 key = 0;
    bool ok = true;
    if (!done && M == 1 && fit && !grid.isEmpty()) {
        if (bit && board.resolutionShift == 0 && board.boardScript() &&
            !Detail::envIsZero("HB_SWEEP_CACHE") && x0 < x1 && y0 < y1) {
            // The key is taken before any sweeping, since the sweep overwrites the depths that go
            // into it.
            key = sweepInputHash(board, face, x0, y0, x1, y1, bit, mode, zSurface);
            SweepStore& store = sweepStore();
            // The lock is held until the rows are copied back, so clearSweepCache cannot free them
            // halfway.
            QMutexLocker lock(&store.mutex);
            auto found = store.boards.find(&board);
            if (found != store.boards.end()) {
                const KeptSweep& kept = found->second[slot];
                // The rectangle, mode and surface are compared as well as the hash, and the bounds
                // are checked again because the copy below relies on them.
                if (kept.valid && kept.key == key && kept.face == face && kept.x0 == x0 && kept.y0 == y0 &&
                    kept.x1 == x1 && kept.y1 == y1 && kept.factor == 1 && kept.mode == mode &&
                    kept.zSurface == zSurface && kept.width == x1 - x0 && kept.height == y1 - y0 && x0 >= 0 &&
                    y0 >= 0 && x1 <= grid.columns() && y1 <= grid.rows()) {
                    for (int row = y0; row < y1; ++row)
                        std::memcpy(grid.z.get() + static_cast<qsizetype>(row) * grid.columns() + x0,
                                    kept.z.data() + static_cast<size_t>(row - y0) * kept.width,
                                    sizeof(float) * kept.width);
                    qDebug("applyBit: reused the kept sweep (%s, %dx%d) -- no second sweep", modeName(mode),
                           kept.width, kept.height);
                    Detail::reportRow(task, y1);
                    perfPrintMillis("finished applyBit (cached)");
                    // This return passes over the statistics, so reused sweeps are not counted as
                    // calls.
                    return true;
                }
            }
            keep = true;
        }
        // Setting either variable to 0 sends the fit to the general sweep.
        if (bit && board.resolutionShift == 0 && !Detail::envIsZero("HB_CF_STRICT") &&
            !Detail::envIsZero("HB_FAST_FIT")) {
            int R = -1;
            if (bit->getData(board.unitsPerInch(), &R, 16) && R > 0) {
                // The fast fits are handed the widened range, the same margin applyBitRange adds
                // for itself.
                const int wx0 = std::max(0, x0 - R), wy0 = std::max(0, y0 - R);
                const int wx1 = std::min(x1 + R, board.faceWidthUnits(face));
                const int wy1 = std::min(y1 + R, board.faceHeightUnits(face));
                // A false result means the case was not taken on, and the next method gets its
                // turn.
                done = fitBitFast(board, face, wx0, wy0, wx1, wy1, bit, mode, task, zSurface);
                // Levels between 0 and 100 need the search that counts the
                // damaged cells.
                if (!done && mode == Board::BitOptimize)
                    done = optimizeBitFast(board, face, wx0, wy0, wx1, wy1, bit, task, zSurface);
            }
        }
    }
    if (!done && mode == Board::BitApply && M == 1 && bit && !grid.isEmpty() && board.resolutionShift == 0 &&
        !Detail::envIsZero("HB_FAST_FIT"))
        done = dilateBitFast(board, face, x0, y0, x1, y1, bit, task, zSurface);
    if (!done) {
        int R = -1;
        const bool haveData = bit && bit->getData(board.unitsPerInch(), &R, 16) && R >= 0;
        const bool coarse = !qgetenv("HB_ROUGH_COARSE").isEmpty();
        bool split = false;
        // The lattice fill reads rows across band boundaries, so a coarse
        // fit runs unsplit.
        if (haveData && M == 1 && fit && bands >= 2 && !coarse && !grid.isEmpty())
            ok = bandedSweep(board, face, x0, y0, x1, y1, bit, mode, task, zSurface, R, bands, &split);
        // Also reached when bandedSweep decided not to split, in which case it has changed
        // nothing.
        if (!split)
            ok = applyBitRange(board, face, x0, y0, x1, y1, bit, mode, task, zSurface, nullptr);
    }

    // A cancelled or failed sweep leaves new and old rows mixed, and keeping it would hand that
    // mixture out later as a finished result.
    if (keep && ok && stillRunning(task)) {
        const qint64 w = x1 - x0, h = y1 - y0;
        const qint64 cells = w * h;
        if (cells >= 1 && cells <= 0x8000000 && x0 >= 0 && y0 >= 0 && x1 <= grid.columns() &&
            y1 <= grid.rows()) {
            SweepStore& store = sweepStore();
            QMutexLocker lock(&store.mutex);
            KeptSweep& kept = store.boards[&board][slot];
            try {
                // Marked invalid first and valid last, so an exception in between cannot leave an
                // old key on new data.
                kept.valid = false;
                kept.z.resize(static_cast<size_t>(cells));
                for (int row = y0; row < y1; ++row)
                    std::memcpy(kept.z.data() + static_cast<size_t>(row - y0) * w,
                                grid.z.get() + static_cast<qsizetype>(row) * grid.columns() + x0,
                                sizeof(float) * w);
                kept.key = key;
                kept.face = face;
                kept.x0 = x0;
                kept.y0 = y0;
                kept.x1 = x1;
                kept.y1 = y1;
                kept.factor = 1;
                kept.mode = mode;
                kept.zSurface = zSurface;
                kept.width = static_cast<int>(w);
                kept.height = static_cast<int>(h);
                kept.valid = true;
                qDebug("applyBit: kept the %s sweep (%lldx%lld, %lld MB)", modeName(mode), w, h,
                       (cells * 4) >> 20);
            } catch (const std::bad_alloc&) {
                // Swapping with an empty vector really gives the memory back. The sweep itself
                // still succeeded, so ok does not change.
                std::vector<float>().swap(kept.z);
            }
        }
    }

    {
        Stats& s = stats();
        QMutexLocker lock(&s.mutex);
        // This order differs from the slots of the kept sweeps, where BitFit comes first.
        const int index = mode == Board::BitApply ? 0 : mode == Board::BitOptimize ? 1 : 2;
        s.seconds[index] += timer.nsecsElapsed() / 1e9;
        s.calls[index] += 1;
        // Reversed rectangles count as 0 cells. A rectangle of 100 by 50 units with M = 2 adds 50
        // times 25, or 1250.
        s.cells[index] += static_cast<qint64>(std::max(0, (x1 - x0) / M)) * std::max(0, (y1 - y0) / M);
    }
    perfPrintMillis("finished applyBit");
    if (!ok)
        qWarning("applyBit: out of memory -- the rows not yet worked keep their rendered depths");
    return ok;
}

// ---- The kept-sweep key ----

namespace {

struct Hasher {
    quint64 h = 0xcbf29ce484222325ULL;
    // The shift brings high bits down before the multiplication, which by itself carries changes
    // only upwards.
    void word(quint64 v) { h = (h ^ (h >> 29) ^ v) * 0x100000001b3ULL; }
    // Reads eight bytes at a time through memcpy, so the data needs no alignment.
    void bytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        while (n >= 8) {
            quint64 v;
            std::memcpy(&v, p, 8);
            word(v);
            p += 8;
            n -= 8;
        }
        if (n > 0) {
            quint64 v = 0;
            std::memcpy(&v, p, n);
            // At most seven bytes are left here. Mixing in their count separates a short tail from
            // a longer one that ends in zeros.
            word(v ^ (static_cast<quint64>(n) << 56));
        }
    }
};

} // namespace

quint64 sweepInputHash(const Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode,
                       int zSurface)
{
    Hasher hash;
    // Going through qint64 extends the sign, so negative coordinates have one fixed form.
    for (const int v : {face, x0, y0, x1, y1, mode, zSurface, board.subsampleFactor})
        hash.word(static_cast<quint64>(static_cast<qint64>(v)));
    hash.word(board.boardScript() ? 1 : 0);
    hash.word(static_cast<quint64>(static_cast<qint64>(board.unitsPerInch())));
    if (bit) {
        const QByteArray name = bit->description.name.toLatin1();
        hash.bytes(name.constData(), static_cast<size_t>(name.size()));
        hash.word(static_cast<quint64>(name.size()));
    }
    // These are the properties of a carving that optTable reads. If that table comes to depend on
    // another one, it must be added here, or an outdated sweep could match.
    for (const Carving* c : board.renderLists[face]) {
        const Cut* cut = cutOf(c);
        hash.word(isRasterRelief(c) ? 1 : 0);
        hash.word(static_cast<quint64>(static_cast<qint64>(c->renderId)));
        hash.word(c->tabProfile() > 1 ? 1 : 0);
        hash.word(static_cast<quint64>(static_cast<qint64>(c->optLevel)));
        hash.word(cut && cut->fullDepth ? 1 : 0);
    }
    const FaceGrid& grid = board.grids[face];
    if (x0 < x1 && y0 < y1 && !grid.isEmpty()) {
        const int cx0 = std::max(0, x0), cy0 = std::max(0, y0);
        const int cx1 = std::min(x1, grid.columns()), cy1 = std::min(y1, grid.rows());
        // The column test keeps the byte count from going negative, which would turn into a huge
        // unsigned size.
        for (int row = cy0; row < cy1 && cx0 < cx1; ++row)
            hash.bytes(grid.z.get() + static_cast<qsizetype>(row) * grid.columns() + cx0,
                       sizeof(float) * (cx1 - cx0));
        for (int row = cy0; row < cy1 && cx0 < cx1; ++row)
            hash.bytes(grid.owner.get() + static_cast<qsizetype>(row) * grid.columns() + cx0,
                       sizeof(quint16) * (cx1 - cx0));
    }
    return hash.h;
}

// Returns a copy, depths included, that stays usable after the lock is released. An unknown board
// or slot gives a default KeptSweep.
KeptSweep keptSweep(const Board& board, int slot)
{
    SweepStore& store = sweepStore();
    QMutexLocker lock(&store.mutex);
    auto found = store.boards.find(&board);
    if (found == store.boards.end() || slot < 0 || slot > 1)
        return KeptSweep();
    return found->second[slot];
}

// Does nothing for a board without an entry.
void clearSweepCache(const Board& board)
{
    SweepStore& store = sweepStore();
    QMutexLocker lock(&store.mutex);
    store.boards.erase(&board);
}

// ---- Statistics ----

void applyBitStatsReset()
{
    // Clears the sums per mode only; the count of out-of-range reads and the verify tallies run
    // on.
    Stats& s = stats();
    QMutexLocker lock(&s.mutex);
    for (int i = 0; i < 3; ++i) {
        s.seconds[i] = 0;
        s.calls[i] = 0;
        s.cells[i] = 0;
    }
}

QString applyBitStats()
{
    Stats& s = stats();
    QMutexLocker lock(&s.mutex);
    static const char* const labels[3] = {"BitApply   ", "BitOptimize", "BitFit     "};
    const double total = s.seconds[0] + s.seconds[1] + s.seconds[2];
    QString out;
    for (int i = 0; i < 3; ++i) {
        // Modes that were never called are left out of the report.
        if (s.calls[i] == 0)
            continue;
        // The test avoids a division by zero when no time was recorded.
        const double share = total > 0 ? s.seconds[i] * 100.0 / total : 0.0;
        out += QStringLiteral("  %1  %2 calls  %3 s  (%4%%)  %5 Mcells\n")
                   .arg(QLatin1String(labels[i]))
                   .arg(s.calls[i], 5)
                   .arg(s.seconds[i], 8, 'f', 2)
                   .arg(share, 5, 'f', 1)
                   .arg(s.cells[i] / 1e6, 8, 'f', 1);
    }
    out += QStringLiteral("  TOTAL                      %1 s").arg(total, 8, 'f', 2);
    const int bad = outOfRange.load();
    if (bad != 0)
        out +=
            QStringLiteral("\n  opt[] OUT OF RANGE reads: %1   <-- compile cannot be reproducible").arg(bad);
    return out;
}

int outOfRangeReads()
{
    return outOfRange.load();
}

// The hook is replaced without a lock, so it has to be set while no sweep is running. An empty
// function removes it.
void setRowHook(RowHook hook)
{
    rowHook() = std::move(hook);
}

// Like the row hook, this is unlocked and must not change during a sweep, since every band calls
// it as it starts.
void setAllocationHook(AllocationHook hook)
{
    allocationHook() = std::move(hook);
}

} // namespace BitApplication
