// The board's working resolution: the factors chosen for previews, surface
// detail and compiling, the switch of the face grids to another factor, the
// block-minimum cache over the z snapshot, and which face adjoins which.
#include "board/Board.h"

#include "board/BoardViewLink.h"
#include "core/MemoryStatus.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr unsigned long long MiB = 1024ull * 1024ull;

bool envSetNotEmpty(const char* name)
{
    return !qgetenv(name).isEmpty();
}

// The preview budget in bytes and the mid-tier switch, read once.
struct PreviewEnv {
    // Stands when HB_PREVIEW_GRID_MB is unset or empty.
    unsigned long long budget = 128 * MiB;
    bool noMidTier = false;
};

const PreviewEnv& previewEnv()
{
    // call_once makes concurrent first callers wait until both fields are filled. Changing the
    // environment afterwards has no effect.
    static PreviewEnv env;
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray mb = qgetenv("HB_PREVIEW_GRID_MB");
        if (!mb.isEmpty()) {
            bool ok = false;
            const long long n = mb.trimmed().toLongLong(&ok);
            // A value that does not parse, or is not positive, gives a budget of 0. fits() then
            // fails for every grid of at least one working cell, so previews coarsen to their cap.
            env.budget = ok && n > 0 ? static_cast<unsigned long long>(n) * MiB : 0;
        }
        env.noMidTier = envSetNotEmpty("HB_NO_MID_TIER");
    });
    return env;
}

// The base-2 logarithm rounded down: 8 gives 3 and 1 gives 0. A factor that is not a power of two
// loses its remainder, so 6 gives 2.
int shiftOf(int factor)
{
    int s = 0;
    while (factor >= 2) {
        factor >>= 1;
        ++s;
    }
    return s;
}

// The row is the face and the column is the index that topSide() to rightSide() pass to side().
// Face0, for example, has Face1 above it and Face5 to its right.
constexpr Board::Face sideTable[6][5] = {
    // top, bottom, back, left, right
    {Board::Face1, Board::Face4, Board::Face3, Board::Face2, Board::Face5},
    {Board::Face0, Board::Face3, Board::Face4, Board::Face5, Board::Face2},
    {Board::Face0, Board::Face3, Board::Face5, Board::Face1, Board::Face4},
    {Board::Face1, Board::Face4, Board::Face0, Board::Face5, Board::Face2},
    {Board::Face0, Board::Face3, Board::Face1, Board::Face2, Board::Face5},
    {Board::Face0, Board::Face3, Board::Face2, Board::Face4, Board::Face1},
};

// A face outside the table comes back unchanged, which keeps the row index in range. The column
// must be 0 to 4.
Board::Face side(Board::Face face, int which)
{
    return face >= 0 && face < Board::FaceCount ? sideTable[face][which] : face;
}

} // namespace

// ---- Factor policies ----

namespace {
// Twelve bytes a working cell of face 0 at factor s within the limit.
bool fits(unsigned long long cells, int s, unsigned long long limit)
{
    const unsigned long long sq = static_cast<unsigned long long>(s) * static_cast<unsigned long long>(s);
    // The division comes first and rounds down. A face of 24000 x 12000 units at s = 4 has
    // 18,000,000 working cells, or 216,000,000 bytes: within 384 MiB (402,653,184) but over 128
    // MiB (134,217,728).
    return 12 * (cells / sq) <= limit;
}
} // namespace

