// Laser dithering of tone rasters and of laser raster groups in a face's z
// map, with the ordered tables and the error-diffusion kernels they share.
#include "render/LaserDither.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "carving/LaserSettings.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Threshold tables of the ordered kinds, indexed [row & 3][column & 3].
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The low numbers sit together in the middle, so a rising tone grows one dot outwards. A tone of
// 0.25 beats the thresholds of 0 to 3, as (3 + 0.5) / 16 is 0.219, and lights just the four centre
// cells.
constexpr int Clustered[4][4] = {{12, 5, 6, 13}, {4, 0, 1, 7}, {11, 3, 2, 8}, {15, 10, 9, 14}};

// An error-diffusion kernel: the weights to the right on the same row
// (columns +1, +2) and on the next two rows (columns -2 to +2).
struct Kernel {
    int divisor;
    int right[2];
    // Indexed [row offset - 1][column offset + 2], so index 2 is the cell straight below.
    int below[2][5];
};

const Kernel* kernelOf(int kind)
{
    static const Kernel floyd{16, {7, 0}, {{0, 3, 5, 1, 0}, {0, 0, 0, 0, 0}}};
    // Passes on only 6 of 8 parts of the error, while the weights of the other kernels add up to
    // their divisor. The lost quarter makes very light and very dark areas run out to blank or
    // solid.
    static const Kernel atkinson{8, {1, 1}, {{0, 1, 1, 1, 0}, {0, 0, 1, 0, 0}}};
    static const Kernel burkes{32, {8, 4}, {{2, 4, 8, 4, 2}, {0, 0, 0, 0, 0}}};
    static const Kernel stucki{42, {8, 4}, {{2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}};
    static const Kernel sierra{32, {5, 3}, {{2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}};
    static const Kernel jarvis{48, {7, 5}, {{3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}};
    switch (kind) {
    case DitherFloydSteinberg: return &floyd;
    case DitherAtkinson: return &atkinson;
    case DitherBurkes: return &burkes;
    case DitherStucki: return &stucki;
    case DitherSierra: return &sierra;
    case DitherJarvis: return &jarvis;
    default: return nullptr;
    }
}

const int (*orderedTable(int kind))[4]
{
    if (kind == DitherBayer)
        return Bayer;
    if (kind == DitherHalftone)
        return Clustered;
    return nullptr;
}

// Adds the error of cell (row, column) to the later cells of the window
// [0, columns) x [0, rows) that the kernel reaches; the rest is dropped.
template <typename Cell>
void spread(const Kernel& k, double error, int row, int column, int rows, int columns, Cell cell)
{
    // A share that falls past the edge is not given to another cell, so cell() is not called
    // outside the window.
    for (int d = 1; d <= 2; ++d)
        if (k.right[d - 1] && column + d < columns)
            cell(row, column + d) += static_cast<float>(error * k.right[d - 1] / k.divisor);
    for (int dr = 1; dr <= 2; ++dr) {
        if (row + dr >= rows)
            break;
        for (int dc = -2; dc <= 2; ++dc) {
            const int w = k.below[dr - 1][dc + 2];
            if (w && column + dc >= 0 && column + dc < columns)
                cell(row + dr, column + dc) += static_cast<float>(error * w / k.divisor);
        }
    }
}

const Cut* cutOf(const Carving* c)
{
    // Null when neither cut is set, so callers check the result.
    return c->currentCut ? c->currentCut : c->defaultCut;
}

} // namespace

void ditherRaster(float* values, int width, int height, int kind, unsigned char* out)
{
    if (!values || !out || width <= 0 || height <= 0)
        return;
    if (const auto* table = orderedTable(kind)) {
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j) {
                const qsizetype at = static_cast<qsizetype>(i) * width + j;
                // The half step keeps the ends exact: the lowest threshold is 0.5 / 16, so tone 0
                // lights nothing, and the highest is 15.5 / 16, so tone 1 lights every cell.
                out[at] = values[at] > (table[i & 3][j & 3] + 0.5f) / 16.0f ? 1 : 0;
            }
        return;
    }
    const Kernel* k = kernelOf(kind);
    auto cell = [&](int r, int c) -> float& { return values[static_cast<qsizetype>(r) * width + c]; };
    // The order matters: kernels reach only cells to the right and below, so a value has received
    // all its errors by the time it is read.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const float v = cell(i, j);
            const bool on = v > 0.5f;
            out[static_cast<qsizetype>(i) * width + j] = on ? 1 : 0;
            // Tone 0.6 is on and leaves -0.4. Floyd-Steinberg hands 7/16 of that, -0.175, to the
            // right, so a neighbour of 0.6 drops to 0.425 and stays off.
            const double e = static_cast<double>(v) - (on ? 1.0 : 0.0);
            if (k && e != 0)
                spread(*k, e, i, j, height, width, cell);
        }
}

