// Make pattern: the first selected group is rendered alone into its face,
// the heights it left are cut out with a margin of one cell and offered to
// the pattern library. The face keeps the group's relief until the next
// render rebuilds it.
#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingShapeOps.h"
#include "carving/Cut.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "core/TargetNames.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"
#include "patterns/Pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// Hook that makePattern calls, when set, after the decorations are prepared and before the cuts.
BoardCarving::GroupRenderer BoardCarving::groupRenderer;

// Walks nested groups recursively and stores a ready pattern in the render fields of each
// decorated or trajectory carving. Other carvings keep the render fields they had.
void Board::renderDecorations(CarvingGroup* group)
{
    if (!group)
        return;
    CarvingShapeOps* ops = CarvingShapeOps::instance();
    for (CarvingNode* node : std::as_const(group->children)) {
        if (node->type == CarvingNode::GroupNodeType) {
            renderDecorations(static_cast<CarvingGroup*>(node));
            continue;
        }
        auto* c = static_cast<Carving*>(node);
        int x = 0, y = 0;
        if (c->decorated)
            c->renderPattern = c->transformedPlaced(&x, &y);
        else if (c->trajectory && ops)
            c->renderPattern = ops->trajectoryPattern(c->trajectory, &x, &y);
        else
            continue;
        c->renderX = x;
        c->renderY = y;
        // A pattern without a body gets size 0 by 0, as its width and height are not asked for.
        c->renderWidth = c->renderPattern.body ? c->renderPattern.width() : 0;
        c->renderHeight = c->renderPattern.body ? c->renderPattern.height() : 0;
        // A carving's current cut wins over its default one. The depth loses its fraction, so 12.9
        // is stored as 12, and without either cut it is 0.
        const Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
        c->renderDepth = cut ? int(std::trunc(double(cut->depth))) : 0;
    }
}

namespace {

// The face's first selected group, looking at faces 0 to 5 in order.
CarvingGroup* firstSelectedGroup(const Board& board, int* face)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board.rootList(f),
                               CarvingNodeIterator::GroupsOnly | CarvingNodeIterator::SelectedOnly);
        // The face number is written on a hit only; when null is returned the caller's value
        // stands.
        if (CarvingNode* n = it.toFirst()) {
            *face = f;
            return static_cast<CarvingGroup*>(n);
        }
    }
    return nullptr;
}

