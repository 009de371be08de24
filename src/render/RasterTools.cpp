// The primitive cuts into a face's maps.
#include "render/RasterTools.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"
#include "geometry/Rounding.h"
#include "paths/SmPath.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace RasterTools {

namespace {

// A cell of a face addressed by board units; null outside the face.
struct Cell {
    // Both pointers are set together or both null, so testing z is enough.
    float* z = nullptr;
    quint16* owner = nullptr;
};

// The face's size and the grid's are checked separately, since the face may have units beyond the
// last working cell. With a shift of 2, units 4 to 7 share column 1.
Cell cellAt(Board& board, int face, int x, int y)
{
    if (face < 0 || face >= Board::FaceCount || x < 0 || y < 0 || x >= board.faceWidthUnits(face) ||
        y >= board.faceHeightUnits(face))
        return {};
    FaceGrid& g = board.grids[face];
    const int s = board.resolutionShift;
    const int column = x >> s;
    const int row = y >> s;
    if (g.isEmpty() || column >= g.columns() || row >= g.rows())
        return {};
    const qsizetype i = static_cast<qsizetype>(row) * g.columns() + column;
    return {g.z.get() + i, g.owner.get() + i};
}

// The cell as a depth comparison reads it: a through cell (-1) is 65535.
int unsignedReading(float z)
{
    // The fraction is dropped first, so 100.9 reads as 100. Since -1 reads as the largest 16-bit
    // value, deepen leaves a through cell as it is.
    return static_cast<quint16>(static_cast<int>(z));
}

// Keeps the deeper of the cell and u, so overlapping cuts reach the same depth in either order. On
// a tie the earlier owner stays: a cell at 100 ignores u = 100 and takes 101. A null cell, or a u
// of 0 or less, writes nothing.
void deepen(Cell cell, int u, int owner)
{
    if (cell.z && u > 0 && unsignedReading(*cell.z) < u) {
        *cell.z = static_cast<float>(u);
        *cell.owner = static_cast<quint16>(owner);
    }
}

// A negative Z fills the cell back up instead of cutting: -32 turns 50 into 18, and turns 20 into
// -12, which is held at 0 and gives up its owner.
void pointRout(Cell cell, float Z, int owner, bool negative)
{
    if (!cell.z)
        return;
    if (Z > *cell.z) {
        *cell.z = Z;
        *cell.owner = static_cast<quint16>(owner);
    } else if (negative) {
        *cell.z += Z;
        if (*cell.z < 0) {
            *cell.z = 0;
            *cell.owner = 0;
        }
    }
}

// The cells a stamp around a unit may write, with cellAt's bounds taken once
// for the whole stamp instead of at each of its cells: the units of the face
// whose working cell exists. A stamp is (2R+1)^2 cells at every step of a
// path, most of a compile's and a render's time.
struct FaceCells {
    float* z = nullptr;
    quint16* owner = nullptr;
    int columns = 0;
    int shift = 0;
    int width = 0;  // units across that have a cell
    int height = 0; // units down that have a cell

    // For a face out of range or an empty grid the pointers stay null, and empty() tells the
    // caller to stop.
    FaceCells(Board& board, int face)
    {
        if (face < 0 || face >= Board::FaceCount)
            return;
        FaceGrid& g = board.grids[face];
        if (g.isEmpty())
            return;
        z = g.z.get();
        owner = g.owner.get();
        columns = g.columns();
        shift = board.resolutionShift;
        // The smaller of the face and the stretch its cells cover: 1001 units over 250 columns at
        // a shift of 2 give 1000. Inside these limits at() needs no check of its own. The shift is
        // done in 64 bits so that it cannot overflow.
        width = int(std::min<qint64>(board.faceWidthUnits(face), qint64(g.columns()) << shift));
        height = int(std::min<qint64>(board.faceHeightUnits(face), qint64(g.rows()) << shift));
    }
    bool empty() const { return !z || width <= 0 || height <= 0; }
    // The offset of the cell of a unit inside the face.
    qsizetype at(int x, int y) const { return qsizetype(y >> shift) * columns + (x >> shift); }
};

bool fastBitScan()
{
    // Read once, at the first call; later changes of the environment have no effect. Only the
    // exact value 1 turns it on.
    static const bool on = qgetenv("HB_FAST_BITSCAN") == "1";
    return on;
}

} // namespace

