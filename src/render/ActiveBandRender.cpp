#include "render/ActiveBandRender.h"

#include "render/LayerMerge.h"

#include "patterns/PatternStop.h"


#include <algorithm>
#include <new>
#include <shared_mutex>
#include <vector>

namespace ActiveBandRender {

std::shared_ptr<Board::ActiveBand> renderBand(Board& board, int face, int top, int bottom,
                                              const std::function<bool()>& stop)
{
    if (face < 0 || face >= Board::FaceCount)
        return nullptr;
    const int W = board.faceWidthUnits(face);
    top = std::max(0, top);
    bottom = std::min(bottom, board.faceHeightUnits(face));
    const FaceGrid& grid = board.grids[face];
    if (W <= 0 || top >= bottom || grid.isEmpty())
        return nullptr;
    const size_t cells = static_cast<size_t>(W) * static_cast<size_t>(bottom - top);
    auto band = std::make_shared<Board::ActiveBand>();
    std::vector<quint16> owner;
    try {
        band->z.reserve(cells);
        owner.reserve(cells);
    } catch (const std::bad_alloc&) {
        qDebug("active band: no memory for %d x %d cells -- the view keeps the working resolution", W, bottom - top);
        return nullptr;
    }
    // Cleared row by row: the first touch of a band's pages takes long
    // enough that an edit must not wait for it.
    for (int r = top; r < bottom; ++r) {
        if (stop && stop())
            return nullptr;
        band->z.resize(band->z.size() + static_cast<size_t>(W), 0.0f);
        owner.resize(owner.size() + static_cast<size_t>(W), 0);
    }
    band->face = face;
    band->start = top;
    band->end = bottom;
    band->width = W;

    const std::shared_lock lock(board.nodeTreeLock());
    LayerTarget target;
    target.board = &board;
    target.z = band->z.data();
    target.owner = owner.data();
    target.width = W;
    target.startRow = top;
    target.endRow = bottom;
    target.factor = 1;
    target.rowLength = W;
    target.shift = 0;
    if (stop)
        target.stop = &stop;
    {
        // The reliefs' own transforms (their edge floors) stop with the band.
        PatternStop::Scope patternStop(stop ? &stop : nullptr);
        LayerMerge::renderLayer(board.rootList(face), target, LayerMerge::NoLaserOnly);
    }
    if (LayerMerge::stopped(target))
        return nullptr;

    // What the reliefs do not make comes from the working grid: cells cut
    // through, and the cuts of carvings that merged nothing here (their
    // owner in the grid is not one the band saw).
    std::vector<unsigned char> merged(0x8000, 0);
    for (quint16 o : owner)
        merged[o & 0x7fff] = 1;
    const int k = std::max(0, board.resolutionShift);
    const int columns = grid.columns();
    const int rows = grid.rows();
    for (int r = top; r < bottom; ++r) {
        if (LayerMerge::stopped(target))
            return nullptr;
        const int gr = std::min(r >> k, rows - 1);
        const float* gz = grid.z.get() + static_cast<qsizetype>(gr) * columns;
        const quint16* go = grid.owner.get() + static_cast<qsizetype>(gr) * columns;
        float* z = band->z.data() + static_cast<size_t>(r - top) * W;
        for (int c = 0; c < W; ++c) {
            const int gc = std::min(c >> k, columns - 1);
            const float coarse = gz[gc];
            if (coarse == -1) {
                z[c] = -1;
                continue;
            }
            const int id = go[gc] & 0x7fff;
            if (id != 0 && !merged[id])
                z[c] = std::max(z[c], coarse);
        }
    }
    return band;
}

} // namespace ActiveBandRender

ActiveBandTask::ActiveBandTask(Board* board_, int face_, int top_, int bottom_, int serial_)
    : board(board_), face(face_), top(top_), bottom(bottom_), serial(serial_)
{
    nameTask(this, QStringLiteral("ActiveBandTask"));
}

void ActiveBandTask::progress(unsigned* done, unsigned* total, QString* text) const
{
    OfflineTask::progress(done, total, text);
    if (text)
        *text = QStringLiteral("Full-resolution band");
}

bool ActiveBandTask::run()
{
    // A request made meanwhile, an edit, or a render or a close of the board
    // cancels the task: the render stops within a row and its band is
    // thrown away (the edit asks for the rows again once it is over). One
    // that ends meanwhile is stale all the same; the board refuses it.
    std::shared_ptr<Board::ActiveBand> band =
        ActiveBandRender::renderBand(*board, face, top, bottom, [this] { return state.load() != Running; });
    if (!band || state.load() != Running || !board->publishActiveBand(serial, std::move(band))) {
        board->activeBandFailed(serial);
        return band != nullptr;
    }
    return true;
}
