#include "views/BoardViewData.h"

#include "board/Board.h"

#include <algorithm>

namespace {

BoardViewData* s_data = nullptr;

// The cells of one board row of face 0, or null.
const float* faceRow(const Board* board, int row, int* columns)
{
    const FaceGrid& grid = board->grids[0];
    const int r = row >> board->resolutionShift;
    if (grid.isEmpty() || row < 0 || r >= grid.rows())
        return nullptr;
    *columns = grid.columns();
    return grid.z.get() + static_cast<qsizetype>(r) * grid.columns();
}

template <typename Pick> float rowDepth(const Board* board, int row, Pick better)
{
    int columns = 0;
    const float* z = board ? faceRow(board, row, &columns) : nullptr;
    float best = 0;
    bool any = false;
    for (int c = 0; z && c < columns; ++c)
        if (z[c] >= 0 && (!any || better(z[c], best))) {
            best = z[c];
            any = true;
        }
    return best;
}

} // namespace

BoardViewData::~BoardViewData()
{
    if (s_data == this)
        s_data = nullptr;
}

void BoardViewData::setInstance(BoardViewData* data)
{
    s_data = data;
}

BoardViewData* BoardViewData::instance()
{
    static BoardViewData defaults;
    return s_data ? s_data : &defaults;
}

bool BoardViewData::laserPreview(const Board* board, QImage* image, int* serial) const
{
    // The overlay the last render painted on face 0.
    if (!board || !board->laserPainted || board->laserOverlay.isNull())
        return false;
    if (image)
        *image = board->laserOverlay;
    if (serial)
        *serial = board->laserPreviewVersion.load();
    return true;
}

int BoardViewData::tileCount(const Board* board) const
{
    return board ? board->tileCount() : 1;
}

void BoardViewData::tileBand(const Board* board, int i, int* top, int* bottom) const
{
    *top = 0;
    *bottom = board ? board->faceHeightUnits(0) : 0;
    if (!board || board->tileCount() < 2)
        return;
    // The board's tile layout (design rows between the supports); it keeps a
    // cache, hence not const.
    int start = *top, end = *bottom;
    const_cast<Board*>(board)->tileBand(i, start, end);
    *top = start;
    *bottom = end;
}

float BoardViewData::maxZRowDepth(const Board* board, int row) const
{
    return rowDepth(board, row, [](float a, float b) { return a > b; });
}

float BoardViewData::minZRowDepth(const Board* board, int row) const
{
    return rowDepth(board, row, [](float a, float b) { return a < b; });
}

float BoardViewData::requiredDiameterDepth(const Board* board) const
{
    // Each render of a rotary board keeps the shallowest depth it carves.
    return board ? board->rotaryBackDepth : 0;
}