// Depth is scaled by 16 to match the bit's data. A profile value P cuts to Z - P + 1, so for depth
// 10 (Z = 160) P = 1 reaches 160, P = 41 reaches 120, and P = 161 or more cuts nothing. Without a
// bit a single cell is changed, and a negative depth then raises it.
void rout(Board& board, int x, int y, int depth, int owner, Bit* bit, int face)
{
    const int Z = 16 * depth;
    if (!bit) {
        board.keepSnapshotOf(face, x, y, x, y);
        pointRout(cellAt(board, face, x, y), static_cast<float>(Z), owner, depth < 0);
        return;
    }
    // Stays -1 unless getData reports a radius, and the test below then gives up.
    int R = -1;
    const float* data = bit->getData(board.unitsPerInch(), &R, 16);
    if (!data || R < 0)
        return;
    // The snapshot has to come before the first write, and after getData because its rectangle
    // needs the radius.
    board.keepSnapshotOf(face, x - R, y - R, x + R, y + R);
    const FaceCells cells(board, face);
    if (cells.empty())
        return;
    const int side = 2 * R + 1;
    // The stamp's offsets whose units lie on the face, in the same order.
    const int i0 = std::max(-R, -y), i1 = std::min(R, cells.height - 1 - y);
    // For x = 3 and R = 10 the offsets start at -3. A stamp wholly off the face gets a start above
    // its end, so the loop does not run.
    const int j0 = std::max(-R, -x), j1 = std::min(R, cells.width - 1 - x);
    for (int i = i0; i <= i1; ++i) {
        // Points at the middle of the stamp's row, which is why negative j are valid down to -R.
        const float* stamp = data + (i + R) * side + R;
        for (int j = j0; j <= j1; ++j) {
            const float P = stamp[j];
            // A zero marks a place the bit does not cover, not a depth of zero.
            if (P == 0)
                continue;
            const qsizetype k = cells.at(x + j, y + i);
            deepen({cells.z + k, cells.owner + k}, static_cast<int>(Z - P + 1), owner);
        }
    }
}

// Takes a depth already in sixteenths, where rout multiplies by 16 itself, and visits one unit in
// every M per direction to save time on a subsampled face. Depths keep their fraction here, while
// rout truncates them.
void routScaled(Board& board, int x, int y, int zDepth, int owner, Bit* bit, int face)
{
    if (!bit) {
        board.keepSnapshotOf(face, x, y, x, y);
        pointRout(cellAt(board, face, x, y), static_cast<float>(zDepth), owner, zDepth < 0);
        return;
    }
    const int M = std::max(1, board.subsampleFactor);
    int R = -1;
    const float* data = bit->getData(board.unitsPerInch(), &R, 16);
    if (!data || R < 0)
        return;
    board.keepSnapshotOf(face, x - R, y - R, x + R, y + R);
    // The largest multiple of M within the radius, so that steps from the stamp's corner land on
    // its axis: R = 10 and M = 4 give 8.
    int n = R - R % M;
    if (M == 1 && fastBitScan()) {
        // Only the rings the rout is deep enough to reach.
        const QList<float>& rings = bit->ringMinimum();
        // The scan runs through all rings without stopping at one out of reach, so a profile that
        // is lowest away from its axis still works. For zDepth = 50 and ring minima 1, 20 and 60
        // the results are 50, 31 and -9, so n becomes 1. If no ring is reached, nothing is cut.
        n = -1;
        for (int k = 0; k < rings.size() && k <= R; ++k)
            if (zDepth - rings[k] + 1 > 0)
                n = k;
        if (n < 0)
            return;
    }
    const int side = 2 * R + 1;
    const int W = board.faceWidthUnits(face);
    const int H = board.faceHeightUnits(face);
    const int r0 = std::max(0, y - n), r1 = std::min(H - 1, y + n);
    const int c0 = std::max(0, x - n), c1 = std::min(W - 1, x + n);
    const FaceCells cells(board, face);
    if (cells.empty())
        return;
    // The steps stay where the face's edge puts them; those past the last
    // working cell write nothing.
    const int rowEnd = std::min(r1, cells.height - 1), columnEnd = std::min(c1, cells.width - 1);
    for (int row = r0; row <= rowEnd; row += M) {
        // Folds the constant part of the index, so that adding the face column gives the stamp
        // column, column - x + R.
        const int stampRow = (row - y + R) * side + R - x;
        for (int column = c0; column <= columnEnd; column += M) {
            const float P = data[stampRow + column];
            if (P == 0)
                continue;
            const float u = zDepth - P + 1;
            const qsizetype k = cells.at(column, row);
            if (u > 0 && u > cells.z[k]) {
                cells.z[k] = u;
                cells.owner[k] = static_cast<quint16>(owner);
            }
        }
    }
}