// Starts from a factor derived from upm, moves to one about four times finer if that fits 128 MiB,
// then doubles while the grid exceeds 384 MiB. In inches with upm 1024 the start is 8 and the
// finer factor 2. A 24000 x 12000 face needs 864,000,000 bytes at 2, so it stays at 8.
int Board::surfaceDetailSsf() const
{
    const bool metric = measureSystem != Inches;
    const unsigned long long cells =
        static_cast<unsigned long long>(std::max(0, _faceWidth[0])) * static_cast<unsigned long long>(std::max(0, _faceHeight[0]));
    const int c = metric ? upm / 50 : upm / 128;
    int s = c < 2 ? 1 : c;
    if (c >= 2) {
        const int fine = metric ? upm / 200 : upm / 512;
        const int d = fine < 2 ? 1 : fine;
        if (s > fine && fits(cells, d, 128 * MiB))
            s = d;
    }
    while (s <= 63) {
        if (fits(cells, s, 384 * MiB))
            break;
        // From 32 up the doubled factor is taken without another test, which ends the loop. A
        // start of 3 can go through 6, 12, 24 and 48 and stops at 96 at the latest.
        const bool last = s >= 32;
        s *= 2;
        if (last)
            break;
    }
    return s;
}

// Begins with the surface detail factor, may refine it for small boards, then coarsens it until
// the preview budget or the cap is met.
int Board::sizeBasedPreviewSsf() const
{
    const bool metric = measureSystem != Inches;
    const unsigned long long cells =
        static_cast<unsigned long long>(std::max(0, _faceWidth[0])) * static_cast<unsigned long long>(std::max(0, _faceHeight[0]));
    int d = surfaceDetailSsf();
    const PreviewEnv& env = previewEnv();
    int cap = metric ? static_cast<int>(upm / 12.5) : upm / 32;
    if (cap < 2)
        cap = 1;
    const double longer = std::max(_faceWidth[0], _faceHeight[0]) / static_cast<double>(_unitsPerInch);
    // The cells per inch that would put 1400 cells along the longer side. A 7 inch side wants 200.
    // At 1000 units an inch and d = 8 the grid has only 125, so the finer mid factor is tried. A
    // face without size wants 0, which leaves d alone.
    const double wanted = longer > 0 ? 1400.0 / longer : 0;
    if (!env.noMidTier && wanted > _unitsPerInch / std::max(1, d)) {
        int mid = metric ? upm / 100 : upm / 256;
        if (mid < 2)
            mid = 1;
        if (mid < d && fits(cells, mid, env.budget))
            d = mid;
    }
    // A factor already at the cap is returned even if it is over the budget, because the cap
    // limits only the coarsening done here.
    if (d >= cap)
        return d;
    // Doubling stops at the first factor that fits or reaches the cap, so the result can pass the
    // cap (3, 6, 12 with a cap of 8) and can still exceed the budget.
    while (!fits(cells, d, env.budget) && d < cap)
        d *= 2;
    return d;
}

int Board::compileSsf() const
{
    // The variable only has to exist; an empty value counts too, unlike HB_NO_MID_TIER, which must
    // have content.
    if (qEnvironmentVariableIsSet("HB_COMPILE_PREVIEW_RES") || isFence)
        return sizeBasedPreviewSsf();
    // Doubles keep the product of the two sides from overflowing an int and keep the fraction in
    // the divisions below.
    const double x = static_cast<double>(std::max(0, _faceWidth[0])) * static_cast<double>(std::max(0, _faceHeight[0]));
    int s = 64;
    for (int t : {1, 2, 4, 8, 16, 32}) {
        const double sq = static_cast<double>(t) * t;
        // Takes the finest power of two whose cell count fits a signed 32-bit integer and whose
        // twelve bytes a cell stay within 2 GiB. The byte test is the stricter, at about 179
        // million cells: a face of 300 million goes to 2, leaving 75 million. If even 32 is too
        // fine, 64 stands untested.
        if (x / sq <= 2147483647.0 && 12 * x / sq <= 2147483648.0) {
            s = t;
            break;
        }
    }
    if (s > 1)
        qDebug("compile: full resolution is %.0f Mcell a face (%.1f GB) -- compiling at 1/%d (%.0f dpi) instead, "
               "which is what the board can hold",
               x / 1000000, 12 * x / (1024.0 * 1024.0 * 1024.0), s, _unitsPerInch / s);
    return s;
}