namespace LaserDither {

Result ditherGroup(Board& board, Board::Face face, int x0, int y0, int x1, int y1,
                   const QList<Carving*>& members, Bit* groupBit, int featherDepth)
{
    Result result;
    if (members.isEmpty())
        return result;
    // The first member's kind holds for the whole group.
    const int kind = members.first()->dither;
    FaceGrid& g = board.grids[face];
    // Face 0 is dithered only while boardScript() is set. The early returns leave the z map
    // untouched and ran false.
    if (kind == DitherRaster || g.isEmpty() || (face == Board::Face0 && !board.boardScript()))
        return result;
    const int s = board.resolutionShift;
    // Units to grid cells, both ends inclusive from here on. With a shift of 1, units 3 to 8 (x1 =
    // 9) give cells 1 to 4; x1 itself is excluded, hence the - 1.
    const int c0 = std::max(0, x0 >> s);
    const int c1 = std::min((x1 - 1) >> s, g.columns() - 1);
    const int r0 = std::max(0, y0 >> s);
    const int r1 = std::min((y1 - 1) >> s, g.rows() - 1);
    if (c1 < c0 || r1 < r0)
        return result;
    result.ran = true;
    const int columns = c1 - c0 + 1;
    const int rows = r1 - r0 + 1;
    auto z = [&](int r, int c) -> float& {
        return g.z[static_cast<qsizetype>(r0 + r) * g.columns() + c0 + c];
    };

    // 1. The members' render indexes.
    const int bound = std::max(0, board.ownerBound[face]);
    // A table by render index makes the test of a cell one lookup, however many members there are.
    // Indexes of 0 or past the bound are left out, as they would write outside it.
    std::vector<unsigned char> isMember(static_cast<size_t>(bound), 0);
    for (const Carving* c : members)
        if (c->renderId > 0 && c->renderId < bound)
            isMember[static_cast<size_t>(c->renderId)] = 1;
    std::vector<unsigned char> member(static_cast<size_t>(columns) * rows, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The top bit of an owner is not part of the render index.
            const int o = g.owner[static_cast<qsizetype>(r0 + r) * g.columns() + c0 + c] & 0x7fff;
            member[static_cast<size_t>(r) * columns + c] =
                (o != 0 && o < bound && isMember[static_cast<size_t>(o)]);
        }
    auto isMemberCell = [&](int r, int c) { return member[static_cast<size_t>(r) * columns + c] != 0; };

    // 2. Statistics.
    double maxDepth = 0, minDepth = 1e30;
    long count = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (isMemberCell(r, c)) {
                maxDepth = std::max(maxDepth, static_cast<double>(z(r, c)));
                minDepth = std::min(minDepth, static_cast<double>(z(r, c)));
                ++count;
            }
    // Otherwise the log would show the 1e30 start value.
    if (count == 0)
        minDepth = 0;
    const double threshold = maxDepth * 0.5;
    qDebug("dither: maxDepth = %f, minDepth = %f, threshold = %f, %ld cell(s)", maxDepth, minDepth, threshold,
           count);
    const Carving* first = members.first();
    const Cut* firstCut = cutOf(first);
    const int markUnits = firstCut ? static_cast<int>(static_cast<double>(firstCut->depth)) : -1;
    qDebug(
        "dither: mark depth %d units, renderScale returned %d, board depth %d, tone uses %.0f%% of the scale",
        markUnits, featherDepth, board.faceDepthUnits(0),
        maxDepth > 0 ? (maxDepth - minDepth) * 100.0 / maxDepth : 0.0);

    // 4. A relief without tone is levelled to the bit's power.
    double scale = 1;
    bool flat = false;
    // Flat means that at least 95% of the member cells lie within 2% of the deepest one: of 1000
    // cells, 950. Such a relief would otherwise come out solid whatever the bit's power.
    if (count >= 1 && maxDepth > 0 && !first->effectiveLaserSettings().fullPowerRaster) {
        long top = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (isMemberCell(r, c) && z(r, c) >= maxDepth - 0.02 * maxDepth)
                    ++top;
        if (top >= static_cast<long>(count * 0.95)) {
            flat = true;
            // No bit, or a power below 1, counts as full power.
            const int p = (groupBit && groupBit->description.power >= 1) ? groupBit->description.power : 100;
            scale = p / 100.0;
            // maxDepth and threshold keep their old values, which is what turns power into
            // density. With maxDepth 8 and power 40 the cells become 3.2, and the Bayer table
            // lights the 6 of 16 thresholds that lie below 3.2.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (isMemberCell(r, c))
                        z(r, c) = static_cast<float>(maxDepth * scale);
            board.laserFlatTone = true;
            qDebug("dither: flat tone -- levelling to the bit's %d%% power as dot density, dots at full duty",
                   p);
        }
    }

    // 5. The dot mask.
    std::vector<unsigned char> lit(static_cast<size_t>(columns) * rows, 0);
    if (const auto* table = orderedTable(kind)) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (!isMemberCell(r, c))
                    continue;
                // The table is indexed by grid position, not by position in the window, so the
                // pattern stays in step between groups wherever their rectangles start.
                const int row = r0 + r, column = c0 + c;
                const double t = (table[row & 3][column & 3] + 0.5) * 0.0625 * maxDepth;
                lit[static_cast<size_t>(r) * columns + c] = t < z(r, c);
            }
    } else if (const Kernel* k = kernelOf(kind)) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (!isMemberCell(r, c))
                    continue;
                const double v = z(r, c);
                const bool on = v > threshold;
                lit[static_cast<size_t>(r) * columns + c] = on;
                // A lit cell stands for maxDepth and an unlit one for 0. With maxDepth 8, a value
                // of 5 is lit and leaves -3, while a value of 3 is unlit and passes on all of its
                // 3.
                const double e = on ? v - maxDepth : v;
                if (e != 0)
                    spread(*k, e, r, c, rows, columns, z);
            }
    }

    // 6. Write back.
    long on = 0;
    // Until here z held the tones, with any errors spread into them; now the decisions in lit
    // replace them.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!isMemberCell(r, c))
                continue;
            const bool l = lit[static_cast<size_t>(r) * columns + c] != 0;
            z(r, c) = l ? static_cast<float>(maxDepth) : 0.0f;
            on += l;
        }
    // Affects only the log line. At full power an all-lit group is expected, hence the limit on
    // scale.
    const bool solid = flat && count != 0 && on == count && scale < 0.99;
    qDebug("dither: %ld of %ld cell(s) lit (%.1f%%, asked for %.1f%%)%s", on, count,
           count ? on * 100.0 / count : 0.0, scale * 100,
           solid ? "  *** solid -- the dither had no tone to work with ***" : "");
    result.count = count;
    result.lit = on;
    result.maxDepth = maxDepth;
    result.scale = scale;
    result.flat = flat;
    return result;
}

} // namespace LaserDither
