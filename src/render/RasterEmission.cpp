/*
 * Turns a group's rectangle of the face relief into carveRaster calls on the board's script.
 * featherAbove reshapes the relief near the surface and returns a surface z of the kind emitGroup
 * takes. emitGroup runs an optional roughing pass, then the main pass (a laser group as one
 * raster, others split into pieces), then a pass for each member that needs its own bit. These
 * steps share the board's z map: the roughing and individual passes change it in place and put it
 * back, so that the next step starts from the group's relief.
 */
#include "render/RasterEmission.h"

#include "render/LayerMerge.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace RasterEmission {

namespace {

// The z of a board unit, read through its working cell; 0 off the grid.
float unitZ(const Board& board, int face, int x, int y)
{
    const FaceGrid& g = board.grids[face];
    const int s = board.resolutionShift;
    // Negative units are refused before the shift, which would turn them into negative cells and
    // an index ahead of the row.
    if (g.isEmpty() || x < 0 || y < 0)
        return 0;
    // With a shift of 2, units 4 to 7 all read cell 1.
    const int c = x >> s;
    const int r = y >> s;
    if (c >= g.columns() || r >= g.rows())
        return 0;
    return g.z[static_cast<qsizetype>(r) * g.columns() + c];
}

// Calls f with the z of every board unit of columns x0 .. x1 - 1 and rows
// y0 .. y1 - 1, row by row, as unitZ reads it.
template <typename F>
void forEachUnitZ(const Board& board, int face, int x0, int y0, int x1, int y1, F&& f)
{
    const FaceGrid& g = board.grids[face];
    const int s = board.resolutionShift;
    for (int y = y0; y < y1; ++y) {
        const float* row = !g.isEmpty() && y >= 0 && (y >> s) < g.rows()
                               ? g.z.get() + static_cast<qsizetype>(y >> s) * g.columns()
                               : nullptr;
        int x = x0;
        // Off the grid to the left and right, and rows off it, read 0.
        for (; x < x1 && (x < 0 || !row); ++x)
            f(0.0f);
        // The first unit past the grid is columns << s: 10 columns at shift 2 end after unit 39,
        // and the loop after this one gives 0 for the rest. For a row off the grid x is already at
        // x1, so neither loop runs.
        const int inside = row ? std::min(x1, g.columns() << s) : x;
        for (; x < inside; ++x)
            f(row[x >> s]);
        for (; x < x1; ++x)
            f(0.0f);
    }
}

// Every unit of columns x .. x + w - 1 and rows y .. y + h - 1 is empty.
bool empty(const Board& board, int face, int x, int w, int y, int h)
{
    // A rectangle without width or height is empty, and so is a unit with a negative z.
    for (int i = y; i < y + h; ++i)
        for (int j = x; j < x + w; ++j)
            if (unitZ(board, face, j, i) > FLT_MIN)
                return false;
    return true;
}

// The bit individualBits compares the members' bits with; the default one stands in when the board
// has no pattern bit.
Bit* patternBitOf(const Board& board)
{
    return board.patternBit() ? board.patternBit() : Board::defaultBit();
}

// Splits the rectangle and hands each piece to the builder, inside one
// upscale bracket.
void emitPieces(Board& board, int face, int x0, int y0, int x1, int y1, Bit* bit, int surfaceZ, bool fullDepth,
                unsigned short passKind, float* roughed, Timing* timing)
{
    // Not tested for null here, as emitGroup returns before any path to this function when the
    // board has no script.
    BoardScript* script = board.boardScript();
    board.emitUpscaleBegin(face, x0, y0, x1, y1);
    QElapsedTimer t;
    t.start();
    // The pieces follow the z map as it is now, so a caller must have fitted its bit or emptied
    // cells before calling.
    const QList<QRect> pieces = split(board, face, x0, y0, x1, y1);
    if (timing)
        timing->splitNs += t.nsecsElapsed();
    // Restarted so that the splitting time does not count as emission too.
    t.restart();
    for (const QRect& p : pieces)
        script->carveRaster(&board, face, p.x(), p.y(), p.width(), p.height(), bit, surfaceZ, fullDepth, passKind,
                            roughed, nullptr);
    if (timing)
        timing->emitNs += t.nsecsElapsed();
    board.emitUpscaleEnd(face);
}

// The full-resolution relief of the face as the roughing bit left it over
// the group rectangle.
std::vector<float> roughedSurface(const Board& board, const Group& g)
{
    const int w = board.faceWidthUnits(g.face);
    const int h = board.faceHeightUnits(g.face);
    // One float per board unit of the whole face, row by row; what the group rectangle does not
    // reach may stay 0.
    std::vector<float> out(static_cast<size_t>(std::max(0, w)) * std::max(0, h), 0.0f);
    const FaceGrid& grid = board.grids[g.face];
    if (out.empty() || grid.isEmpty())
        return out;
    // At factor 1 there is nothing to upscale, so the cells are copied as they are, for the whole
    // face and not just the rectangle.
    if (board.subsampleFactor == 1) {
        const size_t n = std::min(out.size(), static_cast<size_t>(grid.columns()) * grid.rows());
        std::copy(grid.z.get(), grid.z.get() + n, out.begin());
        return out;
    }
    const int x0 = std::max(0, g.x0);
    const int y0 = std::max(0, g.y0);
    const int x1 = std::min(w, g.x1);
    const int y1 = std::min(h, g.y1);
    // The destination starts at the rectangle's first unit and steps by the face width: with w =
    // 100, x0 = 5 and y0 = 2 it starts at 205.
    if (x0 < x1 && y0 < y1)
        board.bilinearUpscaleRegion(g.face, x0, y0, x1, y1, out.data() + static_cast<size_t>(y0) * w + x0, w);
    return out;
}

// emitGroup takes a true answer as leave to use roughingBit, so the test for null must stay here.
// A roughing bit that is the pattern bit itself gives no separate pass.
bool roughingApplies(const Board& board, const Group& g)
{
    return !g.laser && !g.analysis && board.isTarvishFamily() && board.roughingBit &&
           board.roughingBit != board.patternBit() && !board.skipRaster && !board.trajectoryBoard;
}

// Roughing: the relief as the roughing bit can cut it, emitted with pass
// kind 1; the face's z map is put back afterwards. Returns the roughed
// surface for the finishing pass.
std::vector<float> roughingPass(Board& board, const Group& g, int surfaceZ, Timing* timing)
{
    Bit* rough = board.roughingBit;
    qDebug("*** processing roughing pass with bit: %s ***", qPrintable(rough->description.name));
    // Taken before applyBit, since the fit works on the face's own z map and the finishing pass
    // needs the relief as it was.
    board.takeZSnapshot(g.face);
    // With the variable set to 1 the unfitted relief is both emitted and returned as the roughed
    // surface.
    if (qgetenv("HB_SKIP_ROUGH_FIT") == "1")
        qDebug("ROUGH FIT SKIPPED (HB_SKIP_ROUGH_FIT)");
    else
        board.applyBit(g.face, g.x0, g.y0, g.x1, g.y1, rough, Board::BitFit, nullptr, surfaceZ);
    qDebug("ROUGH EMIT surface hash %016llx  region %d,%d %dx%d",
           static_cast<unsigned long long>(surfaceHash(board, g.face, g.x0, g.y0, g.x1, g.y1)), g.x0, g.y0,
           g.x1 - g.x0, g.y1 - g.y0);
    emitPieces(board, g.face, g.x0, g.y0, g.x1, g.y1, rough, surfaceZ, g.fullDepth, 1, nullptr, timing);
    // Must be read before the snapshot goes back, or the finishing pass would get the unroughed
    // relief as its roughed surface.
    std::vector<float> roughed = roughedSurface(board, g);
    FaceGrid& grid = board.grids[g.face];
    // The size test keeps a snapshot that does not match the grid from being copied over it.
    if (!grid.isEmpty() && board.zSnapshot.size() == static_cast<size_t>(grid.columns()) * grid.rows())
        std::copy(board.zSnapshot.begin(), board.zSnapshot.end(), grid.z.get());
    board.clearZSnapshot();
    return roughed;
}

// The members cut with bits of their own: each over its own rectangle, the
// other carvings' cells emptied for the bit and the face put back after.
void individualBits(Board& board, const Group& g, int surfaceZ, Timing* timing)
{
    if (g.laser || g.analysis || board.skipRaster || board.trajectoryBoard)
        return;
    FaceGrid& grid = board.grids[g.face];
    if (grid.isEmpty())
        return;
    const int s = board.resolutionShift;
    const int faceW = board.faceWidthUnits(g.face);
    const int faceH = board.faceHeightUnits(g.face);
    Bit* pb = patternBitOf(board);
    for (Carving* c : g.members) {
        // The current cut goes before the default one. A member with neither, or whose cut has no
        // bit, gets no pass of its own.
        const Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
        Bit* B = cut ? cut->bit : nullptr;
        if (!B)
            continue;
        if (B->description.toolType >= 2) {
            qDebug("carving \"%s\" has individual bit \"%s\", which cannot carve a raster -- using the global bit "
                   "instead",
                   qPrintable(c->name), qPrintable(B->description.name));
            continue;
        }
        // Bits are compared by address, so two bits with equal settings still count as different.
        if (B == pb)
            continue;
        const int rx0 = std::max(0, c->renderX);
        const int ry0 = std::max(0, c->renderY);
        const int rx1 = std::min(faceW, c->renderX + c->renderWidth);
        const int ry1 = std::min(faceH, c->renderY + c->renderHeight);
        if (rx0 >= rx1 || ry0 >= ry1)
            continue;
        const int c0 = rx0 >> s;
        const int r0 = ry0 >> s;
        // Rounds up to whole cells: at shift 2, rx1 = 9 gives (8 >> 2) + 1 = 3, so cells 0 to 2
        // take in unit 8.
        const int c1 = std::min(grid.columns(), ((rx1 - 1) >> s) + 1);
        const int r1 = std::min(grid.rows(), ((ry1 - 1) >> s) + 1);
        if (c0 >= c1 || r0 >= r1)
            continue;

        // The member alone, at the working resolution.
        const size_t cells = static_cast<size_t>(grid.columns()) * grid.rows();
        std::vector<float> alone(cells, 0.0f);
        std::vector<quint16> aloneOwner(cells, 0);
        // The target covers the whole grid from row 0 with the grid's own row length, so one index
        // serves alone, the grid and keptZ below. No stop is set, so the merge runs to its end.
        LayerTarget t;
        t.board = &board;
        t.z = alone.data();
        t.owner = aloneOwner.data();
        t.width = faceW;
        t.endRow = faceH;
        t.factor = board.subsampleFactor;
        t.rowLength = grid.columns();
        t.shift = s;
        LayerMerge::mergeLayer(c, t, c->renderX, c->renderY);

        // The face's cells over the rectangle, to be put back after the pass.
        const int rw = c1 - c0;
        std::vector<float> savedZ(static_cast<size_t>(rw) * (r1 - r0));
        std::vector<quint16> savedOwner(savedZ.size());
        for (int r = r0; r < r1; ++r) {
            const qsizetype at = static_cast<qsizetype>(r) * grid.columns() + c0;
            std::copy(grid.z.get() + at, grid.z.get() + at + rw, savedZ.begin() + (r - r0) * rw);
            std::copy(grid.owner.get() + at, grid.owner.get() + at + rw, savedOwner.begin() + (r - r0) * rw);
        }
        for (int r = r0; r < r1; ++r) {
            for (int col = c0; col < c1; ++col) {
                const qsizetype at = static_cast<qsizetype>(r) * grid.columns() + col;
                // alone serves only as a mask. Where the member has relief the cell keeps the
                // face's merged z, or takes the one in keptZ when the group has it; everywhere
                // else the cell is emptied.
                if (alone[at] != 0) {
                    if (g.keptZ)
                        grid.z[at] = g.keptZ[at];
                } else {
                    grid.z[at] = 0;
                    grid.owner[at] = 0;
                }
            }
        }
        // From here the rectangle holds relief only in this member's cells, so the bit and the
        // splitting both see its neighbours as empty.
        board.applyBit(g.face, rx0, ry0, rx1, ry1, B, Board::BitOptimize, nullptr, surfaceZ);
        // cut cannot be null, since B came from it. The pass is of kind 0 without a roughed
        // surface, even when the group was roughed.
        emitPieces(board, g.face, rx0, ry0, rx1, ry1, B, surfaceZ, cut->fullDepth, 0, nullptr, timing);
        // Put back before the next member, whose rectangle may overlap this one and which would
        // otherwise save and mask a face with holes in it.
        for (int r = r0; r < r1; ++r) {
            const qsizetype at = static_cast<qsizetype>(r) * grid.columns() + c0;
            std::copy(savedZ.begin() + (r - r0) * rw, savedZ.begin() + (r - r0 + 1) * rw, grid.z.get() + at);
            std::copy(savedOwner.begin() + (r - r0) * rw, savedOwner.begin() + (r - r0 + 1) * rw,
                      grid.owner.get() + at);
        }
    }
}

} // namespace