// ---- Grids ----

int Board::gridColumns(int face) const
{
    // Rounds up, so a partly covered last cell still has its column: 1001 units at shift 2 give
    // 251. The 64-bit sum cannot overflow near the top of the int range.
    return static_cast<int>((static_cast<qint64>(_faceWidth[face]) + (1 << resolutionShift) - 1) >> resolutionShift);
}

int Board::gridRows(int face) const
{
    return static_cast<int>((static_cast<qint64>(_faceHeight[face]) + (1 << resolutionShift) - 1) >> resolutionShift);
}

qint64 Board::gridBytes(int shift) const
{
    qint64 bytes = 0;
    for (int f = 0; f < FaceCount; ++f) {
        const qint64 columns = std::max<qint64>(1, (static_cast<qint64>(_faceWidth[f]) + (1 << shift) - 1) >> shift);
        const qint64 rows = std::max<qint64>(1, (static_cast<qint64>(_faceHeight[f]) + (1 << shift) - 1) >> shift);
        // Six bytes a cell are the float z and the 16-bit owner. The sides are at least 1, as in
        // allocateGridsAt(), so the estimate matches what is asked for there.
        bytes += columns * rows * 6;
    }
    return bytes;
}

bool Board::allocateGridsAt(int shift, std::array<FaceGrid, FaceCount>& out) const
{
    // Under overcommit an allocation that cannot be backed still succeeds and
    // the program dies when it first writes; budget the six faces against
    // the machine's memory before asking for any of them.
    unsigned long long total = 0;
    memStatus(&total, nullptr);
    // A total left at 0 means there is nothing to compare with, and the test is skipped.
    if (total > 0 && static_cast<unsigned long long>(gridBytes(shift)) > total)
        return false;
    for (int f = 0; f < FaceCount; ++f) {
        const int columns =
            std::max(1, static_cast<int>((static_cast<qint64>(_faceWidth[f]) + (1 << shift) - 1) >> shift));
        const int rows = std::max(1, static_cast<int>((static_cast<qint64>(_faceHeight[f]) + (1 << shift) - 1) >> shift));
        if (!out[f].allocate(columns, rows)) {
            // One failure clears all six, so the caller never gets a partly filled set.
            for (FaceGrid& g : out)
                g.clear();
            return false;
        }
    }
    return true;
}

// Changes the factor and, if the shift differs, replaces the six grids. Old cells are not
// resampled, so the maps need a render afterwards, either through renderAfter or by the caller.
// Factors with the same shift, such as 4 and 5, change only the number. On failure it returns
// false with the old factor in force.
bool Board::setResolutionSubsampleFactor(int factor, bool renderAfter)
{
    if (factor < 1)
        factor = 1;
    const int s = shiftOf(factor);
    if (factor == subsampleFactor && s == resolutionShift)
        return true;
    const int oldFactor = subsampleFactor;
    subsampleFactor = factor;
    if (s != resolutionShift) {
        QCoreApplication* app = QCoreApplication::instance();
        const bool mainThread = !app || QThread::currentThread() == app->thread();
        if (mainThread)
            cancelTasks();
        std::array<FaceGrid, FaceCount> fresh;
        // Coarser grids are a fraction of the ones they replace: those go
        // first, so that the two are never held at once (a compile leaves its
        // full-resolution grids this way). Finer ones are had before the old
        // go, so that a failure keeps every map.
        const bool coarser = s > resolutionShift;
        if (coarser) {
            freeActiveBand();
            for (FaceGrid& g : grids)
                g.clear();
            clearZSnapshot();
        }
        // A board without a size has no grids to make; only the factor and shift are recorded.
        if (_faceWidth[0] != 0 && !allocateGridsAt(s, fresh)) {
            subsampleFactor = oldFactor;
            qDebug("setResolutionSubsampleFactor: out of memory at factor %d -- staying at %d", factor, oldFactor);
            logMemory("heightmap alloc failed");
            if (coarser) {
                // The maps given up for them come back blank, for a render to fill.
                if (!allocateGridsAt(resolutionShift, grids))
                    qDebug("setResolutionSubsampleFactor: no memory for the maps at factor %d either",
                           oldFactor);
                setDirty();
            }
            return false;
        }
        // The shift changes only once the new grids are in hand. Until here it still describes the
        // old ones, which is what the failure path above allocates by.
        resolutionShift = s;
        // For a finer factor the old grids go only here; for a coarser one they are already gone
        // and this repeats without effect on them.
        freeActiveBand();
        for (FaceGrid& g : grids)
            g.clear();
        if (_faceWidth[0] != 0)
            grids = std::move(fresh);
        // A snapshot is indexed by the dimensions of the grid it was taken from, so it cannot
        // outlive that grid.
        clearZSnapshot();
    }
    // A coarser working grid than the board's units: the view asks for the
    // rows in view at full resolution. The auxiliary boards render small
    // previews at once and never need it.
    activeBandMode.store(resolutionShift > 0 && !editorBoard && !envelopeBoard && !trajectoryBoard);
    resolutionChanged = true;
    keepResolution.exchange(1);
    if (view)
        view->setGoodStepSize(factor);
    if (renderAfter)
        render(false, true);
    return true;
}

