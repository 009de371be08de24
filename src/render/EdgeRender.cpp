// The edge faces of a board.
#include "render/EdgeRender.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace EdgeRender {

namespace {

// One face's half of an edge: i runs along the line, j goes inward from it. `back` reverses the
// inward direction because the back's rows run opposite to the front's: on side 0 the front goes
// from index H - 1 to H - 2, the back from 0 to 1.
struct Line {
    const Board* board;
    int face;
    int side;
    int index;
    bool back;

    // The unit cell `j` steps inward from position i of the line; false off the face.
    bool cell(int i, int j, int* x, int* y) const
    {
        const int W = board->faceWidthUnits(0);
        const int H = board->faceHeightUnits(0);
        switch (side) {
        case 0:
            *x = i;
            *y = back ? index + j : index - j;
            break;
        case 1:
            *x = W - 1 - i;
            *y = back ? index - j : index + j;
            break;
        case 2:
            *x = back ? index - j : index + j;
            *y = i;
            break;
        default:
            *x = back ? index + j : index - j;
            *y = H - 1 - i;
            break;
        }
        return *x >= 0 && *y >= 0 && *x < W && *y < H;
    }

    // The height at a unit cell, read at its working cell.
    bool height(int i, int j, float* z) const
    {
        int x = 0, y = 0;
        if (!cell(i, j, &x, &y))
            return false;
        const FaceGrid& g = board->grids[face];
        const int s = board->resolutionShift;
        const int column = x >> s;
        const int row = y >> s;
        // A failed read leaves *z as the caller set it; renderEdge starts its heights at 0, so on
        // an ordinary board such a spot counts as uncarved.
        if (g.isEmpty() || column >= g.columns() || row >= g.rows())
            return false;
        *z = g.z[static_cast<qsizetype>(row) * g.columns() + column];
        return true;
    }
};

} // namespace

void renderEdge(Board& board, int edge, int frontSide, int frontIndex, int backSide, int backIndex)
{
    if (edge < 0 || edge >= Board::FaceCount)
        return;
    FaceGrid& g = board.grids[edge];
    if (g.isEmpty() || g.columns() <= 0)
        return;
    std::fill(g.owner.get(), g.owner.get() + static_cast<qsizetype>(g.columns()) * g.rows(), quint16(0));
    const int s = board.resolutionShift;
    const int u = board.faceDepthUnits(0);
    const Line front{&board, 0, frontSide, frontIndex, false};
    const Line back{&board, 3, backSide, backIndex, true};
    const int rows = g.rows();
    // Rounded up so that a partly covered last cell is still drawn: 10 units at shift 2 give (10 +
    // 3) >> 2 = 3 columns.
    const int columns = std::min(g.columns(), (board.faceWidthUnits(edge) + (1 << s) - 1) >> s);
    // Each edge cell is written at its working cell; unit row k of the
    // thickness is working row k >> shift.
    for (int ci = 0; ci < columns; ++ci) {
        const int i = ci << s;
        auto at = [&](int kr) -> float& { return g.z[static_cast<qsizetype>(kr) * g.columns() + ci]; };
        if (!board.co2Car) {
            float F = 0, B = 0;
            front.height(i, 0, &F);
            back.height(i, 0, &B);
            // Heights are sixteenths of a unit, measured in from each face. With u = 96, F = 160
            // and B = 320, v is 10 and solidEnd 76: rows 0 to 9 and from 76 on are open (-1),
            // those between solid (0). A negative F opens the whole column.
            const float v = std::min(F / 16, static_cast<float>(u));
            const float solidEnd = u - std::min(static_cast<float>(u), B / 16);
            for (int kr = 0; kr < rows; ++kr) {
                const int k = kr << s;
                if (v < 0 || k < v)
                    at(kr) = -1;
                else if (k < solidEnd)
                    at(kr) = 0;
                else
                    at(kr) = -1;
            }
            continue;
        }
        // CO2 car: march inward until every row is decided.
        std::vector<float> value(rows, -2);
        int top = u;
        int bottom = -1;
        bool anyDecided = false;
        for (int j = 0; j < 128; ++j) {
            float Fz = 0, Bz = 0;
            if (!front.height(i, j, &Fz) || !back.height(i, j, &Bz))
                break; // the far side of the face
            const bool allDecided = std::none_of(value.begin(), value.end(), [](float v) { return v == -2; });
            if (j > 0 && allDecided)
                break;
            const float E = Fz / 16;
            const float Fp = u - Bz / 16;
            const bool open = Fz < 0 || Bz < 0;
            for (int kr = 0; kr < rows; ++kr) {
                const int k = kr << s;
                float& cell = value[kr];
                if (j > 0 && cell != -2)
                    continue;
                // Nothing is solid at this step. Until some row has met material the march just
                // goes on; after that a gap turns the rows still waiting into open ones.
                if (open || E >= Fp) {
                    if (j > 0 && anyDecided)
                        cell = -1;
                    continue;
                }
                // A row outside the band is given up once the cut on its side reaches past the
                // band's edge: with top = 40 and E = 50, row 30 becomes -1, so material further in
                // can't be assigned to it later.
                if ((k < top && E > top) || (k > bottom && Fp < bottom)) {
                    cell = -1;
                    continue;
                }
                if (E <= k && k <= Fp) {
                    const float here = 16.0f * j;
                    const bool aboveTop = top < u && k == top - (1 << s);
                    const bool belowBottom = bottom >= 0 && k == bottom + (1 << s);
                    const float neighbour = aboveTop ? value[std::min(rows - 1, kr + 1)]
                                            : belowBottom ? value[std::max(0, kr - 1)]
                                                          : 0;
                    // Distances are multiples of 16, so a row next to the band joins it only if
                    // that neighbour was settled in this same step: 48 beside 48 stays, 64 beside
                    // 48 differs by 16 and turns to -1.
                    if ((aboveTop || belowBottom) && here - neighbour >= 5) {
                        cell = -1;
                        continue;
                    }
                    cell = here;
                    anyDecided = true;
                    top = std::min(top, k);
                    bottom = std::max(bottom, k);
                }
            }
        }
        // Rows still undecided at the end of the march (or at the far side
        // of the face) have no material within reach.
        for (int kr = 0; kr < rows; ++kr)
            at(kr) = value[kr] == -2 ? -1 : value[kr];
    }
}

