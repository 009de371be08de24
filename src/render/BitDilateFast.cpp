// The fast dilation of BitApply. Every cell of the range takes the deepest
// whole depth a worked cell within the bit's reach cuts it to, when that is
// deeper than its own (and, on untouched board, deeper than the surface),
// with the owner of the first such worked cell in row order.
//
// With cp = ceil(p) of the cross-section, a worked cell s of depth zs cuts a
// cell t to zs + 1 - cp(t - s) wherever that is positive (a smaller value is
// never kept), so the deepest cut is 1 - min(cp(t - s) - zs): the fast fit's
// minimum over the footprint, of the mirrored whole cross-section plus the
// negated depths (+infinity for cells that are not worked). That minimum is
// found by the same branch-and-bound search over 16 x 16 and 4 x 4 tiles
// pruned with window minima, started from the cell's own depth so a cell the
// footprint cannot deepen is dismissed after the first bounds. The search is
// worked in strips of rows on parallel jobs and gives the sweep's map, depths
// and owners, cell for cell.
#include "render/BitApply.h"

#include "render/BitApplyDetail.h"

#include "bits/Bit.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace BitApplication {

namespace {

// Depths and cross-section values stay well inside a float's whole numbers.
constexpr float Largest = 4194304.0f; // 2^22

} // namespace