// ---- The floor cache ----

void Board::takeZSnapshot(int face)
{
    // clear() keeps the capacity, so one snapshot after another can reuse the memory. The block
    // minima stay empty until zDepthCacheFloor() first needs them.
    zSnapshot.clear();
    floorBlocks.clear();
    floorBlockColumns = floorBlockRows = 0;
    snapshotBlockAt = {};
    snapshotBlocks = {};
    zSnapshotOnWrite = false;
    zSnapshotFace = face;
    const FaceGrid& g = grids[face];
    // The face is recorded but there is no data, and holdsZSnapshot() answers false for it.
    if (g.isEmpty())
        return;
    zSnapshot.assign(g.z.get(), g.z.get() + static_cast<size_t>(g.columns()) * g.rows());
}

namespace {

// The side, in working cells, of the blocks of the floor minima and of the
// snapshot kept as the map is written.
constexpr int SnapshotBlock = 32;

int blocksAcross(int cells)
{
    // Rounds up: 32 cells make one block, 33 make two.
    return (cells + SnapshotBlock - 1) / SnapshotBlock;
}

// The 32 x 32-cell minima of a z map.
void buildFloorBlocks(const float* z, int w, int h, std::vector<float>* blocks)
{
    const int bw = blocksAcross(w);
    // Starting from the largest float lets the first cell of a block replace it in the minimum.
    blocks->assign(static_cast<size_t>(bw) * blocksAcross(h), std::numeric_limits<float>::max());
    for (int i = 0; i < h; ++i) {
        const float* row = z + static_cast<size_t>(i) * w;
        // With 32-cell blocks, the cell at row 40, column 70 falls in block row 1, column 2, which
        // is index bw + 2.
        float* out = blocks->data() + static_cast<size_t>(i / SnapshotBlock) * bw;
        for (int j = 0; j < w; ++j)
            out[j / SnapshotBlock] = std::min(out[j / SnapshotBlock], row[j]);
    }
}

} // namespace

// Takes a snapshot without copying the map. Only the block minima are worked out now;
// keepSnapshotOf() copies a block before its first change. Code that writes this face must
// therefore call keepSnapshotOf() for the area first, or snapshotCell() returns the new values as
// the old ones.
void Board::takeZSnapshotOnWrite(int face)
{
    clearZSnapshot();
    zSnapshotFace = face;
    const FaceGrid& g = grids[face];
    if (g.isEmpty())
        return;
    const int w = g.columns(), h = g.rows();
    // The minima are those of the map as it is now, as a copy of it would give.
    buildFloorBlocks(g.z.get(), w, h, &floorBlocks);
    floorBlockColumns = blocksAcross(w);
    floorBlockRows = blocksAcross(h);
    // -1 marks a block not copied yet, whose original values are still in the live grid.
    snapshotBlockAt.assign(static_cast<size_t>(floorBlockColumns) * floorBlockRows, -1);
    zSnapshotOnWrite = true;
}

