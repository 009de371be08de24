#include "render/SoloRelief.h"
#include "render/RenderWalk.h"

#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Undo.h"

#include <algorithm>
#include <utility>

SoloRelief::SoloRelief(Board& board, const QList<Carving*>& carvings) : board(board)
{
    _face = static_cast<Board::Face>(std::clamp(carvings.first()->face(), 0, Board::FaceCount - 1));
    if (Undo* history = board.undoHistory())
        historyPosition = history->position;

    // Hidden without undo events: a recorded hide would drop the history's
    // redo part and leave the document marked modified once undone.
    CarvingNodeIterator it(board.rootList(_face), CarvingNodeIterator::All);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        if (node->hidden || (node->type == CarvingNode::CarvingNodeType && carvings.contains(static_cast<Carving*>(node))))
            continue;
        node->hide(true, false);
        hiddenHere.append(node);
    }

    board.cancelTasks();
    savedFactor = board.subsampleFactor;
    // The grids of factor 1 may not fit; the board then keeps its factor
    // (or, left without grids, has no maps to clear).
    FaceGrid& grid = board.grids[_face];
    if (!board.setResolutionSubsampleFactor(1, false) || board.subsampleFactor != 1 || board.resolutionShift != 0 ||
        grid.isEmpty() || grid.columns() < board.faceWidthUnits(_face) || grid.rows() < board.faceHeightUnits(_face))
        return;
    board.setDirty();
    const size_t cells = static_cast<size_t>(grid.columns()) * static_cast<size_t>(grid.rows());
    std::fill(grid.z.get(), grid.z.get() + cells, 0.0f);
    std::fill(grid.owner.get(), grid.owner.get() + cells, quint16(0));
    board.render(_face, false, nullptr);
    // Laser reliefs reach the maps only in a compile; here they are wanted.
    if ((board.laser || board.isTarvish2()) && _face == Board::Face0)
        RenderWalk::renderLaserLayer(board, _face);
    _rendered = true;
}

SoloRelief::~SoloRelief()
{
    // A session left open (an early return) puts the board back here, but
    // asks for its render from the event loop: a destructor runs no render
    // and no wait for one.
    if (restore())
        board.renderLater(true);
}

QRect SoloRelief::bounds(const std::function<bool(float, quint16)>& test) const
{
    if (!_rendered)
        return QRect();
    const FaceGrid& grid = board.grids[_face];
    const int w = std::min(grid.columns(), board.faceWidthUnits(_face));
    const int h = std::min(grid.rows(), board.faceHeightUnits(_face));
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const float* z = grid.z.get() + static_cast<qsizetype>(y) * grid.columns();
        const quint16* owner = grid.owner.get() + static_cast<qsizetype>(y) * grid.columns();
        for (int x = 0; x < w; ++x) {
            if (!test(z[x], owner[x]))
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

void SoloRelief::close()
{
    if (restore())
        board.render(false, true);
}

bool SoloRelief::restore()
{
    if (closed)
        return false;
    closed = true;
    for (CarvingNode* node : std::as_const(hiddenHere))
        node->hide(false, false);
    hiddenHere.clear();
    // A render that rebuilt a carving may have recorded something; nothing
    // of it stays.
    Undo* history = board.undoHistory();
    if (history && history->position > historyPosition && historyPosition > 0 &&
        historyPosition <= history->events.size())
        history->undo(history->events[historyPosition - 1], true);
    if (board.subsampleFactor != savedFactor)
        board.setResolutionSubsampleFactor(savedFactor, false);
    board.setDirty();
    return true;
}