// Reads the front and back grids, so both must be finished first. With the back's rows reversed,
// edge 1 pairs front row 0 with back row H - 1, and edges 2 and 5 pair a walk from row 0 with one
// from the last row.
void renderEdges(Board& board)
{
    const int W = board.faceWidthUnits(0);
    const int H = board.faceHeightUnits(0);
    renderEdge(board, 1, 1, 0, 1, H - 1);
    renderEdge(board, 4, 0, H - 1, 0, 0);
    renderEdge(board, 2, 2, 0, 3, 0);
    renderEdge(board, 5, 3, W - 1, 2, W - 1);
}

void extrudeLine(Board& board, int side, int index, int value)
{
    FaceGrid& g = board.grids[0];
    if (g.isEmpty())
        return;
    const int W = board.faceWidthUnits(0);
    const int H = board.faceHeightUnits(0);
    const int s = board.resolutionShift;
    // z grows with depth, so raising cuts deeper. A cell already at the value or beyond keeps its
    // height and its owner.
    auto raise = [&](int column, int row) {
        if (column >= g.columns() || row >= g.rows())
            return;
        const qsizetype i = static_cast<qsizetype>(row) * g.columns() + column;
        if (g.z[i] < value) {
            g.z[i] = static_cast<float>(value);
            g.owner[i] = 0;
        }
    };
    // The line is given in units; it is walked along the working grid.
    if (side == 1 || side == 4) {
        const int x = side == 1 ? W - 1 - index : index;
        if (x < 0 || x >= W)
            return;
        for (int row = 0; row < g.rows(); ++row)
            raise(x >> s, row);
    } else {
        const int y = side == 5 ? H - 1 - index : index;
        if (y < 0 || y >= H)
            return;
        for (int column = 0; column < g.columns(); ++column)
            raise(column, y >> s);
    }
}

void renderSurface(Board& board, int face)
{
    if (face < 0 || face >= Board::FaceCount)
        return;
    for (Carving* c : std::as_const(board.renderLists[face])) {
        if (c->hidden || !c->cutOut || !c->canCut())
            continue;
        const PathList paths = c->paths(16);
        for (int p = 0; p < paths.count(); ++p) {
            const Path* path = paths.at(p);
            if (!path || path->isEmpty())
                continue;
            int column = INT_MIN;
            int lowest = 0;
            // Points are cut down to whole units and gathered while they stay in one column:
            // (5,10), (5,14), (6,12) raise column 5 to 16 x 14 = 224 and column 6 to 192. A path
            // that returns to a column starts a new run, and extrudeLine keeps the larger value.
            for (const Path::GridPoint& point : path->gridPoints()) {
                const int x = static_cast<int>(point.x / path->scale());
                const int y = static_cast<int>(point.y / path->scale());
                if (x != column) {
                    if (column != INT_MIN)
                        extrudeLine(board, 4, column, 16 * lowest);
                    column = x;
                    lowest = y;
                } else {
                    lowest = std::max(lowest, y);
                }
            }
            // The last run has no following column to trigger it, so it is written here; INT_MIN
            // means no point was seen.
            if (column != INT_MIN)
                extrudeLine(board, 4, column, 16 * lowest);
        }
    }
}

} // namespace EdgeRender
