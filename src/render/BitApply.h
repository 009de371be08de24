// Bit application: rewrites a rectangle of a face's z map with what a router
// bit can really cut there. BitFit erodes the relief by the bit's shape,
// BitOptimize lets each carving's optimisation level accept some damage, and
// BitApply dilates every relief cell by the bit's footprint. The fit is
// worked out by a row sweep (split into bands on several threads) or by the
// fast tiled search; while compiling a finished sweep is kept for reuse.
#pragma once

#include "board/Board.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class Bit;
class OfflineTask;

namespace BitApplication {

// One band of a split sweep: its rows [firstRow, endRow) and the starting
// rows around its two boundaries, saved before any band starts because the
// neighbouring bands rewrite them meanwhile.
struct BitBand {
    int firstRow = 0;
    int endRow = 0;
    const float* previousHalo = nullptr; // none for the first band
    const float* nextHalo = nullptr;     // none for the last band
    int previousHaloRow = 0;             // full-resolution row of each halo's first row
    int nextHaloRow = 0;
    int haloRows = 0;     // 2R + 1
    int haloWidth = 0;    // floats per halo row
    bool isFirst = false; // only the first band reports progress
};

// A finished compile sweep kept for reuse: the inputs it was made from and
// the z values of its rectangle, row after row.
struct KeptSweep {
    bool valid = false;
    quint64 key = 0;
    int face = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int factor = 1, mode = 0, zSurface = 0, width = 0, height = 0;
    std::vector<float> z;
};

// Applies the bit to the full-resolution rectangle [x0, x1) x [y0, y1) of a
// face. `task` (an ApplyBitTask, may be null) is watched for cancellation
// and has its progress row advanced. False only when memory ran out: rows
// not yet worked keep their rendered depths.
bool applyBit(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
              OfflineTask* task, int zSurface);

// The fast fit over an already widened rectangle; false when it did not
// handle the request (the caller then sweeps).
bool fitBitFast(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
                OfflineTask* task, int zSurface);

// The fast fit of BitOptimize when carvings have levels between 0 and 100,
// over an already widened rectangle; false when it did not handle the
// request (the caller then sweeps).
bool optimizeBitFast(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, OfflineTask* task,
                     int zSurface);

// The fast dilation of BitApply over the rectangle on parallel jobs; false
// when it did not handle the request (the caller then sweeps).
bool dilateBitFast(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, OfflineTask* task,
                   int zSurface);

// The sweep of one range, or of one band of it. False when memory ran out.
bool applyBitRange(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, Board::BitMode mode,
                   OfflineTask* task, int zSurface, const BitBand* band);

// The board's kept sweep of a mode (slot 0 BitFit, 1 BitOptimize): a copy,
// invalid when none is kept.
KeptSweep keptSweep(const Board& board, int slot);
// Marks both kept sweeps of the board invalid and releases their values.
void clearSweepCache(const Board& board);

// The key of a kept sweep: every input that decides its result.
quint64 sweepInputHash(const Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode,
                       int zSurface);

// One byte per render index of the face: 255 not worked (and never cut
// deeper), 100 never cut deeper than asked, 0 no limit, 1..99 the level.
std::vector<quint8> optTable(const Board& board, int face, Board::BitMode mode);

// The band count: "HB_BIT_BANDS" (1..64) or the processor threads (1..16).
int bandCount();
// How many bands a widened range of `rows` x `width` cells is split into
// for a bit of radius R; below 2 means one unsplit sweep.
int splitBands(int rows, int width, int R, int bands);

// Process-wide timing of the three modes.
void applyBitStatsReset();
QString applyBitStats();
// Owner values met outside the opt table since the process started.
int outOfRangeReads();

// Test seams. The row hook sees every progress row a sweep or the fast fit
// reports; the allocation hook makes the scratch allocation of a sweep (or
// of a band, when given) fail when it answers true. Both unset by default.
using RowHook = std::function<void(OfflineTask* task, int row)>;
void setRowHook(RowHook hook);
using AllocationHook = std::function<bool(const BitBand* band)>;
void setAllocationHook(AllocationHook hook);

} // namespace BitApplication
