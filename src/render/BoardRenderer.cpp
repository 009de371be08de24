// Render scheduling: where a whole-board render runs and how the GUI thread
// waits for it; the full-resolution preview switch.
#include "render/BoardRenderer.h"

#include "render/ActiveBandRender.h"
#include "render/BitApply.h"
#include "render/FeatherDraft.h"
#include "render/LaserPreview.h"
#include "render/LayerMerge.h"
#include "render/PocketFloors.h"
#include "render/RasterTools.h"
#include "render/RenderBody.h"
#include "render/RenderTasks.h"
#include "render/RenderWalk.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardHost.h"
#include "board/BoardViewLink.h"
#include "carving/Carving.h"
#include "core/TaskPool.h"
#include "paths/SmPath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

bool perfOn()
{
    static const bool on = qEnvironmentVariableIsSet("HB_PERF");
    return on;
}

// Keeps a task alive while the waiting side polls it.
void hold(OfflineTask* task)
{
    std::lock_guard<std::recursive_mutex> lock(TaskPool::instance().mutex);
    ++task->holdCount;
}

void release(OfflineTask* task)
{
    TaskPool& pool = TaskPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    --task->holdCount;
    pool.destroyIfUnheld(task);
}

qint64 realClock()
{
    static QElapsedTimer timer;
    static std::once_flag once;
    std::call_once(once, [] { timer.start(); });
    return timer.elapsed();
}

void realSleep(int ms)
{
    // A private condition nothing signals: a plain timed sleep.
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker lock(&mutex);
    never.wait(&mutex, static_cast<unsigned long>(ms));
}

} // namespace

void BoardRenderer::install()
{
    BoardRenderService::setInstance(instance());
}

BoardRenderer* BoardRenderer::instance()
{
    static BoardRenderer renderer;
    return &renderer;
}

void BoardRenderer::setWaitClock(Clock c, Sleep s)
{
    clock = std::move(c);
    sleep = std::move(s);
}

void BoardRenderer::waitForTask(const OfflineTask& task)
{
    const Clock now = clock ? clock : Clock(realClock);
    const Sleep pause = sleep ? sleep : Sleep(realSleep);
    const qint64 start = now();
    qint64 nextReport = 15000;
    while (!task.isFinished()) {
        const qint64 elapsed = now() - start;
        pause(elapsed < 1000 ? 10 : 100);
        QCoreApplication::processEvents();
        const qint64 after = now() - start;
        if (after >= nextReport) {
            qDebug("render: still waiting after %llds, task state = %s", static_cast<long long>(after / 1000),
                   taskStateName(task.state.load()));
            nextReport += 15000;
        }
    }
}

void BoardRenderer::render(Board* board, bool first, bool updateInfo)
{
    if (board->renderWaiting) {
        // A request from a timer or a posted event while this board's render
        // waits: cancelling the render in flight from inside its own wait
        // would nest the waits (and, in a compile, feed the program twice).
        // It runs once the wait is over.
        board->renderAgain = true;
        return;
    }
    renderOnce(board, first, updateInfo);
}

RenderTask* BoardRenderer::startTask(Board* board, bool first)
{
    board->cancelTasks();
    auto* task = new RenderTask(&board->renderTasks, board, first);
    hold(task);
    SmPath::renderBegin();
    task->submit();
    board->renderTasks.submit();
    if (BoardHost* host = BoardHost::instance())
        host->trackTask(&board->renderTasks);
    return task;
}

void BoardRenderer::endTask(Board* board, RenderTask* task)
{
    release(task);
    SmPath::renderEnd();
    SmPath::flushRetired();
    // A queued event may have closed the board while it waited.
    if (!board)
        return;
    board->renderWaiting = false;
    const int request = board->fullResRequest.exchange(-1);
    if (request >= 0)
        board->setFullResPreview(request != 0, false);
}

