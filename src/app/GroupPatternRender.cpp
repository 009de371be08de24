// The face render of a single group for the make-pattern edit: its nodes are
// merged into the cleared face as the face walk merges a face's list.
#include "app/GroupPatternRender.h"

#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "carving/CarvingGroup.h"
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
}

} // namespace

void GroupPatternRender::install()
{
    BoardCarving::groupRenderer = renderGroup;
}
