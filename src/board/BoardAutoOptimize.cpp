// Auto Optimize: the three carving properties a user would otherwise tune by
// hand, set from what the last render left in the face maps.
#include "board/Board.h"

#include "board/BoardRenderService.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Undo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A pattern without a body counts as raster. Callers that need a real body, such as the decorated
// case in relief(), have to test for it themselves.
bool rasterBodied(const Pattern& p)
{
    return !p.body || p.body->renderMode == Pattern::Raster;
}

// Carvings whose relief the bit optimisation works on.
bool reliefLike(const Carving* c)
{
    // The tab profile test depends on the order of the enum: TabWedge and the values after it
    // count as relief.
    return (c->carvingType() == Carving::PatternCarving && rasterBodied(c->pattern)) || c->region
           || (c->decorated && rasterBodied(c->pattern)) || c->trajectory || c->tabProfile() >= Carving::TabWedge;
}

// Carvings with a relief of their own: these can be feathered and drafted.
bool relief(const Carving* c)
{
    return (c->carvingType() == Carving::PatternCarving && rasterBodied(c->pattern)) || c->region
           || (c->decorated && c->pattern.body && c->pattern.body->renderMode == Pattern::Raster);
}

// The working cells under a carving's raster rectangle, clipped to the grid.
struct CellRange {
    // Half-open ranges: r1 and c1 are one past the last cell.
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    bool empty() const { return r1 <= r0 || c1 <= c0; }
};

// Shifting turns board units into cells. With shift 3, renderX 20 and renderWidth 30, c0 is 2 and
// c1 is 7, so columns 2 to 6 are visited. Rectangles reaching over the face are clipped to the
// grid.
CellRange cellsUnder(const Carving* c, int shift, int columns, int rows)
{
    CellRange range;
    range.r0 = std::max(0, c->renderY >> shift);
    range.r1 = std::min(rows, ((c->renderY + c->renderHeight) >> shift) + 1);
    range.c0 = std::max(0, c->renderX >> shift);
    range.c1 = std::min(columns, ((c->renderX + c->renderWidth) >> shift) + 1);
    return range;
}

} // namespace

// Gathers the selected carvings first, then changes them inside one undo checkpoint. Returns how
// many carvings changed.
int Board::autoOptimize(Face face)
{
    if (face < 0 || face >= FaceCount || _faceWidth[face] < 1 || _faceHeight[face] < 1)
        return 0;
    QList<Carving*> carvings;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        carvings.append(static_cast<Carving*>(n));
    if (carvings.isEmpty())
        return 0;
    Undo* history = _undoHistory;
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    const int changed = autoOptimizeCarvings(carvings, face);
    // Nothing was changed, so the checkpoint is taken back and the user does not get an undo step
    // without effect.
    if (changed == 0 && history && mark)
        history->undo(mark, true);
    return changed;
}

// Counts carvings, not properties: one that gets both a new optimisation level and a draft adds 1.
int Board::autoOptimizeCarvings(const QList<Carving*>& carvings, Face face)
{
    if (carvings.isEmpty() || face < 0 || face >= FaceCount || _faceWidth[face] < 1 || _faceHeight[face] < 1)
        return 0;
    // Possible surroundings are taken from the whole face, not just from the carvings being
    // optimised. Those without a rendered size are left out.
    QList<Carving*> rasters;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        const bool raster = (c->carvingType() == Carving::PatternCarving && rasterBodied(c->pattern)) || c->region;
        if (raster && c->renderWidth > 0 && c->renderHeight > 0)
            rasters.append(c);
    }
    int count = 0;
    for (Carving* c : carvings) {
        if (!c)
            continue;
        bool changed = false;
        if (reliefLike(c) && c->optLevel != 100)
            changed = c->setOptLevel(100);
        // Feathering is dropped when the carving lies within another raster. One such raster is
        // enough, so the search ends there.
        if (relief(c) && c->feather != 0) {
            for (Carving* r : std::as_const(rasters)) {
                if (r != c && carvingInsideRaster(c, r, face)) {
                    c->setFeather(0);
                    changed = true;
                    break;
                }
            }
        }
        // A draft that is already set is kept.
        if (relief(c) && c->draft == 0 && carvingHasVerticalWall(c, face)) {
            c->setDraft(1);
            changed = true;
        }
        if (changed)
            ++count;
    }
    return count;
}

