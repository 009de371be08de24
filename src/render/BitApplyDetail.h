// Helpers the sweep and the fast fit of the bit application share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class OfflineTask;

namespace BitApplication {

// The depth of a cell the bit never reaches.
constexpr float Infinity = std::numeric_limits<float>::infinity();

} // namespace BitApplication

namespace BitApplication::Detail {

// Sets the task's progress row (an ApplyBitTask) and tells the row hook.
void reportRow(OfflineTask* task, int row);
// True without a task or while the task runs.
bool running(const OfflineTask* task);
void countOutOfRange(int n);
// The environment variable is the single character 0.
bool envIsZero(const char* name);
// Threads for a run of `jobs` parallel jobs: max(1, min(band count, jobs)).
int threadsFor(int jobs);
// Runs jobs 0..n-1 on threadsFor(n) threads taking the next job number from
// a shared counter; false when a job ran out of memory.
bool runJobs(int n, const std::function<void(int)>& job);
// Window minima over [y, y + K) x [x, x + K) of `src` (rows x w), K at most
// 16, clipped at the right edge and the last row; `tmp` as large as `src`.
void windowMinima(const float* src, float* tmp, float* dst, int rows, int w, int K);

// A buffer left unset: every cell is written before it is read, and setting
// tens of megabytes to zero first costs more than a small bit's whole fit.
template <typename T> class Scratch {
public:
    Scratch() = default;
    explicit Scratch(std::size_t n) : cells(n ? std::make_unique_for_overwrite<T[]>(n) : nullptr) {}
    T* data() { return cells.get(); }
    const T* data() const { return cells.get(); }
    T& operator[](std::size_t i) { return cells[i]; }
    const T& operator[](std::size_t i) const { return cells[i]; }

private:
    std::unique_ptr<T[]> cells;
};

// Up to this radius the searches take every cell of the footprint, a row of
// the cross-section at a time over a run of cells: cheaper than the tiles'
// bounds when the footprint is small.
constexpr int DirectRadius = 16;
// out[x] = min(out[x], q + in[x]) for x in [0, n), four cells at a time.
void minPlus(float* out, const float* in, float q, int n);
// Where row[x] < best[x]: best[x] = row[x] and which[x] = tag.
void takeSmaller(float* best, int* which, const float* row, int tag, int n);

// One footprint cell of a BitOptimize fit: a = P'(d) + S'(c + d), and the
// opt-table entry of its owner (255 for an owner outside the table).
struct LevelCell {
    float a;
    int entry;
};
// The sweep's bisection over the tip depth, step for step, over a cell's
// whole footprint; `shortcut` takes the first rejection's scan (at M = 1).
int bisectLevels(const std::vector<LevelCell>& cells, int zc, bool shortcut);
// The largest accepted tip depth in [lo, hi], lo accepted (or 0) and every
// depth above hi rejected. With exact margins a deeper tip only damages more
// cells, takes from good and adds to bad, so acceptance falls as the depth
// rises and halving finds the bisection's depth. Reorders `cells`.
int searchLevels(std::vector<LevelCell>& cells, int lo, int hi);
// The margins a - 1 - t are exact in doubles for every t below 2^22: a is
// 0 or of a size between 2^-5 and 2^22.
bool exactMargin(float a);

// A square of at most 4 x 4 cells of a bit's cross-section table, and one of
// at most 16 x 16 holding a run of them; offsets from the worked cell (the
// bit's axis), each with the least value it holds.
struct Tile {
    int oy, ox;
    int h, w;
    float min;
};
struct SuperTile {
    int oy, ox;
    int h, w;
    float min;
    int firstTile, endTile; // its tiles in the tile list
};

// The tiles of a side x side table, super tiles in position order and the
// tiles within each least first; tiles and super tiles with no cell of the
// footprint are left out (a cell outside it holds 0 when zeroIsOutside, else
// +infinity). bandStarts, when given, gets the first super tile of each band
// of 16 rows, then the count.
void buildTiles(const float* table, int side, bool zeroIsOutside, std::vector<Tile>& tiles,
                std::vector<SuperTile>& supers, std::vector<int>* bandStarts = nullptr);

// Lowers best to the least table(y - cy, x - cx) + grid(y, x) over the cells
// of the given super tiles (rows lo.. of grid, w wide, h rows of the face),
// with (by, bx) its cell; a tile is searched only while its least value plus
// the window minimum of its cells (m16 for super tiles, m4 for tiles) can
// still beat best. Table cells of 0 are outside the footprint when
// ZeroIsOutside.
template <bool ZeroIsOutside>
inline void searchTiles(const std::vector<SuperTile>& supers, const std::vector<Tile>& tiles,
                        const float* m16, const float* m4, const float* table, int R, const float* grid,
                        int lo, int w, int h, int cy, int cx, float& best, int& by, int& bx)
{
    const std::size_t side = static_cast<std::size_t>(2 * R + 1);
    for (const SuperTile& st : supers) {
        const int ty0 = std::max(cy + st.oy, 0), ty1 = std::min(cy + st.oy + st.h, h);
        const int tx0 = std::max(cx + st.ox, 0), tx1 = std::min(cx + st.ox + st.w, w);
        if (ty0 >= ty1 || tx0 >= tx1)
            continue;
        if (!(m16[static_cast<std::size_t>(ty0 - lo) * w + tx0] + st.min < best))
            continue;
        for (int ti = st.firstTile; ti < st.endTile; ++ti) {
            const Tile& t = tiles[ti];
            const int uy0 = std::max(cy + t.oy, 0), uy1 = std::min(cy + t.oy + t.h, h);
            const int ux0 = std::max(cx + t.ox, 0), ux1 = std::min(cx + t.ox + t.w, w);
            if (uy0 >= uy1 || ux0 >= ux1)
                continue;
            if (!(m4[static_cast<std::size_t>(uy0 - lo) * w + ux0] + t.min < best))
                continue;
            for (int y = uy0; y < uy1; ++y) {
                const float* trow = table + static_cast<std::size_t>(y - cy + R) * side + R - cx;
                const float* grow = grid + static_cast<std::size_t>(y - lo) * w;
                for (int x = ux0; x < ux1; ++x) {
                    const float p = trow[x];
                    if constexpr (ZeroIsOutside) {
                        if (p == 0)
                            continue;
                    }
                    const float v = p + grow[x];
                    if (v < best) {
                        best = v;
                        by = y;
                        bx = x;
                    }
                }
            }
        }
    }
}

} // namespace BitApplication::Detail