// The columns and rows the group covers, in board units (inclusive).
QRect groupExtent(CarvingGroup* group)
{
    const QList<Carving*> leaves = group->leafCarvings();
    // An empty QRect runs from 0 to -1, so patternWindow computes a width of 0 from it and rejects
    // the group.
    if (leaves.isEmpty())
        return QRect();
    Dim x, y, w, h;
    Carving::dimensions(leaves, &x, &y, &w, &h);
    // Rounds outwards to whole units, then turns the exclusive far edge into an inclusive one: x
    // 2.5 with width 4 ends at 6.5 and gives columns 2 to 6, while x 2 with width 4 gives 2 to 5.
    const int x0 = int(std::floor(double(x)));
    const int y0 = int(std::floor(double(y)));
    const int x1 = int(std::ceil(double(x) + double(w))) - 1;
    const int y1 = int(std::ceil(double(y) + double(h))) - 1;
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The heights of the group's carvings that cut rather than merge a relief,
// and the routes of its vector groups, over a snapshot of the merged face.
void cutIntoFace(Board* board, int face, CarvingGroup* group)
{
    FaceGrid& grid = board->grids[face];
    const qsizetype cells = qsizetype(grid.columns()) * grid.rows();
    // Conforming routes take their lift from this copy, so it has to be made before the first cut;
    // reading the live grid would let one cut change the height the next one follows.
    board->zSnapshot.assign(grid.z.get(), grid.z.get() + cells);
    board->zSnapshotFace = face;
    board->floorBlocks.clear();

    const bool older = board->machineTarget == QLatin1String(klmTargetName);
    const int scale = 32;
    CarvingNodeIterator it(group->children, CarvingNodeIterator::All);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        if (auto* vg = dynamic_cast<CarvingVectorGroup*>(n)) {
            CarvingVectorGroupData* data = vg->vectorGroupData;
            if (!data || data->hidden)
                continue;
            QList<unsigned short> regions = data->cutRegions();
            // Sorted so that regions are cut by ascending id, whatever order cutRegions delivers
            // them in.
            std::sort(regions.begin(), regions.end());
            for (unsigned short id : regions) {
                // In each region the boundary is routed before the pockets, each with its own bit.
                // A disabled boundary yields an empty list and the loop below does nothing.
                const PathList boundary =
                    data->boundaryEnabled ? data->regionPaths(id, scale, older) : PathList();
                for (int i = 0; i < boundary.count(); ++i)
                    if (const Path* p = boundary.at(i))
                        BoardCarving::routePath(*board, *p, data->boundaryBit, face, vg->conform);
                const PathList pockets = data->pocketPaths(id, scale, older);
                for (int i = 0; i < pockets.count(); ++i)
                    if (const Path* p = pockets.at(i))
                        BoardCarving::routePath(*board, *p, data->pocketCutBit(), face, vg->conform);
            }
            continue;
        }
        if (n->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(n);
        // A pattern carving without a body counts as plain too, which keeps renderMode from being
        // read through a null body.
        const bool plainRelief = c->carvingType() == Carving::PatternCarving &&
                                 (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
        if (!plainRelief && !c->region)
            c->render();
    }

    // The snapshot is dropped again because routePath would otherwise keep lifting conforming
    // routes on this face by outdated heights.
    board->zSnapshot.clear();
    board->zSnapshotFace = -1;
    board->floorBlocks.clear();
}

} // namespace

// Runs one point behind the path: a point is cut when the next one lands on a different board
// unit, and the last one after the loop. Points that round to the same place therefore merge, with
// the latest depth winning: (3,3,-5), (3,3,-6), (4,3,-6) give one cut at (3,3,-6) and one at
// (4,3,-6).
void BoardCarving::routePath(Board& board, const Path& path, Bit* bit, int face, bool conform)
{
    // Without this return the closing rout call would cut at (0,0) for a path that has no points.
    if (path.isEmpty())
        return;
    const double scale = path.scale() > 0 ? path.scale() : 1;
    const FaceGrid& grid = board.grids[face];
    const int W = board.faceWidthUnits(face);
    const int H = board.faceHeightUnits(face);
    const int s = board.resolutionShift;
    // Conforming needs a snapshot of this very face; otherwise the lift stays 0 and the path keeps
    // its own depths.
    const bool snapshot = board.zSnapshotFace == face && !board.zSnapshot.empty();
    int prevX = 0, prevY = 0, prevZ = 0;
    bool started = false;
    double lift = 0;
    for (const Path::GridPoint& p : path.gridPoints()) {
        // Path coordinates are divided by the path's scale and rounded to whole units, halves away
        // from zero: 80 at scale 32 is 2.5 and becomes 3.
        const int x = int(std::lround(p.x / scale));
        const int y = int(std::lround(p.y / scale));
        const int z = int(std::lround(p.z / scale));
        lift = 0;
        if (conform && snapshot && x >= 0 && y >= 0 && x < W && y < H) {
            // Board units are shifted down to grid cells. With a shift of 1 and 50 columns, (7,4)
            // is column 3 of row 2, index 103. The height found there is divided by 16, so 40
            // lifts by 2.5.
            const size_t k = size_t(y >> s) * size_t(grid.columns()) + size_t(x >> s);
            if (k < board.zSnapshot.size())
                lift = board.zSnapshot[k] / 16.0;
        }
        // Inside the loop a point with depth 0 is passed over without a cut.
        if (started && prevZ != 0 && (x != prevX || y != prevY))
            board.rout(prevX, prevY, int(prevZ + lift), 1, bit, face);
        prevX = x;
        prevY = y;
        prevZ = z;
        started = true;
    }
    board.rout(prevX, prevY, int(prevZ + lift), 1, bit, face);
}

// Clamps the extent to the face and keeps the far edge at most at size minus 2: on a face 100
// wide, a right edge of 98 stays and 99 becomes 98. Anything under two units wide or high gives a
// null rectangle.
QRect BoardCarving::patternWindow(const Board& board, int face, const QRect& extent)
{
    const int W = board.faceWidthUnits(face);
    const int H = board.faceHeightUnits(face);
    const int x0 = std::max(extent.left(), 0);
    const int x1 = extent.right() + 1 < W ? extent.right() : W - 2;
    const int y0 = std::max(extent.top(), 0);
    const int y1 = extent.bottom() + 1 < H ? extent.bottom() : H - 2;
    if (x1 - x0 + 1 < 2 || y1 - y0 + 1 < 2)
        return QRect();
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QRect BoardCarving::renderedBounds(const Board& board, int face)
{
    const FaceGrid& grid = board.grids[face];
    const int W = board.faceWidthUnits(face);
    const int H = board.faceHeightUnits(face);
    const int s = board.resolutionShift;
    if (grid.isEmpty())
        return QRect();
    auto counts = [&](int x, int y) {
        const float v = grid.z[qsizetype(y >> s) * grid.columns() + (x >> s)];
        return v != 0.0f; // NaN counts too
    };
    int top = -1, bottom = -1, left = W, right = -1;
    // Visits each cell once by stepping in whole cells. The far edges add step - 1 because a cell
    // covers several units: with a shift of 1, a single cell at x = 6 covers 6 and 7, and the
    // margin below widens that to 5 to 8.
    const int step = 1 << s;
    for (int y = 0; y < H; y += step) {
        for (int x = 0; x < W; x += step) {
            if (!counts(x, y))
                continue;
            if (top < 0)
                top = y;
            bottom = y + step - 1;
            left = std::min(left, x);
            right = std::max(right, x + step - 1);
        }
    }
    if (top < 0)
        return QRect(); // nothing rendered: no window at all
    top = std::max(top - 1, 0);
    // The clamp also matters without the margin: the last cell of a face whose size is no multiple
    // of the step reaches past the edge.
    bottom = std::min(bottom + 1, H - 1);
    left = std::max(left - 1, 0);
    right = std::min(right + 1, W - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Returns true once a relief was cut out, even if the library declines it. The checks before the
// grids are cleared leave the face untouched; a false after that point leaves it overwritten.
bool BoardCarving::makePattern(Board* board)
{
    board->cancelTasks();

    int face = 0;
    CarvingGroup* group = firstSelectedGroup(*board, &face);
    if (!group)
        return false;
    if (patternWindow(*board, face, groupExtent(group)).isNull())
        return false;

    FaceGrid& grid = board->grids[face];
    if (grid.isEmpty())
        return false;
    const qsizetype cells = qsizetype(grid.columns()) * grid.rows();
    // Zero bytes read as height 0.0, which renderedBounds ignores, and as owner 0, which carvingAt
    // takes for no carving.
    std::memset(grid.z.get(), 0, sizeof(float) * size_t(cells));
    std::memset(grid.owner.get(), 0, sizeof(quint16) * size_t(cells));

    // The order matters: render patterns are prepared first, then the hook runs, and the cuts come
    // last because cutIntoFace snapshots the heights present at that moment.
    board->renderDecorations(group);
    if (groupRenderer)
        groupRenderer(board, face, group);
    cutIntoFace(board, face, group);

    // A group that left no height on the face makes no pattern.
    const QRect window = renderedBounds(*board, face);
    if (window.isNull())
        return false;
    const Pattern cut(board->faceSource(), face, window.left(), window.top(), window.right() - window.left(),
                      window.bottom() - window.top(), true);
    // The trimmed copy lives on the heap so that the library can take it over; if there is no
    // library hook or it returns false, the unique_ptr deletes it.
    auto pattern = std::make_unique<Pattern>(cut.trim());
    if (BoardEditorLauncher::savePattern && BoardEditorLauncher::savePattern(pattern.get()))
        pattern.release(); // the library keeps it
    return true;
}