// Compares rectangles first, as that is cheap, and then merges the raster alone into scratch
// buffers to see whether it really has cells beneath the carving.
bool Board::carvingInsideRaster(Carving* c, Carving* raster, Face face)
{
    if (!c || !raster || face < 0 || face >= FaceCount || c->renderId < 1)
        return false;
    if (raster->renderX > c->renderX || raster->renderY > c->renderY
        || raster->renderX + raster->renderWidth < c->renderX + c->renderWidth
        || raster->renderY + raster->renderHeight < c->renderY + c->renderHeight)
        return false;
    const FaceGrid& g = grids[face];
    if (g.isEmpty())
        return false;
    const int s = resolutionShift;
    // Rounds up so that a partly covered last cell is included: 1001 units at shift 3 give 126
    // columns.
    const int columns = (_faceWidth[face] + (1 << s) - 1) >> s;
    const int rows = (_faceHeight[face] + (1 << s) - 1) >> s;
    const size_t cells = size_t(columns) * size_t(rows);
    // The buffers start at zero. Without a render service each counted cell is therefore outside,
    // and the answer is false.
    std::vector<float> z(cells, 0.0f);
    std::vector<unsigned short> owner(cells, 0);
    if (BoardRenderService* service = BoardRenderService::instance())
        service->mergeAlone(this, raster, face, z.data(), owner.data());
    // The scratch buffers and the face grid may differ in size, so the range is limited to both
    // and each is indexed with its own column count.
    const CellRange range = cellsUnder(c, s, std::min(columns, g.columns()), std::min(rows, g.rows()));
    qint64 counted = 0;
    qint64 outside = 0;
    for (int r = range.r0; r < range.r1; ++r)
        for (int col = range.c0; col < range.c1; ++col) {
            if (g.owner[qsizetype(r) * g.columns() + col] != c->renderId)
                continue;
            ++counted;
            if (owner[size_t(r) * columns + col] == 0)
                ++outside;
        }
    // Fewer than 2 percent may lie outside: 1 of 100 cells passes, 2 of 100 do not. A carving that
    // owns no cell is not inside.
    return counted > 0 && double(outside) / double(counted) < 0.02;
}

bool Board::carvingHasVerticalWall(Carving* c, Face face) const
{
    if (!c || face < 0 || face >= FaceCount || c->renderId < 1)
        return false;
    const FaceGrid& g = grids[face];
    if (g.isEmpty())
        return false;
    const int s = resolutionShift;
    const int columns = g.columns();
    const int rows = g.rows();
    const CellRange range = cellsUnder(c, s, columns, rows);
    if (range.empty())
        return false;
    // The number of steep steps needed grows with the carving: 800 by 400 units at shift 2 gives
    // 300 / 20 = 15. Small carvings need 6.
    const int need = std::max(6, ((c->renderWidth + c->renderHeight) >> s) / 20);
    // The limit scales with the cell size, so it stands for the same slope at each resolution.
    const double step = double(1 << s) * 59.68;
    auto zAt = [&](int r, int col) { return double(g.z[qsizetype(r) * columns + col]); };
    int count = 0;
    for (int r = range.r0; r < range.r1; ++r)
        for (int col = range.c0; col < range.c1; ++col) {
            if (g.owner[qsizetype(r) * columns + col] != c->renderId)
                continue;
            const double here = zAt(r, col);
            // The neighbour's owner is not checked, so a drop to another carving or to the bare
            // board counts too. One cell can add up to four steps.
            const int neighbours[4][2] = {{r, col + 1}, {r, col - 1}, {r + 1, col}, {r - 1, col}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[0] >= rows || n[1] < 0 || n[1] >= columns)
                    continue;
                if (std::abs(zAt(n[0], n[1]) - here) > step && ++count >= need)
                    return true;
            }
        }
    return false;
}