// Works from left to right: skip empty columns, end the strip at a wide enough gap, then trim its
// empty rows. With X0 = 0, X1 = 20 and relief in columns 5 to 9, the strip starts at 4, the gap
// reaches four at column 13, end becomes 10, and the piece has x 4 and width 6.
QList<QRect> split(const Board& board, int face, int X0, int Y0, int X1, int Y1)
{
    QList<QRect> out;
    int x = X0;
    while (x < X1) {
        if (Y1 != Y0) {
            int k = 0;
            while (x + k < X1 && empty(board, face, x + k, 1, Y0, Y1 - Y0))
                ++k;
            if (x + k >= X1)
                break;
            // Steps back one so that the strip starts with an empty column ahead of the relief.
            if (k > 0)
                x = x + k - 1;
        }
        const int xs = x;
        int end = X1 - 1;
        int gap = 0;
        for (int col = xs; col <= X1 - 2; ++col) {
            if (empty(board, face, col, 1, Y0, Y1 - 1 - Y0)) {
                // Gaps of up to three empty columns stay inside the strip; the fourth ends it at
                // the first column of the gap.
                if (++gap == 4) {
                    end = col - 3;
                    break;
                }
            } else {
                gap = 0;
            }
        }
        const int w = end - xs;
        // end is never below xs, so x moves on even when the strip has no width and the loop comes
        // to its end.
        x = end + 1;
        if (w <= 0)
            continue;
        int yt = Y0;
        int steps = 0;
        const int downLimit = Y1 - 1 - Y0;
        while (steps < downLimit && empty(board, face, xs, w, yt, 1)) {
            ++yt;
            ++steps;
        }
        // Keeps one empty row above the relief. A strip found empty all the way down is not
        // stepped back; yt then meets yb, the height is 0 and no piece is added.
        if (steps > 0 && steps < downLimit)
            --yt;
        int yb = Y1 - 1;
        steps = 0;
        // The climb from below goes no further than yt. With rows 0 to 19 and relief in 5 to 9, yt
        // is 4, yb comes back to 10 and the height is 6.
        const int upLimit = std::abs(Y1 - 1 - yt);
        while (steps < upLimit && empty(board, face, xs, w, yb, 1)) {
            --yb;
            ++steps;
        }
        if (steps > 0 && steps < upLimit)
            ++yb;
        const int h = yb - yt;
        if (h > 0)
            out.append(QRect(xs, yt, w, h));
    }
    return out;
}

