// The body of one whole-board render and its closing task.
#include "render/RenderBody.h"

#include "render/RenderTasks.h"

#include "board/Board.h"
#include "board/BoardHost.h"
#include "board/BoardScript.h"
#include "board/BoardViewLink.h"
#include "core/PerfPrint.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

const char* taskStateName(OfflineTask::State state)
{
    return OfflineTask::stateName(state);
}

qint64 heightMapBytes(const Board& board)
{
    qint64 bytes = 0;
    for (const FaceGrid& g : board.grids)
        if (!g.isEmpty())
            bytes += static_cast<qint64>(g.columns()) * g.rows() * 6;
    return bytes;
}

namespace RenderBody {

namespace {

bool laserOrTarvish2(const Board& board)
{
    return board.laser || board.isTarvish2();
}

void clearGrid(FaceGrid& g, int columns, int rows)
{
    // Faces 0 and 3 share the size of face 0.
    const qsizetype cells = static_cast<qsizetype>(std::min(columns, g.columns())) * std::min(rows, g.rows());
    std::fill(g.z.get(), g.z.get() + cells, 0.0f);
    std::fill(g.owner.get(), g.owner.get() + cells, quint16(0));
}

} // namespace

QList<int> faceOrder(const Board& board)
{
    const bool back = !board.rootList(3).isEmpty();
    const bool front = !board.rootList(0).isEmpty();
    const bool extra = board.rotary || board.fourthAxis || board.sled;
    QList<int> faces;
    if (board.boardScript()) {
        if (board.co2Car) {
            if (back || front)
                faces << 0 << 3;
            else if (extra)
                faces << 3;
        } else {
            if (back)
                faces << 3;
            if (front || extra)
                faces << 0;
        }
    } else {
        if (back)
            faces << 3;
        if (front || extra || (laserOrTarvish2(board) && board.laserPainted))
            faces << 0;
    }
    return faces;
}

void renderReal(Board& board)
{
    // The full-resolution preview lasts one render; a render that follows a
    // change of resolution keeps it.
    if (!board.keepResolution.exchange(0) && board.fullResPreview.load())
        board.setFullResPreview(false, false);

    BoardScript* script = board.boardScript();
    if (script) {
        BoardScript::BoardFlagsEnum kind = BoardScript::PieceBoard;
        QString name;
        if (board.co2Car) {
            kind = BoardScript::PieceCo2Car;
            name = QStringLiteral("CO2 Car");
        } else if (board.rotary) {
            kind = BoardScript::PieceRotaryJig;
            name = QStringLiteral("Rotary Jig");
        } else if (board.sled) {
            kind = BoardScript::PieceSled;
            name = QStringLiteral("Sled");
        } else {
            name = QStringLiteral("Board");
        }
        if (board.name().isEmpty())
            board.setName(name);
        script->addBoard(&board, kind);
    }

    perfPrintMillis("starting render");
    qDebug("resolutionSubsampleFactor = %d, goodStep = %d", board.subsampleFactor,
           board.boardView() ? board.boardView()->goodStepSize() : 0);

    FaceGrid& front = board.grids[0];
    FaceGrid& back = board.grids[3];
    if (!front.z || !front.owner || !back.z || !back.owner) {
        qDebug("renderReal: face heightmaps missing (front z=%p i=%p, back z=%p i=%p) -- out of memory at this "
               "resolution; skipping this render",
               static_cast<void*>(front.z.get()), static_cast<void*>(front.owner.get()),
               static_cast<void*>(back.z.get()), static_cast<void*>(back.owner.get()));
        return;
    }
    clearGrid(front, front.columns(), front.rows());
    clearGrid(back, front.columns(), front.rows());
    board.renderLists[0].clear();
    board.renderLists[3].clear();

    OfflineTask* chain = &board.renderTasks;
    for (int face : faceOrder(board)) {
        if (script)
            script->addFace(face);
        board.render(static_cast<Board::Face>(face), false, &chain);
    }

    perfPrintMillis("finished render");
    if (!script && (board.editorBoard || board.envelopeBoard || board.trajectoryBoard)) {
        // A board that renders at once on the caller's thread queues nothing:
        // its closing work runs here.
        renderEnd(board, nullptr);
    } else if (!script) {
        auto* end = new RenderEndTask(chain, &board);
        end->submit();
        board.renderTasks.submit();
        if (BoardHost* host = BoardHost::instance())
            host->trackTask(&board.renderTasks);
    }
    board.previewChanged = false;
}

void renderEnd(Board& board, OfflineTask* task)
{
    perfPrintMillis("starting renderEnd");
    auto* endTask = dynamic_cast<RenderEndTask*>(task);
    const int a = std::max(1, board.subsampleFactor);
    const int s = board.resolutionShift;
    const int H = board.faceHeightUnits(0);
    const int W = board.faceWidthUnits(0);
    const float T = 16.0f * board.faceDepthUnits(0);
    const int e = H - a - (H % a);
    FaceGrid& front = board.grids[0];
    FaceGrid& back = board.grids[3];
    const int columns = front.columns();
    if (e > 0 && !front.isEmpty() && !back.isEmpty()) {
        auto fz = [&](int row, int column) -> float& { return front.z[static_cast<qsizetype>(row) * columns + column]; };
        auto bz = [&](int row, int column) -> float& {
            return back.z[static_cast<qsizetype>(row) * back.columns() + column];
        };
        int g = 0;
        for (; g < e; g += a) {
            const int fr = g >> s;
            const int br = (e - g) >> s;
            if (fr >= front.rows() || br >= back.rows())
                continue;
            for (int l = 0; l < W; l += a) {
                const int c = l >> s;
                if (c >= columns || c >= back.columns())
                    continue;
                const float F = fz(fr, c);
                const float B = bz(br, c);
                if (static_cast<int>(F) <= 0 || static_cast<int>(B) <= 0)
                    continue;
                const bool nextToThrough = (l > 0 && fz(fr, c - 1) < 0) || (g > 0 && fr > 0 && fz(fr - 1, c) < 0) ||
                                           (l + a < W && c + 1 < columns && fz(fr, c + 1) < 0) ||
                                           (g + a < H && fr + 1 < front.rows() && fz(fr + 1, c) < 0);
                if (nextToThrough) {
                    fz(fr, c) = T - static_cast<int>(B);
                    bz(br, c) = T - static_cast<int>(F);
                }
            }
            if (endTask)
                endTask->progressValue = g;
        }
    }
    qDebug("renderEnd: front grid %dx%d, shift %d, factor %d", front.columns(), front.rows(), s, a);
    QCoreApplication::postEvent(&board, new QEvent(static_cast<QEvent::Type>(Board::RenderFinishedEvent)));
    perfPrintMillis("finished renderEnd");
}

} // namespace RenderBody