bool BoardRenderer::finishRender(Board* board, bool updateInfo, qint64 elapsedMs)
{
    QPointer<Board> alive(board);
    if (!board->boardScript() && !board->laserPainted && !board->laserOverlay.isNull()) {
        board->laserOverlay = QImage();
        board->laserNeedsClear = true;
    }
    emit board->rendered();
    if (!alive)
        return false;
    // The ribbon's summary follows the render (the selection's values may
    // have changed with it); without a main window there is none.
    if (updateInfo)
        BoardCarving::updateCarvingInfo(board, BoardHost::instance());
    if (!alive)
        return false;
    board->resolutionChanged = false;
    if (BoardViewLink* view = board->boardView())
        view->update(false);
    if (perfOn()) {
        std::fprintf(stderr,
                     "HB_PERF render: %lld ms | heightmap %.2f MB | upm %d | ssf %d | workShift %d | %s\n",
                     static_cast<long long>(elapsedMs), heightMapBytes(*board) / 1048576.0, board->upm,
                     board->subsampleFactor, board->resolutionShift,
                     board->fullResPreview.load() ? "FULL-RES" : "working-res");
        std::fflush(stderr);
    }
    return true;
}

void BoardRenderer::renderOnce(Board* board, bool first, bool updateInfo)
{
    QElapsedTimer perfTimer;
    perfTimer.start();
    QPointer<Board> alive(board);
    if (board->editorBoard || board->envelopeBoard || board->trajectoryBoard) {
        board->renderWaiting = true;
        board->renderReal();
        board->renderWaiting = false;
    } else {
        // A caller that renders in line needs the maps of its own render: a
        // background render of the board ends first.
        settleBackground(board);
        if (!alive)
            return;
        BoardHost* host = BoardHost::instance();
        if (host)
            host->blockInput(true);
        RenderTask* task = startTask(board, first);
        board->renderWaiting = true;
        waitForTask(*task);
        endTask(alive, task);
        if (BoardHost* h = BoardHost::instance())
            h->blockInput(false);
        if (!alive)
            return;
    }
    if (!finishRender(board, updateInfo, perfTimer.elapsed()))
        return;
    if (board->renderAgain) {
        board->renderAgain = false;
        // In a compile the program is fed by the render that just ended; the
        // request is kept for the preview render that follows the compile.
        if (board->boardScript())
            board->needsRender = true;
        else
            renderOnce(board, false, updateInfo);
    }
}

void BoardRenderer::renderInBackground(Board* board, bool updateInfo)
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool inLine = board->editorBoard || board->envelopeBoard || board->trajectoryBoard;
    if (!app || QThread::currentThread() != app->thread() || inLine || board->boardScript() ||
        board->renderWaiting) {
        render(board, false, updateInfo);
        return;
    }
    for (Background& b : background)
        if (b.key == board && b.board) {
            // One render after the running one takes in every edit made
            // meanwhile.
            b.again = true;
            b.updateInfo = b.updateInfo || updateInfo;
            return;
        }
    startBackground(board, updateInfo);
}

bool BoardRenderer::backgroundRenderRunning(const Board* board) const
{
    for (const Background& b : background)
        if (b.key == board && b.board)
            return true;
    return false;
}

void BoardRenderer::startBackground(Board* board, bool updateInfo)
{
    // The view keeps its surface from here until the render has ended; the
    // maps are written meanwhile.
    board->surfaceHeld = true;
    Background b;
    b.board = board;
    b.key = board;
    b.updateInfo = updateInfo;
    b.started = realClock();
    b.task = startTask(board, false);
    background.push_back(b);
    if (!poll) {
        poll = new QTimer();
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [this] { pollBackground(); });
    }
    if (!poll->isActive())
        poll->start();
}

namespace {

// Whether any task of the board's render group has yet to reach a final state.
bool groupBusy(Board& board)
{
    TaskPool& pool = TaskPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    for (const OfflineTask* task : pool.descendants(&board.renderTasks))
        if (task != &board.renderTasks && !task->isFinished())
            return true;
    return false;
}

} // namespace