quint64 surfaceHash(const Board& board, int face, int x0, int y0, int x1, int y1)
{
    quint64 h = 0xcbf29ce484222325ull;
    forEachUnitZ(board, face, x0, y0, x1, y1, [&h](float z) {
        quint32 word;
        std::memcpy(&word, &z, sizeof word);
        // The bits of z are folded in, not its value, so 0 and -0 hash differently and the order
        // of the units matters. An empty rectangle gives the starting value.
        h ^= word;
        h *= 0x100000001b3ull;
    });
    return h;
}

int featherAbove(Board& board, const Group& g)
{
    // Without a margin, or for a laser group, the relief stays untouched and the surface is at 0.
    if (g.margin == 0 || g.laser)
        return 0;
    // z counts sixteenths of a board unit, so dividing by this gives inches.
    const double perInch = 16.0 * board.unitsPerInch();
    float z0 = std::numeric_limits<float>::max();
    float z1 = 0;
    bool any = false;
    forEachUnitZ(board, g.face, g.x0, g.y0, g.x1, g.y1, [&](float z) {
        if (z > 0) {
            z0 = std::min(z0, z);
            z1 = std::max(z1, z);
            any = true;
        }
    });
    if (!any)
        z0 = z1 = 0;
    // The walk visits board units, so at shift 1 each working cell inside the rectangle counts
    // four times.
    long long atShallowest = 0;
    long long nearShallowest = 0;
    // A second walk is needed because the shallowest z is known only after the first.
    if (any)
        forEachUnitZ(board, g.face, g.x0, g.y0, g.x1, g.y1, [&](float z) {
            if (z > 0 && z <= z0)
                ++atShallowest;
            if (z > 0 && z <= z0 + 32)
                ++nearShallowest;
        });
    qDebug("FEATHER-ABOVE plateau: %lld cells at the shallowest z, %lld within 0.004in of it", atShallowest,
           nearShallowest);
    qDebug("FEATHER-ABOVE before: z %.0f..%.0f (%.4f..%.4f in)  allowance %.3f in  width %d",
           static_cast<double>(z0), static_cast<double>(z1), z0 / perInch, z1 / perInch, 0.04, g.margin);

    // The one step that yields the result; the walks before and after it only measure for the log.
    const int surfaceZ = board.featherAboveBoard(g.face, g.x0, g.y0, g.x1, g.y1, g.margin);

    float a0 = std::numeric_limits<float>::max();
    float a1 = 0;
    long long atSurface = 0;
    any = false;
    forEachUnitZ(board, g.face, g.x0, g.y0, g.x1, g.y1, [&](float z) {
        if (z <= 0)
            return;
        a0 = std::min(a0, z);
        a1 = std::max(a1, z);
        any = true;
        // z grows with depth, so a smaller or equal z lies at or above the surface.
        if (z <= surfaceZ)
            ++atSurface;
    });
    if (!any)
        a0 = a1 = 0;
    qDebug("FEATHER-ABOVE after : z %.0f..%.0f (%.4f..%.4f in)  zSurface %d (%.4f in)  cells at/above surface %lld",
           static_cast<double>(a0), static_cast<double>(a1), a0 / perInch, a1 / perInch, surfaceZ,
           surfaceZ / perInch, atSurface);
    return surfaceZ;
}