// Saves the blocks touched by a rectangle that is about to be written. The corners are in board
// units and both ends are included. It does nothing for another face or when a full copy is held.
void Board::keepSnapshotOf(int face, int x0, int y0, int x1, int y1)
{
    if (!zSnapshotOnWrite || face != zSnapshotFace)
        return;
    const FaceGrid& g = grids[face];
    const int w = g.columns(), h = g.rows();
    const int s = resolutionShift;
    // At shift 2, x from 100 to 300 covers columns 25 to 75, which lie in blocks 0 to 2. A range
    // beyond the right edge leaves c0 above c1 and is dropped below.
    const int c0 = std::max(0, x0) >> s, c1 = std::min(std::max(0, x1) >> s, w - 1);
    const int r0 = std::max(0, y0) >> s, r1 = std::min(std::max(0, y1) >> s, h - 1);
    if (c0 > c1 || r0 > r1)
        return;
    for (int br = r0 / SnapshotBlock; br <= r1 / SnapshotBlock; ++br)
        for (int bc = c0 / SnapshotBlock; bc <= c1 / SnapshotBlock; ++bc) {
            int& at = snapshotBlockAt[static_cast<size_t>(br) * floorBlockColumns + bc];
            // A block is copied once only. A second copy would replace the original values with
            // ones written since.
            if (at >= 0)
                continue;
            at = static_cast<int>(snapshotBlocks.size());
            // A block of its own each: one growing array would copy itself
            // as it grows, twice the bytes at the moment it does.
            snapshotBlocks.emplace_back(new float[SnapshotBlock * SnapshotBlock]());
            float* to = snapshotBlocks.back().get();
            // Blocks at the far edges may be partly filled: a map 70 cells wide has 6 columns in
            // its third block. The row stride stays 32 and the rest remains zero.
            const int rows = std::min(SnapshotBlock, h - br * SnapshotBlock);
            const int columns = std::min(SnapshotBlock, w - bc * SnapshotBlock);
            for (int i = 0; i < rows; ++i)
                std::copy_n(g.z.get() + static_cast<size_t>(br * SnapshotBlock + i) * w + bc * SnapshotBlock,
                            columns, to + static_cast<size_t>(i) * SnapshotBlock);
        }
}

// Turns a snapshot kept on write into a full copy, after which the map can be written without
// calling keepSnapshotOf().
void Board::keepWholeSnapshot()
{
    if (!zSnapshotOnWrite)
        return;
    const FaceGrid& g = grids[zSnapshotFace];
    const int w = g.columns(), h = g.rows();
    // The map as it is, with the blocks written since put back as they were.
    std::vector<float> whole(g.z.get(), g.z.get() + static_cast<size_t>(w) * h);
    for (int br = 0; br < floorBlockRows; ++br)
        for (int bc = 0; bc < floorBlockColumns; ++bc) {
            const int at = snapshotBlockAt[static_cast<size_t>(br) * floorBlockColumns + bc];
            if (at < 0)
                continue;
            const float* from = snapshotBlocks[static_cast<size_t>(at)].get();
            const int rows = std::min(SnapshotBlock, h - br * SnapshotBlock);
            const int columns = std::min(SnapshotBlock, w - bc * SnapshotBlock);
            for (int i = 0; i < rows; ++i)
                std::copy_n(from + static_cast<size_t>(i) * SnapshotBlock, columns,
                            whole.data() + static_cast<size_t>(br * SnapshotBlock + i) * w +
                                bc * SnapshotBlock);
        }
    zSnapshot = std::move(whole);
    // From here snapshotCell() reads the full copy. The block minima stay, since they describe the
    // same values.
    zSnapshotOnWrite = false;
    snapshotBlockAt = {};
    snapshotBlocks = {};
}