// Cuts the bit's profile along one edge of face 0, over positions first up to but not including
// end. Edges 1 and 4 are the first and last row, 2 and 5 the first and last column; other values
// cut nothing. The bit's axis runs inset units inside the edge.
void edgeRout(Board& board, int first, int end, int depth, Bit* bit, int edge, int inset, int owner)
{
    if (!bit)
        return;
    board.keepWholeSnapshot();
    int R = -1;
    const float* data = bit->getData(board.unitsPerInch(), &R, 16);
    if (!data || R < 0)
        return;
    const int Z = 16 * depth;
    // The fillet depth in the same sixteenths as Z, rounded to the nearest; it makes the whole
    // profile shallower by F.
    const int F = static_cast<int>(bit->filletDepth() * board.unitsPerInch() * 16 + 0.5);
    const int side = 2 * R + 1;
    const int c = R * side + R;
    const int W = board.faceWidthUnits(0);
    const int H = board.faceHeightUnits(0);
    const bool alongWidth = edge == 1 || edge == 4;
    if (!alongWidth && edge != 2 && edge != 5)
        return;
    const int length = alongWidth ? W : H;
    const int across = alongWidth ? H : W;
    for (int p = std::max(0, first); p < std::min(end, length); ++p) {
        for (int k = 0; k < across; ++k) {
            // k counts inward from the edge. With R = 10 and inset = 4, the edge itself lies 4
            // before the axis, k = 4 is on the axis and k = 13 is the last cell cut.
            const int j = c - inset + k;
            if (j >= c + R)
                break;
            int x = 0, y = 0;
            switch (edge) {
            case 1: x = p; y = k; break;
            case 4: x = p; y = H - 1 - k; break;
            case 2: x = k; y = p; break;
            default: x = W - 1 - k; y = p; break;
            }
            // The profile is the cross-section's row through the axis; an
            // inset beyond the bit's radius puts the first cells outside it.
            if (j < c - R)
                continue;
            const float P = data[j];
            if (P == 0)
                continue;
            deepen(cellAt(board, 0, x, y), static_cast<int>(Z - P - F + 1), owner);
        }
    }
}

// A flat-bottomed disc with no bit profile. The radius is inclusive and a radius of 0 cuts one
// unit; with 2, the offset (2, 0) is in and (2, 1) is out. Units off the face give null cells,
// which deepen ignores.
void drill(Board& board, int x, int y, int depth, int radius, int owner, int face)
{
    board.keepSnapshotOf(face, x - radius, y - radius, x + radius, y + radius);
    const int Z = 16 * depth;
    for (int i = y - radius; i <= y + radius; ++i)
        for (int j = x - radius; j <= x + radius; ++j)
            if (radius * radius - (i - y) * (i - y) >= (j - x) * (j - x))
                deepen(cellAt(board, face, j, i), Z, owner);
}

void keyhole(Board& board, int x1, int y1, Bit* entryBit, int x2, int y2, Bit* slotBit, int depth, int owner,
             int face)
{
    // Half the entry bit's width in whole units. Without an entry bit the hole is one unit.
    const int h = entryBit ? static_cast<int>(board.unitsPerInch() * entryBit->width() * 0.5) : 0;
    drill(board, x1, y1, depth, h, owner, face);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L <= 0)
        return;
    // One rout per unit of length, the end point excluded: a slot of length 10 is cut at t = 0 to
    // 9. When both points coincide, only the entry hole is made.
    for (int t = 0; t < L; ++t)
        rout(board, static_cast<int>(x1 + t * dx / L), static_cast<int>(y1 + t * dy / L), depth, owner, slotBit, face);
}