void BoardRenderer::pollBackground()
{
    for (size_t i = 0; i < background.size();) {
        Background b = background[i];
        if (b.settling || (b.board && !b.task->isFinished())) {
            ++i;
            continue;
        }
        background.erase(background.begin() + qsizetype(i));
        endTask(b.board, b.task);
        Board* board = b.board;
        if (!board)
            continue;
        if (std::find(held.begin(), held.end(), b.board) == held.end())
            held.push_back(b.board);
        if (!finishRender(board, b.updateInfo, realClock() - b.started))
            continue;
        if (b.again || board->renderAgain) {
            board->renderAgain = false;
            renderInBackground(board, b.updateInfo);
        }
        // The list may have changed under the calls above: start over.
        i = 0;
    }
    // A render whose completion event never comes (its closing task was
    // cancelled) still lets the view go once its tasks have ended.
    for (size_t i = 0; i < held.size();) {
        Board* board = held[i];
        if (board && !backgroundRenderRunning(board) && board->surfaceHeld && groupBusy(*board)) {
            ++i;
            continue;
        }
        if (board && !backgroundRenderRunning(board) && board->surfaceHeld.exchange(false))
            if (BoardViewLink* view = board->boardView())
                view->update(false);
        held.erase(held.begin() + qsizetype(i));
    }
    if (background.empty() && held.empty() && poll)
        poll->stop();
}

void BoardRenderer::settleBackground(Board* board)
{
    auto it = std::find_if(background.begin(), background.end(),
                           [&](const Background& b) { return b.key == board; });
    if (it == background.end() || !it->board)
        return;
    it->settling = true;
    RenderTask* task = it->task;
    const bool updateInfo = it->updateInfo;
    const bool again = it->again;
    const qint64 started = it->started;
    QPointer<Board> alive(board);
    // Waited for as an ordinary render is: edits made meanwhile would race
    // with the caller that needs the board to itself.
    if (BoardHost* host = BoardHost::instance())
        host->blockInput(true);
    board->renderWaiting = true;
    waitForTask(*task);
    if (BoardHost* host = BoardHost::instance())
        host->blockInput(false);
    // The wait ran the event loop: find the entry again.
    it = std::find_if(background.begin(), background.end(),
                      [&](const Background& b) { return b.task == task; });
    if (it != background.end())
        background.erase(it);
    endTask(alive, task);
    if (!alive)
        return;
    if (std::find(held.begin(), held.end(), alive) == held.end())
        held.push_back(alive);
    // What was asked while it ran is rendered after the caller's own render
    // (after a compile, by the preview render that follows it).
    if (again)
        board->renderAgain = true;
    finishRender(board, updateInfo, realClock() - started);
}

void BoardRenderer::setFullResPreview(Board* board, bool on, bool renderNow)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        board->fullResRequest.exchange(on ? 1 : 0);
        return;
    }
    if ((board->fullResPreview.load() != 0) == on)
        return;
    board->fullResPreview.store(on ? 1 : 0);
    const int factor = on ? 1 : board->sizeBasedPreviewSsf();
    qDebug("setFullResPreview: ssf = %d (fullRes=%d upm=%d %s, %.0f units/inch)", factor, on ? 1 : 0, board->upm,
           board->measureSystem == Board::Metric ? "metric" : "british", static_cast<double>(board->unitsPerInch()));
    board->setDirty();
    board->setResolutionSubsampleFactor(factor, renderNow);
    if (BoardHost* host = BoardHost::instance())
        host->setFullResPreview(on);
}

void BoardRenderer::freeBoard(Board* board)
{
    // The upscale buffer lives on the board and the board frees it; the kept
    // compile sweeps are the renderer's.
    if (board)
        BitApplication::clearSweepCache(*board);
}

void BoardRenderer::renderReal(Board* board)
{
    RenderBody::renderReal(*board);
}

void BoardRenderer::renderFace(Board* board, int face, bool analysis, OfflineTask** chain)
{
    if (face >= 0 && face < Board::FaceCount)
        RenderWalk::renderFace(*board, static_cast<Board::Face>(face), analysis, chain);
}

void BoardRenderer::renderEnd(Board* board, OfflineTask* task)
{
    RenderBody::renderEnd(*board, task);
}