bool Board::holdsZSnapshot(int face) const
{
    // After clearZSnapshot() the snapshot face is -1, so asking about face -1 passes the
    // comparison and is turned away by the range test before it can index the grids.
    if (face != zSnapshotFace || face < 0 || face >= FaceCount)
        return false;
    const FaceGrid& g = grids[face];
    // A snapshot kept on write needs only the live grid. A full copy must have at least as many
    // cells as the grid has now.
    return zSnapshotOnWrite ? !g.isEmpty()
                            : !zSnapshot.empty() && zSnapshot.size() >= static_cast<size_t>(g.columns()) *
                                                                            static_cast<size_t>(g.rows());
}

// Needs a held snapshot and a cell inside the grid; neither is checked. For column 70, row 40 the
// block is row 1, column 2, and the place inside it is 8 * 32 + 6 = 262.
float Board::snapshotCell(int column, int row) const
{
    const FaceGrid& g = grids[zSnapshotFace];
    if (!zSnapshotOnWrite)
        return zSnapshot[static_cast<size_t>(row) * g.columns() + column];
    const int at = snapshotBlockAt[static_cast<size_t>(row / SnapshotBlock) * floorBlockColumns +
                                   column / SnapshotBlock];
    if (at < 0)
        return g.z[static_cast<qsizetype>(row) * g.columns() + column];
    return snapshotBlocks[static_cast<size_t>(at)]
                         [(row % SnapshotBlock) * SnapshotBlock + column % SnapshotBlock];
}

void Board::clearZSnapshot()
{
    // Unlike takeZSnapshot(), this also asks for the vectors' memory back, which matters when
    // grids are about to be replaced.
    zSnapshot.clear();
    zSnapshot.shrink_to_fit();
    floorBlocks.clear();
    floorBlocks.shrink_to_fit();
    floorBlockColumns = floorBlockRows = 0;
    snapshotBlockAt = {};
    snapshotBlocks = {};
    zSnapshotOnWrite = false;
    zSnapshotFace = -1;
}

// Gives a lower bound of the snapshot's z in the square around x, y, with position and radius in
// board units. Whole blocks are compared, so cells outside the square can pull the result below
// the true minimum. Without a snapshot it returns 0; a square that misses the face gives the
// largest float.
float Board::zDepthCacheFloor(int x, int y, int radius, Face face)
{
    if (!holdsZSnapshot(zSnapshotFace))
        return 0;
    constexpr float largest = std::numeric_limits<float>::max();
    // The snapshot is the grid of the face it was taken from.
    const FaceGrid& g = grids[zSnapshotFace >= 0 ? zSnapshotFace : face];
    const int w = g.columns();
    const int h = g.rows();
    if (w <= 0 || h <= 0)
        return 0;
    const int bw = blocksAcross(w);
    const int bh = blocksAcross(h);
    if (floorBlocks.empty() || floorBlockColumns != bw || floorBlockRows != bh) {
        // Built from a copy of the map: a snapshot kept as the map is written
        // built its blocks when it was taken.
        buildFloorBlocks(zSnapshot.data(), w, h, &floorBlocks);
        floorBlockColumns = bw;
        floorBlockRows = bh;
    }
    const int c0 = std::max(0, x - radius);
    const int c1 = std::min(_faceWidth[face] - 1, x + radius);
    const int r0 = std::max(0, y - radius);
    const int r1 = std::min(_faceHeight[face] - 1, y + radius);
    if (c0 > c1 || r0 > r1)
        return largest;
    const int s = resolutionShift;
    // At shift 2, x = 1000 with radius 100 spans units 900 to 1100, cells 225 to 275 and blocks 7
    // to 8. The clamp keeps the index within the grid.
    const int bc0 = std::min(c0 >> s, w - 1) / SnapshotBlock;
    const int bc1 = std::min(c1 >> s, w - 1) / SnapshotBlock;
    const int br0 = std::min(r0 >> s, h - 1) / SnapshotBlock;
    const int br1 = std::min(r1 >> s, h - 1) / SnapshotBlock;
    float lowest = largest;
    for (int bi = br0; bi <= br1; ++bi)
        for (int bj = bc0; bj <= bc1; ++bj)
            lowest = std::min(lowest, floorBlocks[static_cast<size_t>(bi) * bw + bj]);
    return lowest;
}