// Cuts the part inside or outside the carving's outline right through the board. A mask splits the
// work in two passes: with applyMask off the cells are only marked, with it on only marked cells
// are cut. Without a mask they are cut directly. The mask needs one byte per grid cell of the
// carving's face.
void hidePiece(Board& board, Carving* carving, bool inside, unsigned char* mask, bool applyMask)
{
    board.keepWholeSnapshot();
    if (!carving)
        return;
    const int f = carving->face();
    if (f < 0 || f >= Board::FaceCount)
        return;
    // Declared out here because outline may point to it until the end of the function.
    Path converted(1);
    const Path* outline = carving->currentCut ? carving->closedPath(0) : nullptr;
    if (!outline || outline->isEmpty()) {
        SmPath* smooth = carving->getSmPath();
        if (!smooth)
            return;
        smooth->convertToOld(&converted);
        outline = &converted;
    }
    if (outline->isEmpty())
        return;
    const int W = board.faceWidthUnits(f);
    const int H = board.faceHeightUnits(f);
    // The outline's bounding box, held to the face. If nothing of it remains, no cell is changed,
    // even when the outside was to go.
    const int left = std::clamp(TykMath::roundHalfAway(outline->minX()), 0, W);
    const int right = std::clamp(TykMath::roundHalfAway(outline->maxX()), 0, W);
    const int top = std::clamp(TykMath::roundHalfAway(outline->minY()), 0, H);
    const int bottom = std::clamp(TykMath::roundHalfAway(outline->maxY()), 0, H);
    const int bw = right - left;
    const int bh = bottom - top;
    if (bw <= 0 || bh <= 0)
        return;
    // Marks per unit of the box, where a nonzero value means the outline passes there and an odd
    // one flips the inside state along the row.
    std::vector<unsigned short> crossings(static_cast<size_t>(bw) * bh, 0);
    outline->crossHoriz(crossings.data(), left, top, bw, bh);

    // An open outline whose ends lie beyond two opposite edges cuts the face in two.
    bool across = false, down = false;
    // The first path of the carving: the converted smooth path stands in
    // for a carving whose outline came from it.
    const Path* first = outline == &converted || carving->pathList.count() == 0 ? outline : carving->pathList.at(0);
    if (!(carving->closed || carving->autoClose || outline->isClosed()) && first && !first->isEmpty()) {
        // The end points are divided by the path's scale before they are compared with the face's
        // size in units.
        const double s = first->scale();
        const double x0 = first->startX() / s, y0 = first->startY() / s;
        const double x1 = first->currentX() / s, y1 = first->currentY() / s;
        // On a face 100 wide, ends at x = -5 and 105 qualify, provided the box stays clear of the
        // first and last row. The order of the ends does not matter.
        across = top >= 1 && bottom < H && ((x0 <= 0 && x1 >= W) || (x1 <= 0 && x0 >= W));
        down = !across && left >= 1 && right < W && ((y0 <= 0 && y1 >= H) || (y1 <= 0 && y0 >= H));
    }
    // Removing the inside needs only the box, removing the outside the whole face. For an outline
    // that cuts the face in two, the inside reaches back to row or column 0 and the outside on to
    // the far edge.
    int r0 = inside ? top : 0, r1 = inside ? bottom : H;
    int c0 = inside ? left : 0, c1 = inside ? right : W;
    if (across) {
        r0 = inside ? 0 : top;
        r1 = inside ? bottom : H;
        c0 = 0;
        c1 = W;
    } else if (down) {
        c0 = inside ? 0 : left;
        c1 = inside ? right : W;
        r0 = 0;
        r1 = H;
    }
    // Face 0 is paired with face 3, and the other faces with face 0.
    const int opposite = f == 0 ? 3 : 0;
    const int s = board.resolutionShift;
    FaceGrid& g = board.grids[f];
    if (g.isEmpty())
        return;
    const int id = carving->renderId;
    for (int y = r0; y < r1; ++y) {
        // The state starts anew on each row, as the crossings are counted from the box's left
        // side.
        int parity = 0;
        for (int x = c0; x < c1; ++x) {
            bool take;
            const bool inGrid = x >= left && x < right && y >= top && y < bottom;
            const unsigned short mark = inGrid ? crossings[static_cast<size_t>(y - top) * bw + (x - left)] : 0;
            if (inGrid && mark) {
                // With marks of 1 at x = 10 and 20, units 11 to 19 are inside. Units 10 and 20 go
                // with them, and stay when the outside is removed.
                parity ^= mark & 1;
                take = inside; // the outline belongs to the inside
            } else {
                // Beyond the box a closed outline is outside. For one that cuts the face in two,
                // the state equals the requested side, so the rest of the range is taken.
                const bool state = inGrid ? parity != 0 : ((across || down) && inside);
                take = state == inside;
            }
            if (!take)
                continue;
            const int column = x >> s;
            const int row = y >> s;
            if (column >= g.columns() || row >= g.rows())
                continue;
            const qsizetype k = static_cast<qsizetype>(row) * g.columns() + column;
            // The marking pass writes to the mask alone. Where several units share a cell, one
            // taken unit is enough to mark it.
            if (mask && !applyMask) {
                mask[k] = 5;
                continue;
            }
            if (mask && mask[k] != 5)
                continue;
            g.z[k] = -1;
            g.owner[k] = static_cast<quint16>(id);
            // The same hole on the paired face, with rows mirrored and columns kept. Its owner is
            // left unchanged.
            Cell other = cellAt(board, opposite, x, H - 1 - y);
            if (other.z)
                *other.z = -1;
        }
    }
}

} // namespace RasterTools
