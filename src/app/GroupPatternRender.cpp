// The face render of a single group for the make-pattern edit: its nodes are
// merged into the cleared face as the face walk merges a face's list, then
// every carving that carves rather than merges a relief cuts into the
// result, reading a snapshot of the merged heights.
#include "app/GroupPatternRender.h"

#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "patterns/Pattern.h"
#include "render/LayerMerge.h"

namespace {

void renderGroup(Board* board, int face, CarvingGroup* group)
{
    FaceGrid& grid = board->grids[face];
    if (grid.isEmpty())
        return;
    LayerTarget target;
    target.board = board;
    target.z = grid.z.get();
    target.owner = grid.owner.get();
    target.width = board->faceWidthUnits(face);
    target.endRow = board->faceHeightUnits(face);
    target.factor = board->subsampleFactor;
    target.rowLength = grid.columns();
    target.shift = board->resolutionShift;
    LayerMerge::renderLayer(group->children, target, LayerMerge::AllNodes);

    const qsizetype cells = qsizetype(grid.columns()) * grid.rows();
    board->zSnapshot.assign(grid.z.get(), grid.z.get() + cells);
    board->zSnapshotFace = face;
    board->floorBlocks.clear();

    CarvingNodeIterator it(group->children, CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        const bool plainRelief = c->carvingType() == Carving::PatternCarving
                                 && (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
        if (!plainRelief && !c->region)
            c->render();
    }

    board->zSnapshot.clear();
    board->zSnapshotFace = -1;
    board->floorBlocks.clear();
}

} // namespace

void GroupPatternRender::install()
{
    BoardCarving::groupRenderer = renderGroup;
}