// ---- Face sides ----

Board::Face Board::topSide(Face face)
{
    return side(face, 0);
}

Board::Face Board::bottomSide(Face face)
{
    return side(face, 1);
}

Board::Face Board::backSide(Face face)
{
    return side(face, 2);
}

Board::Face Board::leftSide(Face face)
{
    return side(face, 3);
}

Board::Face Board::rightSide(Face face)
{
    return side(face, 4);
}

// ---- The grids as a pattern reads them ----

int Board::FaceSource::faceWidth(int face) const
{
    return face >= 0 && face < FaceCount ? board->_faceWidth[face] : 0;
}

int Board::FaceSource::faceHeight(int face) const
{
    return face >= 0 && face < FaceCount ? board->_faceHeight[face] : 0;
}

int Board::FaceSource::faceThickness(int face) const
{
    return face >= 0 && face < FaceCount ? board->_faceDepth[face] : 0;
}

float Board::FaceSource::unitsPerInch() const
{
    return board->_unitsPerInch;
}

int Board::FaceSource::subsampleShift() const
{
    return board->resolutionShift;
}

float Board::FaceSource::faceDepth(int face, int row, int column) const
{
    if (face < 0 || face >= FaceCount)
        return 0;
    const FaceGrid& g = board->grids[face];
    if (g.isEmpty() || row < 0 || column < 0 || row >= g.rows() || column >= g.columns())
        return 0;
    // z counts sixteen to one unit of _faceDepth, so a through cell in a face 750 units thick
    // reads 12000.
    const float z = g.z[static_cast<qsizetype>(row) * g.columns() + column];
    // The grid marks a through cell with -1; a pattern reads it as the full thickness.
    return z < 0 ? 16.0f * board->_faceDepth[face] : z;
}

uint16_t Board::FaceSource::faceCoverage(int face, int row, int column) const
{
    if (face < 0 || face >= FaceCount)
        return 0;
    // ownerAt() takes the column first, the reverse of this method's order.
    return board->grids[face].ownerAt(column, row);
}

// ---- Upscaled emission ----