void BoardRenderer::applyBit(Board* board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode,
                             OfflineTask* task, int zSurface)
{
    if (!board || face < 0 || face >= Board::FaceCount || mode < Board::BitApply || mode > Board::BitFit)
        return;
    const bool ok = BitApplication::applyBit(*board, face, x0, y0, x1, y1, bit, static_cast<Board::BitMode>(mode),
                                             task, zSurface);
    auto* bitTask = dynamic_cast<ApplyBitTask*>(task);
    if (!ok && bitTask)
        bitTask->outOfMemory = true;
}

OfflineTask* BoardRenderer::renderActiveBand(Board* board, int face, int top, int bottom, int serial)
{
    if (!board)
        return nullptr;
    // A top-level task: the next render cancels the board's render group, and
    // the board drops the band itself.
    auto* task = new ActiveBandTask(board, face, top, bottom, serial);
    task->submit();
    return task;
}

void BoardRenderer::rout(Board* board, int x, int y, int depth, int id, Bit* bit, int face)
{
    RasterTools::rout(*board, x, y, depth, id, bit, face);
}

void BoardRenderer::routScaled(Board* board, int x, int y, int depth16, int id, Bit* bit, int face)
{
    RasterTools::routScaled(*board, x, y, depth16, id, bit, face);
}

void BoardRenderer::drill(Board* board, int x, int y, int depth, int radius, int id, int face)
{
    RasterTools::drill(*board, x, y, depth, radius, id, face);
}

void BoardRenderer::keyhole(Board* board, int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth, int id,
                            int face)
{
    RasterTools::keyhole(*board, x0, y0, bit, x1, y1, cutOutBit, depth, id, face);
}

void BoardRenderer::edgeRout(Board* board, int start, int end, int depth, Bit* bit, int edge, int inset, int id)
{
    RasterTools::edgeRout(*board, start, end, depth, bit, edge, inset, id);
}

int BoardRenderer::pocketFloorZ(const Board* board, int x, int y) const
{
    return board ? static_cast<int>(PocketFloors::floorZ(*board, board->pocketFloorFace, x, y)) : 0;
}

void BoardRenderer::buildPocketFloors(Board* board)
{
    if (board)
        PocketFloors::build(*board);
}

void BoardRenderer::feather(Board* board, Carving* carving, int width, int depth, bool flip)
{
    if (board && carving)
        FeatherDraft::feather(*board, carving, width, depth, flip);
}

void BoardRenderer::mergeAlone(Board* board, Carving* carving, int face, float* z, unsigned short* owner)
{
    if (!board || !carving || !z || !owner || face < 0 || face >= Board::FaceCount)
        return;
    LayerTarget t;
    t.board = board;
    t.z = z;
    t.owner = owner;
    t.width = board->faceWidthUnits(face);
    t.endRow = board->faceHeightUnits(face);
    t.factor = board->subsampleFactor;
    t.rowLength = board->gridColumns(face);
    t.shift = board->resolutionShift;
    LayerMerge::mergeLayer(carving, t, carving->renderX, carving->renderY);
}

void BoardRenderer::doDraft(Board* board, Carving* carving, int level)
{
    if (board)
        FeatherDraft::doDraft(*board, carving, level);
}

void BoardRenderer::showData(Board* board, const char* label, int face, int x, int y, int width, int height)
{
    if (board)
        FeatherDraft::showData(*board, label, face, x, y, width, height);
}

int BoardRenderer::featherAboveBoard(Board* board, int face, int x0, int y0, int x1, int y1, int reach)
{
    return board ? FeatherDraft::featherAboveBoard(*board, face, x0, y0, x1, y1, reach) : 0;
}

float* BoardRenderer::buildLaserSurfaceField(Board* board, int face, const float* millingZ, int x, int y, int w,
                                             int h)
{
    if (!board || face < 0 || face >= Board::FaceCount)
        return nullptr;
    return LaserPreview::buildLaserSurfaceField(*board, Board::Face(face), millingZ, x, y, w, h);
}