void emitGroup(Board& board, const Group& g, int surfaceZ, Timing* timing)
{
    BoardScript* script = board.boardScript();
    if (!script)
        return;
    // Stays empty without a roughing pass; the main pass then gets a null field and kind 0 in
    // place of kind 2.
    std::vector<float> roughed;
    unsigned short passKind = 0;
    if (roughingApplies(board, g)) {
        // The roughing pass counts as a whole, its splitting and emission
        // included.
        QElapsedTimer t;
        t.start();
        // No timing is handed down, or the same time would also be added to splitNs and emitNs.
        roughed = roughingPass(board, g, surfaceZ, nullptr);
        if (timing)
            timing->roughNs += t.nsecsElapsed();
        passKind = 2;
    }
    float* roughedField = roughed.empty() ? nullptr : roughed.data();
    if (g.laser) {
        // The field is owned here and must outlive the carveRaster call that reads it; without a
        // milling relief it is null.
        std::unique_ptr<float[]> field(
            g.millingZ ? board.buildLaserSurfaceField(g.face, g.millingZ, g.x0, g.y0, g.x1 - g.x0 - 1,
                                                      g.y1 - g.y0 - 1)
                       : nullptr);
        board.emitUpscaleBegin(g.face, g.x0, g.y0, g.x1, g.y1);
        QElapsedTimer t;
        t.start();
        // The size is one less than the span, as in split: a group from 0 to 100 gives 99. A laser
        // group is emitted even when skipRaster is set.
        script->carveRaster(&board, g.face, g.x0, g.y0, g.x1 - g.x0 - 1, g.y1 - g.y0 - 1, g.bit, surfaceZ,
                            g.fullDepth, passKind, roughedField, field.get());
        if (timing)
            timing->emitNs += t.nsecsElapsed();
        board.emitUpscaleEnd(g.face);
    } else if (!board.skipRaster) {
        emitPieces(board, g.face, g.x0, g.y0, g.x1, g.y1, g.bit, surfaceZ, g.fullDepth, passKind, roughedField,
                   timing);
    }
    // The buffer covers the whole face, and clear alone would keep its memory while individualBits
    // allocates grids of its own. roughedField must not be used from here on.
    roughed.clear();
    roughed.shrink_to_fit();
    individualBits(board, g, surfaceZ, timing);
}

} // namespace RasterEmission