bool dilateBitFast(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, OfflineTask* task,
                   int zSurface)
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
    if (R <= 0 || !P)
        return false;
    if (w <= 0 || h <= 0)
        return true;
    const std::vector<quint8> opt = optTable(board, face, Board::BitApply);
    const int optSize = static_cast<int>(opt.size());
    const int side = 2 * R + 1;
    const int columns = grid.columns();
    float* const z = grid.z.get();
    quint16* const owner = grid.owner.get();

    // Depths below -1 (never written by the renderer) keep the sweep's
    // order of updates; so do depths too large for whole floats.
    std::atomic<bool> plain{true};
    Detail::runJobs((h + 31) / 32, [&](int job) {
        for (int y = y0 + job * 32; y < std::min(y1, y0 + job * 32 + 32); ++y) {
            const float* row = z + static_cast<qsizetype>(y) * columns;
            bool inside = true;
            for (int x = x0; x < x1; ++x)
                inside = inside && row[x] > -2.0f && row[x] < Largest;
            if (!inside)
                plain = false;
        }
    });
    if (!plain)
        return false;

    try {
        // The mirrored whole cross-section: Q(d) = ceil(p(-d)), +infinity
        // where the bit does not reach.
        std::vector<float> Q(static_cast<size_t>(side) * side, Infinity);
        for (int dy = -R; dy <= R; ++dy)
            for (int dx = -R; dx <= R; ++dx) {
                const float p = P[static_cast<size_t>(R - dy) * side + (R - dx)];
                if (p == 0)
                    continue;
                if (!(p > -Largest))
                    return false;
                Q[static_cast<size_t>(dy + R) * side + (dx + R)] =
                    static_cast<float>(std::min<double>(std::ceil(static_cast<double>(p)), Largest));
            }

        // Tiles of the mirrored cross-section: by their least value for the
        // search, and by position for the owner's row-order pass.
        std::vector<Detail::Tile> tiles;
        std::vector<Detail::SuperTile> supers;
        std::vector<int> bandStarts; // first super tile of each band of 16 rows, in position order
        Detail::buildTiles(Q.data(), side, false, tiles, supers, &bandStarts);
        std::vector<Detail::SuperTile> byMin = supers;
        std::stable_sort(
            byMin.begin(), byMin.end(),
            [](const Detail::SuperTile& a, const Detail::SuperTile& b) { return a.min < b.min; });
        const float tip = Q[static_cast<size_t>(R) * side + R];

        // Everything is allocated before the first strip is written back:
        // a dilation stopped half-way could not be redone by the sweep.
        // The direct search needs no window minima; its strips are as tall
        // as about four million cells allow, so few strips start few jobs.
        const bool directSearch = R <= Detail::DirectRadius;
        const int S = std::max(std::max(384, 2 * R + 32), directSearch ? std::min(h, (1 << 22) / w) : 0);
        const int bufferRows = S + 16 + 2 * R;
        const size_t bufferCells = static_cast<size_t>(bufferRows) * w;
        Detail::Scratch<float> N(bufferCells);
        const size_t windowCells = directSearch ? 0 : bufferCells;
        Detail::Scratch<float> tmp(windowCells), m16(windowCells), m4(windowCells);
        // The last strip's depths go straight into the z map (no later strip
        // reads its starting rows); its owners wait, since a cell's new owner
        // is read from the cell that cuts it.
        const int strips = (h + S - 1) / S;
        const size_t stripCells = static_cast<size_t>(S) * w;
        Detail::Scratch<float> outZ[2] = {Detail::Scratch<float>(strips > 1 ? stripCells : 0),
                                          Detail::Scratch<float>(strips > 2 ? stripCells : 0)};
        Detail::Scratch<quint16> outOwner[2] = {Detail::Scratch<quint16>(stripCells),
                                                Detail::Scratch<quint16>(strips > 1 ? stripCells : 0)};

        std::atomic<qint64> deepened{0};
        int previousStrip = -1; // first row of the strip waiting to be written back
        int previousEnd = 0;
        int current = 0;
        auto writeBack = [&](int s, int e, int buffer, bool depths) {
            for (int y = s; y < e; ++y) {
                const qsizetype at = static_cast<qsizetype>(y0 + y) * columns + x0;
                if (depths)
                    std::memcpy(z + at, outZ[buffer].data() + static_cast<size_t>(y - s) * w,
                                sizeof(float) * w);
                std::memcpy(owner + at, outOwner[buffer].data() + static_cast<size_t>(y - s) * w,
                            sizeof(quint16) * w);
            }
        };

        bool cancelled = false;
        for (int s = 0; s < h; s += S) {
            const int e = std::min(s + S, h);
            if (task) {
                if (!Detail::running(task)) {
                    cancelled = true;
                    break;
                }
                Detail::reportRow(task, y0 + s);
            }
            // The negated depths of the worked cells over the rows the
            // strip's footprints and windows reach.
            const int lo = std::max(0, s - R);
            const int hi = std::min(e + R, h);
            const int readEnd = std::min(hi + 16, h);
            const int rows = readEnd - lo;
            Detail::runJobs((rows + 7) / 8, [&](int job) {
                for (int r = job * 8; r < std::min(rows, job * 8 + 8); ++r) {
                    const qsizetype at = static_cast<qsizetype>(y0 + lo + r) * columns + x0;
                    float* dst = N.data() + static_cast<size_t>(r) * w;
                    for (int x = 0; x < w; ++x) {
                        const int zc = static_cast<int>(z[at + x]);
                        const int idx = owner[at + x] & 0x7fff;
                        dst[x] =
                            zc > 0 && idx < optSize && opt[idx] != 255 ? -static_cast<float>(zc) : Infinity;
                    }
                }
            });
            if (!directSearch) {
                Detail::windowMinima(N.data(), tmp.data(), m16.data(), rows, w, 16);
                Detail::windowMinima(N.data(), tmp.data(), m4.data(), rows, w, 4);
            }

            const bool lastStrip = e == h;
            float* const resultZ =
                lastStrip ? z + static_cast<qsizetype>(y0 + s) * columns + x0 : outZ[current].data();
            const size_t zStride = lastStrip ? static_cast<size_t>(columns) : static_cast<size_t>(w);
            quint16* const resultOwner = outOwner[current].data();
            const int jobRows = (e - s + 7) / 8;
            const int jobCols = (w + 255) / 256;
            Detail::runJobs(jobRows * jobCols, [&](int job) {
                const int ry0 = s + (job / jobCols) * 8, ry1 = std::min(e, ry0 + 8);
                const int cx0 = (job % jobCols) * 256, cx1 = std::min(w, cx0 + 256);
                qint64 deepenedHere = 0;
                int outOfRangeHere = 0;
                auto NAt = [&](int y, int x) { return N[static_cast<size_t>(y - lo) * w + x]; };
                const bool direct = directSearch;
                float directBest[256], directRow[256];
                int directWhich[256];
                for (int cy = ry0; cy < ry1; ++cy) {
                    bool warm = false;
                    int qy = 0, qx = 0;
                    if (direct) {
                        // Every cell of the footprint, a row of the
                        // cross-section at a time over the job's columns;
                        // `directWhich` keeps the first row reaching the
                        // least value.
                        const int n = cx1 - cx0;
                        for (int cx = cx0; cx < cx1; ++cx) {
                            const int o =
                                static_cast<int>(z[static_cast<qsizetype>(y0 + cy) * columns + x0 + cx]);
                            directBest[cx - cx0] =
                                1.0f - static_cast<float>(o > 0 ? o : std::max(0, zSurface));
                            directWhich[cx - cx0] = INT_MIN;
                        }
                        for (int dy = -R; dy <= R; ++dy) {
                            const int y = cy + dy;
                            if (y < 0 || y >= h)
                                continue;
                            std::fill(directRow, directRow + n, Infinity);
                            const float* nrow = N.data() + static_cast<size_t>(y - lo) * w;
                            const float* qrow = Q.data() + static_cast<size_t>(dy + R) * side + R;
                            for (int dx = -R; dx <= R; ++dx) {
                                const int a = std::max(cx0, -dx), b = std::min(cx1, w - dx);
                                if (qrow[dx] < Infinity && a < b)
                                    Detail::minPlus(directRow + (a - cx0), nrow + a + dx, qrow[dx], b - a);
                            }
                            Detail::takeSmaller(directBest, directWhich, directRow, dy, n);
                        }
                    }
                    for (int cx = cx0; cx < cx1; ++cx) {
                        const qsizetype at = static_cast<qsizetype>(y0 + cy) * columns + x0 + cx;
                        const size_t out = static_cast<size_t>(cy - s) * w + cx;
                        float& depth = resultZ[static_cast<size_t>(cy - s) * zStride + cx];
                        const float start = z[at];
                        depth = start;
                        resultOwner[out] = owner[at];
                        if ((owner[at] & 0x7fff) >= optSize)
                            ++outOfRangeHere;
                        const int o = static_cast<int>(start);
                        if (o == -1) {
                            warm = false;
                            continue;
                        }
                        // Only a minimum below `bound` deepens the cell.
                        const int threshold = o > 0 ? o : std::max(0, zSurface);
                        const float bound = 1.0f - static_cast<float>(threshold);
                        float best = bound;
                        int by = cy, bx = cx;
                        if (direct) {
                            best = directBest[cx - cx0];
                            if (!(best < bound))
                                continue;
                            const int hy = cy + directWhich[cx - cx0];
                            const float* qrow = Q.data() + static_cast<size_t>(hy - cy + R) * side + R - cx;
                            const float* nrow = N.data() + static_cast<size_t>(hy - lo) * w;
                            int hx = cx;
                            for (int x = std::max(0, cx - R); x <= std::min(w - 1, cx + R); ++x)
                                if (qrow[x] + nrow[x] == best) {
                                    hx = x;
                                    break;
                                }
                            depth = 1.0f - best;
                            resultOwner[out] = owner[static_cast<qsizetype>(y0 + hy) * columns + x0 + hx];
                            ++deepenedHere;
                            continue;
                        }
                        if (tip < Infinity) {
                            const float v = tip + NAt(cy, cx);
                            if (v < best)
                                best = v;
                        }
                        if (warm && std::abs(qy - cy) <= R && std::abs(qx - cx) <= R) {
                            const float v =
                                Q[static_cast<size_t>(qy - cy + R) * side + (qx - cx + R)] + NAt(qy, qx);
                            if (v < best) {
                                best = v;
                                by = qy;
                                bx = qx;
                            }
                        }
                        Detail::searchTiles<false>(byMin, tiles, m16.data(), m4.data(), Q.data(), R, N.data(),
                                                   lo, w, h, cy, cx, best, by, bx);
                        warm = best < bound;
                        qy = by;
                        qx = bx;
                        if (!(best < bound))
                            continue;

                        // The owner is the first worked cell in row order
                        // that cuts this deep: bands of 16 rows top down, the
                        // earliest hit of the first band that has one.
                        int hy = INT_MAX, hx = INT_MAX;
                        for (size_t band = 0; band + 1 < bandStarts.size() && hy == INT_MAX; ++band) {
                            for (int si = bandStarts[band]; si < bandStarts[band + 1]; ++si) {
                                const Detail::SuperTile& st = supers[si];
                                const int ty0 = std::max(cy + st.oy, 0), ty1 = std::min(cy + st.oy + st.h, h);
                                const int tx0 = std::max(cx + st.ox, 0), tx1 = std::min(cx + st.ox + st.w, w);
                                if (ty0 >= ty1 || tx0 >= tx1 || ty0 > hy)
                                    continue;
                                if (m16[static_cast<size_t>(ty0 - lo) * w + tx0] + st.min > best)
                                    continue;
                                for (int ti = st.firstTile; ti < st.endTile; ++ti) {
                                    const Detail::Tile& t = tiles[ti];
                                    const int uy0 = std::max(cy + t.oy, 0),
                                              uy1 = std::min(cy + t.oy + t.h, h);
                                    const int ux0 = std::max(cx + t.ox, 0),
                                              ux1 = std::min(cx + t.ox + t.w, w);
                                    if (uy0 >= uy1 || ux0 >= ux1 || uy0 > hy)
                                        continue;
                                    if (m4[static_cast<size_t>(uy0 - lo) * w + ux0] + t.min > best)
                                        continue;
                                    for (int y = uy0; y < uy1 && y <= hy; ++y) {
                                        const float* qrow =
                                            Q.data() + static_cast<size_t>(y - cy + R) * side + R - cx;
                                        const float* nrow = N.data() + static_cast<size_t>(y - lo) * w;
                                        for (int x = ux0; x < ux1; ++x)
                                            if (qrow[x] + nrow[x] == best && (y < hy || x < hx)) {
                                                hy = y;
                                                hx = x;
                                                break;
                                            }
                                    }
                                }
                            }
                        }
                        depth = 1.0f - best;
                        resultOwner[out] = owner[static_cast<qsizetype>(y0 + hy) * columns + x0 + hx];
                        ++deepenedHere;
                    }
                }
                deepened.fetch_add(deepenedHere, std::memory_order_relaxed);
                Detail::countOutOfRange(outOfRangeHere);
            });
            if (previousStrip >= 0)
                writeBack(previousStrip, previousEnd, 1 - current, true);
            if (lastStrip)
                writeBack(s, e, current, false);
            previousStrip = lastStrip ? -1 : s;
            previousEnd = e;
            current = 1 - current;
        }
        if (previousStrip >= 0)
            writeBack(previousStrip, previousEnd, 1 - current, true);
        if (!cancelled)
            Detail::reportRow(task, y1 - 1);

        qDebug("dilateBitFast: %dx%d, bit radius %d, %lld cells deepened, %.2f s on %d threads", w, h, R,
               deepened.load(), timer.nsecsElapsed() / 1e9, bandCount());
        return true;
    } catch (const std::bad_alloc&) {
        qWarning("dilateBitFast: out of memory for %dx%d -- using the sweep", w, h);
        return false;
    }
}

} // namespace BitApplication