void Board::bilinearUpscaleRegion(int face, int x0, int y0, int x1, int y1, float* out, int outStride) const
{
    // The region is in board units with x1 and y1 excluded, and out points at its first cell
    // rather than the face's. An empty grid leaves out untouched.
    const FaceGrid& g = grids[face];
    if (g.isEmpty())
        return;
    const int s = resolutionShift;
    const double f = static_cast<double>(1 << s);
    const int rows = g.rows();
    const int columns = g.columns();
    auto at = [&](int r, int c) { return g.z[static_cast<qsizetype>(r) * columns + c]; };
    for (int i = y0; i < y1; ++i) {
        const int cr = std::min(i >> s, rows - 1);
        // Places the centre of unit i among the centres of the working rows. With f = 4, i = 5
        // gives 0.875, between rows 0 and 1. i = 0 gives -0.375, which needs floor() to become -1,
        // since a cast would give 0; clamping then makes both rows 0.
        const double py = (i + 0.5) / f - 0.5;
        const int ly = static_cast<int>(std::floor(py));
        const double ty = py - ly;
        const int ra = std::clamp(ly, 0, rows - 1);
        const int rb = std::clamp(ly + 1, 0, rows - 1);
        float* line = out + static_cast<qsizetype>(i - y0) * outStride;
        for (int j = x0; j < x1; ++j) {
            const int cc = std::min(j >> s, columns - 1);
            const float own = at(cr, cc);
            // A unit whose own cell is not above zero stays 0 whatever its neighbours hold, so
            // interpolation does not spread carving beyond its working cells.
            if (own <= 0) {
                line[j - x0] = 0;
                continue;
            }
            const double px = (j + 0.5) / f - 0.5;
            const int lx = static_cast<int>(std::floor(px));
            const double tx = px - lx;
            const int ca = std::clamp(lx, 0, columns - 1);
            const int cb = std::clamp(lx + 1, 0, columns - 1);
            const float v[4] = {at(ra, ca), at(ra, cb), at(rb, ca), at(rb, cb)};
            const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
            double sum = 0, weight = 0;
            for (int k = 0; k < 4; ++k) {
                // Neighbours not above zero are left out and the remaining weights scaled up. A
                // depth of 80 with weight 0.75 beside an empty cell gives 80, not 60, so walls do
                // not become ramps.
                if (v[k] > 0) {
                    sum += v[k] * w[k];
                    weight += w[k];
                }
            }
            line[j - x0] = weight > 0 ? static_cast<float>(sum / weight) : own;
        }
    }
}

// Puts an interpolated full-resolution copy of one face in place of its working grid, which waits
// in upscaleGrid until emitUpscaleEnd(). Meanwhile the factor is 1 for the whole board although
// the other faces keep their working grids, so only this face can be read by board units. If the
// copy cannot be allocated, nothing is switched.
void Board::emitUpscaleBegin(int face, int x0, int y0, int x1, int y1)
{
    // Only one face can be switched at a time, as there is one spare grid and one saved factor.
    if (upscaleFace >= 0)
        emitUpscaleEnd(upscaleFace);
    if (subsampleFactor == 1 || face < 0 || face >= FaceCount || grids[face].isEmpty())
        return;
    const int w = _faceWidth[face];
    const int h = _faceHeight[face];
    if (upscaleGrid.columns() != w || upscaleGrid.rows() != h) {
        if (!upscaleGrid.allocate(w, h))
            return;
    } else {
        // The reused grid still holds an earlier face's depths, and the interpolation writes only
        // inside the region.
        std::fill(upscaleGrid.z.get(), upscaleGrid.z.get() + static_cast<qsizetype>(w) * h, 0.0f);
    }
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w, x1);
    y1 = std::min(h, y1);
    if (x0 < x1 && y0 < y1)
        bilinearUpscaleRegion(face, x0, y0, x1, y1, upscaleGrid.z.get() + static_cast<qsizetype>(y0) * w + x0, w);
    // The owners follow their working cells.
    const FaceGrid& g = grids[face];
    const int s = resolutionShift;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            upscaleGrid.owner[static_cast<qsizetype>(i) * w + j] = g.ownerAt(j >> s, i >> s);
    upscaleSavedFactor = subsampleFactor;
    upscaleSavedShift = resolutionShift;
    grids[face].swap(upscaleGrid);
    upscaleFace = face;
    subsampleFactor = 1;
    resolutionShift = 0;
}

void Board::emitUpscaleEnd(int face)
{
    if (upscaleFace < 0 || upscaleFace != face)
        return;
    // The same swap undoes the first one and leaves the full-size grid in upscaleGrid, ready for
    // the next face of that size. A call for a face that is not switched does nothing.
    grids[face].swap(upscaleGrid);
    subsampleFactor = upscaleSavedFactor;
    resolutionShift = upscaleSavedShift;
    upscaleFace = -1;
}
